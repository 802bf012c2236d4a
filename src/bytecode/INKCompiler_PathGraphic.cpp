/*
 * Compiles graphics that have a path: their declarations, their fill, stroke and text, their use
 * as a clip, and paths spelled out point by point. The path is stored under the graphic's
 * identifier plus Path, and the drawing instructions work on it afterwards without naming it, so
 * declarations have to come before drawing. Each kind of graphic supplies its own path and point
 * alignment through overrides, which are reached by way of code.elementOf. Where the geometry can
 * change at run time, positions become expressions over the frame rectangle; otherwise they are
 * written as constants.
 */
#include "bytecode/INKCompiler_PathGraphic.h"

#include <cmath>
#include <limits>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Color.h"
#include "bytecode/INKCompiler_Font.h"
#include "bytecode/INKCompiler_Gradient.h"
#include "bytecode/INKCompiler_Image.h"
#include "bytecode/INKCompiler_Shadow.h"
#include "bytecode/INKCompiler_Variable.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/BezierPath.h"

namespace {

using C = INKCompiler;

// A null pointer and an item that reports itself null both count as not set.
bool isSet(const QMLibraryItemPtr &item)
{
    return item && !item->isNull();
}

// The cast is unchecked, so the graphic must be a QMPathGraphic.
QMPathGraphic &pathGraphic(QMGraphic &graphic)
{
    return static_cast<QMPathGraphic &>(graphic);
}

// Path declarations, clips and gradient bounds have to agree on this name; INKCompiler_Oval builds
// the same one.
QString path(const QMGraphic &graphic)
{
    return graphic.identifier() + QStringLiteral("Path");
}

// Winding rule 1 selects even-odd. The instruction takes no path operand, so the path has to be in
// place before it.
INKBytecode clipByWindingRule(const QMPathGraphic &graphic)
{
    return C::op(graphic.windingRule() == 1 ? INKInstructionContextClipEvenOdd : INKInstructionContextClip);
}

// X alone below 0.001, else X + o or X − |o|.
INKBytecode plusOffset(const INKBytecode &x, double o)
{
    return C::plus(x, o);
}

} // namespace

QMCodeIdentifiers INKCompiler_PathGraphic::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("Style"), QStringLiteral("FontAttributes"), QStringLiteral("Path"),
                              QStringLiteral("Pattern"), QStringLiteral("Bounds"), QStringLiteral("ResizeRatio"),
                              QStringLiteral("Transform"), QStringLiteral("Transformation"),
                              QStringLiteral("RotatedPath"), QStringLiteral("Inset"), QStringLiteral("Font"),
                              QStringLiteral("OpaqueShadow"), QStringLiteral("OpaqueTextShadow"), QStringLiteral("Rect")});
}

// A graphic with neither fill nor stroke gets no path here, which leaves a text-only graphic with
// the base declarations.
INKBytecode INKCompiler_PathGraphic::declarationsOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    INKBytecode out = INKCompiler_RectangularGraphic::declarationsOfGraphic(graphic, code);
    QMPathGraphic &g = pathGraphic(graphic);
    if (isSet(g.fill()) || isSet(g.strokeColor())) {
        // The element registered for this graphic is asked, so that the path comes from its actual
        // kind; this object stands in when there is none.
        const auto *element = code.elementOf<INKCompiler_PathGraphic>(&graphic);
        out.appendData((element ? element : this)->bezierPathDeclarationOfGraphic(graphic, code));
    }
    return out;
}

// The fallback for kinds that do not override it: a warning in place of a path.
INKBytecode INKCompiler_PathGraphic::bezierPathDeclarationOfGraphic(QMGraphic &, INKCompiler &) const
{
    return C::warning(QStringLiteral("BezierPathDeclarationCodeGenError"));
}

// The order sets what covers what: the stroke lies over the fill, and the text over both.
INKBytecode INKCompiler_PathGraphic::drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    QMPathGraphic &g = pathGraphic(graphic);
    INKBytecode out = fillDrawing(g, code);
    out.appendData(strokeDrawing(g, code));
    out.appendData(textDrawing(g, code));
    return out;
}

