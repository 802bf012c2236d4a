// Dragging on a bezier's points while it is edited: selecting and moving points and handles,
// inserting a point on a segment and moving it, extending, closing and connecting contours,
// and the grid snap of a point inserted on a straight segment.
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/QMBezier.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContext.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "library/QMLibrary.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

bool optionKeyHeld()
{
    return (QMMagnetController::currentModifierFlags() & QMMagnetController::OptionKey) != 0;
}

// Compares the view point with the press per axis, within the tolerance. A context without a start
// point counts as still, because the point is then compared with itself.
bool isStill(Point viewPoint, const QMGraphicContext &context)
{
    const Point start = context.startViewPoint.value_or(viewPoint);
    return std::abs(viewPoint.x - start.x) < kGeometryTolerance && std::abs(viewPoint.y - start.y) < kGeometryTolerance;
}

Value gizmoValue(const QMControlPoint &c, QMBezier *bezier)
{
    return Value(QMBezierControlPointGizmo::gizmoAtPosition(c.position, c.index, c.contourIndex, c.type, bezier));
}

} // namespace

// The list may hold null entries, so each one is checked before its flag is cleared.
void QMBezier::unuseStaticMagnetsForEditing()
{
    for (const auto &magnet : editing().staticMagnetsForEditing)
        if (magnet)
            magnet->setIsUsed(false);
}

// Works in canvas coordinates. A list passed in replaces the editing magnets instead of adding to
// them, and the point comes back unchanged when nothing aligns.
Point QMBezier::alignedWithEditingMagnets(Point canvasPoint, const QMCanvasTransformer &t, const Value &userInfo,
                                          const MagnetList *magnets) const
{
    MagnetList targets = magnets ? *magnets : editing().staticMagnetsForEditing;
    std::erase(targets, nullptr);
    QMGraphicDocument *doc = document();
    auto aligned = QMMagnetController::alignedDynamicMagnet(
        QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(canvasPoint, nullptr, userInfo), targets,
        doc && doc->usePixelGrid(), doc && doc->useGuides(), t);
    return aligned ? aligned->origin() : canvasPoint;
}

// Returns the snapped position in shape space, or nothing unless the segment is an axis-parallel
// line lying on the grid. The neighbour indexes may run past either end of the contour, since they
// are wrapped here.
std::optional<Point> QMBezier::splitSnappedPoint(const QMPath &path, std::int64_t before, std::int64_t after,
                                                 std::int64_t contourIndex, Point shapePoint,
                                                 const AffineTransform &canvasFromShape) const
{
    // Handles are relative to their points.
    Point p, exiting, n, entering;
    path.getPosition(&p, nullptr, &exiting, path.cyclicPathPointIndex(before, contourIndex), contourIndex);
    path.getPosition(&n, &entering, nullptr, path.cyclicPathPointIndex(after, contourIndex), contourIndex);
    p = canvasFromShape.apply(p);
    n = canvasFromShape.apply(n);
    const double border = alignmentBorderWidth();
    // A value is on the grid when snapping would move it by less than the tolerance.
    auto onGrid = [border](double v) { return std::abs(borderWidthSnap(v, border) - v) < kGeometryTolerance; };
    // The points must share x exactly and the handles must have no x part, or the segment would
    // bend away from the line. Handles along the line are allowed.
    const bool vertical = p.x == n.x && onGrid(p.x) && exiting.x == 0 && entering.x == 0;
    const bool horizontal = p.y == n.y && onGrid(p.y) && exiting.y == 0 && entering.y == 0;
    if (!vertical && !horizontal)
        return std::nullopt;
    const bool halves = optionKeyHeld();
    // With Option held the step is half a unit: 3.3 doubles to 6.6, rounds to 7 and gives 3.5.
    auto snap = [&](double v) { return halves ? std::round(v * 2) * 0.5 : borderWidthSnap(v, border); };
    const Point q = canvasFromShape.apply(shapePoint);
    // A transform without an inverse falls back to the identity, so the result then stays in
    // canvas coordinates.
    return canvasFromShape.inverted().value_or(AffineTransform()).apply({snap(q.x), snap(q.y)});
}

