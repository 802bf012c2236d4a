/*
 * Copies what a path graphic needs for drawing and later draws it from that copy. initWithGraphic
 * reads the model and keeps plain values, resolved library items and shadows; the drawing methods
 * then use those alone. renderInRect enters shape space and paints fill, stroke and text in that
 * order, each with its own shadow inside a saved graphics state, so that no shadow, clip or dash
 * leaks into the next part. The reach rectangle has to cover the outer shadows, because a drawing
 * outside it is skipped altogether.
 */
#include "canvas/render/QMPathGraphicRenderer.h"

#include <algorithm>
#include <cmath>

#include "canvas/render/QMImageRenderer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"

using namespace qm;

namespace {

bool isSet(const QMLibraryItemPtr &item)
{
    // Both a null pointer and an item that calls itself null count as not set.
    return item && !item->isNull();
}

std::optional<Shadow> shadowOfItem(const QMLibraryItemPtr &item)
{
    if (!isSet(item))
        return std::nullopt;
    if (const auto *shadow = dynamic_cast<const QMShadow *>(item.get()))
        return shadow->nsShadow();
    // An item of another kind gives no shadow.
    return std::nullopt;
}

} // namespace

void QMPathGraphicRenderer::initWithGraphic(QMGraphic &graphic)
{
    // The base takes its share first; a graphic that is not a path graphic stops after that and
    // keeps the defaults for everything below.
    QMGraphicRenderer::initWithGraphic(graphic);
    auto *g = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!g)
        return;
    // Text that is being edited is not copied, so renderInRect finds no attributed string and
    // leaves it out.
    const bool drawsText = g->supportsText() && g->hasTextContent() && !g->isTextBeingEdited();
    m_rectInShapeSpace = g->rectInShapeSpace();
    m_fillOuterShadow = shadowOfItem(g->fillOuterShadow());
    m_fillInnerShadow = shadowOfItem(g->fillInnerShadow());
    m_strokeShadow = shadowOfItem(g->strokeShadow());
    m_textOuterShadow = shadowOfItem(g->textOuterShadow());
    m_textInnerShadow = shadowOfItem(g->textInnerShadow());

    const QMLibraryItemPtr fill = g->fill();
    // m_fill is not assigned for an unset fill, for an item of another kind or for a gradient item
    // that holds no gradient.
    if (isSet(fill)) {
        if (const auto *image = dynamic_cast<const QMImage *>(fill.get()))
            m_fill = QMImageRenderer::imageRendererWithResources(image->imageResources());
        else if (const auto *color = dynamic_cast<const QMColor *>(fill.get()))
            m_fill = color->nsColor();
        else if (const auto *gradient = dynamic_cast<const QMGradient *>(fill.get()); gradient && gradient->nsGradient())
            m_fill = *gradient->nsGradient();
    }
    const QMLibraryItemPtr stroke = g->strokeColor();
    // Only a colour can stroke: with any other item m_strokeColor is not assigned.
    if (isSet(stroke))
        if (const auto *color = dynamic_cast<const QMColor *>(stroke.get()))
            m_strokeColor = color->nsColor();

    m_fillGradientType = g->fillGradientType();
    m_fillGradientAngle = g->fillGradientAngle();
    m_fillGradientStartCenter = g->fillGradientStartCenter();
    m_fillGradientEndCenter = g->fillGradientEndCenter();
    m_fillGradientStartRadius = g->fillGradientStartRadius();
    m_fillGradientEndRadius = g->fillGradientEndRadius();
    m_fillPatternType = g->fillPatternType();
    m_fillPatternOffsetX = g->fillPatternOffsetX();
    m_fillPatternOffsetY = g->fillPatternOffsetY();
    m_x = g->x();
    m_y = g->y();
    // The root group's anchor is where drawImage starts the tiles of pattern type 2. Without a
    // canvas or a root group the origin keeps its defaults.
    if (QMGraphicCanvas *canvas = g->canvas())
        if (QMGraphicContainer *root = canvas->rootGroup()) {
            m_canvasOriginX = root->anchorX();
            m_canvasOriginY = root->anchorY();
        }
    m_strokeWidth = g->strokeWidth();
    m_hasStrokePattern = g->hasStrokePattern();
    m_strokePatternDash = g->strokePatternDash();
    m_strokePatternGap = g->strokePatternGap();
    m_strokePatternPhase = g->strokePatternPhase();
    m_supportsText = g->supportsText();
    m_hasTextContent = g->hasTextContent();
    m_isTextBeingEdited = g->isTextBeingEdited();
    m_textInsetHorizontal = g->textInsetHorizontal();
    m_textInsetVertical = g->textInsetVertical();
    if (drawsText) {
        m_verticalAlignmentOffset = g->verticalAlignmentOffset();
        m_attributedString = g->attributedString();
    }
    // The outline is fetched only when there is an inner text shadow to draw from it. It arrives
    // in the group's space and is moved to shape space, where drawText uses it.
    if (m_textInnerShadow)
        if (std::optional<BezierPath> text = g->textBezierPathForConversion()) {
            text->transform(g->shapeFromGroupTransform());
            m_textBezierPathInShape = std::move(text);
        }
}

