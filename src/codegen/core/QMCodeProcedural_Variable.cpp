/*
 * Turns library variables and their expression trees into source text. A variable is either
 * declared, from a name, a type and a value, or used, by the text other code refers to it with.
 * Computed variables get their text from nodeExpressionOfNode, which walks the tree recursively
 * and compares priorities to place parentheses. What differs between languages goes to hooks,
 * reached through classOfVariable so that overrides take effect. Some base hooks return error
 * markers that show up in the output.
 */
#include "codegen/core/QMCodeProcedural_Variable.h"

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMCanvas.h"
#include "expressions/PLNode.h"
#include "foundation/StringAdditions.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// From this priority on, text can stand beside an operator without parentheses. It equals the
// priority of member access in priorityOfNodeTag, so the two have to change together.
constexpr int kAtomicPriority = 70;

// Looks at the first character and knows just A to Z: an accented capital or empty text gives
// false.
bool isASCIIUpper(const QString &text)
{
    return !text.isEmpty() && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z');
}

} // namespace

// Finds the class by the language's name, with no variable at hand. Null when no such element is
// registered or it has another type.
const QMCodeProcedural_Variable *QMCodeProcedural_Variable::variableClassInCode(QMCodeProcedural &code)
{
    return dynamic_cast<const QMCodeProcedural_Variable *>(
        QMCodeElement::elementNamed(QMCodeElement::elementClassName(code.className(), QStringLiteral("QMVariable"))));
}

// Accepts null and then goes straight to the language's default class. The result can be null as
// well; several callers use it at once, so a language has to register a variable class.
const QMCodeProcedural_Variable *QMCodeProcedural_Variable::classOfVariable(QMVariable *variable,
                                                                             QMCodeProcedural &code)
{
    if (variable)
        if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Variable>(variable))
            return element;
    return variableClassInCode(code);
}

QString QMCodeProcedural_Variable::parenthesizedUnlessAtomic(const QString &text, int priority)
{
    // At priority 40, a + b comes back as (a + b); at 80 a name comes back unchanged.
    return priority >= kAtomicPriority ? text : QStringLiteral("(%1)").arg(text);
}

QString QMCodeProcedural_Variable::negated(const QString &text)
{
    // No priority is known here, so even a plain name is wrapped: a becomes -(a). This also keeps
    // two minus signs from meeting when the text already starts with one.
    return QStringLiteral("-(%1)").arg(text);
}

QString QMCodeProcedural_Variable::typeExpressionOfType(int type, QMCodeProcedural &code) const
{
    // These numbers are types and not the kinds of valueExpressionOfVariable: a rectangle has type
    // 10 but kind 8.
    switch (type) {
    case 2: return code.floatType();
    case 3: return code.stringType();
    case 4: return code.boolType();
    case 5: return code.colorType();
    case 6: return code.gradientType();
    case 7: return code.shadowType();
    case 8: return code.imageType();
    case 9: return code.pointType();
    case 10: return code.rectType();
    case 11: return code.sizeType();
    default: return QStringLiteral("!UnknownVariableTypeCodeGenError!");
    }
}

QString QMCodeProcedural_Variable::typeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    return classOfVariable(&variable, code)->typeExpressionOfType(variable.type(), code);
}

QString QMCodeProcedural_Variable::valueExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // Kinds 0 to 8 are literals and must stay in step with expressionForParameter of the symbol
    // class, which writes the same kinds for symbol arguments. The composite ones format each part
    // and leave the joining to the code object.
    switch (variable.kind()) {
    case 0:
    case 1:
    case 2: return code.formattedFullPrettyFloat(variable.doubleValue());
    case 3: return code.formattedPrettyFloat1(variable.doubleValue());
    case 4: return code.sanitizedStringExpressionForString(variable.stringValue());
    case 5: return code.boolExpressionForBool(variable.boolValue());
    case 6: {
        const qm::Point p = variable.pointValue();
        return code.pointFromExpressionX(code.formattedPrettyFloat2(p.x), code.formattedPrettyFloat2(p.y));
    }
    case 7: {
        const qm::Size s = variable.sizeValue();
        return code.sizeFromExpressionX(code.formattedPrettyFloat2(s.width),
                                        code.formattedPrettyFloat2(s.height));
    }
    case 8: {
        const qm::Rect r = variable.rectValue();
        return code.rectFromExpressionsX(code.formattedPrettyFloat2(r.origin.x),
                                         code.formattedPrettyFloat2(r.origin.y),
                                         code.formattedPrettyFloat2(r.size.width),
                                         code.formattedPrettyFloat2(r.size.height));
    }
    // These kinds have no literal; their text comes from the variable's expression tree.
    case 13:
    case 14: return classOfVariable(&variable, code)->nodeExpressionOfVariable(variable, code);
    default: return QStringLiteral("!ValueExpressionOfVariableCodeGenError!");
    }
}

