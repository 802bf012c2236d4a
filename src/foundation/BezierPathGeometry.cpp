/*
 * Finds where straight-line paths or clipper polygons cross, and offers helpers that outline,
 * snap, measure and build bezier paths. For crossings, the input becomes a list of segments tagged
 * with element numbers, a grid over their boxes picks the pairs worth testing, and the hits are
 * sorted so that the result does not depend on the grid's order. Paths and polygons share that
 * route once their segments are listed. The overlap test works without a grid and stops at its
 * first hit.
 */
#include "foundation/BezierPathGeometry.h"

#include "foundation/SpatialGrid.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The element number differs from the place in the list, because a move takes a number but adds no
// segment: a move, two lines and a close give elements 1, 2 and 3 at places 0, 1 and 2. The
// self-crossing search tells neighbours by it.
struct Segment {
    Point from, to;
    int element;
};

// The straight segments of a flattened path; false when it still holds a curve.
bool straightSegments(const BezierPath &path, std::vector<Segment> &segments)
{
    segments.clear();
    segments.reserve(size_t(path.elementCount()));
    Point previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement &e = path.element(i);
        switch (e.type) {
        case PathElementType::MoveTo:
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            segments.push_back({previous, e.points[0], i});
            break;
        case PathElementType::CurveTo:
            // The list is left partly filled here, so it may be used only after a true answer or
            // for a path known to be flat.
            return false;
        }
        // Moves update this too, so the first line of a subpath starts at its own move and not at
        // the end of the subpath before.
        previous = e.endPoint();
    }
    return true;
}

// The straight segments of the path bezierPathWithGPCPolygon makes of the polygon, numbered
// by that path's elements: per contour a move, a line to each further point and a close.
int straightSegments(const QMClipPolygon &polygon, std::vector<Segment> &segments)
{
    segments.clear();
    int element = 0;
    for (const auto &contour : polygon.contours) {
        if (contour.empty())
            continue;
        for (size_t i = 1; i < contour.size(); ++i)
            segments.push_back({contour[i - 1], contour[i], element + int(i)});
        element += int(contour.size());
        segments.push_back({contour.back(), contour.front(), element++});
    }
    return element;
}

// Box i belongs to segment i, so the indexes the grid reports can be used directly on the segment
// list.
SpatialGrid grid(const std::vector<Segment> &segments)
{
    std::vector<SpatialGrid::Box> boxes;
    boxes.reserve(segments.size());
    for (const Segment &s : segments)
        boxes.push_back({std::min(s.from.x, s.to.x), std::min(s.from.y, s.to.y), std::max(s.from.x, s.to.x),
                         std::max(s.from.y, s.to.y)});
    return SpatialGrid(std::move(boxes));
}

struct Crossing {
    int first, second; // the order in which a search of every pair finds them
    Point point;
    friend bool operator<(const Crossing &a, const Crossing &b)
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

void appendInOrder(std::vector<Crossing> &crossings, std::vector<Point> &points)
{
    std::sort(crossings.begin(), crossings.end());
    for (const Crossing &c : crossings)
        points.push_back(c.point);
}

// Crossings of each outer segment with the inner ones, in the order of going through the outer
// segments and for each through the inner ones. Only segments whose boxes meet (touching
// counts) can cross.
void crossings(const std::vector<Segment> &inner, const SpatialGrid &innerGrid, const std::vector<Segment> &outer,
               const SpatialGrid &outerGrid, std::vector<Point> &points)
{
    std::vector<Crossing> found;
    // The grid reports the inner index first; it is stored second so that sorting groups the hits
    // by outer segment.
    innerGrid.forEachMeetingPair(outerGrid, [&](int i, int o) {
        Point crossing;
        if (segmentsCross(outer[size_t(o)].from, outer[size_t(o)].to, inner[size_t(i)].from, inner[size_t(i)].to,
                          &crossing))
            found.push_back({o, i, crossing});
    });
    appendInOrder(found, points);
}

// Crossings between segments that are not neighbours, each pair in index order.
void selfCrossings(const std::vector<Segment> &segments, const SpatialGrid &grid, std::vector<Point> &points)
{
    std::vector<Crossing> found;
    grid.forEachMeetingPair(grid, [&](int a, int b) {
        const Segment &o = segments[size_t(a)], &i = segments[size_t(b)];
        Point crossing;
        if (i.element >= o.element + 2 && segmentsCross(o.from, o.to, i.from, i.to, &crossing))
            found.push_back({a, b, crossing});
    });
    appendInOrder(found, points);
}

} // namespace

