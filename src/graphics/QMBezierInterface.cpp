// The bezier's on-canvas interface in view coordinates: outline, contour directions, point
// handles and the previews of a point insertion and of an extension.
#include <cmath>
#include <numbers>

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMBezier.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMStaticMagnet.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

namespace {

// A shape-space path in view space, sharpened onto pixel centres, at a line width.
BezierPath viewPathForShapePath(const BezierPath &shapePath, const AffineTransform &canvasFromShape,
                                const QMCanvasTransformer &t, double lineWidth, bool sharpened)
{
    // Sharpening comes after both transforms because pixel centres exist only in view space. The
    // line width is set on the finished view path, so it does not grow with the zoom.
    BezierPath view = t.viewBezierPathForModelBezierPath(shapePath.transformed(canvasFromShape));
    if (sharpened)
        qm::sharpen(view);
    view.setLineWidth(lineWidth);
    return view;
}

} // namespace

// The point is in canvas coordinates and the angle in degrees. The arrow is built in view units,
// so it keeps its size at every zoom level.
void QMBezier::drawArrowAtPoint(DrawingContext &context, Point p, double angle, const QMCanvasTransformer &t) const
{
    const Point tip = t.viewPointForModelPoint(p);
    context.saveGState();
    // Moving the origin to the tip before rotating makes the arrow turn about its tip. The saved
    // state keeps this transform and the fill colour away from later drawing.
    context.translateCTM(tip.x, tip.y);
    context.rotateCTM(angle * std::numbers::pi / 180);
    BezierPath arrow;
    // The triangle points along the positive x axis, with its tip at the origin, 10 units long and
    // 9 wide.
    arrow.moveTo({-10, 4.5});
    arrow.lineTo({0, 0});
    arrow.lineTo({-10, -4.5});
    arrow.lineTo({-10, 4.5});
    arrow.closePath();
    arrow.setLineWidth(0);
    qm::sharpen(arrow);
    context.setFillColor(Color::rgb(0.06, 0.682, 0.939));
    context.fillPath(arrow);
    context.restoreGState();
}

// Drawing runs from back to front and stops early: an unselected bezier gets no more than the
// anchor or special interface, and a drag in progress ends after the magnets. Point handles come
// last so that they lie over the outline and the previews.
void QMBezier::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    if (m_isBeingEdited) {
        if (includeAnchorPositionInHitTesting())
            drawAnchorForRotation(false, context, t);
    } else {
        drawSpecialInterfaceWithTransformer(context, t);
    }
    if (!isSelected())
        return;
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, context, t);
    QMGraphicDocument *doc = document();
    for (const auto &magnet : editing().staticMagnetsForEditing)
        if (magnet)
            magnet->drawWithTransformer(context, t, doc && doc->usePixelGrid(), doc && doc->useGuides());
    // While graphics are dragged only the anchor, gradient and snapping interface shows.
    if (t.isModifyingGraphics() && !t.isCreatingGraphics())
        return;

    const AffineTransform toCanvas = canvasFromShapeTransform();
    auto view = [&](Point shapePoint) { return t.viewPointForModelPoint(toCanvas.apply(shapePoint)); };
    context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
    auto *enclosing = dynamic_cast<QMGroup *>(group());
    // A bezier that serves as the clip of its group gets neither outline nor direction arrows
    // here.
    if (!(enclosing && enclosing->clip() == this)) {
        if (auto outline = viewOutlineWithTransformer(t))
            context.strokeWithPathAttributes(*outline);
        const bool arrows = doc && doc->showContourOrientation();
        for (std::int64_t c = 0; arrows && c < m_path->numberOfContours(); ++c) {
            const std::int64_t n = m_path->numberOfPointsInContour(c);
            // One point alone has no direction, and the fallback below reads point n - 2.
            if (n < 2)
                continue;
            Point q, entering;
            m_path->getPosition(&q, &entering, nullptr, n - 1, c);
            // Control points are stored as offsets from their point, so the sum is the position
            // from which the curve enters the last point.
            Point tail = q + entering;
            if (std::abs(entering.x) < kGeometryTolerance && std::abs(entering.y) < kGeometryTolerance) {
                Point previous, exiting;
                m_path->getPosition(&previous, nullptr, &exiting, n - 2, c);
                // A zero entering offset gives no direction, so the previous point's exiting
                // handle is used. For a straight segment from (0, 0) to (10, 0) without handles,
                // the tail becomes (0, 0) and the angle 0 degrees.
                tail = previous + exiting;
            }
            // The angle is taken between canvas positions, so that rotation or mirroring of the
            // shape also turns the arrow.
            const Point head = toCanvas.apply(q);
            const Point from = toCanvas.apply(tail);
            drawArrowAtPoint(context, head, std::atan2(head.y - from.y, head.x - from.x) * 180 / std::numbers::pi, t);
        }
    }

    if (auto segment = hoveredSegmentPathWithTransformer(t)) {
        context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
        // The hovered segment is drawn 3 wide, over the outline.
        context.strokeWithPathAttributes(viewPathForShapePath(*segment, toCanvas, t, 3, true));
    }
    if (auto proposed = proposedPath()) {
        const BezierPath path = viewPathForShapePath(*proposed, toCanvas, t, 1, false);
        context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
        context.strokeWithPathAttributes(path);
        // The path is already in view space, so its last end point is used as it is. The empty
        // test protects the access to the last element.
        if (!path.isEmpty())
            QMGizmo::drawCircularGizmoAtPoint(context, path.elements().back().endPoint(), true, false, true);
    }

    const std::optional<QMControlPoint> hovered = hoveredBezierControlPointGizmo();
    if (m_isBeingEdited && !controlPointGizmos().empty()) {
        BezierPath lines;
        for (const QMControlPoint &c : controlPointGizmos()) {
            if (c.type == QMControlPointTypeCentral)
                continue;
            // Each tangent handle is joined to the central point it belongs to. Points go through
            // view() one by one, so the lines meet the circles drawn below.
            lines.moveTo(view(m_path->positionOfCentralControlPoint(c)));
            lines.lineTo(view(c.position));
        }
        if (!lines.isEmpty()) {
            qm::sharpen(lines);
            lines.setLineWidth(1);
            context.setStrokeColor(QMStyle::selectedControlPointStrokeColor());
            context.strokeWithPathAttributes(lines);
        }
        for (const QMControlPoint &c : controlPointGizmos())
            QMGizmo::drawCircularGizmoAtPoint(context, view(c.position), m_path->isSelected(c),
                                              hovered && hovered->representsSameControlPointAs(c));
        // The insertion preview gives way to a hovered point.
        if (!hovered && editing().insertionIsPossible)
            QMGizmo::drawCircularGizmoAtPoint(context, view(editing().potentialInsertionModelPoint), true, false, true);
    } else if (!m_isBeingEdited && isStraightTwoPointLine()) {
        for (const QMControlPoint &c : controlPointGizmos()) {
            // The gizmo is built just for its hit test, so the square lights up over the same area
            // that gizmoAtPoint accepts.
            auto gizmo = QMBezierControlPointGizmo::gizmoAtPosition(c.position, c.index, c.contourIndex, c.type, this);
            QMGizmo::drawSquareGizmoAtPoint(context, view(c.position), gizmo->containsPoint(t.viewPointForMouse(), t));
        }
    } else {
        // An edited bezier that has no control points also ends up here.
        drawResizeInterfaceWithTransformer(context, t);
    }
}
