#include "canvas/render/QMGroupRenderer.h"

#include <algorithm>
#include <cmath>

#include "graphics/QMGroup.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// Clips a bitmap context to the whole device pixels around a shape-space rectangle, one more
// on each side: the clip's edges fall between pixels, so nothing drawn inside changes.
void clipToPixelsAround(DrawingContext &context, const Rect &bounds)
{
    const AffineTransform deviceFromShape = context.ctm();
    const Rect device = deviceFromShape.applyToRect(bounds);
    const double x0 = std::floor(device.minX()) - 1, y0 = std::floor(device.minY()) - 1;
    const double x1 = std::ceil(device.maxX()) + 1, y1 = std::ceil(device.maxY()) + 1;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return;
    if (!context.setCTM(AffineTransform::identity()))
        return;
    context.clipToRect(Rect(x0, y0, x1 - x0, y1 - y0));
    context.setCTM(deviceFromShape);
}

} // namespace

void QMGroupRenderer::initWithGraphic(QMGraphic &graphic)
{
    QMGraphicRenderer::initWithGraphic(graphic);
    m_reachRectInCanvasSpace = drawingRectInCanvasSpace();
    QMGroup *group = graphic.asGroup();
    if (!group)
        return;
    if (const QMLibraryItemPtr &item = group->shadow(); item && !item->isNull())
        if (const auto *shadowItem = dynamic_cast<const QMShadow *>(item.get()))
            m_shadow = shadowItem->nsShadow();
    m_isSimpleGroup = group->isSimpleGroup();
    m_alpha = group->alpha();
    m_blendMode = group->blendMode();
    if (auto *clip = group->clip() ? group->clip()->asRectangularGraphic() : nullptr)
        if (std::optional<BezierPath> path = clip->drawingPathInShape()) {
            path->transform(clip->groupFromShapeTransform());
            m_clipWindingRule = path->windingRule();
            m_clipPathInGroup = std::move(path);
        }
    for (const QMGraphic::Ptr &member : group->shapesAndGroups())
        if (std::shared_ptr<QMGraphicRenderer> renderer = member ? member->renderer() : nullptr)
            m_shapesAndGroupsRenderers.push_back(std::move(renderer));
    m_reachRectInCanvasSpace = reachOfMembers();
    // A layer without shadow whose blend mode leaves the destination alone where the layer is
    // empty needs to cover only what its members draw (their blurs included); a bitmap layer
    // over the whole clip costs a surface of that size per group. A group that reaches the
    // whole canvas (a member whose blend mode acts outside what it draws) has the infinite
    // rectangle, whose finite stand-in values would make a clip too large for the device: it
    // keeps the whole clip.
    const Rect drawn = m_reachRectInCanvasSpace;
    if (!m_isSimpleGroup && !m_shadow && !drawn.isInfinite() && std::isfinite(drawn.minX())
        && std::isfinite(drawn.minY()) && std::isfinite(drawn.width()) && std::isfinite(drawn.height()))
        if (const std::optional<AffineTransform> shapeFromCanvas = group->canvasFromShapeTransform().inverted())
            m_layerBoundsInShape = shapeFromCanvas->applyToRect(drawn);
}

Rect QMGroupRenderer::reachOfMembers() const
{
    const Rect drawn = drawingRectInCanvasSpace();
    if (drawn.isNull() || drawn.isInfinite() || !std::isfinite(drawn.minX()) || !std::isfinite(drawn.minY())
        || !std::isfinite(drawn.width()) || !std::isfinite(drawn.height()))
        return drawn;
    // A clip shape cuts the members' blurs; the drawing rectangle holds the clip's.
    Rect reach = drawn;
    if (!m_clipPathInGroup)
        for (const auto &member : m_shapesAndGroupsRenderers)
            if (member->isVisible() && !member->isClip())
                reach = reach.unionWith(member->reachRectInCanvasSpace());
    if (!m_shadow)
        return reach;
    // The group's shadow falls from all of that, offset and blurred three deviations wide.
    const double blur = std::abs(m_shadow->blurRadius);
    const double dx = std::abs(m_shadow->offset.width) + 1.5 * blur, dy = std::abs(m_shadow->offset.height) + 1.5 * blur;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return Rect::infinite();
    return reach.unionWith(reach.insetBy(-dx, -dy));
}

