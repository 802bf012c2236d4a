/*
 * Compiles a rectangle's outline into path bytecode: a plain rectangle, one with all corners
 * rounded, or one with a chosen set of corners. The frame rectangle and the corner radius go in as
 * expressions, so the radius may be a literal or a binding read at run time. The path is stored
 * under the graphic's identifier plus "Path", the name INKCompiler_Shadow reads for its inner
 * shadow clip.
 */
#include "bytecode/INKCompiler_RoundedRectangle.h"

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "graphics/QMRoundedRectangle.h"

QMCodeIdentifiers INKCompiler_RoundedRectangle::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("Rect"), QStringLiteral("InnerRect")});
}

INKBytecode INKCompiler_RoundedRectangle::usageExpressionForCornerRadiusOfGraphic(QMGraphic &graphic,
                                                                                 INKCompiler &code) const
{
    const auto *rectangle = dynamic_cast<const QMRoundedRectangle *>(&graphic);
    return propertyOrNumber(QStringLiteral("cornerRadius"), rectangle ? rectangle->cornerRadius() : 0, graphic, code);
}

INKBytecode INKCompiler_RoundedRectangle::bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    using C = INKCompiler;
    const auto *rectangle = dynamic_cast<const QMRoundedRectangle *>(&graphic);
    const INKBytecode rect = usageExpressionForFrameRectOfGraphic(graphic, code);
    INKBytecode path;
    const bool tl = rectangle && rectangle->isTopLeftCornerRounded(), tr = rectangle && rectangle->isTopRightCornerRounded();
    const bool br = rectangle && rectangle->isBottomRightCornerRounded(),
               bl = rectangle && rectangle->isBottomLeftCornerRounded();
    // A bound radius takes this branch even when the stored radius is 0, because its value is
    // known only when the bytecode runs.
    if ((rectangle && rectangle->cornerRadius() != 0 && (tl || tr || br || bl))
        || graphic.hasVariableValueForProperty(QStringLiteral("cornerRadius"))) {
        const INKBytecode radius = usageExpressionForCornerRadiusOfGraphic(graphic, code);
        if (tl && tr && br && bl) {
            path = C::op(INKInstructionMakePathRoundedRect, {rect, radius});
        } else {
            // One bit per corner, clockwise from the top left; top left and bottom right alone
            // give 1 | 4 = 5.
            const std::uint8_t mask = (tl ? 1 : 0) | (tr ? 2 : 0) | (br ? 4 : 0) | (bl ? 8 : 0);
            path = C::op(INKInstructionMakePathRoundedRectCorners,
                         {rect, INKBytecodeWithInstructionAndByte(INKInstructionEnumCorners, mask), radius});
        }
    } else {
        path = C::op(INKInstructionMakePathRect, {rect});
    }
    const QString identifier = graphic.identifier() + QStringLiteral("Path");
    return C::join({path, code.set(identifier), code.id(identifier)});
}