// Emits the fill with its shadows. An outer shadow opens a saved state that spans the whole fill
// and is restored at the very end. Without a fill nothing is emitted, not even the shadows.
INKBytecode INKCompiler_PathGraphic::fillDrawing(QMPathGraphic &g, INKCompiler &code) const
{
    const QMLibraryItemPtr fill = g.fill();
    if (!isSet(fill))
        return {};
    INKBytecode out;
    const bool outer = isSet(g.fillOuterShadow());
    if (outer)
        out.appendData(C::join({C::op(INKInstructionContextSave),
                                INKCompiler_Shadow::setShadow(g.fillOuterShadow(),
                                                              g.variableForProperty(QStringLiteral("fillOuterShadow")),
                                                              code)}));
    if (dynamic_cast<const QMColor *>(fill.get())) {
        out.appendData(C::op(g.windingRule() == 1 ? INKInstructionPathDrawFillEvenOdd : INKInstructionPathDrawFill,
                             {INKCompiler_Color::usageExpressionOfColor(fill, g.variableForProperty(QStringLiteral("fill")),
                                                                        code)}));
    } else if (dynamic_cast<const QMGradient *>(fill.get())) {
        // A gradient is painted through a clip. With an outer shadow it needs a transparency
        // layer, so that the shadow is cast by the finished, clipped shape; without one a saved
        // state is enough to confine the clip. A plain colour needs neither, because the path
        // itself is drawn.
        out.appendData(C::op(outer ? INKInstructionContextBeginTransparencyLayer : INKInstructionContextSave));
        out.appendData(clipByWindingRule(g));
        out.appendData(gradientDrawing(g, code));
        out.appendData(C::op(outer ? INKInstructionContextEndTransparencyLayer : INKInstructionContextRestore));
    } else if (dynamic_cast<const QMImage *>(fill.get())) {
        if (outer)
            out.appendData(C::op(INKInstructionContextBeginTransparencyLayer));
        // imageDrawing saves and restores its own clip, so the layer around it is wanted only for
        // the outer shadow.
        out.appendData(imageDrawing(g, code));
        if (outer)
            out.appendData(C::op(INKInstructionContextEndTransparencyLayer));
    }
    // Comes after the fill so that the shadow lies on top of it.
    if (isSet(g.fillInnerShadow()))
        out.appendData(INKCompiler_Shadow::usageOfShadowAsInnerShadowForGraphic(
            g.fillInnerShadow(), g.variableForProperty(QStringLiteral("fillInnerShadow")), g, code));
    if (outer)
        out.appendData(C::op(INKInstructionContextRestore));
    return out;
}

// Emits the stroke inside up to two saved states, the shadow's outside and the dash pattern's
// inside. Each restore stands under the same condition as its save, and the two have to stay
// matched.
INKBytecode INKCompiler_PathGraphic::strokeDrawing(QMPathGraphic &g, INKCompiler &code) const
{
    if (!isSet(g.strokeColor()))
        return {};
    INKBytecode out;
    const bool shadow = isSet(g.strokeShadow());
    if (shadow)
        out.appendData(C::join({C::op(INKInstructionContextSave),
                                INKCompiler_Shadow::setShadow(g.strokeShadow(),
                                                              g.variableForProperty(QStringLiteral("strokeShadow")), code)}));
    // Without a shadow the width is not confined to a saved state, but a later stroke sets its own
    // width before drawing.
    out.appendData(C::op(INKInstructionContextSetLineWidth,
                         {propertyOrNumber(QStringLiteral("strokeWidth"), g.strokeWidth(), g, code)}));
    // The dash gets its own saved state, so it cannot carry over to strokes drawn later.
    if (g.hasStrokePattern())
        out.appendData(C::join(
            {C::op(INKInstructionContextSave),
             C::op(INKInstructionContextSetLineDash,
                   {propertyOrNumber(QStringLiteral("strokePatternPhase"), g.strokePatternPhase(), g, code),
                    propertyOrNumber(QStringLiteral("strokePatternDash"), g.strokePatternDash(), g, code),
                    propertyOrNumber(QStringLiteral("strokePatternGap"), g.strokePatternGap(), g, code)})}));
    out.appendData(C::op(INKInstructionPathDrawStroke,
                         {INKCompiler_Color::usageExpressionOfColor(
                             g.strokeColor(), g.variableForProperty(QStringLiteral("strokeColor")), code)}));
    if (g.hasStrokePattern())
        out.appendData(C::op(INKInstructionContextRestore));
    if (shadow)
        out.appendData(C::op(INKInstructionContextRestore));
    return out;
}

// Picks one of three forms: the bound expression, the name textContent, or the literal string. The
// name exists only in the scope that textDrawing opens for unbound, vertically aligned text, so
// this must be called for code placed inside that scope.
INKBytecode INKCompiler_PathGraphic::usageExpressionForTextOfGraphic(QMPathGraphic &g, INKCompiler &code) const
{
    if (g.hasVariableValueForProperty(QStringLiteral("text")))
        return usageExpressionForVariableProperty(QStringLiteral("text"), g, code);
    if (g.verticalAlignment() != 0)
        return code.id(QStringLiteral("textContent"));
    return C::string(g.text());
}

