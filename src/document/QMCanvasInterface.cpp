// What the canvas draws over its rendered content (outlines, handles, variable markers, cap
// lines), which handle or graphic lies under a view point, and its thumbnail.
#include "document/QMCanvas.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "artwork/QMStylebook.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "document/QMCanvasBitmapRenderer.h"
#include "document/QMCanvasCapInsetHandle.h"
#include "document/QMCanvasGizmoFactory.h"
#include "document/QMDocument.h"
#include "document/QMRendererFactory.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/ColorAdditions.h"
#include "graphics/QMCanvasTransformer.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"

using qm::BezierPath;
using qm::Point;
using qm::Rect;

namespace {

constexpr double kSmallSystemFontSize = 11;
// Values of a variable's type that make drawVariable treat it as a point or rectangle even when
// its kind says otherwise.
constexpr int kPointType = 9;
constexpr int kRectType = 10;

// Builds the one layout used both for measuring and for drawing a variable's name, so
// variableLabelSize always matches what drawVariable paints. If the font lookup yields nothing, a
// default font is taken, and either one is then set to the small size.
qm::TextLayout variableLabel(const QString &name)
{
    qm::TextAttributes attributes;
    attributes.font = qm::Font::systemFont(QStringLiteral("labelFont")).value_or(qm::Font()).withSize(kSmallSystemFontSize);
    attributes.color = QMStylebook::connectionColor();
    qm::AttributedString text(name, attributes);
    text.setAlignment(qm::TextAlignment::Left);
    return qm::TextLayout(text);
}

} // namespace

// ---- Drawing ---------------------------------------------------------------------------------------

qm::Size QMCanvas::variableLabelSize(const QString &name)
{
    return variableLabel(name).usedRect().size;
}

// First to five decimals, then onto the centre of its pixel.
double QMCanvas::pixelCentre(double v)
{
    // Rounding to five decimals first keeps tiny arithmetic errors from moving a line by a whole
    // pixel: 2.999999 becomes 3 and then 3.5, where a plain floor would give 2.5. An ordinary
    // value such as 12.3 becomes 12.5.
    return std::floor(std::floor(v * 100000 + 0.5) / 100000) + 0.5;
}

Point QMCanvas::pixelCentre(Point p)
{
    return {pixelCentre(p.x), pixelCentre(p.y)};
}

// Paints from bottom to top: the interface of the graphics, then the variable markers, then the
// cap lines. A canvas without a document draws no markers but still gets its cap lines.
void QMCanvas::drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    if (m_rootGroup)
        m_rootGroup->drawInterfaceWithTransformer(context, t);
    if (const QMDocument *document = owningDocument()) {
        const QMVariableList variables = document->library()->variables();
        for (const auto &variable : variables)
            if (variable && isVariableVisible(*variable))
                drawVariable(*variable, context, t);
    }
    drawCapLines(context, t);
}

void QMCanvas::drawShapeOutlinesWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    if (!m_rootGroup)
        return;
    // A selected canvas shows its outlines in full, even where shapes stick out of it. Otherwise
    // they are cut off at the canvas bounds, and the saved state keeps that clip from reaching
    // later drawing.
    if (isInSelection()) {
        m_rootGroup->drawOutlineWithTransformer(context, t);
        return;
    }
    context.saveGState();
    context.clipToRect(t.viewRectForModelRect({0, 0, width(), height()}));
    m_rootGroup->drawOutlineWithTransformer(context, t);
    context.restoreGState();
}

