/*
 * Supplies the fallbacks for graphics and the step from a bound property to bytecode.
 * Declarations, drawing and clip give a warning unless a subclass overrides them, while the
 * default frame declaration is simply empty. For a bound property the value provider is fetched
 * from the graphic, and its expression tree is handed to INKCompiler_Variable.
 */
#include "bytecode/INKCompiler_Graphic.h"

#include <cmath>

#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Variable.h"
#include "expressions/PLNode.h"
#include "graphics/QMGraphic.h"
#include "library/QMValueProviderExpression.h"

INKBytecode INKCompiler_Graphic::declarationsOfGraphic(QMGraphic &, INKCompiler &) const
{
    return INKCompiler::warning(QStringLiteral("DrawingDeclarationsCodeGenError"));
}

INKBytecode INKCompiler_Graphic::drawingOfGraphic(QMGraphic &, INKCompiler &) const
{
    return INKCompiler::warning(QStringLiteral("Drawing code for graphic not yet implemented"));
}

INKBytecode INKCompiler_Graphic::clipOfGraphic(QMGraphic &, INKCompiler &) const
{
    return INKCompiler::warning(QStringLiteral("ClipCodeGenError"));
}

INKBytecode INKCompiler_Graphic::declarationOfFrame(QMGraphic &, INKCompiler &) const
{
    return {};
}

INKBytecode INKCompiler_Graphic::usageExpressionForValueProvider(QMValueProvider *provider, QMGraphic &,
                                                                 INKCompiler &code) const
{
    auto *expression = dynamic_cast<QMValueProviderExpression *>(provider);
    const PLNode *node = expression ? expression->expressionNode().get() : nullptr;
    // A null provider, one that is no expression, or one without a node compiles to the number 0,
    // so the caller still gets an operand.
    if (!node)
        return INKCompiler::number(0);
    // A tag 30 or 31 node whose second operand is a tag 10 value near zero is replaced by its
    // first operand: an offset of 0 vanishes, one of 0.5 stays.
    if ((node->nodeTag() == 30 || node->nodeTag() == 31) && node->subnodes().size() == 2) {
        const PLNode *offset = node->subnodes()[1].get();
        if (offset && offset->nodeTag() == 10 && std::fabs(offset->value().toNumber()) < 1e-7)
            node = node->subnodes()[0].get();
    }
    return INKCompiler_Variable::nodeExpressionOfNode(node, code);
}

INKBytecode INKCompiler_Graphic::usageExpressionForVariableProperty(const QString &property, QMGraphic &graphic,
                                                                    INKCompiler &code) const
{
    const auto provider = graphic.valueProviderForProperty(property);
    return usageExpressionForValueProvider(provider.get(), graphic, code);
}
