/*
 * Builds the bytecode for a rectangular graphic's frame, anchor, rotation and scale, the last
 * three both as drawing-context calls and as a transform value. A property bound to a variable
 * becomes that variable's expression; otherwise the current number is written out, or, for an
 * anchor in a suitable frame, a formula that follows the frame. The frame rectangle is either
 * declared under a name and referred to, or spelled out where it is used, and the same query to
 * the compiler decides both. The tests translates, rotates and scales drop steps that would do
 * nothing, and both transform forms share them so that they agree.
 */
#include "bytecode/INKCompiler_RectangularGraphic.h"

#include <cmath>
#include <numbers>

#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Frame.h"
#include "bytecode/INKCompiler_PathGraphic.h"
#include "bytecode/INKCompiler_Variable.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "library/QMVariable.h"

namespace {

// The graphic must be a rectangular one: the cast result is dereferenced at once, with no null
// check.
QMRectangularGraphic &rectangular(QMGraphic &graphic)
{
    return *graphic.asRectangularGraphic();
}

bool bound(QMGraphic &graphic, const char *property)
{
    return graphic.hasVariableValueForProperty(QString::fromLatin1(property));
}

} // namespace

QMCodeIdentifiers INKCompiler_RectangularGraphic::allIdentifierSuffixes() const
{
    // Must match the ending that rectDeclarationOfGraphic appends and
    // usageExpressionForFrameRectOfGraphic refers to.
    return QMCodeIdentifiers({QStringLiteral("Rect")});
}

INKBytecode INKCompiler_RectangularGraphic::declarationsOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    // Without a request nothing is declared, and users of the rectangle get it inline instead.
    if (code.didGraphicRequestRect(graphic))
        return rectDeclarationOfGraphic(graphic, code);
    return {};
}

INKBytecode INKCompiler_RectangularGraphic::propertyOrNumber(const QString &property, double value,
                                                             QMGraphic &graphic, INKCompiler &code) const
{
    if (graphic.hasVariableValueForProperty(property))
        return usageExpressionForVariableProperty(property, graphic, code);
    return INKCompiler::prettyFloat2(value);
}

INKBytecode INKCompiler_RectangularGraphic::frameRectOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    QMRectangularGraphic &g = rectangular(graphic);
    const qm::Rect r = g.originAwareRectInOutermostUntransformedShapeSpace();
    INKBytecode x = INKCompiler::prettyFloat2(r.origin.x);
    INKBytecode y = INKCompiler::prettyFloat2(r.origin.y);
    // A transformed graphic has its anchor applied by the translation, so its rectangle takes
    // displayX and displayY; otherwise the anchor itself supplies the origin.
    if (g.needsTransformation()) {
        if (bound(graphic, "displayX"))
            x = usageExpressionForVariableProperty(QStringLiteral("displayX"), graphic, code);
        if (bound(graphic, "displayY"))
            y = usageExpressionForVariableProperty(QStringLiteral("displayY"), graphic, code);
    } else {
        // The binding is tested first, so the call below returns the variable's expression and its
        // frame-following branch is not reached from here.
        if (bound(graphic, "displayAnchorX"))
            x = usageExpressionForAnchorXOfGraphic(graphic, code);
        if (bound(graphic, "displayAnchorY"))
            y = usageExpressionForAnchorYOfGraphic(graphic, code);
    }
    INKBytecode w = propertyOrNumber(QStringLiteral("displayWidth"), g.width(), graphic, code);
    INKBytecode h = propertyOrNumber(QStringLiteral("displayHeight"), g.height(), graphic, code);
    // This comes last because it may rewrite all four expressions, including the bound ones.
    // Compatibility 2 is enough for any graphic with a frame, while 1 counts for groups only.
    if (code.frameOfGraphic(graphic)
        && (g.frameCompatibility() == 2 || (graphic.asGroup() && g.frameCompatibility() == 1)))
        INKCompiler_Frame::getAutoresizingExpressions(&x, &y, &w, &h, graphic, code);
    return INKCompiler::op(INKInstructionMakeRect, {x, y, w, h});
}

INKBytecode INKCompiler_RectangularGraphic::rectDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    // The compiler element registered for the graphic is preferred, and this object serves only
    // when there is none.
    const auto *element = code.elementOf<INKCompiler_RectangularGraphic>(&graphic);
    const INKBytecode rect = (element ? element : this)->frameRectOfGraphic(graphic, code);
    // The value is emitted before the instruction that stores it; a graphic named star ends up
    // with starRect.
    return INKCompiler::join({rect, code.set(graphic.identifier() + QStringLiteral("Rect"))});
}

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForFrameRectOfGraphic(QMGraphic &graphic,
                                                                                 INKCompiler &code) const
{
    // The declaration hangs on this same query, so its answer must not change between the two, or
    // the code would refer to a name that was never set.
    if (code.didGraphicRequestRect(graphic))
        return code.id(graphic.identifier() + QStringLiteral("Rect"));
    // Here one variable stands for the whole rectangle, so its bare identifier replaces the four
    // separate expressions.
    if (rectOfGraphicIsConnectedToSingleVariableWithoutOffset(graphic))
        return code.id(graphic.variableForProperty(QStringLiteral("displayWidth"))->identifier());
    const auto *element = code.elementOf<INKCompiler_RectangularGraphic>(&graphic);
    return (element ? element : this)->frameRectOfGraphic(graphic, code);
}

