// What a group draws over the artwork for itself and its members, and how it searches its
// members for the graphic or handle under a view point.
#include "graphics/QMGroup.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "graphics/handles/QMAnchorPositionGizmo.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicDocument.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

namespace {

// The graphic's drawing path in canvas space, in view coordinates, on pixel centres.
std::optional<BezierPath> sharpViewDrawingPath(const QMGraphic &graphic, const QMCanvasTransformer &t)
{
    const auto *rect = dynamic_cast<const QMRectangularGraphic *>(&graphic);
    if (!rect)
        return std::nullopt;
    std::optional<BezierPath> path = rect->drawingPathInShape();
    if (!path)
        return std::nullopt;
    BezierPath view = t.viewBezierPathForModelBezierPath(path->transformed(rect->canvasFromShapeTransform()));
    qm::sharpen(view);
    return view;
}

// Any one graphic of the canvas selection, or none.
QMGraphic *anySelectedGraphic(const QMGraphicCanvas *canvas)
{
    if (!canvas)
        return nullptr;
    const std::vector<QMGraphic *> selection = canvas->selectedGraphics();
    return selection.empty() ? nullptr : selection.front();
}

} // namespace

bool QMGroup::isActiveGroup() const
{
    return canvas() && canvas()->activeGroup() == this;
}

// Drawing ---------------------------------------------------------------------------------------

void QMGroup::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    QMGraphicContainer::drawInterfaceWithTransformer(context, t);
    drawContentInterfaceWithTransformer(context, t);
}

void QMGroup::drawContentInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    if (isActiveGroup() && !isRootGroup()) {
        context.saveGState();
        context.setLineWidth(1);
        std::optional<BezierPath> clipPath = m_clip ? sharpViewDrawingPath(*m_clip, t) : std::nullopt;
        if (clipPath) {
            // A frame used as clip shows as a frame; any other clip gets marching ants.
            const QMGraphic &clipShape = *m_clip;
            if (typeid(clipShape) != typeid(QMFrame)) {
                context.setLineDash(0, {4, 4});
                context.setStrokeColor(Color::rgb(0, 0, 0));
                context.strokePath(*clipPath);
                context.setLineDash(4, {4, 4});
                context.setStrokeColor(Color::rgb(1, 1, 1));
                context.strokePath(*clipPath);
                context.setLineDash(0, {});
            }
            // Members show as thin outlines where the clip hides them: draw outside the clip
            // only. Even-odd, so the clip's direction does not matter.
            context.saveGState();
            BezierPath outside = BezierPath::rect(t.viewBounds().standardized());
            outside.append(*clipPath);
            outside.setWindingRule(WindingRule::EvenOdd);
            context.clipToPath(outside);
            context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
            context.setLineWidth(0.3);
            for (const auto &child : m_shapesAndGroups) {
                if (!child->isVisible() || child->isSelected() || child == m_clip)
                    continue;
                if (auto path = sharpViewDrawingPath(*child, t))
                    context.strokePath(*path);
            }
            context.restoreGState();
        } else {
            BezierPath bounds = t.viewBezierPathForModelBezierPath(
                BezierPath::rect(rectInShapeSpace()).transformed(canvasFromShapeTransform()));
            qm::sharpen(bounds);
            context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
            context.setLineWidth(0.3);
            context.strokePath(bounds);
        }
        context.restoreGState();
    }
    if (includeAnchorPositionInHitTesting())
        drawAnchorForRotation(false, context, t);
    // Unselected members mostly draw nothing here: a large group asks only its selected members
    // and those that draw anyway. Each group of a paint takes the few selected ones it holds.
    std::vector<const QMGraphic *> selected;
    if (QMGraphicCanvas *c = canvas())
        for (const QMGraphic *g : c->selectedGraphics())
            if (g->group() == this)
                selected.push_back(g);
    std::sort(selected.begin(), selected.end());
    for (const auto &child : m_shapesAndGroups)
        if (child->drawsInterfaceWhileUnselected()
            || (!selected.empty() && std::binary_search(selected.begin(), selected.end(), child.get())))
            child->drawInterfaceWithTransformer(context, t);
    for (const auto &frame : m_frames)
        frame->drawInterfaceWithTransformer(context, t);
}