double QMGroupRenderer::leftOfRowSteppingIn(const Rect &area) const
{
    if (!intersectsForDrawing(m_reachRectInCanvasSpace, area))
        return INFINITY;
    // With a shadow every member is drawn; the layer itself lands pixel for pixel.
    const Rect memberArea = m_shadow ? m_reachRectInCanvasSpace : area;
    double left = INFINITY;
    for (const auto &member : m_shapesAndGroupsRenderers)
        if (member->isVisible() && !member->isClip())
            left = std::min(left, member->leftOfRowSteppingIn(memberArea));
    return left;
}

bool QMGroupRenderer::blendsNormally() const
{
    // The layer of a group keeps its members' blend modes to itself.
    if (!m_isSimpleGroup)
        return m_blendMode == 0;
    return std::all_of(m_shapesAndGroupsRenderers.begin(), m_shapesAndGroupsRenderers.end(), [](const auto &member) {
        return !member->isVisible() || member->isClip() || member->blendsNormally();
    });
}

void QMGroupRenderer::renderInRect(DrawingContext &context, const Rect &rect, double displayScale) const
{
    renderMembersInRect(context, rect, displayScale, 0, m_shapesAndGroupsRenderers.size());
}

void QMGroupRenderer::renderMembersInRect(DrawingContext &context, const Rect &rect, double displayScale,
                                          std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_shapesAndGroupsRenderers.size());
    if (begin >= end || !intersectsForDrawing(m_reachRectInCanvasSpace, rect))
        return;
    // The shadow of the group as a whole may fall into the area from members outside it:
    // every member is drawn in full.
    const Rect memberRect = m_shadow ? m_reachRectInCanvasSpace : rect;
    if (!beginShapeSpace(context))
        return;
    if (!m_isSimpleGroup) {
        std::optional<Shadow> scaled;
        if (m_shadow) {
            scaled = shadow(*m_shadow, displayScale, kBlurRadiusLimit);
            if (scaled)
                context.setShadow(*scaled);
        }
        if (std::fabs(m_alpha - 1) >= 0.001)
            context.setAlpha(m_alpha);
        if (m_blendMode != 0)
            context.setBlendMode(m_blendMode);
        // With a shadow the layer reaches past the area as far as the shadow can fall back
        // into it, so that the shadow is complete at the edges of a tile.
        if (scaled) {
            context.beginTransparencyLayer(shadowReachRect(context, scaled));
        } else {
            if (m_layerBoundsInShape && context.isBitmap())
                clipToPixelsAround(context, *m_layerBoundsInShape);
            context.beginTransparencyLayer();
        }
    }
    if (m_clipPathInGroup)
        context.clipToPath(*m_clipPathInGroup, m_clipWindingRule);
    for (std::size_t i = begin; i < end; ++i)
        if (const auto &member = m_shapesAndGroupsRenderers[i]; member->isVisible() && !member->isClip())
            member->renderInRect(context, memberRect, displayScale);
    if (!m_isSimpleGroup)
        context.endTransparencyLayer();
    context.restoreGState();
}

Image QMGroupRenderer::miniThumbnail() const
{
    return thumbnailImage([](DrawingContext &context) {
        context.setLineWidth(1);
        context.setStrokeColor(Color::white(0.3, 0.7));
        context.strokeRect(Rect(3.5, 3.5, 9, 9));
        BezierPath corners;
        for (const Point corner : {Point(2.5, 11.5), Point(11.5, 11.5), Point(11.5, 2.5), Point(2.5, 2.5)})
            corners.append(BezierPath::rect(Rect(corner, Size(2, 2))));
        context.setFillColor(Color::white(1));
        context.fillPath(corners);
        context.setStrokeColor(tableTextColor());
        context.strokePath(corners);
    });
}