// Records the state that later steps start from. makeEditAtPoint works from this context and not
// from the previous step, so the context must be taken before the first edit.
QMGraphicContext QMBezier::beginEditingAtPoint(Point p, const QMCanvasTransformer &t)
{
    // Turns off the hovered segment, which hoveredSegmentPathWithTransformer returns only while
    // insertion is possible.
    if (m_editing)
        m_editing->insertionIsPossible = false;
    // Set before the context is filled, because activeGizmo is read back from draggedGizmo()
    // below.
    setDraggedGizmo(gizmoAtPoint(p, t));
    // The alignment on the next line snaps to this list, so it has to be rebuilt first.
    updateStaticMagnetsForEditing();
    const Point aligned = alignedWithEditingMagnets(t.modelPointForViewPoint(p), t);
    QMGraphicContext context;
    context.startViewPoint = p;
    context.alignedStartViewPoint = t.viewPointForModelPoint(aligned);
    // A copy, so that edits to the current path cannot alter the starting point of later steps.
    context.path = m_path->copy();
    context.rectInShapeSpace = rectInShapeSpace();
    context.anchor = anchor();
    context.activeGizmo = draggedGizmo();
    context.rotation = double(float(rotation()));
    context.canvasFromShapeTransform = canvasFromShapeTransform();
    context.shapeFromCanvasTransform = shapeFromCanvasTransform();
    context.canvasFromGroupTransform = canvasFromGroupTransform();
    context.groupFromCanvasTransform = groupFromCanvasTransform();
    return context;
}

// The points have moved since the press, so the snap targets are built again from where they are
// now.
void QMBezier::endEditingAtPoint(Point, const QMGraphicContext &, const QMCanvasTransformer &)
{
    updateStaticMagnetsForEditing();
}

// s0 and c0 are the press and the current mouse point on the canvas, and path is the working copy
// of this step, edited in place. A lone point goes to the mouse itself, while several points are
// shifted by the distance from s0 to c0.
void QMBezier::dragControlPoints(QMPath &path, const QMControlPoint &a, Point s0, Point c0,
                                 const QMGraphicContext &context, const QMCanvasTransformer &t)
{
    const AffineTransform toCanvas = context.canvasFromShapeTransform.value_or(AffineTransform());
    const AffineTransform toShape = context.shapeFromCanvasTransform.value_or(AffineTransform());
    const ControlPoints moving = path.selectedControlPoints();
    if (moving.size() < 2) {
        if (a.type == QMControlPointTypeCentral) {
            path.moveControlPoint(a, toShape.apply(alignedWithEditingMagnets(c0, t, gizmoValue(a, this))), optionKeyHeld());
            return;
        }
        // A handle snaps to the cross through its own point, to the point and to the guides,
        // not to other points.
        const Point centre = toCanvas.apply(context.path->positionOfCentralControlPoint(a));
        // This list stands in for the editing magnets. Its centre comes from the path at the
        // press, so it does not wander during the drag.
        MagnetList targets{
            QMStaticMagnetCross::staticMagnetCrossWithCenter(centre, nullptr),
            QMStaticMagnetPoint::staticMagnetPointWithPosition(centre, nullptr, Value("ignoreKeyboardSwitch")),
            QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(alignmentBorderWidth(), {0, 0},
                                                                                    nullptr, Value())};
        if (QMGraphicCanvas *c = canvas())
            for (const auto &guide : c->customLineMagnets())
                if (auto line = std::dynamic_pointer_cast<QMStaticMagnet>(guide))
                    targets.push_back(line);
        path.moveControlPoint(a, toShape.apply(alignedWithEditingMagnets(c0, t, gizmoValue(a, this), &targets)),
                              optionKeyHeld());
        return;
    }

    // Several points move together: their bounding rectangle snaps, and the grid keeps the
    // offsets of the rectangle's corner from where it started.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starts at infinity so that the first point sets both coordinates. If nothing was selected at
    // the press it stays infinite and is replaced by the origin below.
    Point g0(inf, inf);
    for (const QMControlPoint &c : context.path->selectedControlPoints()) {
        const Point q = toCanvas.apply(context.path->positionOfCentralControlPoint(c));
        g0 = {std::min(g0.x, q.x), std::min(g0.y, q.y)};
    }
    if (!std::isfinite(g0.x))
        g0 = Point();
    // The whole offset since the press, not the part added by this step.
    Point o = c0 - s0;
    Point lo(inf, inf), hi(-inf, -inf);
    ValueList movingInfo;
    for (const QMControlPoint &c : moving) {
        const Point q = toCanvas.apply(path.positionOfControlPoint(c)) + o;
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        movingInfo.push_back(gizmoValue(c, this));
    }
    // The rectangle is built where the unsnapped offset would put it, so the difference after
    // alignment is a correction to add. If o.x is 7 and the left edge snaps from 27 to 28, o.x
    // becomes 8 and every moving point shifts by 8.
    auto magnet = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({lo, Size(hi.x - lo.x, hi.y - lo.y)},
                                                                           nullptr, Value(std::move(movingInfo)));
    MagnetList targets = editing().staticMagnetsForEditing;
    std::erase(targets, nullptr);
    targets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        alignmentBorderWidth(), g0, nullptr, Value("rect")));
    QMGraphicDocument *doc = document();
    if (auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, targets, doc && doc->usePixelGrid(),
                                                                doc && doc->useGuides(), t))
        o = o + (aligned->origin() - magnet->origin());
    // The same offset goes to each point, which keeps their arrangement. Option is not passed on
    // here, unlike in the moves of a single point.
    for (const QMControlPoint &c : moving) {
        const Point q = toCanvas.apply(path.positionOfControlPoint(c)) + o;
        path.moveControlPoint(c, toShape.apply(q), false);
    }
}