INKBytecode INKCompiler_PathGraphic::usageExpressionForFontOfGraphic(QMPathGraphic &g, INKCompiler &code) const
{
    return INKCompiler_Font::usageExpressionForSizeExpression(
        propertyOrNumber(QStringLiteral("fontSize"), g.fontSize(), g, code), g.font().get());
}

// An inset of 0.001 or more on either axis brings in both; otherwise the frame rectangle is used
// as it is.
INKBytecode INKCompiler_PathGraphic::textRectOfGraphic(QMPathGraphic &g, INKCompiler &code) const
{
    const INKBytecode rect = usageExpressionForFrameRectOfGraphic(g, code);
    if (std::fabs(g.textInsetHorizontal()) >= 0.001 || std::fabs(g.textInsetVertical()) >= 0.001)
        return C::op(INKInstructionRectInset,
                     {rect, C::prettyFloat2(g.textInsetHorizontal()), C::prettyFloat2(g.textInsetVertical())});
    return rect;
}

// Draws the text directly for vertical alignment 0 and otherwise measures it first and moves it
// down or up within its rectangle. Bound text is drawn even if the graphic's own text is empty,
// since the variable can supply some.
INKBytecode INKCompiler_PathGraphic::textDrawing(QMPathGraphic &g, INKCompiler &code) const
{
    const bool boundText = g.hasVariableValueForProperty(QStringLiteral("text"));
    if (!g.supportsText() || !(g.hasTextContent() || boundText))
        return {};
    const bool aligned = g.verticalAlignment() != 0 && !boundText;
    INKBytecode out;
    // Aligned text is needed twice, for measuring and for drawing, so it is stored once. The scope
    // keeps the fixed name from clashing with that of another graphic.
    if (aligned)
        out.appendData(C::join({C::op(INKInstructionBegin), C::string(g.text()), code.set(QStringLiteral("textContent"))}));
    // The rectangle is read several times below, so it is requested as a declared name before any
    // expression uses it.
    code.requestRectForGraphic(g);
    const bool outer = isSet(g.textOuterShadow());
    if (outer)
        out.appendData(C::join({C::op(INKInstructionContextSave),
                                INKCompiler_Shadow::setShadow(g.textOuterShadow(),
                                                              g.variableForProperty(QStringLiteral("textOuterShadow")),
                                                              code)}));
    const auto align = [&g] {
        return INKBytecodeWithInstructionAndByte(INKInstructionEnumHorizontalTextAlignment,
                                                 std::uint8_t(g.horizontalAlignment()));
    };
    const auto color = [&] {
        return INKCompiler_Color::usageExpressionOfColor(g.fontColor(), g.variableForProperty(QStringLiteral("fontColor")),
                                                         code);
    };
    const INKBytecode rect = textRectOfGraphic(g, code);
    if (g.verticalAlignment() == 0) {
        out.appendData(C::op(INKInstructionStringDraw, {usageExpressionForTextOfGraphic(g, code), rect,
                                                        usageExpressionForFontOfGraphic(g, code), align(), color()}));
    } else {
        // The height the text takes when wrapped to the rectangle's width, with no limit on height
        // so that nothing is cut off while measuring.
        const INKBytecode needed = C::op(
            INKInstructionRectAccessHeight,
            {C::op(INKInstructionStringBoundingRect,
                   {usageExpressionForTextOfGraphic(g, code),
                    C::op(INKInstructionMakeSize, {C::op(INKInstructionRectAccessWidth, {rect}),
                                                   C::number(std::numeric_limits<double>::infinity())}),
                    usageExpressionForFontOfGraphic(g, code), align()})});
        // Negative when the text is taller than its rectangle.
        const INKBytecode free = C::op(INKInstructionSub, {C::op(INKInstructionRectGetHeight, {rect}), needed});
        INKBytecode top = C::op(INKInstructionRectGetMinY, {rect});
        // The start is minY unless a case below moves it. When flipped, y grows downwards, so
        // alignment 2 adds all the free height; when not flipped, minY is already the lower edge
        // and alignment 2 needs no case. Alignment 1 takes half, rounded to a whole number. With
        // 31 free, floor gives 15 above the text when flipped, and ceil puts 16 below it when not,
        // which again leaves 15 above.
        const int v = g.verticalAlignment();
        if (code.isFlipped() && v == 2)
            top = C::op(INKInstructionAdd, {top, free});
        else if (code.isFlipped() && v == 1)
            top = C::op(INKInstructionAdd, {top, C::op(INKInstructionFloor, {C::op(INKInstructionDiv, {free, C::number(2)})})});
        else if (!code.isFlipped() && v == 1)
            top = C::op(INKInstructionAdd, {top, C::op(INKInstructionCeil, {C::op(INKInstructionDiv, {free, C::number(2)})})});
        // The clip cuts off text that is taller than the rectangle, and the restore frees later
        // drawing from it.
        out.appendData(C::join(
            {C::op(INKInstructionContextSave), C::op(INKInstructionContextClipRect, {rect}),
             C::op(INKInstructionStringDraw,
                   {usageExpressionForTextOfGraphic(g, code),
                    C::op(INKInstructionMakeRect,
                          {C::op(INKInstructionRectGetMinX, {rect}), top, C::op(INKInstructionRectGetWidth, {rect}), needed}),
                    usageExpressionForFontOfGraphic(g, code), align(), color()}),
             C::op(INKInstructionContextRestore)}));
    }
    // Stays ahead of the closing restore and End, so textContent is still in scope.
    if (isSet(g.textInnerShadow()))
        out.appendData(INKCompiler_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(
            g.textInnerShadow(), g.variableForProperty(QStringLiteral("textInnerShadow")), g, code));
    if (outer)
        out.appendData(C::op(INKInstructionContextRestore));
    if (aligned)
        out.appendData(C::op(INKInstructionEnd));
    return out;
}

