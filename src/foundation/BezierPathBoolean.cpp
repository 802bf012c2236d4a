#include "foundation/BezierPathBoolean.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/BezierCurveNearestPoint.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/PolygonClipper.h"
#include "foundation/QMPoint.h"
#include "foundation/SpatialGrid.h"

namespace qm {

namespace {

Q_LOGGING_CATEGORY(lcBoolean, "qm.pathops", QtWarningMsg)

// The operation runs ten times larger; the tolerances below are in that space.
constexpr double kWorkingScale = 10.0;
constexpr double kCutTolerance = 2.0;
constexpr double kFitTolerance = 1.0;
constexpr double kSnapDistance = 0.5;
constexpr double kMatchDistance = 2.0;
constexpr double kMissPenalty = 100.0;

std::vector<Point> concatenated(const std::vector<Point> &a, const std::vector<Point> &b)
{
    std::vector<Point> result = a;
    result.insert(result.end(), b.begin(), b.end());
    return result;
}

// Whether point can lie within tolerance of the segment: the curve stays in the hull of its
// control points, so a point farther than that from their box cannot hit.
bool mayHit(const QMPathSegment &s, Point p, double tolerance)
{
    const double minX = std::min({s.start.x, s.end.x, s.control1.x, s.control2.x});
    const double maxX = std::max({s.start.x, s.end.x, s.control1.x, s.control2.x});
    const double minY = std::min({s.start.y, s.end.y, s.control1.y, s.control2.y});
    const double maxY = std::max({s.start.y, s.end.y, s.control1.y, s.control2.y});
    return !(p.x < minX - tolerance || p.x > maxX + tolerance || p.y < minY - tolerance || p.y > maxY + tolerance);
}

bool hit(const QMPathSegment &s, Point p, double tolerance, double *t)
{
    return mayHit(s, p, tolerance) && curveHit(p, s.start, s.end, s.control1, s.control2, t, tolerance, false);
}

SpatialGrid::Box around(Point p, double radius)
{
    return {p.x - radius, p.y - radius, p.x + radius, p.y + radius};
}

// A point list with a grid, for the many nearness questions of the rebuilding.
class PointIndex {
public:
    explicit PointIndex(const std::vector<Point> &points) : m_points(points), m_grid(boxesOf(points)) {}

    // Whether a point lies within the snap distance (inclusive): isPoint.
    bool contains(Point p) const
    {
        m_grid.query(around(p, kSnapDistance), m_candidates);
        return std::any_of(m_candidates.begin(), m_candidates.end(),
                           [&](int i) { return m_points[size_t(i)].distanceTo(p) <= kSnapDistance; });
    }

    const std::vector<Point> &points() const { return m_points; }

    // The indices of the points that may lie in the box, ascending.
    void candidates(const SpatialGrid::Box &box, std::vector<int> &indices) const { m_grid.query(box, indices); }

    // The first nearest point when it lies within radius.
    std::optional<Point> nearestWithin(Point p, double radius) const
    {
        m_grid.query(around(p, radius), m_candidates);
        std::optional<Point> nearest;
        double best = INFINITY;
        for (int i : m_candidates) {
            const double d = m_points[size_t(i)].distanceTo(p);
            if (d < best) {
                best = d;
                nearest = m_points[size_t(i)];
            }
        }
        if (!(best <= radius))
            return std::nullopt;
        return nearest;
    }

private:
    static std::vector<SpatialGrid::Box> boxesOf(const std::vector<Point> &points)
    {
        std::vector<SpatialGrid::Box> boxes;
        boxes.reserve(points.size());
        for (const Point &p : points)
            boxes.push_back({p.x, p.y, p.x, p.y});
        return boxes;
    }

    const std::vector<Point> &m_points;
    SpatialGrid m_grid;
    mutable std::vector<int> m_candidates;
};

// The segments whose start lies near either end of a run.
class SegmentIndex {
public:
    explicit SegmentIndex(const std::vector<QMPathSegment> &segments) : m_grid(boxesOf(segments)) {}

