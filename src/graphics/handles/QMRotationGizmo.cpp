/*
 * Hit-tests the rotation handle and turns its cursor to follow the mouse.
 */
#include "graphics/handles/QMRotationGizmo.h"

#include <cmath>
#include <numbers>

using namespace qm;

bool QMRotationGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    // The reach is 15 + 3 = 18 view points, exclusive.
    return viewPosition(transformer).distanceTo(viewPoint) < rotationRadius() + rotationRadiusClickTolerance();
}

QMGizmoCursor QMRotationGizmo::hoverCursorForPoint(Point m, const QMModelViewTransformer &transformer) const
{
    // A mouse at greater x and equal y gives 0 - 90 = -90 degrees.
    Point v = viewPointForShapePoint({0, 0}, transformer);
    return QMGizmoCursor::rotateWithAngle(std::atan2(m.y - v.y, m.x - v.x) * 180 / std::numbers::pi - 90);
}