// Redoes the whole edit from the path saved at the press, so an insertion, extension or closing
// repeated at each step happens once in the result. The pressed gizmo picks the branch: none
// inserts or extends, the others drag a point, the anchor or the rotation. Without a saved path
// nothing happens.
void QMBezier::makeEditAtPoint(Point q, const QMGraphicContext &context, const QMCanvasTransformer &t)
{
    if (!context.path)
        return;
    const AffineTransform toCanvas = context.canvasFromShapeTransform.value_or(AffineTransform());
    const AffineTransform toShape = context.shapeFromCanvasTransform.value_or(AffineTransform());
    const Point s0 = t.modelPointForViewPoint(context.startViewPoint.value_or(q));
    const Point c0 = t.modelPointForViewPoint(q);
    // The insertion uses the press point, so the place where the segment is split stays put while
    // the new point is dragged.
    const Point s = toShape.apply(s0);
    Point c = toShape.apply(c0);
    const bool still = isStill(q, context);
    const double tolerance = segmentToleranceWithTransformer(t);
    const double margin = safetyMarginWithTransformer(t);
    PathPtr path = context.path->copy();
    const std::shared_ptr<QMGizmo> a = context.activeGizmo.value_or(nullptr);
    ChangeBatch batch(this);

    if (!a) {
        if (path->canInsertNewPathPointAtPoint(s, tolerance, margin)) {
            path->insertNewPathPointAtPoint(s, tolerance, margin);
            // The inserted point is found through the selection, and its neighbours are then one
            // index before and after it.
            if (const std::optional<QMControlPoint> n = path->selectedControlPoint()) {
                // Snapped before the drag offset is added, so the drag starts from the snapped
                // place.
                if (auto snapped = splitSnappedPoint(*path, n->index - 1, n->index + 1, n->contourIndex,
                                                     path->positionOfControlPoint(*n), toCanvas))
                    path->moveControlPoint(*n, *snapped, optionKeyHeld());
                if (!still) {
                    // The point keeps its distance from the mouse. Inserted at (10, 20) by a press
                    // at (10.4, 20), it goes to (15, 20) when the mouse reaches (15.4, 20), before
                    // the magnets act.
                    const Point moved = (c0 - s0) + toCanvas.apply(path->positionOfControlPoint(*n));
                    path->moveControlPoint(*n, toShape.apply(alignedWithEditingMagnets(moved, t)), false);
                }
            }
        } else if (editing().wantsExtension && path->canBeExtended()) {
            // Until the mouse moves, the target is aligned from the press point itself.
            const Point target = alignedWithEditingMagnets(still ? s0 : c0, t);
            const Point from =
                toShape.apply(t.modelPointForViewPoint(context.alignedStartViewPoint.value_or(q)));
            path->extendFromPoint(from, toShape.apply(target));
        } else {
            // The view asks wantsEditAtPoint first, which refuses a press away from the path,
            // its handles and any extension; so no step starts here.
            Logger::assertFailed(QStringLiteral("this branch should never run; see the comment at this assertion"));
        }
        setPathConsideringChangedAnchorWithContext(path, context);
    } else if (isPathControlPointGizmo(a.get())) {
        const auto *handle = static_cast<const QMBezierControlPointGizmo *>(a.get());
        const QMControlPoint pressed = QMControlPoint::controlPointAtPosition(handle->position(), handle->index(),
                                                                              handle->contourIndex(), handle->type());
        // Connecting is tried before closing, and either one replaces dragging for this step.
        if (editing().wantsExtension && path->canConnectContours(&pressed)) {
            path->connectContours(&pressed);
        } else if (editing().wantsExtension && path->canClosePath(&pressed)) {
            path->closePath(pressed);
            // Closing the first contour of an unfilled shape fills it grey.
            if (!hasFill() && m_path->numberOfContours() == 1)
                if (QMLibrary *lib = library(); lib && lib->grayColor())
                    setFill(lib->grayColor());
        } else {
            // Pressing a point that is already selected keeps the selection, so the whole group
            // can be dragged by any of its members.
            if (!path->isSelected(pressed))
                path->setSelectedControlPoints({pressed});
            // A press without movement only selects. Dragging here would pull the point to the
            // mouse and snap it.
            if (!still)
                dragControlPoints(*path, pressed, s0, c0, context, t);
        }
        setPathConsideringChangedAnchorWithContext(path, context);
    } else if (isAnchorPositionGizmo(a.get())) {
        // Switched off while the anchor is placed by hand, then set again from where it landed, so
        // an anchor dropped on the default position goes back to being kept there.
        setIsKeepingAnchorAtDefaultPosition(false);
        setAnchorPositionWithModelPoint(c, context, t);
        c = Point();
        setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
    } else if (isRotationGizmo(a.get())) {
        setRotationWithModelPoint(c, context, t);
    }

    // c was mapped with the transform of the press, so an anchor that has moved since must be made
    // up for. If its x went from 5 to 3, c.x grows by 2.
    if (shouldMoveAnchorToDefaultPosition())
        c = c + (context.anchorPoint() - anchor());
    // The same correction for the group: where its origin was on the canvas at the press, less
    // where it is now.
    const Point origin = canvasFromGroupTransform().apply(Point());
    editingState().modelMousePoint = c + (QMGraphicContext::map(context.canvasFromGroupTransform, Point()) - origin);
}

