/*
 * Hit testing and hover cursors for the resize handles of a rectangle variable. The handle's place
 * is worked out from the variable's current rectangle at every test, so it follows the rectangle
 * as it changes.
 */
#include "canvas/tiles/QMResizeRectVariableGizmo.h"

#include <cmath>
#include <numbers>

#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "graphics/QMModelViewTransformer.h"

using qm::Point;

bool QMResizeRectVariableGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!variable())
        return false;
    const qm::Rect r = originAwareRect();
    const Point c = r.center();
    // With a centre x of 50 and a width of 100, offsets -1, 0 and 1 give x = 0, 50 and 100.
    const Point handle(c.x + double(m_xOffset) * r.size.width / 2, c.y + double(m_yOffset) * r.size.height / 2);
    return QMResizeCanvasGizmo::handleArea(r, handle, m_xOffset, m_yOffset, transformer).contains(viewPoint);
}

QMGizmoCursor QMResizeRectVariableGizmo::hoverCursorForPoint(Point m, const QMModelViewTransformer &transformer) const
{
    if (m_xOffset == 0)
        return QMGizmoCursor::resizeWithAngle(0);
    if (m_yOffset == 0)
        return QMGizmoCursor::resizeWithAngle(90);
    const Point vc = transformer.viewPointForModelPoint(originAwareRect().center());
    // Only the pointer's quadrant around the centre counts, so a corner shows a true diagonal
    // whatever the rectangle's proportions: signs (1, 1) give 45 - 90 = -45, signs (-1, 1) give
    // 135 - 90 = 45.
    const double sx = m.x - vc.x >= 0 ? 1 : -1;
    const double sy = m.y - vc.y >= 0 ? 1 : -1;
    return QMGizmoCursor::resizeWithAngle(std::atan2(sy, sx) * 180 / std::numbers::pi - 90);
}