QString QMCodeProcedural_Variable::localDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    const QString declaration = code.declarationOfVariableWithIdentifier(
        variable.identifier(), classOfVariable(&variable, code)->typeExpressionOfVariable(variable, code),
        valueExpressionOfVariable(variable, code));
    return code.line(declaration);
}

QString QMCodeProcedural_Variable::declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // Kind 14 is declared as a function whatever its usage, so it is handled before usage is
    // looked at.
    if (variable.kind() == 14)
        return classOfVariable(&variable, code)->globalFunctionDeclarationOfVariable(variable, code);
    // Usage 1 gets a local just on a control state canvas. Empty text means that there is nothing
    // to declare here and is not an error.
    switch (variable.usage()) {
    case 0: return localDeclarationOfVariable(variable, code);
    case 1:
        return code.canvas() && code.canvas()->isControlStateCanvas() ? localDeclarationOfVariable(variable, code)
                                                                      : QString();
    default: return {};
    }
}

QString QMCodeProcedural_Variable::usageExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // For functions the case of the name decides about the case of the identifier: with the name
    // Fade the identifier fade is written as Fade, with the name fade it stays as it is.
    if (variable.kind() == 14)
        return isASCIIUpper(variable.name()) ? qm::stringWithCapitalizedFirstChar(variable.identifier())
                                             : variable.identifier();
    switch (variable.usage()) {
    // Usage 1 appears by its bare name even where declarationOfVariable writes nothing, so the
    // name then has to come into scope some other way.
    case 0:
    case 1: return variable.identifier();
    // A Stylebook member, through the Stylebook class as every other global item.
    case 4: return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), variable.identifier());
    default: return QStringLiteral("!UsageExpressionOfVariableCodeGenError!");
    }
}

QString QMCodeProcedural_Variable::usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const
{
    auto *variable = dynamic_cast<QMVariable *>(&item);
    if (!variable)
        return QStringLiteral("!UsageExpressionOfVariableCodeGenError!");
    return classOfVariable(variable, code)->usageExpressionOfVariable(*variable, code);
}

QString QMCodeProcedural_Variable::nodeExpressionOfVariable(QMVariable &variable, QMCodeProcedural &code) const
{
    // A missing provider, one without an expression and an empty tree end alike in the marker. The
    // root is passed on with a null parent, which expressionOfRealNode has to allow for.
    const auto *provider = dynamic_cast<const QMValueProviderExpression *>(variable.valueProvider().get());
    if (!provider || !provider->expressionNode())
        return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
    return nodeExpressionOfNode(*provider->expressionNode(), nullptr, &variable, code);
}

// A higher number binds tighter, following C: in a + b * c the product at 50 outranks the sum at
// 40 and needs no parentheses. Unlisted tags, the conditional among them, get 0 and are wrapped
// when they stand under an operator.
int QMCodeProcedural_Variable::priorityOfNodeTag(int tag, QMCodeProcedural &) const
{
    switch (tag) {
    case PLNodeVariable:
    case PLNodeCall:
    case PLNodeFunctionName:
    case PLNodeConstant:
    case PLNodeNumber:
    case PLNodeString: return 80;
    case PLNodeAdd:
    case PLNodeSubtract: return 40;
    case PLNodeMultiply:
    case PLNodeDivide:
    case PLNodeRemainder: return 50;
    case PLNodeNegate:
    case PLNodeNot: return 60;
    case PLNodeEqual:
    case PLNodeNotEqual:
    case PLNodeLess:
    case PLNodeLessOrEqual:
    case PLNodeGreater:
    case PLNodeGreaterOrEqual: return 30;
    case PLNodeAnd: return 20;
    case PLNodeOr: return 10;
    // Member access sits between the leaves at 80 and negation at 60. As its operand, a name or
    // another access therefore stays bare, while a negated expression is wrapped.
    case PLNodeOrigin:
    case PLNodeSize:
    case PLNodeX:
    case PLNodeY:
    case PLNodeWidth:
    case PLNodeHeight:
    case PLNodeLength: return 70;
    default: return 0;
    }
}

