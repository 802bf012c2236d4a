/*
 * Flattens a path's curves into one shared point list, with offsets telling which points belong to
 * which element. polygonOf replays the path's elements into a FlatPolygonBuilder, putting those
 * points in place of each curve; it must be given the path the offsets were built from, as they
 * are looked up by element index.
 */
#include "foundation/FlattenedCurves.h"

#include "foundation/FlatPolygonBuilder.h"

namespace qm {

FlattenedCurves::FlattenedCurves(const BezierPath &path, double flatness)
{
    m_begin.reserve(size_t(path.elementCount()) + 1);
    Point current;
    for (const PathElement &e : path.elements()) {
        // Elements without points get an offset too: a move, a curve of 3 points and a line give
        // 0, 0, 3, 3.
        m_begin.push_back(m_points.size());
        // Past the polygon's limit the path is refused anyway: the rest is not flattened.
        if (e.type == PathElementType::CurveTo && !tooMany())
            BezierPath::flattenCubic(current, e.points[0], e.points[1], e.points[2], flatness, m_points);
        // Updated after every element, as a curve starts where the element before it ended.
        current = e.endPoint();
    }
    m_begin.push_back(m_points.size());
}

bool FlattenedCurves::tooMany() const
{
    return m_points.size() > size_t(FlatPolygonBuilder::kMaxElements);
}

void FlattenedCurves::lineToEach(int element, FlatPolygonBuilder &polygon) const
{
    for (size_t i = m_begin[size_t(element)]; i < m_begin[size_t(element) + 1]; ++i)
        polygon.lineTo(m_points[i]);
}

std::optional<QMClipPolygon> FlattenedCurves::polygonOf(const BezierPath &path) const
{
    if (tooMany())
        return std::nullopt;
    FlatPolygonBuilder polygon(path.windingRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement &e = path.element(i);
        switch (e.type) {
        case PathElementType::MoveTo:
            polygon.moveTo(e.points[0]);
            break;
        case PathElementType::LineTo:
            polygon.lineTo(e.points[0]);
            break;
        case PathElementType::CurveTo:
            lineToEach(i, polygon);
            break;
        case PathElementType::ClosePath:
            polygon.closePath();
            break;
        }
    }
    return polygon.polygon();
}

} // namespace qm