std::pair<Point, Point> QMPathGraphicRenderer::angleGradientPoints(const BezierPath &path, double angle)
{
    const AffineTransform t = AffineTransform::rotationDegrees(-angle);
    const Rect b = path.transformed(t).bounds();
    const AffineTransform back = AffineTransform::rotationDegrees(angle);
    return {back.apply(Point(b.minX(), b.midY())), back.apply(Point(b.maxX(), b.midY()))};
}

Rect QMPathGraphicRenderer::reachRectInCanvasSpace() const
{
    // The drawing rectangle holds each outer shadow grown by one blur radius.
    double blur = 0;
    // Only the largest blur counts, by absolute value: radii of 4 and 10 give 10. Inner shadows
    // fall inside the shape and add nothing to its reach.
    for (const QMHeapOptional<Shadow> *cast : {&m_fillOuterShadow, &m_strokeShadow, &m_textOuterShadow})
        if (*cast)
            blur = std::max(blur, std::abs((*cast)->blurRadius));
    return withBlurTail(drawingRectInCanvasSpace(), blur);
}

double QMPathGraphicRenderer::leftOfRowSteppingIn(const Rect &area) const
{
    // Colours, strokes and text draw each pixel on its own.
    if (!std::holds_alternative<Gradient>(m_fill) && !std::holds_alternative<std::shared_ptr<QMImageRenderer>>(m_fill))
        return INFINITY;
    // Gradient and image fills take the base's answer.
    return QMGraphicRenderer::leftOfRowSteppingIn(area);
}

void QMPathGraphicRenderer::renderInRect(DrawingContext &context, const Rect &rect, double displayScale) const
{
    // The test uses the reach and not the path's own bounds, so a shape outside the rectangle is
    // still drawn when its shadow may fall into it.
    if (!intersectsForDrawing(reachRectInCanvasSpace(), rect) || drawingPathInShape().isEmpty())
        return;
    // Success leaves a saved graphics state that the last restoreGState below takes back, so every
    // later step must run through to that line. On failure nothing is restored.
    if (!beginShapeSpace(context))
        return;
    // The outer shadow falls from the fill only: it ends before the stroke.
    if (m_fillOuterShadow) {
        // The state is saved even when scaling yields no shadow, because the restore after the
        // fill depends only on m_fillOuterShadow.
        context.saveGState();
        if (const std::optional<Shadow> scaled = shadow(*m_fillOuterShadow, displayScale, kBlurRadiusLimit))
            context.setShadow(*scaled);
    }
    if (!std::holds_alternative<std::monostate>(m_fill))
        drawFill(context, displayScale);
    if (m_fillOuterShadow)
        context.restoreGState();
    if (m_strokeColor)
        drawStroke(context, displayScale);
    if (m_attributedString)
        drawText(context, displayScale);
    context.restoreGState();
}

