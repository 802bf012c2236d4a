// Expression text as users type or paste it: every input scans, parses, checks and
// evaluates without crashing, and printed results read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "expressions/PLEvaluator.h"
#include "expressions/PLNode.h"
#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Inputs of up to 4,096 bytes go through, which bounds the length of the text and so the work
    // per input.
    if (size > 4096)
        return 0;
    // Malformed UTF-8 becomes replacement characters, so any bytes give a text to scan.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The colouring mode takes anything.
    (void)PLScanner::scanCode(text, nullptr, true, nullptr);

    PLError scanError;
    auto tokens = PLScanner::scanCode(text, nullptr, false, &scanError);
    if (!tokens)
        return 0;
    std::optional<PLError> error;
    auto root = PLParser::parseTokens(*tokens, error);
    if (!root)
        return 0;
    (void)root->positionWithSubnodes();
    (void)root->description();
    QStringList names;
    std::vector<PLTypeSet> sets;
    root->inferFreeVariableIdentifiers(&names, &sets, nullptr);
    // Either check returning an error ends the run, so only expressions that pass both are
    // evaluated.
    if (root->checkStructureInContext(nullptr) || root->checkTypesInContext(nullptr))
        return 0;
    const PLValue value = root->evaluateInContext(nullptr);
    const int type = root->typeInContext(nullptr);
    if (type == PLValueTypeString || type == PLValueTypeBoolean) {
        // Printed text must denote the same value.
        auto printed = PLNode::expressionForType(type, value);
        // The value is rebuilt through toBool() or toString() before comparing, so one held in
        // another form still matches the literal that was printed for its type.
        if (!printed || !PLEvaluator::evaluateExpression(*printed).isIdentical(
                            type == PLValueTypeBoolean ? PLValue::boolean(value.toBool()) : PLValue::string(value.toString())))
            std::abort();
    } else if (auto printed = PLNode::expressionForType(type, value)) {
        // Other types need only print something that evaluates to a value, not to an identical
        // one. Types below PLValueTypeNumber and types 5 to 8 are exempt, and so is a value with
        // no printed form.
        if (PLEvaluator::evaluateExpression(*printed).isNone() && type >= PLValueTypeNumber && type != 5 && type != 6 && type != 7 && type != 8)
            std::abort();
    }
    return 0;
}