namespace {
// The members of the group whose outlines may show: all of them in outline mode, under a
// hovered group and while a selection around them is modified; else only those that hold the
// hovered graphic or, while graphics are modified, a selected one. Empty answers all.
std::vector<const QMGraphic *> membersThatMayShowOutlines(const QMGroup &group, const QMCanvasTransformer &t,
                                                          bool &all)
{
    all = true;
    const QMGraphicDocument *doc = group.document();
    if (doc && doc->drawOutlinesOnly())
        return {};
    const QMGraphic *hovered = t.hoveredGraphic();
    QMGraphicCanvas *c = group.canvas();
    const bool modified = t.isModifyingGraphics() && c && c->isUniquelySelected();
    for (const QMGraphic *g = &group; g; g = g->group())
        if (g == hovered)
            return {};
    if (modified && group.isTransitivelySelected())
        return {};
    all = false;
    std::vector<const QMGraphic *> members;
    const auto addHolderOf = [&](const QMGraphic *graphic) {
        while (graphic && graphic->group() != &group)
            graphic = graphic->group();
        if (graphic && std::find(members.begin(), members.end(), graphic) == members.end())
            members.push_back(graphic);
    };
    addHolderOf(hovered);
    if (modified)
        for (const QMGraphic *selected : c->selectedGraphics())
            addHolderOf(selected);
    return members;
}
} // namespace

void QMGroup::drawOutlineWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    // Each paint outlines what is hovered or modified: a large group is not walked for it.
    bool all = true;
    const std::vector<const QMGraphic *> showing = membersThatMayShowOutlines(*this, t, all);
    const auto mayShow = [&](const QMGraphic *g) {
        return all || std::find(showing.begin(), showing.end(), g) != showing.end();
    };
    if (!all && showing.empty())
        return;
    std::optional<BezierPath> clipPath;
    if (m_clip && !isActiveGroup())
        clipPath = sharpViewDrawingPath(*m_clip, t);
    if (clipPath) {
        // Outside the active group the clip hides what lies beyond it, outlines included.
        context.saveGState();
        context.clipToPath(*clipPath);
    }
    for (const Graphics *members : {&m_shapesAndGroups, &m_frames})
        for (const auto &child : *members)
            if (!(clipPath && child == m_clip) && mayShow(child.get()))
                child->drawOutlineWithTransformer(context, t);
    if (clipPath) {
        context.restoreGState();
        if (mayShow(m_clip.get()))
            m_clip->drawOutlineWithTransformer(context, t);
    }
}

void QMGroup::drawResizeInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    if (!isEmpty())
        QMGraphicContainer::drawResizeInterfaceWithTransformer(context, t);
}

// Hit testing -----------------------------------------------------------------------------------

bool QMGroup::includeAnchorPositionInHitTesting() const
{
    QMGraphic *selected = anySelectedGraphic(canvas());
    auto *enclosing = selected ? selected->group() : nullptr;
    if (!enclosing || isRootGroup() || selected->isBeingEdited())
        return false;
    return enclosing->firstTransformedGraphicInHierarchy() == this;
}

bool QMGroup::containsPoint(Point p, const QMCanvasTransformer &t)
{
    if (isSelected() && gizmoAtPoint(p, t))
        return true;
    if (!isActiveGroup() && m_clip && !m_clip->containsPoint(p, t))
        return false;
    for (const auto &g : shapesAndGroupsAndFrames())
        if (g->containsPoint(p, t))
            return true;
    return false;
}

bool QMGroup::intersectsWithBezierPath(const BezierPath &path, const QMCanvasTransformer &t)
{
    if (m_clip)
        return m_clip->intersectsWithBezierPath(path, t);
    for (const auto &g : visibleShapesAndGroupsAndFrames())
        if (g->intersectsWithBezierPath(path, t))
            return true;
    return false;
}

std::vector<QMGraphic *> QMGroup::graphicsIntersectingWithBezierPath(const BezierPath &path,
                                                                     const QMCanvasTransformer &t)
{
    std::vector<QMGraphic *> result;
    for (const auto &g : visibleShapesAndGroupsAndFrames())
        if (g->intersectsWithBezierPath(path, t))
            result.push_back(g.get());
    return result;
}

