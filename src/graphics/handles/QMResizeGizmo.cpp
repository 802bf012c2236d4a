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

QMGizmoCursor QMResizeGizmo::hoverCursorForPoint(Point m, const QMModelViewTransformer &transformer) const
{
    const QMRectangularGraphic *g = graphic();
    Point c = g ? g->rectInShapeSpace().center() : Point();
    double w = g ? g->width() : 0;
    double h = g ? g->height() : 0;
    // Of the four mirror images of the handle, the one nearest the mouse tells which way the
    // arrow points (a mirrored graphic turns its handles round); the earlier of equals wins.
    double bestDistance = std::numeric_limits<double>::infinity();
    Point best;
    for (auto [sx, sy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        Point p(c.x + sx * double(m_xOffset) * w / 2, c.y + sy * double(m_yOffset) * h / 2);
        double d = viewPointForShapePoint(p, transformer).distanceTo(m);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    Point d = best - c;
    auto sign = [](double v) { return std::abs(v) < 0.001 ? 0.0 : v >= 0 ? 1.0 : -1.0; };
    double angle = std::atan2(sign(d.y), sign(d.x)) * 180 / std::numbers::pi - 90;
    if (g)
        angle += g->globalRotation();
    return QMGizmoCursor::resizeWithAngle(angle);
}