QString QMCodeProcedural_Variable::nodeExpressionOfNode(const PLNode &node, const PLNode *parentNode,
                                                        QMVariable *variable, QMCodeProcedural &code) const
{
    // Hooks and priorities are asked of the variable's class, while the recursion stays on this
    // object. Without a registered class this object answers for both.
    const QMCodeProcedural_Variable *cls = classOfVariable(variable, code);
    if (!cls)
        cls = this;
    const int tag = node.nodeTag();
    const int priority = cls->priorityOfNodeTag(tag, code);
    const auto &subnodes = node.subnodes();
    const auto count = subnodes.size();
    // Operand i under the priority rule: the first wrapped when it binds less tightly, every
    // further one also when it binds equally.
    const auto operand = [&](std::size_t i) -> QString {
        // A gap in the tree puts a marker at that spot, and the rest of the expression is still
        // written.
        if (i >= count || !subnodes[i])
            return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
        const PLNode &sub = *subnodes[i];
        const QString text = nodeExpressionOfNode(sub, &node, variable, code);
        const int subPriority = cls->priorityOfNodeTag(sub.nodeTag(), code);
        // For a - (b - c) the right side compares 40 <= 40 and keeps its parentheses, without
        // which the result would change. For (a - b) - c the left side compares 40 < 40 and loses
        // them, as subtraction groups to the left anyway.
        const bool wrap = i == 0 ? subPriority < priority : subPriority <= priority;
        return wrap ? QStringLiteral("(%1)").arg(text) : text;
    };
    const auto typeOf = [&](std::size_t i) {
        return i < count && subnodes[i] ? subnodes[i]->typeInContext(code.library()) : 0;
    };
    // Both texts go into a single arg call. Chained calls would search the inserted first operand
    // again and replace a %2 that happens to stand in it, for instance inside a string literal.
    const auto binary = [&](const char *format) {
        return QString::fromLatin1(format).arg(operand(0), operand(1));
    };
    QMLibrary *library = code.library();

    switch (tag) {
    case PLNodeVariable: {
        const QString identifier = node.value().toString();
        // The name may belong to any library item, so the item's own class writes the usage.
        // Without a library, an item or a class the name goes out as it stands.
        if (library)
            if (const QMLibraryItemPtr item = library->itemWithIdentifier(identifier))
                if (const QMCodeElement *element = code.codeGenClassOfObject(item.get()))
                    return element->usageExpressionOfLibraryItem(*item, code);
        return identifier;
    }
    case PLNodeCall: {
        // Subnode 0 holds the function's name and the arguments start at 1. A function kept as a
        // library variable is renamed to its usage text; another name goes to the language hook
        // unchanged.
        QString function = count > 0 && subnodes[0] ? subnodes[0]->value().toString() : QString();
        if (library)
            if (const QMLibraryItemPtr item = library->itemWithIdentifier(function);
                item && item->archiveClassName() == QLatin1String("QMVariable")) {
                auto *functionVariable = static_cast<QMVariable *>(item.get());
                function = classOfVariable(functionVariable, code)->usageExpressionOfVariable(*functionVariable, code);
            }
        QStringList arguments;
        std::vector<int> priorities;
        // Arguments are rendered without parentheses, and their priorities travel beside them for
        // the hook to decide. A null argument is dropped from both lists, which keeps them
        // parallel.
        for (std::size_t i = 1; i < count; ++i) {
            if (!subnodes[i])
                continue;
            arguments.append(nodeExpressionOfNode(*subnodes[i], &node, variable, code));
            priorities.push_back(cls->priorityOfNodeTag(subnodes[i]->nodeTag(), code));
        }
        return cls->functionExpressionForFunctionIdentifier(function, arguments, priorities, variable, code);
    }
    case PLNodeConditional: {
        // A conditional condition keeps its parentheses: "?:" groups to the right.
        const PLNode *condition = count > 0 ? subnodes[0].get() : nullptr;
        const QString first = condition && condition->nodeTag() == PLNodeConditional
                                  ? QStringLiteral("(%1)").arg(nodeExpressionOfNode(*condition, &node, variable, code))
                                  : operand(0);
        // A conditional in either branch is wrapped by the operand rule, since 0 <= 0 holds. As
        // the condition it would compare 0 < 0 and stay bare, hence the separate test above.
        return QStringLiteral("%1 ? %2 : %3").arg(first, operand(1), operand(2));
    }
    case PLNodeConstant:
        return cls->expressionOfNodeConstant(node.value().toString(), variable, code);
    case PLNodeNumber:
        return cls->expressionOfRealNode(node, parentNode, variable, code);
    case PLNodeString:
        return code.sanitizedStringExpressionForString(node.value().toString());
    case PLNodeAdd:
        // The left operand's type alone decides whether the node joins strings or adds numbers.
        if (typeOf(0) == PLValueTypeString) {
            const PLNode *right = count > 1 ? subnodes[1].get() : nullptr;
            if (right && right->nodeTag() == PLNodeCall && !right->subnodes().empty() && right->subnodes()[0]
                && right->subnodes()[0]->value().toString() == QLatin1String("stringFromNumber")) {
                // Takes the number out of stringFromNumber, so for a text plus stringFromNumber(n)
                // the hook gets n itself and can choose its own conversion. A call without an
                // argument gives empty text.
                const QString number = right->subnodes().size() > 1 && right->subnodes()[1]
                                           ? nodeExpressionOfNode(*right->subnodes()[1], right, variable, code)
                                           : QString();
                return cls->expressionOfConcatenationOfString(operand(0), number, variable);
            }
            return cls->expressionOfConcatenationOfString1(operand(0), operand(1), variable);
        }
        return binary("%1 + %2");
    case PLNodeSubtract: return binary("%1 - %2");
    case PLNodeMultiply: return binary("%1 * %2");
    case PLNodeDivide: return binary("%1 / %2");
    // Left to the language because the % operator of C does not accept floating point operands.
    case PLNodeRemainder: return cls->moduloExpressionForLeft(operand(0), operand(1), variable);
    case PLNodeNegate: {
        // "--a" would be a decrement in the C family.
        const QString text = operand(0);
        // The text is tested and not the priority, because a negative number is a leaf at 80 and
        // arrives without parentheses: negating -5 gives -(-5), negating a gives -a.
        return text.startsWith(QLatin1Char('-')) ? QStringLiteral("-(%1)").arg(text) : QLatin1Char('-') + text;
    }
    case PLNodeNot: return QLatin1Char('!') + operand(0);
    case PLNodeEqual:
    case PLNodeNotEqual:
        // One hook serves both comparisons, told apart by a flag. It receives the left operand's
        // type because strings, for one, may not be comparable with the plain operator.
        return cls->equalityExpressionForLeft(operand(0), operand(1), typeOf(0), tag == PLNodeNotEqual, variable,
                                              code);
    case PLNodeLess: return binary("%1 < %2");
    case PLNodeLessOrEqual: return binary("%1 <= %2");
    case PLNodeGreater: return binary("%1 > %2");
    case PLNodeGreaterOrEqual: return binary("%1 >= %2");
    case PLNodeAnd: return binary("%1 && %2");
    case PLNodeOr: return binary("%1 || %2");
    case PLNodeOrigin: return code.originRectAccessorFromExpression(operand(0));
    case PLNodeSize: return code.sizeRectAccessorFromExpression(operand(0));
    case PLNodeLength: return code.lengthStringAccessorFromExpression(operand(0));
    case PLNodeX:
    case PLNodeY:
    case PLNodeWidth:
    case PLNodeHeight: {
        const bool isPointMember = tag == PLNodeX || tag == PLNodeY;
        const int memberType = isPointMember ? PLValueTypePoint : PLValueTypeSize;
        // The step that can be left out: x of the origin of r is written as the x accessor of r,
        // and width of the size of r as its width accessor.
        const int shortcutTag = isPointMember ? PLNodeOrigin : PLNodeSize;
        const auto rectAccess = [&](const QString &rect) {
            switch (tag) {
            case PLNodeX: return code.xRectAccessorFromExpression(rect);
            case PLNodeY: return code.yRectAccessorFromExpression(rect);
            case PLNodeWidth: return code.widthRectAccessorFromExpression(rect);
            default: return code.heightRectAccessorFromExpression(rect);
            }
        };
        // Tells a member of a point or size from one of a rectangle, which has accessors of its
        // own in the code object.
        if (typeOf(0) == memberType) {
            const PLNode *sub = count > 0 ? subnodes[0].get() : nullptr;
            if (sub && sub->nodeTag() == shortcutTag && !sub->subnodes().empty() && sub->subnodes()[0]) {
                // The rectangle under the first-operand rule, as every other member access.
                const PLNode &rect = *sub->subnodes()[0];
                const QString text = nodeExpressionOfNode(rect, &node, variable, code);
                // The operand helper reaches direct subnodes, and the rectangle lies one level
                // deeper, so the priority test is repeated here against the outer node.
                return rectAccess(cls->priorityOfNodeTag(rect.nodeTag(), code) < priority ? QStringLiteral("(%1)").arg(text)
                                                                                           : text);
            }
            const QString text = operand(0);
            switch (tag) {
            case PLNodeX: return cls->xAccessExpressionWithExpression(text, code);
            case PLNodeY: return cls->yAccessExpressionWithExpression(text, code);
            case PLNodeWidth: return cls->widthAccessExpressionWithExpression(text, code);
            default: return cls->heightAccessExpressionWithExpression(text, code);
            }
        }
        // An operand that is not the matching point or size is treated as a rectangle, whatever
        // its type.
        return rectAccess(operand(0));
    }
    default: return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
    }
}