// Tells whether the graphic's place can change at run time, through a frame or through a variable
// bound to its position. If not, the callers write constants and need no rectangle.
bool INKCompiler_PathGraphic::hasVariableGeometry(QMPathGraphic &g, INKCompiler &code, bool withSize) const
{
    if (code.frameOfGraphic(g))
        return true;
    for (const char *name : {"displayAnchorX", "displayAnchorY", "displayX", "displayY"})
        if (g.hasVariableValueForAttribute(QString::fromLatin1(name)))
            return true;
    // Callers that depend only on the origin pass false: a variable width alone leaves a single
    // image on constants.
    return withSize
           && (g.hasVariableValueForAttribute(QStringLiteral("displayWidth"))
               || g.hasVariableValueForAttribute(QStringLiteral("displayHeight")));
}

// Emits the gradient itself; the caller has already set the clip. Type 0 runs at an angle, type 2
// between two points and type 1 between two circles, while other types emit nothing. The last two
// take their points either as constants or scaled with the rectangle.
INKBytecode INKCompiler_PathGraphic::gradientDrawing(QMPathGraphic &g, INKCompiler &code) const
{
    const INKBytecode gradient =
        INKCompiler_Gradient::usageExpressionOfGradient(g.fill(), g.variableForProperty(QStringLiteral("fill")), code);
    const int type = g.fillGradientType();
    if (type == 0)
        return C::op(INKInstructionGradientDrawAngle,
                     {gradient, C::prettyFloat2(QMCode::flipAwareSmallAngle(g.fillGradientAngle(), code.isFlipped()))});
    if (type != 1 && type != 2)
        return {};
    // Both are offsets from the centre of the shape, not positions.
    const qm::Point s = g.fillGradientStartCenter(), e = g.fillGradientEndCenter();
    if (!hasVariableGeometry(g, code, true)) {
        // Fixed geometry: the offsets are added to the centre here, and only the finished points
        // are converted to the output's origin. A centre of (50, 40) and a start of (-50, 0) give
        // (0, 40) before that conversion.
        const qm::Rect r = g.rectInOutermostUntransformedGraphic_ShapeSpace();
        const qm::Point c(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
        const qm::Point p = QMCode::originAwarePointForPoint(qm::Point(c.x + s.x, c.y + s.y), code.isFlipped());
        const qm::Point q = QMCode::originAwarePointForPoint(qm::Point(c.x + e.x, c.y + e.y), code.isFlipped());
        if (type == 2)
            return C::op(INKInstructionGradientDrawTwoPoint, {gradient, C::prettyFloat2(p.x), C::prettyFloat2(p.y),
                                                               C::prettyFloat2(q.x), C::prettyFloat2(q.y)});
        return C::op(INKInstructionGradientDrawRadial,
                     {gradient, C::prettyFloat2(p.x), C::prettyFloat2(p.y), C::prettyFloat2(g.fillGradientStartRadius()),
                      C::prettyFloat2(q.x), C::prettyFloat2(q.y), C::prettyFloat2(g.fillGradientEndRadius())});
    }
    INKBytecode out;
    INKBytecode rect;
    // The bounds are taken from the path at run time, so the path must already be declared. It is,
    // since this is called only for a set fill, and declarationsOfGraphic emits the path for
    // those.
    if (g.isGradientBasedOnPathBounds()) {
        out.appendData(C::join({C::op(INKInstructionPathGetPathBoundingBox, {code.id(path(g))}),
                                code.set(g.identifier() + QStringLiteral("Bounds"))}));
        rect = code.id(g.identifier() + QStringLiteral("Bounds"));
    } else {
        code.requestRectForGraphic(g);
        rect = usageExpressionForFrameRectOfGraphic(g, code);
    }
    // Offsets from a centre only change the sign of y when flipped, whereas positions need the
    // full origin conversion.
    const double flip = code.isFlipped() ? -1 : 1;
    const INKBytecode midX = C::op(INKInstructionRectGetMidX, {rect}), midY = C::op(INKInstructionRectGetMidY, {rect});
    // A shape of zero width or height has no ratio to scale by: 1 keeps the editor's geometry.
    // The size is written rounded to hundredths, so below 0.005 it would divide by zero too.
    const auto ratio = [&](INKInstruction get, double size) {
        if (INKRoundToDecimalPlaces(2, std::fabs(size)) == 0)
            return C::prettyFloat2(1);
        // A shape 100 wide in the editor over a rectangle 150 wide at run time gives 1.5.
        return C::op(INKInstructionDiv, {C::op(get, {rect}), C::prettyFloat2(size)});
    };
    // Each axis scales on its own, so the line keeps its place relative to the edges: a start
    // offset of -50 at twice the width lands 100 left of the middle.
    if (type == 2) {
        const INKBytecode w = ratio(INKInstructionRectGetWidth, g.width());
        const INKBytecode h = ratio(INKInstructionRectGetHeight, g.height());
        out.appendData(C::op(INKInstructionGradientDrawTwoPoint,
                             {gradient, C::op(INKInstructionAdd, {midX, C::op(INKInstructionMul, {C::prettyFloat2(s.x), w})}),
                              C::op(INKInstructionAdd, {midY, C::op(INKInstructionMul, {C::prettyFloat2(s.y * flip), h})}),
                              C::op(INKInstructionAdd, {midX, C::op(INKInstructionMul, {C::prettyFloat2(e.x), w})}),
                              C::op(INKInstructionAdd, {midY, C::op(INKInstructionMul, {C::prettyFloat2(e.y * flip), h})})}));
        return out;
    }
    // Circles must stay round, so both axes and the radii share the smaller ratio. A 100 by 50
    // shape grown to 200 by 75 has ratios 2 and 1.5, and a radius of 40 becomes 60. The ratio is
    // stored because the instruction reads it six times.
    const QString ratioId = g.identifier() + QStringLiteral("ResizeRatio");
    out.appendData(C::join({C::op(INKInstructionMin, {ratio(INKInstructionRectGetWidth, g.width()),
                                                      ratio(INKInstructionRectGetHeight, g.height())}),
                            code.set(ratioId)}));
    const auto k = [&] { return code.id(ratioId); };
    out.appendData(C::op(
        INKInstructionGradientDrawRadial,
        {gradient, C::op(INKInstructionAdd, {midX, C::op(INKInstructionMul, {C::prettyFloat2(s.x), k()})}),
         C::op(INKInstructionAdd, {midY, C::op(INKInstructionMul, {C::prettyFloat2(s.y * flip), k()})}),
         C::op(INKInstructionMul, {C::prettyFloat2(g.fillGradientStartRadius()), k()}),
         C::op(INKInstructionAdd, {midX, C::op(INKInstructionMul, {C::prettyFloat2(e.x), k()})}),
         C::op(INKInstructionAdd, {midY, C::op(INKInstructionMul, {C::prettyFloat2(e.y * flip), k()})}),
         C::op(INKInstructionMul, {C::prettyFloat2(g.fillGradientEndRadius()), k()})}));
    return out;
}

// Fills the path with an image, drawn once for pattern type 0 and tiled for the others. The
// position comes from the rectangle when that can change and from constants otherwise.
INKBytecode INKCompiler_PathGraphic::imageDrawing(QMPathGraphic &g, INKCompiler &code) const
{
    const auto image = [&] {
        return INKCompiler_Image::usageExpressionOfImage(g.fill(), g.variableForProperty(QStringLiteral("fill")), code);
    };
    // The size is read from the image at run time, so it is drawn at its own size and not
    // stretched to the shape.
    const auto size = [&](INKInstruction access) {
        return C::op(access, {C::op(INKInstructionImageAccessSize, {image()})});
    };
    const double ox = g.displayFillPatternOffsetX(), oy = g.displayFillPatternOffsetY();
    const bool flipped = code.isFlipped();
    INKBytecode x, y;
    const bool single = g.fillPatternType() == 0;
    if (hasVariableGeometry(g, code, !single)) {
        code.requestRectForGraphic(g);
        const INKBytecode rect = usageExpressionForFrameRectOfGraphic(g, code);
        const INKBytecode minX = C::op(INKInstructionRectGetMinX, {rect}), minY = C::op(INKInstructionRectGetMinY, {rect});
        if (single) {
            // A single image is moved to whole coordinates to keep it sharp. floor(v + 0.5) sends
            // a half up, 10.5 to 11, and ceil(v - 0.5) sends it down, -10.5 to -11, so flipped and
            // unflipped output round to mirrored places.
            x = C::op(INKInstructionFloor, {C::op(INKInstructionAdd, {plusOffset(minX, ox), C::prettyFloat2(0.5)})});
            y = flipped ? C::op(INKInstructionFloor, {C::op(INKInstructionAdd, {plusOffset(minY, oy), C::prettyFloat2(0.5)})})
                        : C::op(INKInstructionCeil, {C::op(INKInstructionSub, {plusOffset(minY, oy), C::prettyFloat2(0.5)})});
        } else {
            x = plusOffset(minX, ox);
            y = flipped ? C::op(INKInstructionUnaryMinus, {plusOffset(minY, -oy)}) : plusOffset(minY, oy);
        }
    } else {
        const qm::Rect r = g.originAwareRectInOutermostUntransformedShapeSpace();
        x = C::prettyFloat2(r.origin.x + ox);
        y = C::prettyFloat2(single || !flipped ? r.origin.y + oy : -(r.origin.y + oy));
    }
    // The path has to be in place by now. The saved state holds the clip and, for tiles, the scale
    // below.
    INKBytecode out = C::join({C::op(INKInstructionContextSave), clipByWindingRule(g)});
    if (single) {
        out.appendData(C::op(INKInstructionImageDrawSingle, {image(), x, y, size(INKInstructionSizeAccessWidth),
                                                             size(INKInstructionSizeAccessHeight)}));
    } else {
        // Under this scale a y of -30 lands at 30 again, which is why the y for flipped tiles is
        // negated above.
        if (flipped)
            out.appendData(C::op(INKInstructionContextScale, {C::prettyFloat2(1), C::prettyFloat2(-1)}));
        out.appendData(C::op(INKInstructionImageDrawTiled, {image(), x, y, size(INKInstructionSizeAccessWidth),
                                                            size(INKInstructionSizeAccessHeight)}));
    }
    out.appendData(C::op(INKInstructionContextRestore));
    return out;
}

// Emits the graphic as a mask. It declares the path itself, because the group skips its clip when
// it goes through its children and so emits no declarations for it.
INKBytecode INKCompiler_PathGraphic::clipOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    const auto *element = code.elementOf<INKCompiler_PathGraphic>(&graphic);
    INKBytecode out = (element ? element : this)->bezierPathDeclarationOfGraphic(graphic, code);
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    if (rectangular && rectangular->needsTransformation() && !code.groupsOptimizedAway().contains(graphic.key())) {
        // The group's content must not inherit the mask's own transform, so the path's points are
        // transformed instead of the context, and the result replaces the path under the same
        // name.
        out.appendData(declareAffineTransformForGraphic(graphic, code));
        out.appendData(C::join({C::op(INKInstructionMakePathByTransformingPath,
                                      {code.id(path(graphic)),
                                       code.id(graphic.identifier() + QStringLiteral("Transformation"))}),
                                code.set(path(graphic))}));
    }
    // Reads the path once more, so that the clip uses the transformed one if there is one.
    out.appendData(code.id(path(graphic)));
    out.appendData(clipByWindingRule(pathGraphic(graphic)));
    return out;
}

