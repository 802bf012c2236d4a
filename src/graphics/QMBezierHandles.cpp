// A bezier's handles: hit testing, the snap targets of point drags, and modification (moving,
// resizing with mirroring, the end points of a straight two-point line).
#include "graphics/QMBezier.h"

#include <typeinfo>

#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicContext.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"

using namespace qm;

namespace {

// The list is taken by value, so the null entries are erased from a copy and the caller's list
// keeps its length.
QMStaticMagnet::List nonEmptyMagnets(QMStaticMagnet::List magnets)
{
    std::erase(magnets, nullptr);
    return magnets;
}

// The gizmo carries the control point's index, contour and type along with its position, so a
// later drag step can rebuild the control point from the gizmo alone.
std::shared_ptr<QMBezierControlPointGizmo> gizmoForControlPoint(const QMControlPoint &c, QMBezier *bezier)
{
    return QMBezierControlPointGizmo::gizmoAtPosition(c.position, c.index, c.contourIndex, c.type, bezier);
}

} // namespace

// Hit testing ---------------------------------------------------------------------------------

bool QMBezier::isPathControlPointGizmo(const QMGizmo *gizmo)
{
    // The exact dynamic type is compared, so a gizmo derived from QMBezierControlPointGizmo does
    // not match. The null test has to come first, since typeid on a dereferenced null pointer
    // throws.
    return gizmo && typeid(*gizmo) == typeid(QMBezierControlPointGizmo);
}

// Control points are tried before the inherited gizmos, and the first one containing the point
// wins. Where two control points overlap, the earlier one in controlPointGizmos() is therefore
// picked.
std::shared_ptr<QMGizmo> QMBezier::gizmoAtPoint(Point p, const QMCanvasTransformer &t)
{
    if (m_isBeingEdited || isStraightTwoPointLine()) {
        for (const QMControlPoint &c : controlPointGizmos()) {
            auto gizmo = gizmoForControlPoint(c, this);
            if (gizmo->containsPoint(p, t))
                return gizmo;
        }
    }
    return QMPathGraphic::gizmoAtPoint(p, t);
}

bool QMBezier::includeGradientGizmosInHitTesting() const
{
    return QMPathGraphic::includeGradientGizmosInHitTesting() && !m_isBeingEdited;
}

bool QMBezier::includeAnchorPositionInHitTesting() const
{
    // While the points are edited, the inherited answer no longer matters: the anchor can be hit
    // exactly when the bezier needs a transformation.
    return (QMPathGraphic::includeAnchorPositionInHitTesting() && !m_isBeingEdited) ||
           (m_isBeingEdited && needsTransformation());
}

bool QMBezier::includeAnchorRotationInHitTesting() const
{
    // During point editing this is the complement of the anchor position test, so a press on the
    // anchor never has two meanings at once.
    return showTransformsInterface() && (!m_isBeingEdited || !includeAnchorPositionInHitTesting());
}

bool QMBezier::includeResizeGizmosInHitTesting() const
{
    // A straight two-point line offers its end points in gizmoAtPoint instead. Its bounds can have
    // no width or height, which leaves nothing for a resize to scale.
    return !m_isBeingEdited && !isStraightTwoPointLine();
}

// Snap targets of point drags ------------------------------------------------------------------