void QMPathGraphicRenderer::drawFill(DrawingContext &context, double displayScale) const
{
    const BezierPath &path = drawingPathInShape();
    if (const auto *color = std::get_if<Color>(&m_fill)) {
        // The installed shadow falls straight from the fill.
        context.setFillColor(*color);
        context.fillPath(path);
    } else {
        // A gradient or an image casts its shadow once, as a whole, from a layer that holds
        // everything whose shadow can reach the area being drawn.
        if (m_fillOuterShadow) {
            const Rect reach = shadowReachRect(context, shadow(*m_fillOuterShadow, displayScale, kBlurRadiusLimit));
            const Rect bounds = reach.intersection(path.bounds());
            // A shape wholly out of reach has a null intersection. The layer is still opened, with
            // a zero rectangle, so that the matching end call below has something to close.
            context.beginTransparencyLayer(bounds.isNull() ? Rect::zero() : bounds);
        }
        if (const auto *gradient = std::get_if<Gradient>(&m_fill))
            drawGradient(context, *gradient);
        else if (const auto *image = std::get_if<std::shared_ptr<QMImageRenderer>>(&m_fill); image && *image)
            drawImage(context, **image, displayScale);
        if (m_fillOuterShadow)
            context.endTransparencyLayer();
    }
    // The inner shadow goes on after the fill and its layer, since the fill would otherwise cover
    // it. A shape without a fill never gets here and so shows no inner shadow.
    if (m_fillInnerShadow)
        if (const std::optional<Shadow> scaled = shadow(*m_fillInnerShadow, displayScale, kBlurRadiusLimit))
            drawInnerShadow(*scaled, path, context);
}

void QMPathGraphicRenderer::drawGradient(DrawingContext &context, const Gradient &gradient) const
{
    const BezierPath &path = drawingPathInShape();
    const Point c = m_rectInShapeSpace.center();
    // The stored centres are relative to the middle of the shape's rectangle: with the middle at
    // (50, 25), a stored (10, -5) becomes (60, 20).
    const auto offset = [c](Point p) { return Point(c.x + p.x, c.y + p.y); };
    context.saveGState();
    // The gradients below paint beyond both their ends, so this clip is what holds the colour
    // inside the shape.
    context.clipToPath(path);
    switch (m_fillGradientType) {
    case 1:
        context.drawRadialGradient(gradient, offset(m_fillGradientStartCenter), m_fillGradientStartRadius,
                                   offset(m_fillGradientEndCenter), m_fillGradientEndRadius,
                                   GradientDrawsBeyondBothEnds);
        break;
    case 2:
        context.drawLinearGradient(gradient, offset(m_fillGradientStartCenter), offset(m_fillGradientEndCenter),
                                   GradientDrawsBeyondBothEnds);
        break;
    case 0: {
        // This type ignores the stored centres and takes its line from the angle and the path
        // alone.
        const auto [start, end] = angleGradientPoints(path, m_fillGradientAngle);
        context.drawLinearGradient(gradient, start, end, GradientDrawsBeyondBothEnds);
        break;
    }
    default:
        break;
    }
    context.restoreGState();
}