// ---- Paths spelled out --------------------------------------------------------------------------

int INKCompiler_PathGraphic::xOriginAwareAlignmentForPoint(std::int64_t, std::int64_t, QMGraphic &, INKCompiler &) const
{
    // 2 is neither of the two edge cases in autoresizing, so a point keeps its proportion on the
    // axis unless a subclass answers otherwise.
    return 2;
}

int INKCompiler_PathGraphic::yOriginAwareAlignmentForPoint(std::int64_t, std::int64_t, QMGraphic &, INKCompiler &) const
{
    return 2;
}

// A subclass can tie single points to different frames; by default they all follow the graphic's
// own.
QMGraphic *INKCompiler_PathGraphic::frameForPoint(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                  INKCompiler &code) const
{
    return code.frameOfGraphic(graphic);
}

// Writes a path element by element, with each coordinate as an expression where the point is bound
// or framed. contour and b rebuild the point indices of the QMBezier from the elements: a move
// starts contour n at point 0, and each line or curve goes on to the next point. Other graphics
// have no point data and so no providers.
INKBytecode INKCompiler_PathGraphic::declarationOfBezierPath(const qm::BezierPath &bezierPath, QMGraphic &graphic,
                                                             INKCompiler &code) const
{
    // The path gets its name while still empty; the elements are then added to the one read back.
    INKBytecode out = C::join({C::op(INKInstructionMakePath), code.set(path(graphic)), code.id(path(graphic))});
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    const auto data = [&](std::int64_t point, std::int64_t contour) {
        return bezier ? bezier->pathPointDataForPointAtIndex(point, contour) : nullptr;
    };
    const auto provider = [](const QMBezierPathPointData::Ptr &d, int which, bool x) -> QMValueProvider * {
        if (!d)
            return nullptr;
        const QMBezierPathPointData::ProviderPtr *p;
        if (which == 1)
            p = x ? &d->providerEnteringX() : &d->providerEnteringY();
        else if (which == 2)
            p = x ? &d->providerExitingX() : &d->providerExitingY();
        else
            p = x ? &d->providerCentralX() : &d->providerCentralY();
        // A control point without a provider of its own follows the central point, and
        // getPointExpressions adds its distance from there.
        if (!*p && which != 0)
            p = x ? &d->providerCentralX() : &d->providerCentralY();
        return p->get();
    };
    const bool flipped = code.isFlipped();
    std::int64_t contour = -1, b = 0;
    const auto &elements = bezierPath.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const qm::PathElement &element = elements[i];
        switch (element.type) {
        case qm::PathElementType::MoveTo: {
            // A move at the very end draws nothing and would count as one contour too many.
            if (i + 1 == elements.size())
                break;
            ++contour;
            b = 0;
            const auto d = data(0, contour);
            INKBytecode x, y;
            getPointExpressions(QMCode::originAwarePointForPoint(element.points[0], flipped), provider(d, 0, true),
                                provider(d, 0, false), 0, contour, graphic, code, &x, &y);
            out.appendData(C::op(INKInstructionPathMoveTo, {x, y}));
            break;
        }
        case qm::PathElementType::LineTo: {
            ++b;
            const auto d = data(b, contour);
            INKBytecode x, y;
            getPointExpressions(QMCode::originAwarePointForPoint(element.points[0], flipped), provider(d, 0, true),
                                provider(d, 0, false), b, contour, graphic, code, &x, &y);
            out.appendData(C::op(INKInstructionPathAddLineTo, {x, y}));
            break;
        }
        case qm::PathElementType::CurveTo: {
            // A curve takes data from both its ends: the first control point leaves the current
            // point, and the second enters the next one. After a move and a line b is 1, so the
            // curve joins points 1 and 2.
            const auto from = data(b, contour), to = data(b + 1, contour);
            INKBytecode ex, ey, c1x, c1y, c2x, c2y;
            getPointExpressions(QMCode::originAwarePointForPoint(element.points[2], flipped), provider(to, 0, true),
                                provider(to, 0, false), b + 1, contour, graphic, code, &ex, &ey);
            getPointExpressions(QMCode::originAwarePointForPoint(element.points[0], flipped), provider(from, 2, true),
                                provider(from, 2, false), b, contour, graphic, code, &c1x, &c1y);
            getPointExpressions(QMCode::originAwarePointForPoint(element.points[1], flipped), provider(to, 1, true),
                                provider(to, 1, false), b + 1, contour, graphic, code, &c2x, &c2y);
            ++b;
            out.appendData(C::op(INKInstructionPathAddCurveTo, {c1x, c1y, c2x, c2y, ex, ey}));
            break;
        }
        case qm::PathElementType::ClosePath: out.appendData(C::op(INKInstructionPathClose)); break;
        }
    }
    return out;
}

