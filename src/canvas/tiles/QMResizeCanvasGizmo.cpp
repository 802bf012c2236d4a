/*
 * Finds where a canvas's resize handles lie in the view and which cursor they show. The handle's
 * model point becomes a view rectangle in handleArea, which the rectangle-variable handles share,
 * and containsPoint tests the pointer against it. The cursor angle comes from QMResizeGizmo, fed
 * with the same offsets.
 */
#include "canvas/tiles/QMResizeCanvasGizmo.h"

#include "graphics/QMModelViewTransformer.h"
#include "graphics/handles/QMResizeGizmo.h"

using qm::Point;
using qm::Rect;

Rect QMResizeCanvasGizmo::handleArea(const Rect &rect, Point handlePoint, std::int64_t xOffset, std::int64_t yOffset,
                                     const QMModelViewTransformer &transformer)
{
    const Point v = transformer.viewPointForModelPoint(handlePoint);
    Rect area(v.x - 5, v.y - 5, 10, 10);
    // The handle of a horizontal side reaches over the whole side: if 200 model units show as 400,
    // grow is 200 and the 10-unit square becomes 410 wide, still centred on the handle.
    if (xOffset == 0) {
        const double grow = transformer.viewLengthForModelLength(rect.size.width / 2);
        area.origin.x -= grow;
        area.size.width += 2 * grow;
    }
    if (yOffset == 0) {
        const double grow = transformer.viewLengthForModelLength(rect.size.height / 2);
        area.origin.y -= grow;
        area.size.height += 2 * grow;
    }
    return area;
}

bool QMResizeCanvasGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    // A handle without a canvas has no side to measure, so nothing hits it.
    if (!m_canvas)
        return false;
    const qm::Size size = m_canvas->size();
    return handleArea(Rect(0, 0, size.width, size.height), position(), m_xOffset, m_yOffset, transformer)
        .contains(viewPoint);
}

QMGizmoCursor QMResizeCanvasGizmo::hoverCursorForPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    const qm::Size size = m_canvas ? m_canvas->size() : qm::Size();
    // A canvas never turns, so no rotation joins the angle.
    return QMGizmoCursor::resizeWithAngle(QMResizeGizmo::mirrorCandidateAngle(
        Point(size.width / 2, size.height / 2), size.width, size.height, m_xOffset, m_yOffset, viewPoint,
        [&](Point p) { return transformer.viewPointForModelPoint(p); }));
}
