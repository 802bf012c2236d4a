#include "foundation/BezierPathGeometry.h"

#include "foundation/SpatialGrid.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

struct Segment {
    Point from, to;
    double minX, minY, maxX, maxY;
    int element;
};

// The straight segments of a flattened path; false when it still holds a curve.
bool straightSegments(const BezierPath &path, std::vector<Segment> &segments)
{
    segments.clear();
    Point previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement &e = path.element(i);
        switch (e.type) {
        case PathElementType::MoveTo:
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath: {
            const Point to = e.points[0];
            segments.push_back({previous, to, std::min(previous.x, to.x), std::min(previous.y, to.y),
                                std::max(previous.x, to.x), std::max(previous.y, to.y), i});
            break;
        }
        case PathElementType::CurveTo:
            return false;
        }
        previous = e.endPoint();
    }
    return true;
}

// Boxes that do not meet cannot hold a crossing; NaN coordinates fall through to the exact test.
bool boxesApart(const Segment &a, const Segment &b)
{
    return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

SpatialGrid::Box box(const Segment &s)
{
    return {s.minX, s.minY, s.maxX, s.maxY};
}

std::vector<SpatialGrid::Box> boxes(const std::vector<Segment> &segments)
{
    std::vector<SpatialGrid::Box> result;
    result.reserve(segments.size());
    for (const Segment &s : segments)
        result.push_back(box(s));
    return result;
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

bool segmentsCross(Point o0, Point o1, Point i0, Point i1, Point *crossing)
{
    const Point d = o1 - o0;
    const Point e = i1 - i0;
    const double denominator = d.x * e.y - d.y * e.x;
    if (denominator == 0)
        return false;
    const double t = (e.x * (o0.y - i0.y) - e.y * (o0.x - i0.x)) / denominator;
    const double u = (d.x * (o0.y - i0.y) - d.y * (o0.x - i0.x)) / denominator;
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
    std::vector<Point> crossings;
    if (!otherFlat || !selfFlat)
        return crossings;
    // Each outer segment visits only the inner segments whose boxes may meet its own, in the
    // inner segments' order.
    const SpatialGrid grid(boxes(inner));
    std::vector<int> candidates;
    for (const Segment &o : outer) {
        grid.query(box(o), candidates);
        for (int index : candidates) {
            const Segment &i = inner[size_t(index)];
            Point crossing;
            if (!boxesApart(o, i) && segmentsCross(o.from, o.to, i.from, i.to, &crossing))
                crossings.push_back(crossing);
        }
    }
    return crossings;
}

std::vector<Point> selfIntersections(const BezierPath &path)
{
    std::vector<Point> crossings;
    if (path.elementCount() < 4)
        return crossings;
    std::vector<Segment> segments;
    const bool flat = straightSegments(path, segments);
    Q_ASSERT_X(flat, "selfIntersections", "selfIntersections method called with non-flattened path");
    if (!flat)
        return crossings;
    const SpatialGrid grid(boxes(segments));
    std::vector<int> candidates;
    for (size_t a = 0; a < segments.size(); ++a) {
        const Segment &o = segments[a];
        grid.query(box(o), candidates);
        for (int b : candidates) {
            const Segment &i = segments[size_t(b)];
            if (size_t(b) <= a || i.element < o.element + 2 || boxesApart(o, i))
                continue;
            Point crossing;
            if (segmentsCross(o.from, o.to, i.from, i.to, &crossing))
                crossings.push_back(crossing);
        }
    }
    return crossings;
}

bool intersectsWithPath(const BezierPath &path, const BezierPath &other)
{
    const BezierPath self = path.flattened();
    const BezierPath flatOther = other.flattened();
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
    undashed.setLineDash({}, 0);
    return undashed.strokeOutline();
}

void curveOrLineToPoint(BezierPath &path, Point endPoint, Point controlPoint1, Point controlPoint2)
{
    if (controlPoint2.isClose(endPoint) && controlPoint1.isClose(path.currentPoint()))
        path.lineTo(endPoint);
    else
        path.curveTo(endPoint, controlPoint1, controlPoint2);
}

namespace {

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
