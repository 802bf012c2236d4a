/*
 * Hit-tests a resize handle and works out the angle of its arrow cursor. The angle is first found
 * in the graphic's own space from the handle's offsets and the mouse, then the graphic's global
 * rotation is added.
 */
#include "graphics/handles/QMResizeGizmo.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/QMModelViewTransformer.h"
#include "graphics/QMRectangularGraphic.h"

using namespace qm;

bool QMResizeGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    return viewPosition(transformer).distanceTo(viewPoint) < radius();
}

double QMResizeGizmo::mirrorCandidateAngle(Point c, double w, double h, std::int64_t xOffset, std::int64_t yOffset,
                                          Point m, const std::function<Point(Point)> &viewPointForPoint)
{
    // The earlier of equally near candidates wins.
    double bestDistance = std::numeric_limits<double>::infinity();
    Point best;
    // With an offset of 0 on an axis, the mirror images on that axis coincide, so a side handle
    // really has two candidates.
    for (auto [sx, sy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        Point p(c.x + sx * double(xOffset) * w / 2, c.y + sy * double(yOffset) * h / 2);
        double d = viewPointForPoint(p).distanceTo(m);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    Point d = best - c;
    // Keeping only the signs makes the angle a multiple of 45 degrees whatever the rectangle's
    // proportions: a best corner at (+, +) gives atan2(1, 1) = 45, less 90 is -45. Differences
    // under 0.001 count as 0, so rounding cannot tilt a side's arrow.
    auto sign = [](double v) { return std::abs(v) < 0.001 ? 0.0 : v >= 0 ? 1.0 : -1.0; };
    return std::atan2(sign(d.y), sign(d.x)) * 180 / std::numbers::pi - 90;
}

QMGizmoCursor QMResizeGizmo::hoverCursorForPoint(Point m, const QMModelViewTransformer &transformer) const
{
    const QMRectangularGraphic *g = graphic();
    Point c = g ? g->rectInShapeSpace().center() : Point();
    double w = g ? g->width() : 0;
    double h = g ? g->height() : 0;
    double angle = mirrorCandidateAngle(c, w, h, m_xOffset, m_yOffset, m,
                                        [&](Point p) { return viewPointForShapePoint(p, transformer); });
    if (g)
        angle += g->globalRotation();
    return QMGizmoCursor::resizeWithAngle(angle);
}
