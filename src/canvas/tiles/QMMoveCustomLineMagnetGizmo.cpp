/*
 * Answers hit tests, cursors and the keep-or-remove question for a draggable guide. Hit testing
 * converts the guide to view space, so its tolerance stays the same at each zoom, while
 * lineCrossesCanvas() works in model space against the canvas size. The drag cursor asks
 * lineCrossesCanvas() first and falls back to the hover cursor while the guide still crosses.
 */
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/QMModelViewTransformer.h"

using qm::Point;

namespace {

// The z part of the cross product. It is zero for parallel vectors, and divided by the length of b
// it gives the distance of a from the line along b.
double guideCross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

// The base is initialised before the members, so the magnet's line is read before the pointer is
// moved away.
QMMoveCustomLineMagnetGizmo::QMMoveCustomLineMagnetGizmo(std::shared_ptr<QMStaticMagnetLine> magnet, QMCanvas *canvas)
    : QMGizmo(magnet ? magnet->line().start : Point(), nullptr), m_magnet(std::move(magnet)), m_canvas(canvas)
{
}

bool QMMoveCustomLineMagnetGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!m_magnet)
        return false;
    const QMLine line = transformer.viewLineForModelLine(m_magnet->line());
    const Point d = line.end - line.start;
    // A guide of two equal points has no direction: the distance is not a number and misses.
    const double distance = std::abs(guideCross(viewPoint - line.start, d)) / std::hypot(d.x, d.y);
    // For a view line from (0, 0) to (10, 0) and the point (3, 4), the cross product is -40, the
    // distance 40 / 10 = 4, and the guide is hit.
    return distance < 5;
}

QMGizmoCursor QMMoveCustomLineMagnetGizmo::hoverCursorForPoint(Point, const QMModelViewTransformer &) const
{
    if (!m_magnet)
        return QMGizmoCursor::disappearingItem();
    const QMLine &line = m_magnet->line();
    return QMGizmoCursor::upDownWithAngle(
        std::atan2(line.end.y - line.start.y, line.end.x - line.start.x) * 180 / std::numbers::pi);
}

QMGizmoCursor QMMoveCustomLineMagnetGizmo::dragCursorForPoint(Point viewPoint,
                                                              const QMModelViewTransformer &transformer) const
{
    if (!m_magnet || !m_canvas || !lineCrossesCanvas(m_magnet->line(), m_canvas->bounds().size))
        return QMGizmoCursor::disappearingItem();
    return hoverCursorForPoint(viewPoint, transformer);
}

bool QMMoveCustomLineMagnetGizmo::lineCrossesCanvas(const QMLine &line, qm::Size size)
{
    const Point p1 = line.start, p2 = line.end;
    if (std::abs(p1.x - p2.x) < 0.001 && std::abs(p1.y - p2.y) < 0.001)
        return false;
    const double w = size.width, h = size.height;
    const QMLine edges[4] = {{{0, 0}, {0, h}}, {{w, h}, {w, 0}}, {{0, h}, {w, h}}, {{w, 0}, {0, 0}}};
    const Point direction = p2 - p1;
    Point kept[2];
    int count = 0;
    for (const QMLine &edge : edges) {
        const Point e = edge.end - edge.start;
        const double denominator = guideCross(direction, e);
        // Edges parallel to the guide are left out; the two other edges decide.
        if (std::abs(denominator) < 0.001)
            continue;
        // Where the infinite guide meets the edge's line.
        const double s = guideCross(edge.start - p1, e) / denominator;
        const Point crossing(p1.x + s * direction.x, p1.y + s * direction.y);
        const double edgeLengthSquared = e.x * e.x + e.y * e.y;
        double t = 0;
        if (edgeLengthSquared > 0)
            t = std::clamp(((crossing.x - edge.start.x) * e.x + (crossing.y - edge.start.y) * e.y) / edgeLengthSquared,
                           0.0, 1.0);
        const Point nearest(edge.start.x + t * e.x, edge.start.y + t * e.y);
        // Negated so that a distance that is not a number also counts as a miss. For the guide
        // through (0, 0) and (1, 1) on a 100 by 50 canvas, the right edge's line is met at (100,
        // 100), 50 away from the edge, and is skipped; (0, 0) and (50, 50) are kept.
        if (!(nearest.distanceTo(crossing) < 0.001))
            continue;
        // A corner reached through two edges counts once.
        if (count == 1 && std::abs(kept[0].x - crossing.x) < 0.001 && std::abs(kept[0].y - crossing.y) < 0.001)
            continue;
        kept[count++] = crossing;
        if (count == 2)
            break;
    }
    return count == 2;
}
