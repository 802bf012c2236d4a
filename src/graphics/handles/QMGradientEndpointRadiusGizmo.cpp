/*
 * Hit-tests the ring of a gradient circle and turns its resize cursor, both in view coordinates.
 */
#include "graphics/handles/QMGradientEndpointRadiusGizmo.h"

#include <cmath>
#include <numbers>

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMModelViewTransformer.h"
#include "graphics/QMRectangularGraphic.h"

using namespace qm;

bool QMGradientEndpointRadiusGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    Point p = position();
    BezierPath ring = BezierPath::oval({p.x - m_radius, p.y - m_radius, 2 * m_radius, 2 * m_radius});
    if (const QMRectangularGraphic *g = graphic())
        ring.transform(g->canvasFromShapeTransform());
    // The line width is set after both transforms, so the band stays 10 view points wide at any
    // zoom or graphic scale, even where the circle has become an ellipse.
    ring = transformer.viewBezierPathForModelBezierPath(ring);
    ring.setLineWidth(radiusClickTolerance());
    return bezierPathOfStroke(ring).contains(viewPoint);
}

QMGizmoCursor QMGradientEndpointRadiusGizmo::hoverCursorForPoint(Point m, const QMModelViewTransformer &transformer) const
{
    Point v = viewPosition(transformer);
    // Subtracting 90 makes a vertical direction the cursor's zero: an offset of (0, 5) from the
    // centre gives 90 − 90 = 0, and (5, 0) gives −90.
    return QMGizmoCursor::resizeWithAngle(std::atan2(m.y - v.y, m.x - v.x) * 180 / std::numbers::pi - 90);
}
