/*
 * Decides where a cap-inset line can be grabbed and which resize cursor it shows. The line is laid
 * across the canvas in model coordinates, mapped to the view and lengthened beyond both edges; a
 * point hits when it is close to that line yet outside the canvas, so just the protruding ends
 * respond.
 */
#include "canvas/tiles/QMMoveCapInsetGizmo.h"

#include <algorithm>

#include "graphics/QMModelViewTransformer.h"

using qm::Point;

bool QMMoveCapInsetGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!m_canvas)
        return false;
    const qm::Size size = m_canvas->size();
    const Point o = m_canvas->origin();
    QMLine line;
    if (m_isVertical) {
        const double x = o.x + m_positionFromOrigin;
        // Lengthening after the mapping keeps the protruding ends the same size in view units at
        // every zoom.
        line = transformer.viewLineForModelLine({{x, 0}, {x, size.height}});
        // Reaches further below the canvas than above it (view y points up).
        line.start.y -= 25;
        line.end.y += 20;
    } else {
        const double y = o.y + m_positionFromOrigin;
        line = transformer.viewLineForModelLine({{0, y}, {size.width, y}});
        line.start.x -= 20;
        line.end.x += 20;
    }
    const Point d = line.end - line.start;
    const double lengthSquared = d.x * d.x + d.y * d.y;
    double t = 0;
    if (lengthSquared > 0) {
        const Point r = viewPoint - line.start;
        // Projects the point onto the line and clamps to its ends. For a line from (0, 0) to (100,
        // 0) and the point (30, 4), t is 0.3, the nearest point (30, 0) and the distance 4, which
        // is within reach.
        t = std::clamp((r.x * d.x + r.y * d.y) / lengthSquared, 0.0, 1.0);
    }
    const Point nearest(line.start.x + t * d.x, line.start.y + t * d.y);
    if (!(nearest.distanceTo(viewPoint) < 5))
        return false;
    // Inside the canvas the line is left to the graphics.
    return !transformer.viewRectForModelRect(qm::Rect(0, 0, size.width, size.height)).contains(viewPoint);
}

QMGizmoCursor QMMoveCapInsetGizmo::hoverCursorForPoint(Point, const QMModelViewTransformer &) const
{
    return QMGizmoCursor::resizeWithAngle(m_isVertical ? 90 : 0);
}