// Gives the expressions for one point, which must already be in the output's origin. A point in an
// optimized frame follows that frame, a point with providers follows these, and the rest are
// constants. Each axis falls back on its own, so one may be bound while the other is constant.
void INKCompiler_PathGraphic::getPointExpressions(qm::Point p, QMValueProvider *u, QMValueProvider *v,
                                                  std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                                  INKCompiler &code, INKBytecode *x, INKBytecode *y) const
{
    const auto *element = code.elementOf<INKCompiler_PathGraphic>(&graphic);
    const INKCompiler_PathGraphic *k = element ? element : this;
    QMGraphic *frame = k->frameForPoint(index, contour, graphic, code);
    QMGraphic *optimized = frame ? code.optimizedFrameForFrame(*frame) : nullptr;
    // The frame route ignores the providers entirely and returns.
    if (optimized && graphic.frameCompatibility() == 2) {
        const qm::Rect old = optimized->originAwareRectForFrameInGroupSpace();
        *x = autoresizingXExpression(p, old, code.id(optimized->identifier()),
                                     k->xOriginAwareAlignmentForPoint(index, contour, graphic, code));
        *y = autoresizingYExpression(p, old, code.id(optimized->identifier()),
                                     k->yOriginAwareAlignmentForPoint(index, contour, graphic, code));
        return;
    }
    // What lies between the point and its provider's present value is kept as a constant: a point
    // at 52.5 whose provider gives 40 compiles to the expression plus 12.5.
    const double dx = u ? p.x - u->doubleValue() : 0;
    const double dy = v ? p.y - v->doubleValue() : 0;
    // When both coordinates come straight from the same point variable, its x and y are read
    // directly. An offset on either axis rules this out, because reading the variable alone would
    // lose it.
    if (u && v && std::fabs(dx) < 0.001 && std::fabs(dy) < 0.001
        && std::fabs(QMGraphic::offsetOfValueProviderExpression(u)) < 0.001
        && std::fabs(QMGraphic::offsetOfValueProviderExpression(v)) < 0.001) {
        const QMLibraryItemSet items = u->usedLibraryItems();
        if (items == v->usedLibraryItems())
            for (const auto &item : items)
                if (item && item->type() == 9 && dynamic_cast<QMVariable *>(item.get())) {
                    *x = C::op(INKInstructionPointAccessX, {INKCompiler_Variable::usageExpressionOfVariable(item, code)});
                    *y = C::op(INKInstructionPointAccessY, {INKCompiler_Variable::usageExpressionOfVariable(item, code)});
                    return;
                }
    }
    *x = u ? C::plus(usageExpressionForValueProvider(u, graphic, code), dx) : C::prettyFloat2(p.x);
    *y = v ? C::plus(usageExpressionForValueProvider(v, graphic, code), dy) : C::prettyFloat2(p.y);
}

