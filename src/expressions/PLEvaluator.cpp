#include "expressions/PLEvaluator.h"

#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"

PLSource PLEvaluator::source()
{
    static const char marker = 0;
    return &marker;
}

PLValue PLEvaluator::evaluateExpression(const QString &text)
{
    PLError scanError;
    auto tokens = PLScanner::scanCode(text, source(), false, &scanError);
    if (!tokens)
        return PLValue();
    std::optional<PLError> error;
    auto root = PLParser::parseTokens(*tokens, error);
    if (!root || root->checkStructureInContext(nullptr) || root->checkTypesInContext(nullptr))
        return PLValue();
    return root->evaluateInContext(nullptr);
}
