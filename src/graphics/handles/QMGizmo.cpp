/*
 * Supplies the default behaviour of on-canvas handles and draws their square and round shapes.
 * Positions pass from shape space through the graphic's transform to canvas space, then through
 * the view transformer. Drawing takes a point already in view coordinates and centres the handle
 * on a pixel.
 */
#include "graphics/handles/QMGizmo.h"

#include <cmath>

#include "theme/QMStyle.h"
#include "graphics/QMModelViewTransformer.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {
// Rounded to five decimals, then floored: the pixel whose middle the handle sits on.
double pixelFloor(double c)
{
    // The first rounding absorbs small floating-point errors: 12.9999999 becomes 13 and stays 13,
    // where a plain floor would give 12 and make the handle jump by a pixel.
    return std::floor(std::floor(c * 100000 + 0.5) / 100000);
}

Rect handleRect(Point p)
{
    // With a radius of 4, a point at x = 12.3 gives a left edge of 12 + 0.5 − 4 = 8.5 and a width
    // of 8, centred on 12.5.
    double r = QMStyle::controlPointRadius();
    return {pixelFloor(p.x) + 0.5 - r, pixelFloor(p.y) + 0.5 - r, 2 * r, 2 * r};
}
} // namespace

QMGraphicCanvas *QMGizmo::canvas() const
{
    return m_graphic ? m_graphic->canvas() : nullptr;
}

bool QMGizmo::containsPoint(Point, const QMModelViewTransformer &) const
{
    return false;
}

QMGizmoCursor QMGizmo::hoverCursorForPoint(Point, const QMModelViewTransformer &) const
{
    return QMGizmoCursor::openHand();
}

QMGizmoCursor QMGizmo::dragCursorForPoint(Point, const QMModelViewTransformer &) const
{
    return QMGizmoCursor::closedHand();
}

Point QMGizmo::viewPointForShapePoint(Point shapePoint, const QMModelViewTransformer &transformer) const
{
    // Without a graphic the point counts as canvas space already, so only the view transform
    // applies.
    Point canvasPoint = m_graphic ? m_graphic->canvasFromShapeTransform().apply(shapePoint) : shapePoint;
    return transformer.viewPointForModelPoint(canvasPoint);
}

void QMGizmo::drawSquareGizmoAtPoint(DrawingContext &context, Point viewPoint, bool hovered)
{
    BezierPath path = BezierPath::rect(handleRect(viewPoint));
    // Hovering uses one colour for fill and stroke, which turns the square solid.
    context.setFillColor(hovered ? QMStyle::selectedControlPointStrokeColor()
                                 : QMStyle::controlPointFillColor());
    context.setStrokeColor(hovered ? QMStyle::selectedControlPointStrokeColor()
                                   : QMStyle::controlPointStrokeColor());
    context.fillPath(path);
    // Stroked twice for a denser antialiased edge.
    context.strokeWithPathAttributes(path);
    context.strokeWithPathAttributes(path);
}

void QMGizmo::drawCircularGizmoAtPoint(DrawingContext &context, Point viewPoint, bool selected, bool hovered,
                                       bool ghost)
{
    BezierPath path = BezierPath::oval(handleRect(viewPoint));
    context.setFillColor(QMStyle::controlPointFillColor());
    context.fillPath(path);
    // Ghost takes precedence over selected and hovered for the colour, yet a selected or hovered
    // ghost still gets the wider line below.
    Color stroke = ghost                  ? QMStyle::ghostControlPointStrokeColor()
                   : selected || hovered ? QMStyle::selectedControlPointStrokeColor()
                                         : QMStyle::controlPointStrokeColor();
    if (selected || hovered)
        path.setLineWidth(4);
    context.setStrokeColor(stroke);
    context.strokeWithPathAttributes(path);
}
