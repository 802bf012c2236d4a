// Point editing of a bezier: whether a press edits, the hover state and cursor, extending,
// deleting the selected points, and the pen's first drag.
#include "graphics/QMBezier.h"

#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicContext.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "theme/QMStyle.h"

using namespace qm;

// Converts the on-screen radius of a control point into model length, so the reach around a
// segment follows the view's scale instead of being a fixed model distance.
double QMBezier::segmentToleranceWithTransformer(const QMCanvasTransformer &t)
{
    return t.modelLengthForViewLength(QMStyle::controlPointRadius());
}

double QMBezier::safetyMarginWithTransformer(const QMCanvasTransformer &t)
{
    return t.modelLengthForViewLength(QMBezierControlPointGizmo::radiusWithTransformer(t));
}

// Takes p in view coordinates. While a path can be extended and extension is wanted, a press
// anywhere counts as an edit, so the handle and segment tests matter only in the other cases.
bool QMBezier::wantsEditAtPoint(Point p, const QMCanvasTransformer &t)
{
    if (m_path->canBeExtended() && editing().wantsExtension)
        return true;
    if (gizmoAtPoint(p, t))
        return true;
    const Point s = shapeFromCanvasTransform().apply(t.modelPointForViewPoint(p));
    return m_path->canInsertNewPathPointAtPoint(s, segmentToleranceWithTransformer(t), safetyMarginWithTransformer(t));
}

// Stricter than wantsEditAtPoint: a press close enough to a segment means inserting a point, and
// one on a handle means using that handle, so only the space clear of both extends the path.
bool QMBezier::canExtendToPoint(Point p, const QMCanvasTransformer &t)
{
    if (!editing().wantsExtension || !m_path->canBeExtended())
        return false;
    const Point s = shapeFromCanvasTransform().apply(t.modelPointForViewPoint(p));
    if (m_path->canInsertNewPathPointAtPoint(s, segmentToleranceWithTransformer(t), safetyMarginWithTransformer(t)))
        return false;
    return !gizmoAtPoint(p, t);
}

// Stores the hover state first and then derives the cursor from it. The menu commands read the
// same state later, which is why it is written even when no cursor results.
std::optional<QMGizmoCursor> QMBezier::hoverAtPointWhileEditing(Point p, const QMCanvasTransformer &t)
{
    willChangeInterface();
    const double tolerance = segmentToleranceWithTransformer(t);
    const double margin = safetyMarginWithTransformer(t);
    Point u = t.modelPointForViewPoint(p);
    Point v;
    // u is in canvas space and v in shape space, hence the conversion of u at each call into the
    // path.
    editingState().insertionIsPossible =
        m_path->getPotentialInsertionPoint(&v, shapeFromCanvasTransform().apply(u), tolerance, margin);
    if (editing().insertionIsPossible) {
        double parameter = 0;
        std::int64_t contour = -1;
        // The index is the place the new point would take, so the segment being split runs from i
        // - 1 to i. Without a valid index or a snapped result, v stays as the path gave it.
        const std::int64_t i = m_path->insertionIndexForNewPathPointAtPoint(shapeFromCanvasTransform().apply(u),
                                                                            tolerance, margin, &parameter, &contour);
        if (i >= 0 && contour >= 0)
            if (auto snapped = splitSnappedPoint(*m_path, i - 1, i, contour, v, canvasFromShapeTransform()))
                v = *snapped;
        unuseStaticMagnetsForEditing();
    }
    editingState().potentialInsertionModelPoint = v;
    // Magnets pull the pointer only when a click would extend the path. This happens in canvas
    // space, before the conversion to shape space below.
    if (editing().wantsExtension && m_path->canBeExtended() && !editing().insertionIsPossible)
        u = alignedWithEditingMagnets(u, t);
    editingState().modelMousePoint = shapeFromCanvasTransform().apply(u);
    // removeSegment and the split command get no transformer, so they rely on these stored values
    // to repeat the test made here.
    editingState().currentInsertionTolerance = tolerance;
    editingState().currentInsertionSafeMargin = margin;
    didChangeInterface();

    // Insertion is asked before the handles, so it decides the cursor when both apply.
    if (editing().insertionIsPossible)
        return QMGizmoCursor::penAdd();
    if (QMGizmo *hovered = hoveredGizmo()) {
        auto point = hoveredBezierControlPointGizmo();
        if (editing().wantsExtension && point && m_path->canClosePath(&*point))
            return QMGizmoCursor::penClose();
        return hovered->hoverCursorForPoint(p, t);
    }
    if (editing().wantsExtension && m_path->canBeExtended())
        return QMGizmoCursor::penAdd();
    return std::nullopt;
}

void QMBezier::deleteWhileEditing()
{
    ChangeBatch batch(this);
    PathPtr copy = m_path->copy();
    copy->deleteSelection();
    setPath(copy);
}

// The press becomes the anchor and the path's first point, at the shape origin. The drag gives the
// handle, pointing the opposite way: a press at (10, 10) dragged to (30, 10) passes (-20, 0).
void QMBezier::createFromPoint(Point from, Point to, bool, const QMCanvasTransformer &t, const QMGraphicContext &)
{
    editingState().wantsExtension = true;
    const double border = alignmentBorderWidth();
    // Snapping by border width happens in canvas space; only the snapped point is taken to group
    // space.
    auto snapped = [&](Point viewPoint) {
        const Point m = t.modelPointForViewPoint(viewPoint);
        return groupFromCanvasTransform().apply({borderWidthSnap(m.x, border), borderWidthSnap(m.y, border)});
    };
    const Point a = snapped(from);
    const Point b = snapped(to);
    // With Shift the handle keeps to the cross through the press: horizontal, vertical or diagonal.
    QMGraphicDocument *doc = document();
    auto aligned = QMMagnetController::alignedDynamicMagnet(
        QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(b, nullptr),
        {QMStaticMagnetCross::staticMagnetCrossWithCenter(a, nullptr)}, doc && doc->usePixelGrid(),
        doc && doc->useGuides(), t);
    const Point end = aligned ? aligned->origin() : b;
    ChangeBatch batch(this);
    setAnchorX(a.x);
    setAnchorY(a.y);
    setPath(QMPath::pathStartingInPoint({0, 0}, a - end));
    // Converted after the anchor is set, because the shape space starts at the anchor.
    editingState().modelMousePoint = shapeFromGroupTransform().apply(end);
}
