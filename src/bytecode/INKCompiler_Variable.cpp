/*
 * Compiles variables and the expression trees behind them into stack bytecode, where operands come
 * first and their instruction follows. A declaration evaluates the value and stores it under the
 * variable's identifier; a use only reads that identifier. Expression variables go through
 * nodeExpressionOfNode, which walks the tree recursively and hands calls, constants and
 * comparisons to the helpers below it. Where a value cannot be compiled, a warning is followed by
 * a placeholder, so the surrounding code still finds a value. Variable kinds, expression types and
 * node tags are separate numberings: text is kind 4 but type 3.
 */
#include "bytecode/INKCompiler_Variable.h"

#include <numbers>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "expressions/PLNode.h"
#include "document/QMCanvas.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

using C = INKCompiler;

int typeOf(const PLNode *node, INKCompiler &code)
{
    // A missing node counts as type 0, for which placeholderOfType gives the number 0.
    return node ? node->typeInContext(code.library()) : 0;
}

} // namespace

INKBytecode INKCompiler_Variable::usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const
{
    return usageExpressionOfVariable(item, code);
}

INKBytecode INKCompiler_Variable::usageExpressionOfVariable(const QMLibraryItemPtr &variable, INKCompiler &code)
{
    // The variable must not be null. Unlike the usage expression of a shadow, this requests no
    // declaration, so the value has to be declared by another route.
    return code.id(variable->identifier());
}

INKBytecode INKCompiler_Variable::valueExpressionOfVariable(QMVariable &variable, INKCompiler &code)
{
    switch (variable.kind()) {
    case 0:
    case 1:
    case 2: return C::fullPrettyFloat(variable.doubleValue());
    case 3: return C::prettyFloat1(variable.doubleValue());
    case 4: return C::string(variable.stringValue());
    case 5: return C::boolean(variable.boolValue());
    case 6: {
        const qm::Point p = variable.pointValue();
        return C::op(INKInstructionMakePoint, {C::prettyFloat2(p.x), C::prettyFloat2(p.y)});
    }
    case 7: {
        const qm::Size s = variable.sizeValue();
        return C::op(INKInstructionMakeSize, {C::prettyFloat2(s.width), C::prettyFloat2(s.height)});
    }
    case 8: {
        const qm::Rect r = variable.rectValue();
        return C::op(INKInstructionMakeRect, {C::prettyFloat2(r.origin.x), C::prettyFloat2(r.origin.y),
                                              C::prettyFloat2(r.size.width), C::prettyFloat2(r.size.height)});
    }
    case 13:
    case 14: {
        // The tree is compiled in place, so the value is worked out when the bytecode runs. A
        // provider of another class, or one without a tree, ends in the warning and placeholder.
        const auto *provider = dynamic_cast<const QMValueProviderExpression *>(variable.valueProvider().get());
        if (provider && provider->expressionNode())
            return nodeExpressionOfNode(provider->expressionNode().get(), code);
        return C::join({C::warning(QStringLiteral("!ValueExpressionOfVariableCodeGenError!")),
                        placeholderOfType(variable.type(), code)});
    }
    default:
        return C::join({C::warning(QStringLiteral("!ValueExpressionOfVariableCodeGenError!")),
                        placeholderOfType(variable.type(), code)});
    }
}

INKBytecode INKCompiler_Variable::localDeclarationOfVariable(QMVariable &variable, INKCompiler &code)
{
    // The value must come first, because the set instruction stores what it leaves.
    return C::join({valueExpressionOfVariable(variable, code), code.set(variable.identifier())});
}

INKBytecode INKCompiler_Variable::declarationOfVariable(QMVariable &variable, INKCompiler &code)
{
    // A Stylebook variable has no form that fetches it by name: without a declaration its
    // readings would find nothing, so it is declared like a local one.
    if (variable.usage() == QMLibraryItemUsageOrdinary || variable.usage() == QMLibraryItemUsageStylebook
        || (variable.usage() == QMLibraryItemUsageParameter && code.canvas() && code.canvas()->isControlStateCanvas()))
        return localDeclarationOfVariable(variable, code);
    // For any other usage, such as a parameter outside a control state canvas, nothing is emitted
    // here and the value has to come from elsewhere.
    return {};
}