// Tells how far a path from the press must shift to stay in place on the canvas. If the shape's
// origin was at x 100 and is now at 90, an unscaled and unrotated path moves by 10.
Point QMBezier::changedTransformationCorrectionOffsetWithContext(const QMGraphicContext &context) const
{
    const Point then = QMGraphicContext::map(context.canvasFromShapeTransform, Point());
    const Point now = canvasFromShapeTransform().apply(Point());
    // The drift is measured on the canvas; the path lives in shape space.
    const Size d = shapeFromCanvasTransform().applyToSize({then.x - now.x, then.y - now.y});
    return {d.width, d.height};
}

// Shifts the given path in place, so callers must pass a copy of their own and not the path held
// by the context.
void QMBezier::setPathConsideringChangedAnchorWithContext(PathPtr path, const QMGraphicContext &context)
{
    path->moveByOffset(changedTransformationCorrectionOffsetWithContext(context));
    setPath(std::move(path));
}

std::optional<BezierPath> QMBezier::hoveredSegmentPathWithTransformer(const QMCanvasTransformer &t) const
{
    if (!m_isBeingEdited || !editing().insertionIsPossible)
        return std::nullopt;
    return m_path->bezierPathFromSegmentAtPoint(editing().modelMousePoint, segmentToleranceWithTransformer(t),
                                                safetyMarginWithTransformer(t));
}