    const std::vector<int> &candidates(Point start, Point end) const
    {
        m_grid.query(around(start, kMatchDistance), m_found);
        m_grid.query(around(end, kMatchDistance), m_more);
        m_found.insert(m_found.end(), m_more.begin(), m_more.end());
        std::sort(m_found.begin(), m_found.end());
        m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
        return m_found;
    }

private:
    static std::vector<SpatialGrid::Box> boxesOf(const std::vector<QMPathSegment> &segments)
    {
        std::vector<SpatialGrid::Box> boxes;
        boxes.reserve(segments.size());
        for (const QMPathSegment &s : segments)
            boxes.push_back({s.start.x, s.start.y, s.start.x, s.start.y});
        return boxes;
    }

    SpatialGrid m_grid;
    mutable std::vector<int> m_found;
    mutable std::vector<int> m_more;
};

template<typename Candidates>
QMPathSegment bestSegment(const std::vector<Point> &points, Point startPoint, Point endPoint,
                          const std::vector<QMPathSegment> &segments, const Candidates &candidates)
{
    const QMPathSegment *best = nullptr;
    double bestFitness = 0;
    for (int index : candidates) {
        const QMPathSegment &s = segments[size_t(index)];
        const bool forwards = std::max(s.start.distanceTo(startPoint), s.end.distanceTo(endPoint)) < kMatchDistance;
        const bool backwards =
            !forwards && std::max(s.start.distanceTo(endPoint), s.end.distanceTo(startPoint)) < kMatchDistance;
        if (!forwards && !backwards)
            continue;
        const double fitness = segmentFitness(s, points);
        if (!best || fitness < bestFitness) {
            best = &s;
            bestFitness = fitness;
        }
    }
    if (!best) {
        qCDebug(lcBoolean, "DID NOT FIND ANY MATCHING SEGMENTS! start: {%g, %g}   end: {%g, %g}", startPoint.x,
                startPoint.y, endPoint.x, endPoint.y);
        return QMPathSegment::line(startPoint, endPoint);
    }
    if (best->start.distanceTo(startPoint) > best->start.distanceTo(endPoint))
        return best->reversed();
    return *best;
}

template<typename IsInteresting>
std::vector<std::vector<Point>> cycles(const BezierPath &path, const IsInteresting &isInteresting)
{
    std::vector<std::vector<Point>> cycles;
    std::vector<Point> current;
    size_t start = 0;
    bool startFound = false;
    const auto finish = [&] {
        if (current.size() >= 3) {
            std::vector<Point> cycle;
            cycle.reserve(current.size() + 1);
            for (size_t i = 0; i <= current.size(); ++i)
                cycle.push_back(current[(start + i) % current.size()]);
            cycles.push_back(std::move(cycle));
        }
        current.clear();
        start = 0;
        startFound = false;
    };
    const auto add = [&](Point p) {
        if (!startFound && isInteresting(p)) {
            start = current.size();
            startFound = true;
        }
        current.push_back(p);
    };
    for (const PathElement &e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            finish();
            add(e.points[0]);
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            add(e.points[0]);
            break;
        case PathElementType::CurveTo:
            break;
        }
    }
    finish();
    return cycles;
}

std::optional<BezierPath> combined(const BezierPath &a, const BezierPath &b, int operation)
{
    switch (operation) {
    case QMBooleanOperationUnion:
        return pathFromUnionWithPath(a, b);
    case QMBooleanOperationIntersection:
        return pathFromIntersectionWithPath(a, b);
    case QMBooleanOperationDifference:
        return pathFromDifferenceWithPath(a, b);
    default:
        return std::nullopt;
    }
}

} // namespace

bool isTrivialCaseOfBooleanOperation(const BezierPath &path, int operation, const BezierPath &other,
                                     std::optional<BezierPath> *resultingPath)
{
    std::optional<BezierPath> result;
    bool trivial = false;
    const auto boundsMeet = [&] { return path.bounds().intersects(other.bounds()); };
    switch (operation) {
    case QMBooleanOperationDifference:
        if (path.isEmpty()) {
            trivial = true;
        } else if (other.isEmpty() || !boundsMeet()) {
            trivial = true;
            result = path;
        }
        break;
    case QMBooleanOperationIntersection:
        trivial = path.isEmpty() || other.isEmpty() || !boundsMeet();
        break;
    case QMBooleanOperationUnion:
        trivial = true;
        if (path.isEmpty()) {
            result = other;
        } else if (other.isEmpty()) {
            result = path;
        } else if (boundsMeet() && intersectsPath(path, other)) {
            trivial = false;
        } else {
            // A new path: shared operands (clip paths) must not grow.
            result = path;
            result->append(other);
        }
        break;
    default:
        break;
    }
    if (trivial && resultingPath)
        *resultingPath = std::move(result);
    return trivial;
}