std::vector<Point> allPathPoints(const BezierPath &path)
{
    std::vector<Point> points;
    points.reserve(size_t(path.elementCount()));
    for (const PathElement &e : path.elements())
        if (e.type != PathElementType::ClosePath)
            points.push_back(e.endPoint());
    return points;
}

// Solves o0 + t·d = i0 + u·e. For (0,0)-(4,0) and (1,-1)-(1,1) the denominator is 8, t is 0.25 and
// u is 0.5, which gives (1,0). A zero denominator also covers overlapping segments on one line and
// segments of no length, so these report nothing.
bool segmentsCross(Point o0, Point o1, Point i0, Point i1, Point *crossing)
{
    const Point d = o1 - o0;
    const Point e = i1 - i0;
    const double denominator = d.x * e.y - d.y * e.x;
    if (denominator == 0)
        return false;
    const double t = (e.x * (o0.y - i0.y) - e.y * (o0.x - i0.x)) / denominator;
    const double u = (d.x * (o0.y - i0.y) - d.y * (o0.x - i0.x)) / denominator;
    // Written as a negated test so that a NaN in t or u, which fails every comparison, is rejected
    // too.
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1))
        return false;
    if (crossing)
        *crossing = o0 + d * t;
    return true;
}

std::vector<Point> allIntersectionsWithPath(const BezierPath &path, const BezierPath &other)
{
    std::vector<Segment> outer;
    std::vector<Segment> inner;
    const bool otherFlat = straightSegments(other, outer);
    Q_ASSERT_X(otherFlat, "allIntersectionsWithPath", "allIntersectionsWithPath method called with non-flattened path (other)");
    const bool selfFlat = straightSegments(path, inner);
    Q_ASSERT_X(selfFlat, "allIntersectionsWithPath", "allIntersectionsWithPath method called with non-flattened path (self)");
    std::vector<Point> points;
    // Where asserts are compiled out, a path with curves gives no points rather than crossings of
    // a partly filled list.
    if (otherFlat && selfFlat)
        crossings(inner, grid(inner), outer, grid(outer), points);
    return points;
}

std::vector<Point> selfIntersections(const BezierPath &path)
{
    std::vector<Point> points;
    // After the leading move, the first two segments that are not neighbours are elements 1 and 3,
    // so a shorter path cannot hold such a pair.
    if (path.elementCount() < 4)
        return points;
    std::vector<Segment> segments;
    const bool flat = straightSegments(path, segments);
    Q_ASSERT_X(flat, "selfIntersections", "selfIntersections method called with non-flattened path");
    if (flat)
        selfCrossings(segments, grid(segments), points);
    return points;
}

std::vector<Point> allCrossingsOfPolygons(const QMClipPolygon &polygon, const QMClipPolygon &other)
{
    std::vector<Segment> segments, otherSegments;
    const int elements = straightSegments(polygon, segments);
    const int otherElements = straightSegments(other, otherSegments);
    const SpatialGrid index = grid(segments), otherIndex = grid(otherSegments);
    std::vector<Point> points;
    // The first polygon goes in as the inner list, which matches the roles of path and other in
    // allIntersectionsWithPath and so keeps the same order of points.
    crossings(segments, index, otherSegments, otherIndex, points);
    if (elements >= 4)
        selfCrossings(segments, index, points);
    if (otherElements >= 4)
        selfCrossings(otherSegments, otherIndex, points);
    return points;
}