INKBytecode INKCompiler_Variable::placeholderOfType(int type, INKCompiler &code)
{
    // Types 5 to 8 are objects, so each case requests the shared missing object before reading it
    // by name; without the request the name could stand for nothing. The other cases are empty or
    // zero literals, and an unlisted type gives 0.
    switch (type) {
    case 3: return C::string(QString());
    case 4: return C::boolean(false);
    case 5: code.requestMissingColor(); return code.id(QStringLiteral("missingColor"));
    case 6: code.requestMissingGradient(); return code.id(QStringLiteral("missingGradient"));
    case 7: code.requestMissingShadow(); return code.id(QStringLiteral("missingShadow"));
    case 8: code.requestMissingImage(); return code.id(QStringLiteral("missingImage"));
    case 9: return C::op(INKInstructionMakePoint, {C::number(0), C::number(0)});
    case 10: return C::op(INKInstructionMakeRect, {C::number(0), C::number(0), C::number(0), C::number(0)});
    case 11: return C::op(INKInstructionMakeSize, {C::number(0), C::number(0)});
    default: return C::number(0);
    }
}

INKBytecode INKCompiler_Variable::nodeExpressionOfNode(const PLNode *node, INKCompiler &code)
{
    if (!node)
        return C::join({C::warning(QStringLiteral("NodeExpressionOfNodeCodeGenError!")), C::number(0)});
    const auto &sub = node->subnodes();
    // An absent operand becomes 0, so a binary instruction still finds two values.
    const auto e = [&](std::size_t i) {
        return i < sub.size() ? nodeExpressionOfNode(sub[i].get(), code) : placeholderOfType(0, code);
    };
    const auto binary = [&](INKInstruction instruction) { return C::join({e(0), e(1), C::op(instruction)}); };
    const auto unary = [&](INKInstruction instruction) { return C::join({e(0), C::op(instruction)}); };
    const auto operandTag = [&](std::size_t i) { return i < sub.size() && sub[i] ? sub[i]->nodeTag() : -1; };
    const auto operandType = [&](std::size_t i) { return i < sub.size() ? typeOf(sub[i].get(), code) : 0; };
    // Compiles the operand of the operand, which lets the accessors below skip a step: for the x
    // of r's origin it gives r alone.
    const auto innerOperand = [&]() {
        const PLNode *inner = sub.empty() ? nullptr : sub[0].get();
        return inner && !inner->subnodes().empty() ? nodeExpressionOfNode(inner->subnodes()[0].get(), code)
                                                   : placeholderOfType(0, code);
    };
    switch (node->nodeTag()) {
    case 0: {
        QMLibrary *library = code.library();
        // The name is resolved while compiling, and the element for the item's class picks the
        // form of the read, so the same node can stand for a variable or a shadow.
        const QMLibraryItemPtr item = library ? library->itemWithIdentifier(node->value().toString()) : nullptr;
        if (const auto *element = item ? code.elementOf<INKCompiler_LibraryItem>(item.get()) : nullptr)
            return element->usageExpressionOfLibraryItem(item, code);
        return C::join({C::warning(QStringLiteral("NodeExpressionOfNodeCodeGenError!")),
                        placeholderOfType(typeOf(node, code), code)});
    }
    case 2: {
        std::vector<INKBytecode> arguments;
        // Subnode 0 holds the function's name, so the arguments start at 1.
        for (std::size_t i = 1; i < sub.size(); ++i)
            arguments.push_back(e(i));
        const QString name = sub.empty() || !sub[0] ? QString() : sub[0]->value().toString();
        INKBytecode call = functionExpression(name, arguments, typeOf(node, code));
        // functionExpression reports an unknown name by a warning with exactly this text, and the
        // bytes are compared here. Changing the text in only one place would leave the call
        // without its placeholder value. The compiled arguments are dropped in this case.
        if (call.length() == 0 || INKBytecodeWithInstructionAndString(INKInstructionWarning, QStringLiteral("Unknown function")).data() == call.data())
            return C::join({C::warning(QStringLiteral("Unknown function")), placeholderOfType(typeOf(node, code), code)});
        return call;
    }
    case 3: {
        // All three parts are compiled before anything is joined, because the jump distances
        // depend on their lengths.
        const INKBytecode condition = e(0), yes = e(1), no = e(2);
        INKBytecode out = condition;
        // A false condition must land on the first byte of the no branch, so it skips the yes
        // branch and the 5 bytes of the jump that closes it. With a yes branch of 9 bytes and a no
        // branch of 12, the first jump skips 14 and the second 12.
        out.appendData(INKBytecodeWithInstructionAndDelta(INKInstructionJumpIfNo, yes.length() + 5));
        out.appendData(yes);
        out.appendData(INKBytecodeWithInstructionAndDelta(INKInstructionJump, no.length()));
        out.appendData(no);
        return out;
    }
    case 5: {
        INKBytecode constant = expressionOfNodeConstant(node->value().toString(), code);
        // A leading warning instruction means the name was not recognised; it leaves no value, so
        // a placeholder is added.
        if (constant.length() > 0 && std::uint8_t(constant.data().at(0)) == INKInstructionWarning)
            constant.appendData(placeholderOfType(typeOf(node, code), code));
        return constant;
    }
    case 10: return C::fullPrettyFloat(node->value().toNumber());
    case 11: return C::string(node->value().toString());
    // Only the left operand's type decides: text there joins, anything else adds.
    case 30: return binary(operandType(0) == 3 ? INKInstructionConcat : INKInstructionAdd);
    case 31: return binary(INKInstructionSub);
    case 32: return binary(INKInstructionMul);
    case 33: return binary(INKInstructionDiv);
    case 34: return binary(INKInstructionMod);
    case 35: return unary(INKInstructionUnaryMinus);
    case 50:
    case 51: {
        const int type = operandType(0);
        // equalityExpression handles types 2 to 11. Outside that range the result is false, for
        // the negated tag 51 as well.
        if (type < 2 || type > 11)
            return C::join({C::warning(QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!")),
                            C::boolean(false)});
        return equalityExpression(e(0), e(1), type, node->nodeTag() == 51);
    }
    case 52: return binary(INKInstructionLess);
    case 53: return binary(INKInstructionLessOrEq);
    case 54: return binary(INKInstructionMore);
    case 55: return binary(INKInstructionMoreOrEq);
    case 60: return binary(INKInstructionAnd);
    case 61: return binary(INKInstructionOr);
    case 62: return unary(INKInstructionNot);
    case 70: return unary(INKInstructionRectAccessOrigin);
    case 71: return unary(INKInstructionRectAccessSize);
    case 72:
    case 73: {
        const bool x = node->nodeTag() == 72;
        // The x or y of a point is read from the point, unless that point is itself a rectangle's
        // origin: the x of r's origin compiles to r and RectAccessX, without making the point in
        // between. An operand of any other type is read as a rectangle.
        if (operandType(0) == 9) {
            if (operandTag(0) == 70)
                return C::join({innerOperand(), C::op(x ? INKInstructionRectAccessX : INKInstructionRectAccessY)});
            return unary(x ? INKInstructionPointAccessX : INKInstructionPointAccessY);
        }
        return unary(x ? INKInstructionRectAccessX : INKInstructionRectAccessY);
    }
    case 74:
    case 75: {
        const bool w = node->nodeTag() == 74;
        // Sizes are shortened in the same way: the width of r's size compiles to r and
        // RectAccessWidth, while a plain size uses SizeAccessWidth.
        if (operandType(0) == 11) {
            if (operandTag(0) == 71)
                return C::join(
                    {innerOperand(), C::op(w ? INKInstructionRectAccessWidth : INKInstructionRectAccessHeight)});
            return unary(w ? INKInstructionSizeAccessWidth : INKInstructionSizeAccessHeight);
        }
        return unary(w ? INKInstructionRectAccessWidth : INKInstructionRectAccessHeight);
    }
    case 76: return unary(INKInstructionStringAccessLength);
    default:
        return C::join({C::warning(QStringLiteral("NodeExpressionOfNodeCodeGenError!")),
                        placeholderOfType(typeOf(node, code), code)});
    }
}

INKBytecode INKCompiler_Variable::expressionOfNodeConstant(const QString &name, INKCompiler &code)
{
    // Spelling is matched exactly, so True or Yes ends at the warning below.
    if (name == QLatin1String("yes") || name == QLatin1String("YES") || name == QLatin1String("true"))
        return C::boolean(true);
    if (name == QLatin1String("no") || name == QLatin1String("NO") || name == QLatin1String("false"))
        return C::boolean(false);
    if (name == QLatin1String("PI"))
        return C::fullPrettyFloat(std::numbers::pi);
    if (name == QLatin1String("MISSING_COLOR"))
        return placeholderOfType(5, code);
    if (name == QLatin1String("MISSING_GRADIENT"))
        return placeholderOfType(6, code);
    if (name == QLatin1String("MISSING_SHADOW"))
        return placeholderOfType(7, code);
    if (name == QLatin1String("MISSING_IMAGE"))
        return placeholderOfType(8, code);
    // The expected type is not known here, so no placeholder is added; nodeExpressionOfNode does
    // that when it sees the warning.
    return C::warning(QStringLiteral("ExpressionOfNodeConstantCodeGenError"));
}

INKBytecode INKCompiler_Variable::equalityExpression(const INKBytecode &left, const INKBytecode &right, int type,
                                                     bool negate)
{
    INKInstruction instruction;
    switch (type) {
    case 2: instruction = INKInstructionEqualNums; break;
    case 3: instruction = INKInstructionEqualStrings; break;
    case 4: instruction = INKInstructionEqualBools; break;
    // Colours, gradients, shadows and images are compared by identity, so two separate objects
    // with equal contents count as different.
    case 5:
    case 6:
    case 7:
    case 8: instruction = INKInstructionIdenticalObjects; break;
    case 9: instruction = INKInstructionEqualPoints; break;
    case 10: instruction = INKInstructionEqualRects; break;
    case 11: instruction = INKInstructionEqualSizes; break;
    default: return C::warning(QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!"));
    }
    INKBytecode out = C::join({left, right, C::op(instruction)});
    // Inequality is the equality test followed by Not; for two numbers that is left, right,
    // EqualNums, Not.
    if (negate)
        out.appendData(C::op(INKInstructionNot));
    return out;
}

INKBytecode INKCompiler_Variable::functionExpression(const QString &function, const std::vector<INKBytecode> &a,
                                                     int resultType)
{
    (void)resultType;
    // Missing arguments become 0 and surplus ones are ignored, so each instruction gets the
    // operand count it expects: min with the single argument 5 compiles as min of 5 and 0.
    const auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : C::number(0); };
    const auto is = [&function](const char *name) { return function == QLatin1String(name); };
    // Expressions give angles in degrees while the instructions work in radians. sin of 90
    // multiplies 90 by 0.01745 to get 1.5708, and asin of 1 multiplies 1.5708 by 57.2958 to get
    // 90.
    const double toRadians = std::numbers::pi / 180, toDegrees = 180 / std::numbers::pi;
    if (is("min") || is("max"))
        return C::join({arg(0), arg(1), C::op(is("min") ? INKInstructionMin : INKInstructionMax)});
    static const std::pair<const char *, INKInstruction> unaryFunctions[] = {
        {"floor", INKInstructionFloor}, {"ceil", INKInstructionCeil}, {"round", INKInstructionRound},
        {"frac", INKInstructionFrac},   {"sqrt", INKInstructionSqrt}, {"abs", INKInstructionAbs}};
    for (const auto &[name, instruction] : unaryFunctions)
        if (is(name))
            return C::join({arg(0), C::op(instruction)});
    if (is("sin") || is("cos") || is("tan"))
        return C::join({arg(0), C::fullPrettyFloat(toRadians), C::op(INKInstructionMul),
                        C::op(is("sin") ? INKInstructionSin : is("cos") ? INKInstructionCos : INKInstructionTan)});
    // Here the result is the angle, so the conversion follows the instruction instead of preceding
    // it.
    if (is("asin") || is("acos"))
        return C::join({arg(0), C::op(is("asin") ? INKInstructionAsin : INKInstructionAcos),
                        C::fullPrettyFloat(toDegrees), C::op(INKInstructionMul)});
    if (is("atan2"))
        return C::join({arg(0), arg(1), C::op(INKInstructionAtan2), C::fullPrettyFloat(toDegrees),
                        C::op(INKInstructionMul)});
    if (is("makeColor"))
        return C::join({arg(0), arg(1), arg(2), arg(3), C::op(INKInstructionMakeColor)});
    // The two colours come first, then their positions 0 and 1; the count of 2 must match the
    // number of colours.
    if (is("makeGradient"))
        return C::join({arg(0), arg(1), C::prettyFloat2(0), C::prettyFloat2(1),
                        INKBytecodeWithInstructionAndCount(INKInstructionMakeGradient, 2)});
    if (is("makeShadow"))
        return C::join({arg(0), arg(1), arg(2), arg(3), C::op(INKInstructionMakeShadow)});
    if (is("makeRect"))
        return C::join({arg(0), arg(1), arg(2), arg(3), C::op(INKInstructionMakeRect)});
    if (is("makePoint") || is("makeSize"))
        return C::join({arg(0), arg(1), C::op(is("makePoint") ? INKInstructionMakePoint : INKInstructionMakeSize)});
    if (is("stringFromNumber"))
        return C::join({arg(0), C::op(INKInstructionMakeStringFromNum)});
    return C::warning(QStringLiteral("Unknown function"));
}