namespace {

// Places one coordinate in the resized frame. Take p = 45 in an old frame from 20 to 120 and a new
// one from 20 to 220. With k 1 it keeps its distance of 25 from the min edge and stays at 45; with
// k 0 it keeps 75 from the max edge and goes to 145; otherwise it keeps its ratio of 0.25 and goes
// to 70.
INKBytecode autoresizing(double p, double oldMin, double oldSize, const INKBytecode &n, int k, INKInstruction getMin,
                         INKInstruction getMax, INKInstruction getSize)
{
    if (k == 1)
        return C::plus(C::op(getMin, {n}), p - oldMin);
    if (k == 0)
        return C::plus(C::op(getMax, {n}), -(oldMin + oldSize - p));
    // A frame of zero size on the axis has no proportion: the point keeps to the min edge.
    const double ratio = std::fabs(oldSize) < 1e-12 ? 0 : (p - oldMin) / oldSize;
    // The ratio is multiplied by the whole size, so it is not written with prettyFloat2: rounding
    // to hundredths can be off by 0.005, which is 5 units over a size of 1000.
    return C::op(INKInstructionAdd, {C::op(getMin, {n}), C::op(INKInstructionMul, {C::float5(ratio), C::op(getSize, {n})})});
}

} // namespace

INKBytecode INKCompiler_PathGraphic::autoresizingXExpression(qm::Point point, const qm::Rect &oldFrame,
                                                             const INKBytecode &newFrame, int alignment)
{
    return autoresizing(point.x, oldFrame.origin.x, oldFrame.size.width, newFrame, alignment, INKInstructionRectGetMinX,
                        INKInstructionRectGetMaxX, INKInstructionRectGetWidth);
}

// Alignment 1 holds to RectGetMinY, and whether that is the upper or the lower edge depends on the
// flip, so the alignment must be an origin-aware one.
INKBytecode INKCompiler_PathGraphic::autoresizingYExpression(qm::Point point, const qm::Rect &oldFrame,
                                                             const INKBytecode &newFrame, int alignment)
{
    return autoresizing(point.y, oldFrame.origin.y, oldFrame.size.height, newFrame, alignment, INKInstructionRectGetMinY,
                        INKInstructionRectGetMaxY, INKInstructionRectGetHeight);
}