// ---- Language hooks -------------------------------------------------------------------------------

QString QMCodeProcedural_Variable::equalityExpressionForLeft(const QString &, const QString &, int, bool,
                                                             QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
}

QString QMCodeProcedural_Variable::moduloExpressionForLeft(const QString &, const QString &, QMVariable *) const
{
    return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
}

QString QMCodeProcedural_Variable::expressionOfConcatenationOfString1(const QString &, const QString &,
                                                                      QMVariable *) const
{
    return QStringLiteral("!ExpressionOfConcatenationCodeGenError!");
}

QString QMCodeProcedural_Variable::expressionOfConcatenationOfString(const QString &, const QString &,
                                                                     QMVariable *) const
{
    // Receives the number's own text and not a string, so an override has to do the conversion as
    // well as the joining.
    return QStringLiteral("!ExpressionOfConcatenationOfStringNumberCodeGenError!");
}

QString QMCodeProcedural_Variable::functionExpressionForFunctionIdentifier(const QString &, const QStringList &,
                                                                           const std::vector<int> &, QMVariable *,
                                                                           QMCodeProcedural &) const
{
    // Overrides get one priority per argument in the same order, ready for
    // parenthesizedUnlessAtomic.
    return QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!");
}

QString QMCodeProcedural_Variable::expressionOfNodeConstant(const QString &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!ExpressionOfNodeConstant!");
}