std::optional<BezierPath> bezierPathByApplyingOperation(const BezierPath &path, int operation, const BezierPath &other)
{
    BezierPath a = path;
    BezierPath b = other;
    std::optional<BezierPath> trivial;
    if (isTrivialCaseOfBooleanOperation(a, operation, b, &trivial))
        return trivial;
    if (operation < QMBooleanOperationUnion || operation > QMBooleanOperationDifference)
        return std::nullopt;

    const AffineTransform scale = AffineTransform::scaling(kWorkingScale, kWorkingScale);
    a.transform(scale);
    b.transform(scale);
    const auto flatA = bezierPathByGPCFlatteningPath(a);
    const auto flatB = bezierPathByGPCFlatteningPath(b);
    if (!flatA || !flatB)
        return std::nullopt;

    const std::vector<Point> pointsA = allPathPoints(a);
    const std::vector<Point> pointsB = allPathPoints(b);
    std::vector<Point> crossings = allIntersectionsWithPath(*flatA, *flatB);
    const std::vector<Point> selfA = selfIntersections(*flatA);
    const std::vector<Point> selfB = selfIntersections(*flatB);
    crossings.insert(crossings.end(), selfA.begin(), selfA.end());
    crossings.insert(crossings.end(), selfB.begin(), selfB.end());
    crossings = arrayOfPointsByRemovingDuplicatesFromArray(crossings);
    const std::vector<Point> pointsOfInterest =
        arrayOfPointsByRemovingDuplicatesFromArray(concatenated(concatenated(pointsA, pointsB), crossings));

    const std::vector<QMPathSegment> segmentsA = segmentsForPointsOfInterest(a, concatenated(pointsA, crossings));
    const std::vector<QMPathSegment> segmentsB = segmentsForPointsOfInterest(b, concatenated(pointsB, crossings));
    // Each cut operand keeps its own winding rule, so that the clipper fills it as drawn.
    BezierPath cutA = bezierPathFromSegments(segmentsA);
    cutA.setWindingRule(path.windingRule());
    BezierPath cutB = bezierPathFromSegments(segmentsB);
    cutB.setWindingRule(other.windingRule());
    auto polygonA = bezierPathByGPCFlatteningPath(cutA);
    auto polygonB = bezierPathByGPCFlatteningPath(cutB);
    if (!polygonA || !polygonB)
        return std::nullopt;
    polygonA->setWindingRule(path.windingRule());
    polygonB->setWindingRule(other.windingRule());

    const auto clipped = combined(*polygonA, *polygonB, operation);
    if (!clipped)
        return std::nullopt;
    std::vector<QMPathSegment> segments = segmentsA;
    segments.insert(segments.end(), segmentsB.begin(), segmentsB.end());
    BezierPath result =
        bezierPathByUnflatteningPathUsingPointsOfInterest(clipped->flattened(), pointsOfInterest, segments);
    result.transform(AffineTransform::scaling(1 / kWorkingScale, 1 / kWorkingScale));
    return result;
}

namespace {

// Cuts one segment at the points of interest that lie on it; the grid only narrows down
// which points are tried, so the cuts are those of trying every point in list order.
std::vector<QMPathSegment> cutSegment(const PointIndex &index, const QMPathSegment &segment)
{
    const std::vector<Point> &points = index.points();
    const double minX = std::min({segment.start.x, segment.end.x, segment.control1.x, segment.control2.x});
    const double maxX = std::max({segment.start.x, segment.end.x, segment.control1.x, segment.control2.x});
    const double minY = std::min({segment.start.y, segment.end.y, segment.control1.y, segment.control2.y});
    const double maxY = std::max({segment.start.y, segment.end.y, segment.control1.y, segment.control2.y});
    std::vector<int> candidates;
    index.candidates({minX - kCutTolerance, minY - kCutTolerance, maxX + kCutTolerance, maxY + kCutTolerance},
                     candidates);
    std::vector<double> parameters;
    for (int i : candidates) {
        double t = 0;
        if (hit(segment, points[size_t(i)], kCutTolerance, &t) && 0.001 < t && 0.001 < 1 - t)
            parameters.push_back(t);
    }
    std::sort(parameters.begin(), parameters.end());

    std::vector<QMPathSegment> segments;
    QMPathSegment remainder = segment;
    for (double t : parameters) {
        // The point at t lies within the cutting tolerance of the point that gave t.
        const Point at = segment.pointAt(t);
        const auto near = index.nearestWithin(at, kCutTolerance);
        const Point nearest = near ? *near : nearestToPoint(at, points);
        double u = 0;
        if (!hit(remainder, nearest, kCutTolerance, &u))
            continue;
        QMPathSegment first;
        remainder.split(u, &first, &remainder);
        segments.push_back(first);
    }
    segments.push_back(remainder);
    return segments;
}

} // namespace