// Decides from the document's show mode: 2 shows every variable, 1 only those the graphics use,
// and any other value none. Drawing and gizmoAtPoint both ask here, so a marker that is not drawn
// cannot be grabbed either.
bool QMCanvas::isVariableVisible(const QMVariable &variable) const
{
    const QMDocument *document = owningDocument();
    if (!document)
        return false;
    switch (document->variableShowMode()) {
    case 2:
        return true;
    case 1: {
        if (!m_rootGroup)
            return false;
        for (const auto &item : m_rootGroup->usedLibraryItems()) {
            auto used = std::dynamic_pointer_cast<QMVariable>(item);
            // Only variables that still belong to a library count as used. One without a library
            // is skipped together with everything it refers to.
            if (!used || !used->library())
                continue;
            if (used.get() == &variable)
                return true;
            // A variable also counts when it is reached through another one: if a shape uses A and
            // A is computed from B, both markers appear.
            for (const auto &indirect : used->transitivelyUsedLibraryItems())
                if (indirect.get() == &variable)
                    return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void QMCanvas::drawVariable(QMVariable &variable, qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    const int kind = variable.kind();
    const int type = variable.type();
    // The kind marks a variable that holds the value itself, the type one that merely results in
    // such a value. Either is enough to be drawn, but the kind later selects solid or dashed
    // lines.
    const bool isPoint = kind == QMVariableKindPoint || type == kPointType;
    const bool isRect = kind == QMVariableKindRectangle || type == kRectType;
    if (!(isPoint || isRect) || !m_rootGroup)
        return;

    context.saveGState();
    context.setStrokeColor(QMStylebook::connectionColor());
    context.setLineWidth(1);
    Point anchor;
    if (isPoint) {
        // The point value is first adjusted for the origin, then taken from the root group's
        // coordinates to those of the canvas. This unrounded anchor is kept for the label; only
        // the marker itself is moved to a pixel centre.
        anchor = m_rootGroup->groupFromShapeTransform().apply(
            m_rootGroup->originAwarePointForPoint(variable.pointValue()));
        const Point p = pixelCentre(t.viewPointForModelPoint(anchor));
        BezierPath square = BezierPath::rect({p.x - 4, p.y - 4, 8, 8});
        // The cross arms reach 6.5 from the centre and so stick out 2.5 beyond the square, whose
        // half side is 4. With a centre at 20.5 the square runs from 16.5 to 24.5 and the arms
        // from 14 to 27.
        if (kind == QMVariableKindPoint) {
            square.moveTo({p.x, p.y + 6.5});
            square.lineTo({p.x, p.y - 6.5});
            square.moveTo({p.x + 6.5, p.y});
            square.lineTo({p.x - 6.5, p.y});
            context.strokePath(square);
        } else {
            // A point computed by an expression: a dashed square, a shorter cross.
            context.setLineDash(0.5, {1, 1});
            context.strokePath(square);
            // The dash is switched off before the cross, otherwise its short arms would be broken
            // up as well.
            context.setLineDash(0, {});
            BezierPath cross;
            cross.moveTo({p.x, p.y + 6});
            cross.lineTo({p.x, p.y - 6});
            cross.moveTo({p.x + 6, p.y});
            cross.lineTo({p.x - 6, p.y});
            context.strokePath(cross);
        }
    } else {
        Rect r = variable.rectValue();
        // On a flipped canvas the rectangle is mirrored about y = 0, and its height is subtracted
        // because the origin has to stay the lower value. With y = 10 and height 20 it becomes
        // -30, covering -30 to -10.
        if (m_isFlipped)
            r.origin.y = -r.origin.y - r.size.height;
        // The origin is added after the mirroring, since it is not part of the mirrored value.
        // Continuing with an origin of y = 100, the rectangle starts at 70 and ends at 90.
        const Point o = origin();
        r.origin.x += o.x;
        r.origin.y += o.y;
        BezierPath path = t.viewBezierPathForModelBezierPath(BezierPath::rect(r));
        // Sharpening has to follow the conversion to view coordinates, because only there do the
        // edges relate to the pixels being drawn.
        qm::sharpen(path);
        if (kind != QMVariableKindRectangle)
            context.setLineDash(0.5, {1});
        context.strokePath(path);
        // The label hangs at the middle of the edge with the larger y. It uses the rectangle after
        // mirroring and shifting, so it follows what was drawn and not the stored value.
        anchor = {r.origin.x + r.size.width / 2, r.origin.y + r.size.height};
    }
    context.setLineDash(0, {});
    const qm::TextLayout label = variableLabel(variable.name());
    const Point a = t.viewPointForModelPoint(anchor);
    const Rect used = label.usedRect();
    // Centred on the anchor in view units, so the distance stays the same at every zoom. An anchor
    // at x = 100 with a label 30 wide puts its left edge at 85.
    label.draw(context, {a.x - used.size.width / 2, a.y + 5 + used.size.height});
    context.restoreGState();
}

// Draws the red cap lines with their scissors icons. Without an active handle they are faint and
// limited to the margin; with one they are fully opaque, cross the canvas, and the handle's own
// line is emphasised.
void QMCanvas::drawCapLines(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    context.saveGState();
    // A handle being dragged takes precedence over the one under the pointer, so the emphasis does
    // not jump when the pointer passes another line during the drag. A hovered gizmo of any other
    // class leaves the lines inactive.
    QMGizmo *activeGizmo = m_draggedCapInsetGizmo;
    if (!activeGizmo && dynamic_cast<QMCanvasCapInsetHandle *>(m_hoveredGizmo))
        activeGizmo = m_hoveredGizmo;
    const auto *active = dynamic_cast<const QMCanvasCapInsetHandle *>(activeGizmo);
    const double w = width(), h = height();
    if (!active) {
        // Only the margin around the canvas shows the lines.
        Rect canvasRect{0, 0, w, h};
        // For such a canvas the cut-out shrinks by 15 model units on each side, so the lines also
        // show in a band along the inside of its edges. A 200 by 100 canvas leaves a hole of 170
        // by 70.
        if (isControlStateCanvas())
            canvasRect = canvasRect.insetBy(15, 15);
        // With the even-odd rule, a point inside both rectangles counts twice and is masked out,
        // while one inside the visible area alone counts once and is painted. The order of the two
        // rectangles does not matter.
        BezierPath clip = BezierPath::rect(t.viewRectForModelRect(canvasRect));
        clip.append(BezierPath::rect(t.visibleViewRect()));
        context.clipToPath(clip, qm::WindingRule::EvenOdd);
    }

    const Point o = origin();
    // Cap positions are measured from the canvas origin. The 15 units of overhang are added after
    // the conversion to view coordinates, so they do not grow with the zoom. The line's end lies
    // at model y = 0, which is where the scissors icon goes.
    auto verticalLine = [&](double position) {
        const double x = o.x + position;
        const Point top = t.viewPointForModelPoint({x, h});
        const Point bottom = t.viewPointForModelPoint({x, 0});
        return QMLine{{top.x, top.y + 15}, {bottom.x, bottom.y - 15}};
    };
    // Same scheme across the width, but here it is the start, at model x = 0, that carries the
    // scissors icon.
    auto horizontalLine = [&](double position) {
        const double y = o.y + position;
        const Point left = t.viewPointForModelPoint({0, y});
        const Point right = t.viewPointForModelPoint({w, y});
        return QMLine{{left.x - 15, left.y}, {right.x + 15, right.y}};
    };
    // Bit 1 of the scissors mode stands for the vertical pair and bit 2 for the horizontal one, so
    // 3 gives four lines. Vertical lines must go in first, because the icon loops below walk the
    // list in the same order.
    std::vector<QMLine> lines;
    if (m_scissorsMode & 1) {
        lines.push_back(verticalLine(m_capLeftPosition));
        lines.push_back(verticalLine(m_capRightPosition));
    }
    if (m_scissorsMode & 2) {
        lines.push_back(horizontalLine(m_capTopPosition));
        lines.push_back(horizontalLine(m_capBottomPosition));
    }
    BezierPath dashed;
    for (const QMLine &line : lines) {
        dashed.moveTo(line.start);
        dashed.lineTo(line.end);
    }
    qm::sharpen(dashed);
    context.setStrokeColor(qm::Color::rgb(1, 0, 0, active ? 1.0 : 0.3));
    context.setLineWidth(1);
    context.setLineDash(0.5, {4, 2});
    context.strokePath(dashed);
    context.setLineDash(0, {});

    // The active line is stroked a second time over the dashed ones, solid and twice as wide. It
    // is found by comparing positions: a handle that does not match the left or top position
    // exactly is taken as the right or bottom one.
    if (active) {
        QMLine line;
        if (active->isVertical())
            line = verticalLine(m_capLeftPosition == active->positionFromOrigin() ? m_capLeftPosition
                                                                                   : m_capRightPosition);
        else
            line = horizontalLine(m_capTopPosition == active->positionFromOrigin() ? m_capTopPosition
                                                                                  : m_capBottomPosition);
        BezierPath solid;
        solid.moveTo(line.start);
        solid.lineTo(line.end);
        qm::sharpen(solid);
        context.setStrokeColor(qm::Color::rgb(1, 0, 0, 1));
        context.setLineWidth(2);
        context.strokePath(solid);
    }

    context.setAlpha(active ? 1.0 : 0.5);
    // One index runs through both loops. In mode 3 the vertical lines take 0 and 1 and the
    // horizontal ones 2 and 3; in mode 2 the horizontal lines are themselves 0 and 1.
    std::size_t index = 0;
    if (m_scissorsMode & 1) {
        for (int k = 0; k < 2; ++k)
            QMStylebook::drawIconScissors(context, pixelCentre(lines[index++].end), 270);
    }
    if (m_scissorsMode & 2) {
        for (int k = 0; k < 2; ++k)
            QMStylebook::drawIconScissors(context, pixelCentre(lines[index++].start), 0);
    }
    context.restoreGState();
}

// ---- Hit testing ------------------------------------------------------------------------------------

QMCanvas::Graphics QMCanvas::allShapesAndGroupsAndFramesOuterFirst() const
{
    Graphics result;
    if (!m_rootGroup)
        return result;
    // Walks the tree level by level. If the root holds a group A, containing C, and a shape B, the
    // result is A, B, C, so a container always precedes its contents. The root group itself is not
    // listed.
    std::deque<QMGroup *> queue{m_rootGroup.get()};
    while (!queue.empty()) {
        QMGroup *group = queue.front();
        queue.pop_front();
        for (const auto &graphic : group->shapesAndGroupsAndFrames()) {
            result.push_back(graphic);
            if (auto *inner = dynamic_cast<QMGroup *>(graphic.get()))
                queue.push_back(inner);
        }
    }
    return result;
}

// Searches only within the active group, so graphics outside the group being edited cannot be hit.
// Without an active group nothing is found.
QMGraphic *QMCanvas::graphicAtPoint(Point viewPoint, bool favorSelection, const QMCanvasTransformer &t)
{
    return m_activeGroup ? m_activeGroup->graphicAtPoint(viewPoint, favorSelection, t) : nullptr;
}

QMGraphic *QMCanvas::nextGraphicAtPoint(Point viewPoint, const QMCanvasTransformer &t)
{
    return m_activeGroup ? m_activeGroup->nextGraphicAtPoint(viewPoint, t) : nullptr;
}

std::vector<QMGraphic *> QMCanvas::graphicsIntersectingWithBezierPath(const BezierPath &viewPath,
                                                                      const QMCanvasTransformer &t)
{
    return m_activeGroup ? m_activeGroup->graphicsIntersectingWithBezierPath(viewPath, t) : std::vector<QMGraphic *>();
}

// Tests the candidates in a fixed order and returns the first one containing the point: variable
// markers, gizmos of selected graphics, guide lines, cap insets, canvas resize handles, and last
// the canvas itself. Reordering the blocks changes which handle wins where several overlap.
std::shared_ptr<QMGizmo> QMCanvas::gizmoAtPoint(Point viewPoint, const QMCanvasTransformer &t)
{
    QMCanvasGizmoFactory *factory = QMCanvasGizmoFactory::registeredFactory();
    auto hit = [&](const std::shared_ptr<QMGizmo> &gizmo) { return gizmo && gizmo->containsPoint(viewPoint, t); };

    if (factory) {
        if (const QMDocument *document = owningDocument()) {
            const QMVariableList variables = document->library()->variables();
            for (const auto &variable : variables) {
                if (!variable || !isVariableVisible(*variable))
                    continue;
                // The test is on the kind alone, unlike in drawVariable. A marker computed by an
                // expression is therefore visible but offers no gizmo, as there is no stored value
                // to drag.
                if (variable->kind() == QMVariableKindPoint) {
                    if (auto gizmo = factory->movePointVariableGizmo(*variable, *this); hit(gizmo))
                        return gizmo;
                } else if (variable->kind() == QMVariableKindRectangle) {
                    if (auto gizmo = factory->moveRectVariableGizmo(*variable, *this); hit(gizmo))
                        return gizmo;
                    // Each pair names a side per axis, with 0 for the middle. Corners come before
                    // edges, so a corner wins where its area overlaps that of an edge handle; the
                    // move gizmo was tried before either.
                    static const int offsets[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},
                                                      {-1, 0},  {1, 0},  {0, -1}, {0, 1}};
                    for (const auto &offset : offsets)
                        if (auto gizmo = factory->resizeRectVariableGizmo(*variable, offset[0], offset[1], *this);
                            hit(gizmo))
                            return gizmo;
                }
            }
        }
    }

    if (m_activeGroup) {
        const Graphics graphics = m_activeGroup->visibleShapesAndGroupsAndFrames();
        // Goes through the list backwards so that, of several selected graphics, the one later in
        // the list gets the point first. Unselected graphics offer no handles.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            if (!isSelected(**it))
                continue;
            if (auto gizmo = (*it)->gizmoAtPoint(viewPoint, t))
                return gizmo;
        }
    }

    // Selected graphics supply their own gizmos and are therefore served even without a factory.
    // Everything from here on has to be created by it.
    if (!factory)
        return nullptr;
    if (areCustomLineMagnetsEnabled() && !t.isEditingGraphicsOrCreatingBezier()) {
        const Objects guides = m_customLineMagnets;
        for (const auto &object : guides)
            if (auto guide = std::dynamic_pointer_cast<QMStaticMagnetLine>(object))
                if (auto gizmo = factory->moveCustomLineMagnetGizmo(guide, *this); hit(gizmo))
                    return gizmo;
    }
    if (m_scissorsMode & 1) {
        // Left is tried before right, so when both caps lie at the same position the left one is
        // picked up.
        for (double distance : {m_capLeftPosition, m_capRightPosition})
            if (auto gizmo = factory->moveCapInsetGizmo(*this, true, distance); hit(gizmo))
                return gizmo;
    }
    if (m_scissorsMode & 2) {
        for (double distance : {m_capTopPosition, m_capBottomPosition})
            if (auto gizmo = factory->moveCapInsetGizmo(*this, false, distance); hit(gizmo))
                return gizmo;
    }
    // Handle positions are in model coordinates, each with its direction per axis: the middle of
    // the edge at y = h, for instance, is {w / 2, h} with 0 and 1. Corners again precede edges.
    if (!isSizeLocked() && isBeingEdited()) {
        const double w = width(), h = height();
        const struct {
            Point position;
            int x, y;
        } handles[8] = {{{0, 0}, -1, -1},     {{w, 0}, 1, -1},     {{0, h}, -1, 1},     {{w, h}, 1, 1},
                        {{w / 2, 0}, 0, -1}, {{0, h / 2}, -1, 0}, {{w, h / 2}, 1, 0}, {{w / 2, h}, 0, 1}};
        for (const auto &handle : handles)
            if (auto gizmo = factory->resizeCanvasGizmo(handle.position, handle.x, handle.y, *this); hit(gizmo))
                return gizmo;
    }
    // A locked position only rules out moving the canvas; all the handles above remain available.
    if (isPositionLocked())
        return nullptr;
    auto gizmo = factory->moveCanvasGizmo(*this);
    return hit(gizmo) ? gizmo : nullptr;
}

// ---- Thumbnail ---------------------------------------------------------------------------------------

const std::shared_ptr<qm::Object> &QMCanvas::renderer()
{
    return QMRendererFactory::cachedRenderer(m_renderer, *this);
}

qm::Image QMCanvas::thumbnail()
{
    if (m_hasCachedThumbnail && !m_cachedThumbnail.isNull())
        return m_cachedThumbnail;

    const qm::Size size = symbolSize();
    const double w = size.width, h = size.height;
    // A plain white background counts as none: it is neither requested from the renderer nor
    // filled in below.
    const bool hasBackground = !qm::isEqualRGBColor(m_backgroundColor, qm::Color::white(1));
    double scale = 1;
    // Fits the size into 40 by 25, whose ratio is 1.6. A 400 by 100 canvas is limited by its width
    // and scaled by 0.1, a 100 by 200 one by its height and scaled by 0.125. Small canvases are
    // never enlarged, and empty or infinite sizes keep 1 to avoid a useless division.
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))
        scale = std::min(w / h > 1.6 ? 40 / w : 25 / h, 1.0);

    Rect source{0, 0, w, h};
    // A symbol frame with a rectangle as its default value narrows the rendered area to that
    // rectangle. On a flipped canvas it is mirrored within the canvas height: height 300 with y =
    // 20 and a frame height of 50 gives y = 230.
    if (hasSymbolFrame()) {
        const qm::Value &value = symbolFrameParameter()->defaultValue();
        if (value.type() == qm::Value::Type::Rect) {
            source = value.toRect();
            if (m_isFlipped)
                source.origin.y = height() - source.origin.y - source.size.height;
        }
    }

    qm::Image bitmap;
    QMCanvasBitmapRenderer *renderer = QMCanvasBitmapRenderer::registeredRenderer();
    if (renderer && w > 0 && h > 0)
        bitmap = renderer->bitmapForRect(*this, source, scale,
                                         QMCanvasBitmapRenderer::kContent |
                                             (hasBackground ? QMCanvasBitmapRenderer::kBackground : 0));
    // Pixels per point of the rendered bitmap, which the thumbnail adopts to avoid resampling. The
    // negated comparison also catches a scale that is not a number.
    const double backing = bitmap.isNull() || !(bitmap.scale() > 0) ? 1 : bitmap.scale();
    auto context = qm::DrawingContext::makeBitmapForSize({40, 25}, backing);
    if (!context)
        return {};
    // The bitmap's real pixel count is used when there is one, since it may differ slightly from
    // the computed size: 80 pixels at a backing of 2 are 40 points.
    const qm::Size points = bitmap.isNull() ? qm::Size{w * scale, h * scale}
                                            : qm::Size{bitmap.pixelsWide() / backing, bitmap.pixelsHigh() / backing};
    // Centres the picture and rounds the origin to whole points; a picture 10 high gets y = 8 from
    // 7.5.
    const Rect target{std::round((40 - points.width) / 2), std::round((25 - points.height) / 2), points.width,
                      points.height};
    if (hasBackground) {
        context->setFillColor(m_backgroundColor);
        context->fillRect(target);
    }
    if (!bitmap.isNull())
        context->drawImage(target, bitmap);
    qm::Image image = context->makeImage().withScale(backing);
    // Without a renderer the picture is incomplete: it is made again once one is registered.
    if (renderer) {
        m_cachedThumbnail = image;
        m_hasCachedThumbnail = true;
    }
    return image;
}