bool intersectsWithPath(const BezierPath &path, const BezierPath &other)
{
    const BezierPath self = path.flattened();
    const BezierPath flatOther = other.flattened();
    // Finds a path lying wholly inside the other, where no edges cross.
    for (const Point &p : allPathPoints(self))
        if (flatOther.contains(p))
            return true;
    std::vector<Segment> selfSegments;
    straightSegments(self, selfSegments);
    Point previous;
    for (const PathElement &e : flatOther.elements()) {
        if (e.type == PathElementType::LineTo || e.type == PathElementType::ClosePath) {
            if (self.contains(e.points[0]))
                return true;
            // Still needed when no end point lies inside the other path, as with two long bars
            // laid across each other like a plus sign.
            for (const Segment &s : selfSegments)
                if (segmentsCross(previous, e.points[0], s.from, s.to, nullptr))
                    return true;
        }
        previous = e.endPoint();
    }
    return false;
}

BezierPath bezierPathOfStroke(const BezierPath &path)
{
    BezierPath undashed = path;
    // Cleared on the copy, so the caller's path keeps its dash.
    undashed.setLineDash({}, 0);
    return undashed.strokeOutline();
}

// The first control is compared with the path's current point, so the path must already stand at
// the curve's start.
void curveOrLineToPoint(BezierPath &path, Point endPoint, Point controlPoint1, Point controlPoint2)
{
    if (controlPoint2.isClose(endPoint) && controlPoint1.isClose(path.currentPoint()))
        path.lineTo(endPoint);
    else
        path.curveTo(endPoint, controlPoint1, controlPoint2);
}

namespace {

// Rounding to five decimals first keeps a value just under a whole number in the upper cell:
// 2.999999999 becomes 3.5, not 2.5. Flooring also holds below zero, where -0.2 becomes -0.5.
double halfPoint(double v)
{
    return std::floor(std::floor(v * 100000 + 0.5) / 100000) + 0.5;
}

Point halfPoint(Point p)
{
    return {halfPoint(p.x), halfPoint(p.y)};
}

} // namespace

void sharpen(BezierPath &path)
{
    Point subpathStart;
    for (int i = 0; i < path.elementCount(); ++i) {
        PathElement e = path.element(i);
        switch (e.type) {
        case PathElementType::MoveTo:
            e.points[0] = halfPoint(e.points[0]);
            subpathStart = e.points[0];
            break;
        case PathElementType::LineTo:
            e.points[0] = halfPoint(e.points[0]);
            break;
        case PathElementType::CurveTo: {
            const Point end = halfPoint(e.points[2]);
            // Both controls shift by as much as the end point: an end moved from (2.3, 4.9) to
            // (2.5, 4.5) shifts them by (0.2, -0.4).
            const Point offset = end - e.points[2];
            e.points[0] = e.points[0] + offset;
            e.points[1] = e.points[1] + offset;
            e.points[2] = end;
            break;
        }
        case PathElementType::ClosePath:
            // The close element's point is its subpath's start, which just moved.
            e.points[0] = subpathStart;
            break;
        }
        path.setElementPoints(i, e.points);
    }
}

// Turns the path back by the angle so that the direction lies along the x axis, takes the middles
// of the box's left and right sides, and turns these forward again. They need not lie on the path:
// for a 2 by 10 rectangle at 90 degrees they are the middles of its short sides. An empty path
// gives default points, and either output may be null.
void getLeftMostPoint(const BezierPath &path, Point *leftMostPoint, Point *rightMostPoint,
                      double forBezierRotatedWithAngle)
{
    Point left;
    Point right;
    if (!path.isEmpty()) {
        const double radians = forBezierRotatedWithAngle * M_PI / 180.0;
        const Rect bounds = path.transformed(AffineTransform::rotation(-radians)).bounds();
        const AffineTransform back = AffineTransform::rotation(radians);
        left = back.apply({bounds.minX(), bounds.midY()});
        right = back.apply({bounds.maxX(), bounds.midY()});
    }
    if (leftMostPoint)
        *leftMostPoint = left;
    if (rightMostPoint)
        *rightMostPoint = right;
}

BezierPath bezierPathWithCircleAtCenter(Point center, double radius)
{
    return BezierPath::oval(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

} // namespace qm
