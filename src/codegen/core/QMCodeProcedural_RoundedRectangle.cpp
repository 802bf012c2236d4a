#include "codegen/core/QMCodeProcedural_RoundedRectangle.h"

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMRoundedRectangle.h"

QMCodeIdentifiers QMCodeProcedural_RoundedRectangle::allIdentifierSuffixes() const
{
    return {QStringLiteral("Rect"), QStringLiteral("InnerRect")};
}

QString QMCodeProcedural_RoundedRectangle::bezierPathDeclarationOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!BezierPathRoundedRectCodeGenError!");
}

QString QMCodeProcedural_RoundedRectangle::usageExpressionForCornerRadiusOfGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    if (graphic.hasVariableValueForProperty(QStringLiteral("cornerRadius")))
        return usageExpressionForVariableProperty(QStringLiteral("cornerRadius"), graphic, code);
    auto *rect = dynamic_cast<QMRoundedRectangle *>(&graphic);
    return code.formattedPrettyFloat2(rect ? rect->clampedCornerRadius() : 0);
}
