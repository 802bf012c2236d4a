/*
 * Holds the fallbacks for graphics in the procedural generators and the translation of bound
 * values into source text. A property's provider is looked up first and then passed to
 * usageExpressionForValueProvider, which leaves the wording to the language's variable class. What
 * cannot be written comes back as a marked error text, so callers get a string and no failure
 * signal.
 */
#include "codegen/core/QMCodeProcedural_Graphic.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "expressions/PLNode.h"
#include "graphics/QMGraphic.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

// The name is built from the generator's class and the model class; classInCode checks the
// result's type and falls back to a shared instance.
const QMCodeElement *qmCodeElementOfModelClass(const QString &modelClass, QMCodeProcedural &code)
{
    return QMCodeElement::elementNamed(QMCodeElement::elementClassName(code.className(), modelClass));
}

QString QMCodeProcedural_Graphic::declarationsOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!DrawingDeclarationsCodeGenError!");
}

QString QMCodeProcedural_Graphic::drawingOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!Drawing code for graphic not yet implemented!");
}

QString QMCodeProcedural_Graphic::declarationOfFrame(QMGraphic &, QMCodeProcedural &) const
{
    // Empty rather than an error text, because having no frame variable is normal for a graphic.
    return {};
}

QString QMCodeProcedural_Graphic::usageExpressionForValueProvider(QMValueProvider &provider, QMGraphic &,
                                                                  QMCodeProcedural &code) const
{
    auto *expression = dynamic_cast<QMValueProviderExpression *>(&provider);
    if (!expression || !expression->expressionNode())
        return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
    const QMLibraryItemSet variables = expression->allFreeVariables();
    // The first free variable serves to find the language's class; with none, the lookup is made
    // with null.
    auto *variable = variables.empty() ? nullptr : dynamic_cast<QMVariable *>(variables.begin()->get());
    const PLNode *node = expression->expressionNode().get();
    // Drops one trailing zero, so "x + 0" and "x - 0" both become "x". Only the right operand is
    // examined, so "0 + x" stays as it is.
    if ((node->nodeTag() == PLNodeAdd || node->nodeTag() == PLNodeSubtract) && node->subnodes().size() == 2) {
        const PLNode *right = node->subnodes()[1].get();
        if (right && right->nodeTag() == PLNodeNumber && std::abs(right->value().toNumber()) < 1e-7
            && node->subnodes()[0])
            node = node->subnodes()[0].get();
    }
    const QMCodeProcedural_Variable *cls = QMCodeProcedural_Variable::classOfVariable(variable, code);
    if (!cls)
        return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
    const QString text = cls->nodeExpressionOfNode(*node, nullptr, variable, code);
    // The priority is that of the node left after the zero was dropped, so "x + 0" is judged as a
    // lone "x" and not as a sum.
    return QMCodeProcedural_Variable::parenthesizedUnlessAtomic(text, cls->priorityOfNodeTag(node->nodeTag(), code));
}

QString QMCodeProcedural_Graphic::usageExpressionForVariableProperty(const QString &key, QMGraphic &graphic,
                                                                     QMCodeProcedural &code) const
{
    const auto provider = graphic.valueProviderForProperty(key);
    // A property with nothing bound to it gives the error text, so callers should first check that
    // it has a variable value.
    if (!provider)
        return QStringLiteral("!NodeExpressionOfNodeCodeGenError!");
    return usageExpressionForValueProvider(*provider, graphic, code);
}
