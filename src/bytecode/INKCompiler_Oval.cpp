/*
 * Compiles an oval's frame rectangle into a full oval or an arc and stores it as the graphic's
 * path.
 */
#include "bytecode/INKCompiler_Oval.h"

#include "bytecode/INKCompiler.h"
#include "graphics/QMOval.h"

QMCodeIdentifiers INKCompiler_Oval::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("Rect"), QStringLiteral("Transform")});
}

INKBytecode INKCompiler_Oval::bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    using C = INKCompiler;
    auto *oval = dynamic_cast<QMOval *>(&graphic);
    const INKBytecode rect = usageExpressionForFrameRectOfGraphic(graphic, code);
    INKBytecode path;
    // A graphic that is not a QMOval is treated as a full oval, so the arc branch can rely on the
    // pointer.
    if (!oval || oval->isFullOval()) {
        path = C::op(INKInstructionMakePathOval, {rect});
    } else {
        const auto angle = [&](const QString &property, double value) {
            if (graphic.hasVariableValueForProperty(property)) {
                const INKBytecode e = usageExpressionForVariableProperty(property, graphic, code);
                // A bound angle is known only at run time, so its sign is turned in bytecode; a
                // constant one is converted right here.
                return code.isFlipped() ? C::op(INKInstructionUnaryMinus, {e}) : e;
            }
            return C::prettyFloat2(QMCode::flipAwareAngle(value, code.isFlipped()));
        };
        // The first boolean follows the flip, because mirroring the y axis reverses the sense of
        // the sweep.
        path = C::op(INKInstructionMakePathArc,
                     {rect, angle(QStringLiteral("startAngle"), oval->startAngle()),
                      angle(QStringLiteral("endAngle"), oval->endAngle()), C::boolean(!code.isFlipped()),
                      C::boolean(oval->isClosed())});
    }
    const QString identifier = graphic.identifier() + QStringLiteral("Path");
    // Reading the path back hands it to the path instructions that follow.
    return C::join({path, code.set(identifier), code.id(identifier)});
}