QString QMCodeProcedural_Variable::globalFunctionDeclarationOfVariable(QMVariable &, QMCodeProcedural &) const
{
    // Called by declarationOfVariable for kind 14; an override has to write the whole function
    // declaration.
    return QStringLiteral("!FunctionDeclarationOfVariableCodeGenError!");
}

QString QMCodeProcedural_Variable::expressionOfRealNode(const PLNode &node, const PLNode *parentNode, QMVariable *,
                                                        QMCodeProcedural &code) const
{
    const double value = node.value().toNumber();
    // A fraction digit keeps the division in floating point; two decimals alone would turn
    // 0.333 into 0.33.
    if (parentNode && parentNode->nodeTag() == PLNodeDivide)
        return code.formattedFullFloat(value);
    // Numbers outside a division, a lone number at the root among them, use the same format as the
    // literals of kinds 0 to 2.
    return code.formattedFullPrettyFloat(value);
}

QString QMCodeProcedural_Variable::xAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    // Appends without looking at the text, which the operand rule has already wrapped where
    // needed: a negated point arrives as (-p) and gives (-p).x.
    return expression + QStringLiteral(".x");
}

QString QMCodeProcedural_Variable::yAccessExpressionWithExpression(const QString &expression, QMCodeProcedural &) const
{
    return expression + QStringLiteral(".y");
}

QString QMCodeProcedural_Variable::widthAccessExpressionWithExpression(const QString &expression,
                                                                       QMCodeProcedural &) const
{
    // Like the other three accessors, this assumes dotted members; a language with another
    // notation overrides it.
    return expression + QStringLiteral(".width");
}

QString QMCodeProcedural_Variable::heightAccessExpressionWithExpression(const QString &expression,
                                                                        QMCodeProcedural &) const
{
    return expression + QStringLiteral(".height");
}