QMGraphic *QMGroup::graphicAtPoint(Point p, bool favorSelection, const QMCanvasTransformer &t)
{
    // Members are asked in place, front to back: a large group is not copied per question.
    // A selected graphic wins, with favorSelection anywhere it is hit, else by its handles.
    for (const Graphics *members : {&m_frames, &m_shapesAndGroups}) {
        for (auto it = members->rbegin(); it != members->rend(); ++it) {
            QMGraphic *g = it->get();
            if (g->isSelected() && g->isTransitivelyVisible() && g->containsPoint(p, t)
                && (favorSelection || g->gizmoAtPoint(p, t)))
                return g;
        }
    }
    // Frames are picked by a band 10 view points wide around their outline.
    for (const auto &f : m_frames) {
        std::optional<BezierPath> view = sharpViewDrawingPath(*f, t);
        if (!view)
            continue;
        view->setLineWidth(10);
        if (bezierPathOfStroke(*view).contains(p))
            return f.get();
    }
    for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it)
        if ((*it)->isTransitivelyVisible() && (*it)->containsPoint(p, t))
            return it->get();
    if (isAnchorPositionGizmo(gizmoAtPoint(p, t).get()))
        return this;
    for (const auto &f : m_frames)
        if (f->isSelected() && f->gizmoAtPoint(p, t))
            return f.get();
    // Inside frames away from their outlines: the smallest, the first of equal ones.
    QMGraphic *smallest = nullptr;
    double smallestArea = 0;
    for (const auto &f : m_frames) {
        if (!f->containsPoint(p, t))
            continue;
        const double a = rectArea(f->rectInShapeSpace());
        if (!smallest || a < smallestArea) {
            smallest = f.get();
            smallestArea = a;
        }
    }
    return smallest;
}

QMGraphic *QMGroup::nextGraphicAtPoint(Point p, const QMCanvasTransformer &t)
{
    const std::vector<QMGraphic *> selection = canvas() ? canvas()->selectedGraphics() : std::vector<QMGraphic *>{};
    if (selection.size() != 1)
        return graphicAtPoint(p, false, t);
    // Front to back, behind the selected graphic first, wrapping round to it.
    const Graphics visible = visibleShapesAndGroupsAndFrames();
    std::vector<QMGraphic *> order;
    for (auto it = visible.rbegin(); it != visible.rend(); ++it)
        order.push_back(it->get());
    const auto start = std::find(order.begin(), order.end(), selection.front());
    if (start == order.end())
        return nullptr;
    const std::size_t s = std::size_t(start - order.begin());
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QMGraphic *g = order[(s + i) % order.size()];
        if (g->containsPoint(p, t))
            return g;
    }
    return nullptr;
}

std::shared_ptr<QMGizmo> QMGroup::gizmoAtPoint(Point p, const QMCanvasTransformer &t)
{
    QMGraphicCanvas *c = canvas();
    if (c && c->selectedGraphics().size() == 1 && !isActiveGroup()) {
        std::shared_ptr<QMGizmo> own = QMGraphicContainer::gizmoAtPoint(p, t);
        // An empty group offers no resize handles.
        if (own && !(isEmpty() && isResizeGizmo(own.get())))
            return own;
    }
    QMGraphic *selected = anySelectedGraphic(c);
    if (!selected || selected->group() != this || isRootGroup())
        return nullptr;
    auto anchorGizmo = QMAnchorPositionGizmo::gizmoAtPosition({0, 0}, this);
    return anchorGizmo->containsPoint(p, t) ? anchorGizmo : nullptr;
}

std::vector<std::shared_ptr<QMStaticMagnet>> QMGroup::staticMagnetsForAnchorPositionWithContext(
    const QMGraphicContext &context)
{
    auto magnets = QMGraphicContainer::staticMagnetsForAnchorPositionWithContext(context);
    for (QMGraphic *g : allNonHiddenGraphicsRecursive())
        if (auto *r = dynamic_cast<QMRectangularGraphic *>(g))
            magnets.push_back(QMStaticMagnetPoint::staticMagnetPointWithPosition(
                r->canvasFromShapeTransform().apply(r->rectInShapeSpace().center()), nullptr));
    return magnets;
}