std::vector<QMPathSegment> segmentsForPointsOfInterest(const BezierPath &path, const std::vector<Point> &points)
{
    const PointIndex index(points);
    std::vector<QMPathSegment> segments;
    Point current;
    for (const PathElement &e : path.elements()) {
        std::vector<QMPathSegment> cut;
        switch (e.type) {
        case PathElementType::MoveTo:
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            cut = cutSegment(index, QMPathSegment::line(current, e.points[0]));
            break;
        case PathElementType::CurveTo:
            cut = cutSegment(index, {current, e.points[2], e.points[0], e.points[1]});
            break;
        }
        segments.insert(segments.end(), cut.begin(), cut.end());
        current = e.endPoint();
    }
    return segments;
}

std::vector<QMPathSegment> segmentsForPointsOfInterestInSegment(const std::vector<Point> &points,
                                                                const QMPathSegment &segment)
{
    return cutSegment(PointIndex(points), segment);
}

BezierPath bezierPathFromSegments(const std::vector<QMPathSegment> &segments)
{
    BezierPath path;
    for (size_t i = 0; i < segments.size(); ++i) {
        const QMPathSegment &s = segments[i];
        if (i == 0 || !s.start.isClose(segments[i - 1].end))
            path.moveTo(s.start);
        path.curveTo(s.end, s.control1, s.control2);
    }
    return path;
}

std::optional<BezierPath> bezierPathByGPCFlatteningPath(const BezierPath &path)
{
    const auto polygon = gpcPolygon(path);
    if (!polygon)
        return std::nullopt;
    return bezierPathWithGPCPolygon(*polygon);
}

std::vector<std::vector<Point>> cycledPathArraysForPointsOfInterest(const BezierPath &path,
                                                                    const std::vector<Point> &points)
{
    return cycles(path, [&](Point p) { return isPoint(p, points); });
}

BezierPath bezierPathByUnflatteningPathUsingPointsOfInterest(const BezierPath &path, const std::vector<Point> &points,
                                                             const std::vector<QMPathSegment> &segments)
{
    if (lcBoolean().isDebugEnabled()) {
        for (const QMPathSegment &s : segments) {
            if (!isPoint(s.start, points) && !isPoint(s.end, points)) {
                qCDebug(lcBoolean) << "Segment not in points of interest!";
                qCDebug(lcBoolean, "Segment: {%g, %g}     {%g, %g}", s.start.x, s.start.y, s.end.x, s.end.y);
            }
        }
    }

    // Points of interest moved onto the polygon's own vertices.
    const std::vector<Point> vertices = allPathPoints(path);
    std::vector<Point> snapped;
    {
        const PointIndex vertexIndex(vertices);
        for (const Point &p : points)
            if (const auto nearest = vertexIndex.nearestWithin(p, kSnapDistance))
                snapped.push_back(*nearest);
    }
    const PointIndex snappedIndex(snapped);
    const auto isSnapped = [&](Point p) { return snappedIndex.contains(p); };
    const SegmentIndex segmentIndex(segments);

    BezierPath result;
    for (const std::vector<Point> &cycle : cycles(path, isSnapped)) {
        // A contour without any point of interest has nothing to match; it stays polygonal
        // rather than vanishing.
        if (!isSnapped(cycle.front())) {
            result.moveTo(cycle.front());
            for (size_t i = 1; i + 1 < cycle.size(); ++i)
                result.lineTo(cycle[i]);
            result.closePath();
            continue;
        }
        result.moveTo(cycle.front());
        Point anchor = cycle.front();
        std::vector<Point> inner;
        for (size_t i = 1; i < cycle.size(); ++i) {
            const Point &p = cycle[i];
            if (!isSnapped(p)) {
                inner.push_back(p);
                continue;
            }
            if (!inner.empty()) {
                const QMPathSegment s = bestSegment(inner, anchor, p, segments, segmentIndex.candidates(anchor, p));
                result.curveTo(s.end, s.control1, s.control2);
            } else if (p.distanceTo(anchor) > kSnapDistance) {
                result.lineTo(p);
            }
            inner.clear();
            anchor = p;
        }
        result.closePath();
    }
    return result;
}

