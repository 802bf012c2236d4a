/*
 * Combines two shapes by union, intersection, difference or exclusive or, for Bezier paths, and by
 * the first three for polygons. A path goes through gpcPolygon, QMClipPolygon::clip and back
 * through bezierPathWithGPCPolygon; polygon operands go to the clipper directly. Cases that need
 * no clipping, such as empty operands or bounds that do not meet, are settled first, and a path
 * handed back there keeps its curves. An empty optional can mean that nothing is left or that the
 * clipping failed; callers cannot tell which from it.
 */
#include "foundation/PolygonClipper.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/FlatPolygonBuilder.h"
#include "foundation/FlattenedCurves.h"

namespace qm {

namespace {

// More vertices than this stand for a memory failure: paths from imported files can ask for
// any number of them through huge curves.
constexpr int kMaxVertices = FlatPolygonBuilder::kMaxElements;

bool boundsMeet(const BezierPath &a, const BezierPath &b)
{
    return a.bounds().intersects(b.bounds());
}

BezierPath appended(const BezierPath &path, const BezierPath &other)
{
    BezierPath result = path;
    result.append(other);
    return result;
}

// What the path of a polygon (bezierPathWithGPCPolygon) answers, read off the polygon.
bool isEmpty(const QMClipPolygon &polygon)
{
    return std::all_of(polygon.contours.begin(), polygon.contours.end(),
                       [](const std::vector<Point> &c) { return c.empty(); });
}

int elementCount(const QMClipPolygon &polygon)
{
    // A contour becomes a move, size - 1 lines and a close: 4 points count as 5 elements. The sum
    // is kept in size_t and capped, so that a huge polygon cannot turn into a negative count and
    // pass the limit.
    size_t count = 0;
    for (const auto &contour : polygon.contours)
        if (!contour.empty())
            count += contour.size() + 1;
    return int(std::min<size_t>(count, INT_MAX));
}

Rect bounds(const QMClipPolygon &polygon)
{
    // Without a point the infinities below would stay in the result. The points (1, 2), (4, 2),
    // (4, 6) give origin (1, 2) and size 3 by 4.
    if (isEmpty(polygon))
        return Rect::null();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto &contour : polygon.contours)
        for (const Point &p : contour) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool boundsMeet(const QMClipPolygon &a, const QMClipPolygon &b)
{
    return bounds(a).intersects(bounds(b));
}

// gpcPolygon of the polygon's path gives the polygon back, unless the path is too long.
bool fitsGPCPolygon(const QMClipPolygon &polygon)
{
    return elementCount(polygon) <= kMaxVertices;
}

QMClipPolygon appended(const QMClipPolygon &polygon, const QMClipPolygon &other)
{
    QMClipPolygon result = polygon;
    result.contours.insert(result.contours.end(), other.contours.begin(), other.contours.end());
    // The hole flags run parallel to the contours and would no longer line up. The winding rule
    // stays that of the first polygon.
    result.holes.clear();
    return result;
}

std::optional<QMClipPolygon> polygonFromPolygon(const QMClipPolygon &polygon, const QMClipPolygon &other,
                                                QMClipperOperation operation)
{
    // Refuses by size what gpcPolygon would refuse in path form, so both forms fail alike.
    if (!fitsGPCPolygon(polygon) || !fitsGPCPolygon(other))
        return std::nullopt;
    return QMClipPolygon::clip(operation, polygon, other);
}

bool polygonIntersectsPolygon(const QMClipPolygon &polygon, const QMClipPolygon &other)
{
    if (!boundsMeet(polygon, other) || isEmpty(polygon) || isEmpty(other))
        return false;
    return fitsGPCPolygon(polygon) && fitsGPCPolygon(other) && QMClipPolygon::overlap(polygon, other);
}

} // namespace

std::optional<QMClipPolygon> gpcPolygonWithFlatness(const BezierPath &path, double flatness)
{
    // The flattened path's elements go straight into the polygon.
    return FlattenedCurves(path, flatness).polygonOf(path);
}

std::optional<QMClipPolygon> gpcPolygon(const BezierPath &path)
{
    return gpcPolygonWithFlatness(path, kGPCFlatness);
}

BezierPath bezierPathWithGPCPolygon(const QMClipPolygon &polygon)
{
    BezierPath path;
    // Under even-odd a hole stays empty whichever way its contour runs, so the hole flags are not
    // needed here.
    path.setWindingRule(WindingRule::EvenOdd);
    for (const auto &contour : polygon.contours) {
        if (contour.empty())
            continue;
        path.moveTo(contour.front());
        for (size_t i = 1; i < contour.size(); ++i)
            path.lineTo(contour[i]);
        // The close keeps the last point when this path is made a polygon again: open subpaths
        // lose theirs.
        path.closePath();
    }
    return path;
}

void getPathMoveToCount(const BezierPath &path, int *moveToCount, int *lineToCount, int *curveToCount,
                        int *closePathCount)
{
    // Indexed by the enum's value, so a further element type would need a longer array.
    int counts[4] = {0, 0, 0, 0};
    for (const PathElement &e : path.elements())
        ++counts[int(e.type)];
    if (moveToCount)
        *moveToCount = counts[int(PathElementType::MoveTo)];
    if (lineToCount)
        *lineToCount = counts[int(PathElementType::LineTo)];
    if (curveToCount)
        *curveToCount = counts[int(PathElementType::CurveTo)];
    if (closePathCount)
        *closePathCount = counts[int(PathElementType::ClosePath)];
}

int subpathElementCount(const BezierPath &path, int index)
{
    const int count = path.elementCount();
    // The search starts after index, so a move at index itself does not end the run. Move, line,
    // line, close, move gives 4 from index 0 and 3 from index 1; an index past the end gives 1.
    index = std::max(index, 0);
    int next = index + 1;
    while (next < count && path.element(next).type != PathElementType::MoveTo)
        ++next;
    return std::max(1, next - index);
}

std::optional<BezierPath> pathFromPath(const BezierPath &path, const BezierPath &other, QMClipperOperation operation)
{
    const auto subject = gpcPolygon(path);
    if (!subject)
        return std::nullopt;
    const auto clip = gpcPolygon(other);
    if (!clip)
        return std::nullopt;
    const auto result = QMClipPolygon::clip(operation, *subject, *clip);
    if (!result)
        return std::nullopt;
    return bezierPathWithGPCPolygon(*result);
}

std::optional<BezierPath> pathFromUnionWithPath(const BezierPath &path, const BezierPath &other)
{
    if (path.isEmpty())
        return other;
    if (other.isEmpty())
        return path;
    // intersectsPath also answers false when a polygon cannot be made; the paths are then appended
    // too.
    if (!intersectsPath(path, other))
        return appended(path, other);
    return pathFromPath(path, other, QMClipperOperation::Union);
}

std::optional<BezierPath> pathFromIntersectionWithPath(const BezierPath &path, const BezierPath &other)
{
    // None is returned here without clipping; paths whose bounds meet but that share no area give
    // an empty path instead.
    if (path.isEmpty() || other.isEmpty() || !boundsMeet(path, other))
        return std::nullopt;
    return pathFromPath(path, other, QMClipperOperation::Intersection);
}

std::optional<BezierPath> pathFromDifferenceWithPath(const BezierPath &path, const BezierPath &other)
{
    if (path.isEmpty())
        return std::nullopt;
    if (other.isEmpty() || !boundsMeet(path, other))
        return path;
    return pathFromPath(path, other, QMClipperOperation::Difference);
}

std::optional<BezierPath> pathFromExclusiveOrWithPath(const BezierPath &path, const BezierPath &other)
{
    // Where nothing overlaps, exclusive or equals union, so both are kept whole.
    if (path.isEmpty() || other.isEmpty() || !boundsMeet(path, other))
        return appended(path, other);
    return pathFromPath(path, other, QMClipperOperation::ExclusiveOr);
}

bool intersectsPath(const BezierPath &path, const BezierPath &other)
{
    // The intersection's path is not empty when the clipped polygon has a contour.
    if (!boundsMeet(path, other) || path.isEmpty() || other.isEmpty())
        return false;
    const auto subject = gpcPolygon(path);
    // Set only when both polygons exist, so testing clip below covers subject as well.
    const auto clip = subject ? gpcPolygon(other) : std::nullopt;
    return clip && QMClipPolygon::overlap(*subject, *clip);
}

std::optional<QMClipPolygon> polygonFromUnionWithPolygon(const QMClipPolygon &polygon, const QMClipPolygon &other)
{
    if (isEmpty(polygon))
        return other;
    if (isEmpty(other))
        return polygon;
    // Also taken for polygons over the size limit or with coordinates the clipper refuses, as the
    // overlap test answers false for them.
    if (!polygonIntersectsPolygon(polygon, other))
        return appended(polygon, other);
    return polygonFromPolygon(polygon, other, QMClipperOperation::Union);
}

std::optional<QMClipPolygon> polygonFromIntersectionWithPolygon(const QMClipPolygon &polygon,
                                                                const QMClipPolygon &other)
{
    if (isEmpty(polygon) || isEmpty(other) || !boundsMeet(polygon, other))
        return std::nullopt;
    return polygonFromPolygon(polygon, other, QMClipperOperation::Intersection);
}

std::optional<QMClipPolygon> polygonFromDifferenceWithPolygon(const QMClipPolygon &polygon,
                                                              const QMClipPolygon &other)
{
    if (isEmpty(polygon))
        return std::nullopt;
    // The polygon comes back with its own winding rule and hole flags, whereas a clipped result is
    // even-odd.
    if (isEmpty(other) || !boundsMeet(polygon, other))
        return polygon;
    return polygonFromPolygon(polygon, other, QMClipperOperation::Difference);
}

} // namespace qm
