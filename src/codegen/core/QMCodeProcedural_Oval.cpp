/*
 * Writes an oval's start and end angles as expressions, both through one helper that takes a bound
 * variable first and the stored number otherwise, with the canvas flip applied in either case.
 */
#include "codegen/core/QMCodeProcedural_Oval.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMOval.h"

namespace {

QString angleExpression(const QMCodeProcedural_Oval &cls, QMGraphic &graphic, QMCodeProcedural &code,
                        const QString &key, double angle)
{
    // A binding is only known at run time, so the flip has to be written into the expression as a
    // negation. A stored angle is converted right here and comes out as a plain number.
    if (graphic.hasVariableValueForProperty(key)) {
        const QString expression = cls.usageExpressionForVariableProperty(key, graphic, code);
        return code.isFlipped() ? QMCodeProcedural_Variable::negated(expression) : expression;
    }
    return code.formattedPrettyFloat2(QMCode::flipAwareAngle(angle, code.isFlipped()));
}

} // namespace

QMCodeIdentifiers QMCodeProcedural_Oval::allIdentifierSuffixes() const
{
    return {QStringLiteral("Rect"), QStringLiteral("Transform")};
}

QString QMCodeProcedural_Oval::bezierPathDeclarationOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!BezierPathDeclarationOfGraphicCodeGenError!");
}

QString QMCodeProcedural_Oval::usageExpressionForStartAngleOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *oval = dynamic_cast<QMOval *>(&graphic);
    // A graphic that is not an oval counts as angle 0, unless the property is bound.
    return angleExpression(*this, graphic, code, QStringLiteral("startAngle"), oval ? oval->startAngle() : 0);
}

QString QMCodeProcedural_Oval::usageExpressionForEndAngleOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *oval = dynamic_cast<QMOval *>(&graphic);
    return angleExpression(*this, graphic, code, QStringLiteral("endAngle"), oval ? oval->endAngle() : 0);
}