QMBezier::MagnetList QMBezier::editingMagnets()
{
    MagnetList magnets;
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        alignmentBorderWidth(), {0, 0}, nullptr, Value(QStringLiteral("point"))));
    // Magnets live in canvas space while control points are in shape space, so each position below
    // is mapped before it becomes a magnet.
    const AffineTransform toCanvas = canvasFromShapeTransform();
    // Horizontal and vertical lines through the bezier's own points line points up with them.
    for (const QMControlPoint &c : controlPointGizmos()) {
        if (c.type != QMControlPointTypeCentral)
            continue;
        const Point p = toCanvas.apply(c.position);
        Value handle(std::static_pointer_cast<qm::Object>(gizmoForControlPoint(c, this)));
        // A line is given by two points on it: p = (10, 20) yields (10, 20) to (11, 20) for the
        // horizontal and (10, 20) to (10, 21) for the vertical.
        magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({p, p + Point(1, 0)}, true, nullptr, handle));
        magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({p, p + Point(0, 1)}, true, nullptr, handle));
    }
    if (QMGraphicCanvas *c = canvas()) {
        for (const auto &shape : c->allShapes()) {
            auto *other = dynamic_cast<QMBezier *>(shape.get());
            // The bezier's own points are already covered by the lines above, and shapes that are
            // not beziers contribute nothing here.
            if (!other || other == this)
                continue;
            // Each shape has its own transform, so the other bezier's points must go through that
            // one and not through toCanvas.
            const AffineTransform otherToCanvas = other->canvasFromShapeTransform();
            for (const QMControlPoint &point : other->controlPointGizmos()) {
                if (point.type == QMControlPointTypeCentral)
                    magnets.push_back(
                        QMStaticMagnetPoint::staticMagnetPointWithPosition(otherToCanvas.apply(point.position), other));
            }
        }
    }
    if (m_isBeingEdited) {
        if (m_path->numberOfContours() > 0) {
            // With no selected control point, the first point of the first contour stands in. If a
            // tangent handle is selected, the cross still goes through the central point it
            // belongs to.
            const std::optional<QMControlPoint> selected = selectedControlPointGizmo();
            const QMControlPoint centre = selected.value_or(QMControlPoint::controlPointAtPosition(
                {}, 0, 0, QMControlPointTypeCentral));
            magnets.push_back(QMStaticMagnetCross::staticMagnetCrossWithCenter(
                toCanvas.apply(m_path->positionOfCentralControlPoint(centre)), nullptr));
        }
    } else if (isStraightTwoPointLine()) {
        if (auto hovered = hoveredBezierControlPointGizmo()) {
            // The other end: dragging one end snaps to the cross through it.
            Point other;
            for (const QMControlPoint &c : controlPointGizmos()) {
                if (c.type == QMControlPointTypeCentral && c.index != hovered->index)
                    other = c.position;
            }
            magnets.push_back(QMStaticMagnetCross::staticMagnetCrossWithCenter(toCanvas.apply(other), nullptr));
        }
    }
    return magnets;
}

// Modification -----------------------------------------------------------------------------------

std::optional<QMGraphicContext> QMBezier::beginModificationAtPoint(Point p, bool onlyAllowMoving,
                                                                   const QMCanvasTransformer &t)
{
    if (m_editing)
        m_editing->insertionIsPossible = false;
    if (m_isBeingEdited) {
        updateStaticMagnetsForEditing();
    } else {
        setStaticMagnetsForEditing({});
        // Outside point editing the magnets are not built at the press. The flag makes the first
        // control point step in makeModificationAtPoint build them, so a press that turns into
        // something else does not need them.
        editingState().staticMagnetsForEditingPending = true;
    }
    auto context = QMPathGraphic::beginModificationAtPoint(p, onlyAllowMoving, t);
    // This snapshot is what makeModificationAtPoint starts from at each step, so offsets are
    // measured from the press and do not add up from step to step.
    if (context)
        context->path = m_path->copy();
    return context;
}

