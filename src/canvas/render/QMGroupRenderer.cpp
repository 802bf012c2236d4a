#include "canvas/render/QMGroupRenderer.h"

#include <algorithm>
#include <cmath>

#include "graphics/QMGraphicRendererRegistry.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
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
    takeMembers(*group);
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

void QMGroupRenderer::MemberRun::summarize()
{
    reach = Rect::null();
    blendsNormally = true;
    drawnGraphics = 0;
    for (const auto &member : renderers) {
        drawnGraphics += member->drawnGraphicCount();
        if (member->isVisible() && !member->isClip()) {
            reach = reach.unionWith(member->reachRectInCanvasSpace());
            blendsNormally = blendsNormally && member->blendsNormally();
        }
    }
}

std::size_t QMGroupRenderer::drawnGraphicCount(std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_memberCount);
    std::size_t count = 0;
    for (std::size_t i = begin; i < end;) {
        const std::size_t runIndex = i / kRunLength;
        const std::size_t runBegin = runIndex * kRunLength, runEnd = std::min(end, runBegin + kRunLength);
        if (i == runBegin && runEnd == runBegin + m_runs[runIndex]->renderers.size())
            count += m_runs[runIndex]->drawnGraphics;
        else
            for (std::size_t j = i; j < runEnd; ++j)
                count += member(j)->drawnGraphicCount();
        i = runEnd;
    }
    return count;
}

void QMGroupRenderer::takeMembers(QMGroup &group)
{
    const QMGroup::Graphics &members = group.shapesAndGroups();
    m_membersVersion = group.membersVersion();
    QMGroup::RendererReuse reuse = group.takeRendererReuse();
    const auto *previous = dynamic_cast<const QMGroupRenderer *>(reuse.previous.get());
    if (previous && previous->m_hasEveryMember && previous->m_membersVersion == m_membersVersion
        && previous->m_memberCount == members.size()) {
        // The same members in the same order: only the changed ones have new snapshots.
        std::vector<std::shared_ptr<const MemberRun>> runs = previous->m_runs;
        std::vector<std::pair<std::size_t, std::shared_ptr<MemberRun>>> copied;
        bool complete = true;
        for (const QMGraphic *changed : reuse.changedMembers) {
            const auto it = std::find_if(members.begin(), members.end(),
                                         [changed](const QMGraphic::Ptr &member) { return member.get() == changed; });
            // Frames report to their group too, and draw in none of its snapshots.
            if (it == members.end())
                continue;
            std::shared_ptr<QMGraphicRenderer> renderer = (*it)->renderer();
            if (!renderer) {
                complete = false;
                break;
            }
            const auto index = std::size_t(it - members.begin());
            const std::size_t runIndex = index / kRunLength;
            auto copy = std::find_if(copied.begin(), copied.end(), [runIndex](const auto &c) { return c.first == runIndex; });
            if (copy == copied.end()) {
                copied.emplace_back(runIndex, std::make_shared<MemberRun>(*runs[runIndex]));
                copy = copied.end() - 1;
            }
            copy->second->renderers[index % kRunLength] = std::move(renderer);
        }
        if (complete) {
            for (auto &[runIndex, run] : copied) {
                run->summarize();
                runs[runIndex] = std::move(run);
            }
            m_runs = std::move(runs);
            m_memberCount = previous->m_memberCount;
            m_hasEveryMember = true;
            return;
        }
    }
    m_hasEveryMember = true;
    std::shared_ptr<MemberRun> run;
    for (const QMGraphic::Ptr &member : members) {
        std::shared_ptr<QMGraphicRenderer> renderer = member ? member->renderer() : nullptr;
        if (!renderer) {
            m_hasEveryMember = false;
            continue;
        }
        if (!run) {
            run = std::make_shared<MemberRun>();
            run->renderers.reserve(std::min(kRunLength, members.size()));
        }
        run->renderers.push_back(std::move(renderer));
        ++m_memberCount;
        if (run->renderers.size() == kRunLength) {
            run->summarize();
            m_runs.push_back(std::move(run));
        }
    }
    if (run) {
        run->summarize();
        m_runs.push_back(std::move(run));
    }
}

