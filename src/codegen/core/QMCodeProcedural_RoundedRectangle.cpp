/*
 * Supplies the corner radius as text and translates the model's rounded corners into drawing
 * coordinates, for use by the path declaration of a language.
 */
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
    // The literal is the clamped radius, while a bound radius above goes out as its expression
    // with no clamping added here. A graphic of another class counts as 0.
    auto *rect = dynamic_cast<QMRoundedRectangle *>(&graphic);
    return code.formattedPrettyFloat2(rect ? rect->clampedCornerRadius() : 0);
}

QMCodeProcedural_RoundedRectangle::CodeCorners
QMCodeProcedural_RoundedRectangle::roundedCornersInCodeSpace(const QMRoundedRectangle &shape, bool flipped)
{
    const bool tl = shape.isTopLeftCornerRounded(), tr = shape.isTopRightCornerRounded();
    const bool bl = shape.isBottomLeftCornerRounded(), br = shape.isBottomRightCornerRounded();
    CodeCorners corners;
    // Flipping exchanges top and bottom but never left and right. With just the top left corner
    // rounded, an unflipped canvas sets minXMaxY and a flipped one minXMinY.
    corners.minXMinY = flipped ? tl : bl;
    corners.maxXMinY = flipped ? tr : br;
    corners.maxXMaxY = flipped ? br : tr;
    corners.minXMaxY = flipped ? bl : tl;
    return corners;
}