bool INKCompiler_RectangularGraphic::rectOfGraphicIsConnectedToSingleVariableWithoutOffset(QMGraphic &graphic) const
{
    const QStringList keys{QStringLiteral("displayWidth"), QStringLiteral("displayHeight"),
                           QStringLiteral("displayAnchorX"), QStringLiteral("displayAnchorY")};
    const QMLibraryItemPtr variable = graphic.variableForProperty(keys.front());
    if (!variable || variable->type() != 10)
        return false;
    // All four keys must share the first key's variable with an offset under 0.001. An offset of
    // 0.5 on displayWidth alone rules the shortcut out, since the bare identifier would lose it.
    // The first key is visited again for the sake of its offset.
    for (const QString &key : keys)
        if (graphic.variableForProperty(key) != variable || std::fabs(graphic.offsetOfVariableProperty(key)) >= 0.001)
            return false;
    return rectangular(graphic).hasDefaultOrigin();
}

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForRotationOfGraphic(QMGraphic &graphic,
                                                                                INKCompiler &code) const
{
    // The result is in degrees. A bound angle is negated by an emitted instruction because its
    // value is known only at run time; a fixed one is negated right here, so 30 becomes -30 when
    // flipped.
    if (bound(graphic, "displayRotation")) {
        const INKBytecode rotation = usageExpressionForVariableProperty(QStringLiteral("displayRotation"), graphic, code);
        return code.isFlipped() ? INKCompiler::op(INKInstructionUnaryMinus, {rotation}) : rotation;
    }
    return INKCompiler::prettyFloat2(rectangular(graphic).rotation() * (code.isFlipped() ? -1 : 1));
}

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForScaleXOfGraphic(QMGraphic &graphic,
                                                                              INKCompiler &code) const
{
    return propertyOrNumber(QStringLiteral("displayScaleX"), rectangular(graphic).scaleX(), graphic, code);
}

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForScaleYOfGraphic(QMGraphic &graphic,
                                                                              INKCompiler &code) const
{
    return propertyOrNumber(QStringLiteral("displayScaleY"), rectangular(graphic).scaleY(), graphic, code);
}

namespace {

// The alignment code of an anchor that follows its frame only by its position.
int anchorAlignment(bool flexibleMax, bool flexibleMin)
{
    // flexibleMin matters only once flexibleMax is set: max off gives 0 whatever min is, max alone
    // gives 1, and both give 2.
    if (!flexibleMax)
        return 0;
    return flexibleMin ? 2 : 1;
}

} // namespace

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForAnchorXOfGraphic(QMGraphic &graphic,
                                                                               INKCompiler &code) const
{
    if (bound(graphic, "displayAnchorX"))
        return usageExpressionForVariableProperty(QStringLiteral("displayAnchorX"), graphic, code);
    QMRectangularGraphic &g = rectangular(graphic);
    const qm::Point a = g.originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    QMGraphic *frame = code.frameOfGraphic(graphic);
    // Only an anchor with compatibility 1 in a rectangular frame other than the root group follows
    // that frame; in the remaining cases the anchor is a fixed number.
    if (frame && frame != code.rootGroup() && g.frameCompatibility() == 1 && frame->asRectangularGraphic()) {
        int k = anchorAlignment(g.flexibleMaxX(), g.flexibleMinX());
        // A group that cannot change its width forces code 1, whatever the anchor's own flags
        // gave.
        if (frame->asGroup() && !frame->asRectangularGraphic()->flexibleWidth())
            k = 1;
        return INKCompiler_PathGraphic::autoresizingXExpression(
            a, frame->asRectangularGraphic()->originAwareRectInOutermostUntransformedShapeSpace(),
            code.id(frame->identifier()), k);
    }
    return INKCompiler::prettyFloat2(a.x);
}