void QMPathGraphicRenderer::drawImage(DrawingContext &context, const QMImageRenderer &renderer,
                                      double displayScale) const
{
    const qm::Image image = renderer.NSImageWithContext(displayScale);
    if (image.isNull())
        return;
    // The size in points is the pixel size divided by the image's scale: 200 by 100 pixels at
    // scale 2 cover 100 by 50. A scale of 0 or less counts as 1, which avoids a division by zero.
    const double ratio = image.scale() > 0 ? image.scale() : 1;
    const Size size(image.pixelsWide() / ratio, image.pixelsHigh() / ratio);
    context.saveGState();
    // The clip must be set while the context is still in shape space, as pattern type 2 replaces
    // the matrix and the same path would then land elsewhere.
    context.clipToPath(drawingPathInShape());
    switch (m_fillPatternType) {
    case 0:
        // One single copy, placed from the rectangle's minimum corner; parts of the shape it does
        // not cover stay empty.
        context.drawImage(Rect(Point(m_rectInShapeSpace.minX() + m_fillPatternOffsetX,
                                     m_rectInShapeSpace.minY() + m_fillPatternOffsetY),
                               size),
                          image);
        break;
    case 1:
        // Tiles start at the graphic's own x and y plus the offsets, and the clip cuts them to the
        // shape.
        context.drawTiledImage(Rect(Point(m_x + m_fillPatternOffsetX, m_y + m_fillPatternOffsetY), size), image);
        break;
    case 2:
        // Fixed to the background: laid out in device space, whatever moves the shape.
        if (context.setCTM(backgroundSpace()))
            context.drawTiledImage(Rect(Point(m_canvasOriginX + m_fillPatternOffsetX + 0.0001,
                                              m_canvasOriginY + m_fillPatternOffsetY + 0.0001),
                                        size),
                                   image);
        break;
    default:
        break;
    }
    context.restoreGState();
}

void QMPathGraphicRenderer::drawStroke(DrawingContext &context, double displayScale) const
{
    const BezierPath &path = drawingPathInShape();
    context.saveGState();
    if (m_strokeShadow)
        if (const std::optional<Shadow> scaled = shadow(*m_strokeShadow, displayScale, kBlurRadiusLimit))
            context.setShadow(*scaled);
    context.setFillColor(*m_strokeColor);
    context.setStrokeColor(*m_strokeColor);
    // The context strokes with its own line settings, so those the path carries are copied over
    // first.
    context.setLineJoin(path.lineJoin());
    context.setLineCap(path.lineCap());
    context.setMiterLimit(path.miterLimit());
    context.setLineWidth(m_strokeWidth);
    // Dash and gap alternate along the path: 6 and 3 paint 6 units and skip 3, with the phase
    // shifting where the sequence starts. The restore below ends the dashing.
    if (m_hasStrokePattern)
        context.setLineDash(m_strokePatternPhase, {m_strokePatternDash, m_strokePatternGap});
    context.strokePath(path);
    context.restoreGState();
}

void QMPathGraphicRenderer::drawText(DrawingContext &context, double displayScale) const
{
    if (m_textOuterShadow) {
        // This state spans everything the method draws and is restored under the same condition at
        // the end.
        context.saveGState();
        if (const std::optional<Shadow> scaled = shadow(*m_textOuterShadow, displayScale, kBlurRadiusLimit))
            context.setShadow(*scaled);
    }
    // Insets past the box's size leave no box, and nothing to show.
    const Rect box = m_rectInShapeSpace.insetBy(m_textInsetHorizontal, m_textInsetVertical);
    if (!box.isNull()) {
        context.saveGState();
        context.clipToRect(box);
        // Negative insets make the box larger than the shape, and this second clip cuts the text
        // back to it. At a width of 100 and a horizontal inset of -5, lines are laid out 110 wide
        // but show only within the 100.
        context.clipToRect(m_rectInShapeSpace);
        const TextLayout layout(*m_attributedString, box.width());
        // Layout starts from the box's maximum y less the alignment offset: a box ending at 50
        // with an offset of 8 puts the text at 42.
        layout.draw(context, Point(box.minX(), box.maxY() - m_verticalAlignmentOffset));
        context.restoreGState();
        // Drawn after the text so that it lies on top of the letters, and only if the graphic
        // supplied an outline.
        if (m_textInnerShadow && m_textBezierPathInShape) {
            context.saveGState();
            context.clipToRect(box);
            if (const std::optional<Shadow> scaled = shadow(*m_textInnerShadow, displayScale, kBlurRadiusLimit))
                drawInnerShadow(*scaled, *m_textBezierPathInShape, context);
            context.restoreGState();
        }
    }
    if (m_textOuterShadow)
        context.restoreGState();
}
