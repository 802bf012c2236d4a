/*
 * Takes one text through scanning, parsing, both checks and evaluation, and gives up with an empty
 * value at the first stage that fails.
 */
#include "expressions/PLEvaluator.h"

#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"
#include "platform/Archivable.h"

namespace {
// Stands for the evaluator as the source of its tokens; never archived with a tree.
class EvaluatorSource : public qm::Archivable {
public:
    QString archiveClassName() const override { return QStringLiteral("PLEvaluator"); }
    void encodeWithCoder(qm::KeyedArchiver &) override {}
    void initWithCoder(qm::KeyedUnarchiver &) override {}
};
} // namespace

PLSource PLEvaluator::source()
{
    // A static object keeps its address valid for the tokens and nodes that point at it.
    static EvaluatorSource evaluator;
    return &evaluator;
}

PLValue PLEvaluator::evaluateExpression(const QString &text)
{
    PLError scanError;
    auto tokens = PLScanner::scanCode(text, source(), false, &scanError);
    if (!tokens)
        return PLValue();
    std::optional<PLError> error;
    auto root = PLParser::parseTokens(*tokens, error);
    // The checks return an error or nothing, so true means failure. Without a context a variable
    // is unknown: "a + 1" stops here.
    if (!root || root->checkStructureInContext(nullptr) || root->checkTypesInContext(nullptr))
        return PLValue();
    return root->evaluateInContext(nullptr);
}