INKBytecode INKCompiler_RectangularGraphic::usageExpressionForAnchorYOfGraphic(QMGraphic &graphic,
                                                                               INKCompiler &code) const
{
    if (bound(graphic, "displayAnchorY"))
        return usageExpressionForVariableProperty(QStringLiteral("displayAnchorY"), graphic, code);
    QMRectangularGraphic &g = rectangular(graphic);
    const qm::Point a = g.originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    QMGraphic *frame = code.frameOfGraphic(graphic);
    if (frame && frame != code.rootGroup() && g.frameCompatibility() == 1 && frame->asRectangularGraphic()) {
        int k = anchorAlignment(g.flexibleMaxY(), g.flexibleMinY());
        // Flipping swaps 0 and 1. It has to come before the group rule below, which would
        // otherwise have its forced 1 turned into 0.
        if (code.isFlipped() && k != 2)
            k = 1 - k;
        if (frame->asGroup() && !frame->asRectangularGraphic()->flexibleHeight())
            k = 1;
        return INKCompiler_PathGraphic::autoresizingYExpression(
            a, frame->asRectangularGraphic()->originAwareRectInOutermostUntransformedShapeSpace(),
            code.id(frame->identifier()), k);
    }
    return INKCompiler::prettyFloat2(a.y);
}

bool INKCompiler_RectangularGraphic::translates(QMRectangularGraphic &g) const
{
    // An anchor at (0.0004, 0) counts as no move. Having a frame counts as one even at zero,
    // because the anchor may then be an expression that changes with the frame.
    const qm::Point a = g.originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return std::fabs(a.x) >= 0.001 || std::fabs(a.y) >= 0.001 || bound(g, "displayAnchorX")
           || bound(g, "displayAnchorY") || g.hasFrame();
}

bool INKCompiler_RectangularGraphic::rotates(QMRectangularGraphic &g) const
{
    // A bound angle keeps the step even if it is 0 now, since the variable may hold something else
    // at run time.
    return std::fabs(g.rotation()) >= 0.001 || bound(g, "displayRotation");
}

bool INKCompiler_RectangularGraphic::scales(QMRectangularGraphic &g) const
{
    // The neutral scale is 1, so the distance from 1 is tested: 1.0005 is dropped, 1.01 is kept.
    // One axis out of line is enough to emit both factors.
    return std::fabs(g.scaleX() - 1) >= 0.001 || std::fabs(g.scaleY() - 1) >= 0.001 || bound(g, "displayScaleX")
           || bound(g, "displayScaleY");
}

INKBytecode INKCompiler_RectangularGraphic::beginTransformOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    QMRectangularGraphic &g = rectangular(graphic);
    // The save is emitted even when no step follows, so each use must be closed by endTransform or
    // the context stack is left unbalanced.
    INKBytecode out = INKCompiler::op(INKInstructionContextSave);
    // Order matters: moving to the anchor first makes the rotation and scale act around it. After
    // a 90 degree rotation, a move by (10, 0) would run along the y axis instead.
    if (translates(g))
        out.appendData(INKCompiler::op(INKInstructionContextTranslate, {usageExpressionForAnchorXOfGraphic(graphic, code),
                                                                        usageExpressionForAnchorYOfGraphic(graphic, code)}));
    // Degrees become radians, so 90 gives about 1.5708. The product is emitted as an instruction
    // because the angle may be a variable.
    if (rotates(g))
        out.appendData(INKCompiler::op(
            INKInstructionContextRotate,
            {INKCompiler::op(INKInstructionMul, {usageExpressionForRotationOfGraphic(graphic, code),
                                                 INKCompiler::fullPrettyFloat(std::numbers::pi / 180)})}));
    if (scales(g))
        out.appendData(INKCompiler::op(INKInstructionContextScale, {usageExpressionForScaleXOfGraphic(graphic, code),
                                                                    usageExpressionForScaleYOfGraphic(graphic, code)}));
    return out;
}

INKBytecode INKCompiler_RectangularGraphic::endTransform()
{
    return INKCompiler::op(INKInstructionContextRestore);
}

INKBytecode INKCompiler_RectangularGraphic::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                            INKCompiler &code) const
{
    QMRectangularGraphic &g = rectangular(graphic);
    // Each step wraps the previous value as its first operand, in the same order as
    // beginTransformOfGraphic. If no step applies, the identity is still stored, so the name is
    // always set.
    INKBytecode t = INKCompiler::op(INKInstructionMakeTransformIdentity);
    if (translates(g))
        t = INKCompiler::op(INKInstructionTransformTranslate, {t, usageExpressionForAnchorXOfGraphic(graphic, code),
                                                                usageExpressionForAnchorYOfGraphic(graphic, code)});
    if (rotates(g))
        t = INKCompiler::op(INKInstructionTransformRotate,
                            {t, INKCompiler::op(INKInstructionMul, {usageExpressionForRotationOfGraphic(graphic, code),
                                                                    INKCompiler::fullPrettyFloat(std::numbers::pi / 180)})});
    if (scales(g))
        t = INKCompiler::op(INKInstructionTransformScale, {t, usageExpressionForScaleXOfGraphic(graphic, code),
                                                            usageExpressionForScaleYOfGraphic(graphic, code)});
    return INKCompiler::join({t, code.set(graphic.identifier() + QStringLiteral("Transformation"))});
}