void QMBezier::makeModificationAtPoint(Point q, const QMGraphicContext &context, const QMCanvasTransformer &t)
{
    std::shared_ptr<QMGizmo> gizmo = context.activeGizmo.value_or(nullptr);
    // Moves, other gizmos and contexts without a path snapshot go to the base class. An unset
    // activeGizmo and one holding null are treated alike.
    if (!context.path || !gizmo || !(isPathControlPointGizmo(gizmo.get()) || isResizeGizmo(gizmo.get()))) {
        QMPathGraphic::makeModificationAtPoint(q, context, t);
        return;
    }
    QMGraphicDocument *doc = document();
    const bool pixelGrid = doc && doc->usePixelGrid();
    const bool guides = doc && doc->useGuides();
    // Press point and current point both go through the transform captured at the press, which
    // keeps them comparable even after the shape has moved. Without a recorded start, q serves for
    // both and the drag distance is zero.
    const Point s = QMGraphicContext::map(context.shapeFromCanvasTransform,
                                          t.modelPointForViewPoint(context.startViewPoint.value_or(q)));
    const Point c = QMGraphicContext::map(context.shapeFromCanvasTransform, t.modelPointForViewPoint(q));
    const Rect r = context.shapeRect();
    // The working copy is changed below; the context's own path has to stay as pressed for the
    // next step.
    PathPtr path = context.path->copy();
    ChangeBatch batch(this);

    if (isPathControlPointGizmo(gizmo.get())) {
        // The path is still as pressed: the first step's magnets are those of the press.
        if (editing().staticMagnetsForEditingPending)
            updateStaticMagnetsForEditing();
        auto *handle = static_cast<QMBezierControlPointGizmo *>(gizmo.get());
        MagnetList targets{QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
            alignmentBorderWidth(), {0, 0}, nullptr, Value(QStringLiteral("point")))};
        for (const auto &m : editing().staticMagnetsForEditing)
            targets.push_back(m);
        // Alignment happens in canvas space, where the magnets are. The result returns to shape
        // space before it is written into the path.
        const Point canvasPoint = QMGraphicContext::map(context.canvasFromShapeTransform, c);
        auto magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(canvasPoint, this, Value(gizmo));
        auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, nonEmptyMagnets(targets), pixelGrid, guides, t);
        const Point snapped = aligned ? aligned->origin() : canvasPoint;
        const QMControlPoint dragged = QMControlPoint::controlPointAtPosition(
            handle->position(), handle->index(), handle->contourIndex(), handle->type());
        path->moveControlPoint(dragged, QMGraphicContext::map(context.shapeFromCanvasTransform, snapped), false);
        // The shape's origin may have moved since the press (the anchor follows the bounds).
        const Point then = QMGraphicContext::map(context.canvasFromShapeTransform, r.origin);
        // The path was edited in the coordinates of the press, but setPath places it under the
        // current transform. If the old origin lay at (100, 50) and now maps to (103, 50), the
        // path is shifted by the shape-space equivalent of (-3, 0), which keeps the dragged point
        // under the pointer.
        const Point now = canvasFromShapeTransform().apply(r.origin);
        const Size drift = shapeFromCanvasTransform().applyToSize({then.x - now.x, then.y - now.y});
        path->moveByOffset({drift.width, drift.height});
        setPath(path);
        return;
    }

    // The path's bounds are never thinner than the tolerance: the span is measured raw.
    const Rect span = path->bezierPath().controlPointBounds();
    if (span.size.width < 0.001 || span.size.height < 0.001)
        return;
    const Rect b = path->bounds();
    auto *handle = static_cast<QMResizeGizmo *>(gizmo.get());
    // The offsets are factors from the centre: -1 is the side with the smaller coordinate, 1 the
    // larger, and 0 leaves that axis alone.
    const double xo = double(handle->xOffset());
    const double yo = double(handle->yOffset());
    const Point half(r.size.width * xo * 0.5, r.size.height * yo * 0.5);
    const Point m(r.origin.x + r.size.width * 0.5, r.origin.y + r.size.height * 0.5);
    // k is the gap between the pressed point and the handle's exact position. For a handle at
    // (100, 50) pressed at (98, 51) it is (2, -1); adding it lets the handle itself snap, not the
    // pointer.
    const Point k = m + half - s;
    const Point candidate = QMGraphicContext::map(context.canvasFromShapeTransform, c + k);
    QMGraphicCanvas *canvasObject = canvas();
    MagnetList targets = canvasObject ? canvasObject->staticMagnets() : MagnetList();
    if (xo != 0 && yo != 0) {
        // For a corner, this line joins it to the opposite corner. Snapping to it keeps the
        // proportions the shape had at the press.
        const QMLine diagonal{QMGraphicContext::map(context.canvasFromShapeTransform, m + half),
                              QMGraphicContext::map(context.canvasFromShapeTransform, m - half)};
        targets.insert(targets.begin(), QMStaticMagnetLineProportional::staticMagnetLineWithLine(diagonal, true, nullptr));
    }
    auto magnet =
        QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition(candidate, QMDynamicMagnetPointSide::Corner, this);
    auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, nonEmptyMagnets(targets), pixelGrid, guides, t);
    const Point snapped = QMGraphicContext::map(context.shapeFromCanvasTransform, aligned ? aligned->origin() : candidate);
    // e is the drag distance after snapping, with the grab gap removed again; without a snap it is
    // simply c - s.
    const Point e = snapped - k - s;
    // With a width of 100, dragging the left handle by 10 gives w = 90 and x moved by 10, so the
    // right edge stays put. Dragging the right handle by -130 gives w = -30.
    const double w = xo * e.x + b.size.width;
    const double h = yo * e.y + b.size.height;
    const double x = xo == -1 ? b.origin.x + e.x : b.origin.x;
    const double y = yo == -1 ? b.origin.y + e.y : b.origin.y;
    // Dragging a handle across the opposite edge mirrors the shape.
    path->moveByOffset({-m.x, -m.y});
    // The factors are only 1 or -1, so this flips the path about its centre m without resizing it;
    // a size of exactly zero is not flipped.
    path->scaleX(w >= 0 ? 1 : -1, h >= 0 ? 1 : -1);
    path->moveByOffset(m);
    setPath(path);
    // The new size is applied here, after the flipped path is set, and w and h keep their signs.
    // An anchor still at its default position follows the bounds proportionally; one that was
    // placed elsewhere is kept.
    setXYWidthHeight(x, y, w, h, isKeepingAnchorAtDefaultPosition() ? QMAnchorHandlingProportional : QMAnchorHandlingKeep,
                     context);
}