QMPathSegment bestSegmentForPoints(const std::vector<Point> &points, Point startPoint, Point endPoint,
                                   const std::vector<QMPathSegment> &fromSegments, const std::vector<Point> &)
{
    std::vector<int> all(fromSegments.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return bestSegment(points, startPoint, endPoint, fromSegments, all);
}

double segmentFitness(const QMPathSegment &segment, const std::vector<Point> &forPoints)
{
    double fitness = 0;
    for (const Point &p : forPoints) {
        double t = 0;
        if (hit(segment, p, kFitTolerance, &t))
            fitness += segment.pointAt(t).distanceTo(p);
        else
            fitness += kMissPenalty;
    }
    return fitness;
}

bool isPoint(Point point, const std::vector<Point> &inPointsOfInterest)
{
    return std::any_of(inPointsOfInterest.begin(), inPointsOfInterest.end(),
                       [&](const Point &p) { return p.distanceTo(point) <= kSnapDistance; });
}

Point nearestToPoint(Point point, const std::vector<Point> &fromPointsOfInterest)
{
    Point nearest;
    double best = INFINITY;
    for (const Point &p : fromPointsOfInterest) {
        const double d = p.distanceTo(point);
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    return nearest;
}

double distanceOfPoint(Point point, const std::vector<Point> &toNearestFromPointsOfInterest)
{
    return nearestToPoint(point, toNearestFromPointsOfInterest).distanceTo(point);
}

std::vector<Point> arrayOfPointsByRemovingDuplicatesFromArray(const std::vector<Point> &points)
{
    // Kept points by cells of the tolerance's size: a duplicate lies in the same cell or
    // a neighbouring one. Points with a non-finite coordinate equal nothing.
    std::map<std::pair<double, double>, std::vector<size_t>> cells;
    std::vector<Point> kept;
    for (const Point &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            kept.push_back(p);
            continue;
        }
        const double cx = std::floor(p.x / kGeometryTolerance);
        const double cy = std::floor(p.y / kGeometryTolerance);
        const QMPoint candidate(p);
        bool duplicate = false;
        for (double dx = -1; dx <= 1 && !duplicate; ++dx) {
            for (double dy = -1; dy <= 1 && !duplicate; ++dy) {
                const auto cell = cells.find({cx + dx, cy + dy});
                if (cell == cells.end())
                    continue;
                duplicate = std::any_of(cell->second.begin(), cell->second.end(),
                                        [&](size_t k) { return QMPoint(kept[k]).isEqual(candidate); });
            }
        }
        if (!duplicate) {
            cells[{cx, cy}].push_back(kept.size());
            kept.push_back(p);
        }
    }
    return kept;
}

std::vector<QMPathSegment> segmentsForUnificationWithBezierPath(const BezierPath &path, const BezierPath &other)
{
    const auto flatA = bezierPathByGPCFlatteningPath(path);
    const auto flatB = bezierPathByGPCFlatteningPath(other);
    std::vector<Point> crossings;
    if (flatA && flatB)
        crossings = allIntersectionsWithPath(*flatA, *flatB);
    std::vector<QMPathSegment> segments = segmentsForPointsOfInterest(path, concatenated(allPathPoints(path), crossings));
    const std::vector<QMPathSegment> otherSegments =
        segmentsForPointsOfInterest(other, concatenated(allPathPoints(other), crossings));
    segments.insert(segments.end(), otherSegments.begin(), otherSegments.end());
    return segments;
}

void dumpSegments(const std::vector<QMPathSegment> &segments)
{
    for (const QMPathSegment &s : segments)
        qCDebug(lcBoolean, "segment begin %3.3f %3.3f    end: %3.3f %3.3f", s.start.x, s.start.y, s.end.x, s.end.y);
}

} // namespace qm