bool QMGroupRenderer::hasSameMembers(const QMGroupRenderer &other, std::size_t begin, std::size_t end) const
{
    if (end > m_memberCount || end > other.m_memberCount)
        return false;
    for (std::size_t i = begin; i < end;) {
        const std::size_t runIndex = i / kRunLength;
        const std::size_t runEnd = std::min(end, (runIndex + 1) * kRunLength);
        // Runs shared by both snapshots hold the same members.
        if (runIndex >= m_runs.size() || runIndex >= other.m_runs.size() || m_runs[runIndex] != other.m_runs[runIndex])
            for (std::size_t j = i; j < runEnd; ++j)
                if (member(j) != other.member(j))
                    return false;
        i = runEnd;
    }
    return true;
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
        for (const auto &run : m_runs)
            reach = reach.unionWith(run->reach);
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
    // A member steps rows only where its reach meets the area.
    for (const auto &run : m_runs)
        if (intersectsForDrawing(run->reach, memberArea))
            for (const auto &member : run->renderers)
                if (member->isVisible() && !member->isClip())
                    left = std::min(left, member->leftOfRowSteppingIn(memberArea));
    return left;
}

bool QMGroupRenderer::blendsNormally() const
{
    // The layer of a group keeps its members' blend modes to itself.
    if (!m_isSimpleGroup)
        return m_blendMode == 0;
    return std::all_of(m_runs.begin(), m_runs.end(), [](const auto &run) { return run->blendsNormally; });
}

void QMGroupRenderer::renderInRect(DrawingContext &context, const Rect &rect, double displayScale) const
{
    renderMembersInRect(context, rect, displayScale, 0, m_memberCount);
}

void QMGroupRenderer::renderMembersInRect(DrawingContext &context, const Rect &rect, double displayScale,
                                          std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_memberCount);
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
    // Members cull by their reach: a run whose reach misses the area draws nothing.
    for (std::size_t i = begin; i < end;) {
        const MemberRun &run = *m_runs[i / kRunLength];
        const std::size_t runEnd = std::min(end, (i / kRunLength + 1) * kRunLength);
        if (intersectsForDrawing(run.reach, memberRect))
            for (std::size_t j = i; j < runEnd; ++j)
                if (const auto &member = run.renderers[j % kRunLength]; member->isVisible() && !member->isClip())
                    member->renderInRect(context, memberRect, displayScale);
        i = runEnd;
    }
    if (!m_isSimpleGroup)
        context.endTransparencyLayer();
    context.restoreGState();
}

void QMGroupRenderer::renderGroupMemberByMember(QMGroup &group, DrawingContext &context, const Rect &rect,
                                                double displayScale)
{
    const QString groupClass = QStringLiteral("QMGroupRenderer");
    if (group.rendererClass() != groupClass || !group.isSimpleGroup()) {
        // Its layer takes the opacity, blend mode, shadow and clip once, over all its members.
        if (const auto renderer = QMGraphicRendererRegistry::rendererWithGraphic(group.rendererClass(), group))
            renderer->renderInRect(context, rect, displayScale);
        return;
    }
    context.saveGState();
    const QMRectangularGraphic *rectangular = group.asRectangularGraphic();
    if (rectangular && !context.concatCTM(rectangular->groupFromShapeTransform())) {
        context.restoreGState();
        return;
    }
    for (const QMGraphic::Ptr &member : group.shapesAndGroups()) {
        // As the snapshot's loop: a member's visibility and whether it clips its group.
        if (!member->isVisible() || group.clip() == member.get())
            continue;
        if (QMGroup *subgroup = member->asGroup(); subgroup && member->rendererClass() == groupClass) {
            renderGroupMemberByMember(*subgroup, context, rect, displayScale);
        } else if (const auto renderer = QMGraphicRendererRegistry::rendererWithGraphic(member->rendererClass(), *member)) {
            renderer->renderInRect(context, rect, displayScale);
        }
    }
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
