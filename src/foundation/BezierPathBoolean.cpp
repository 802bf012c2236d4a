#include "foundation/BezierPathBoolean.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/BezierCurveNearestPoint.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/FlatPolygonBuilder.h"
#include "foundation/FlattenedCurves.h"
#include "foundation/PolygonClipper.h"
#include "foundation/QMPoint.h"
#include "foundation/SpatialGrid.h"

namespace qm {

namespace {

Q_LOGGING_CATEGORY(lcBoolean, "qm.pathops", QtWarningMsg)

// The operation runs ten times larger; the tolerances below are in that space.
constexpr double kWorkingScale = 10.0;
constexpr double kCutTolerance = 2.0;
constexpr double kCutMargin = 0.001; // in parameter, at either end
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

// The fitness of segmentFitness, except that the sum stops once it reaches stopAt (the result
// is then at least stopAt): every term is positive, so the sum cannot shrink again. A NaN
// stopAt never stops it.
double fitness(const QMPathSegment &segment, const std::vector<Point> &points, double stopAt)
{
    double sum = 0;
    for (const Point &p : points) {
        double t = 0;
        if (hit(segment, p, kFitTolerance, &t))
            sum += segment.pointAt(t).distanceTo(p);
        else
            sum += kMissPenalty;
        if (sum >= stopAt)
            break;
    }
    return sum;
}

// The lowest-scoring segment that matches the run's ends either way round, the first of
// equal scores. Scoring runs a nearest-point search per inner point, so a lone match is
// taken unscored: it would win whatever its score.
template<typename Candidates>
QMPathSegment bestSegment(const std::vector<Point> &points, Point startPoint, Point endPoint,
                          const std::vector<QMPathSegment> &segments, const Candidates &candidates)
{
    const auto matches = [&](const QMPathSegment &s) {
        return std::max(s.start.distanceTo(startPoint), s.end.distanceTo(endPoint)) < kMatchDistance
            || std::max(s.start.distanceTo(endPoint), s.end.distanceTo(startPoint)) < kMatchDistance;
    };
    const QMPathSegment *best = nullptr;
    double bestFitness = 0;
    bool scored = false;
    for (int index : candidates) {
        const QMPathSegment &s = segments[size_t(index)];
        if (!matches(s))
            continue;
        if (!best) {
            best = &s;
            continue;
        }
        if (!scored) {
            bestFitness = fitness(*best, points, NAN);
            scored = true;
        }
        const double f = fitness(s, points, bestFitness);
        if (f < bestFitness) {
            best = &s;
            bestFitness = f;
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

// One subpath of a polygonal path once around, starting at its first point of interest (or
// its first point), the start repeated at the end; with whether each point is of interest.
struct Cycle {
    std::vector<Point> points;
    std::vector<bool> interesting;
};

// Gathers the points of one subpath at a time and turns each subpath of 3 or more points
// into its cycle.
class CycleBuilder {
public:
    void add(Point p, bool interesting)
    {
        m_current.points.push_back(p);
        m_current.interesting.push_back(interesting);
    }

    void finish()
    {
        const size_t n = m_current.points.size();
        if (n >= 3) {
            const auto first = std::find(m_current.interesting.begin(), m_current.interesting.end(), true);
            const size_t start = first == m_current.interesting.end() ? 0 : size_t(first - m_current.interesting.begin());
            Cycle cycle;
            cycle.points.reserve(n + 1);
            cycle.interesting.reserve(n + 1);
            for (size_t i = 0; i <= n; ++i) {
                cycle.points.push_back(m_current.points[(start + i) % n]);
                cycle.interesting.push_back(m_current.interesting[(start + i) % n]);
            }
            m_cycles.push_back(std::move(cycle));
        }
        m_current.points.clear();
        m_current.interesting.clear();
    }

    std::vector<Cycle> take() { return std::move(m_cycles); }

private:
    Cycle m_current;
    std::vector<Cycle> m_cycles;
};

// The cycles of a path's subpaths. isInteresting(point, vertex) is asked for every point of
// a move, line or close element; vertex is the point's index among allPathPoints, -1 for a
// close element. Curve elements are passed over (the path is polygonal).
template<typename IsInteresting>
std::vector<Cycle> cycles(const BezierPath &path, const IsInteresting &isInteresting)
{
    CycleBuilder builder;
    int vertex = 0;
    for (const PathElement &e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            builder.finish();
            builder.add(e.points[0], isInteresting(e.points[0], vertex++));
            break;
        case PathElementType::LineTo:
            builder.add(e.points[0], isInteresting(e.points[0], vertex++));
            break;
        case PathElementType::ClosePath:
            builder.add(e.points[0], isInteresting(e.points[0], -1));
            break;
        case PathElementType::CurveTo:
            ++vertex;
            break;
        }
    }
    builder.finish();
    return builder.take();
}

// The same for the path bezierPathWithGPCPolygon makes of a polygon: per contour a move,
// lines and a close back to the contour's first point.
template<typename IsInteresting>
std::vector<Cycle> cycles(const QMClipPolygon &polygon, const IsInteresting &isInteresting)
{
    CycleBuilder builder;
    int vertex = 0;
    for (const auto &contour : polygon.contours) {
        if (contour.empty())
            continue;
        const bool firstIsInteresting = isInteresting(contour.front(), vertex);
        builder.add(contour.front(), firstIsInteresting);
        ++vertex;
        for (size_t i = 1; i < contour.size(); ++i)
            builder.add(contour[i], isInteresting(contour[i], vertex++));
        builder.add(contour.front(), firstIsInteresting);
        builder.finish();
    }
    return builder.take();
}

std::vector<Point> verticesOf(const QMClipPolygon &polygon)
{
    std::vector<Point> vertices;
    for (const auto &contour : polygon.contours)
        vertices.insert(vertices.end(), contour.begin(), contour.end());
    return vertices;
}

// Rebuilds curves on a polygon (a path, or the contours of the clipper's polygon) whose
// vertices, in the order of allPathPoints, are given.
template<typename Polygon>
BezierPath unflattened(const Polygon &polygon, const std::vector<Point> &vertices, const std::vector<Point> &points,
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
    const PointIndex vertexIndex(vertices);
    std::vector<Point> snapped;
    for (const Point &p : points)
        if (const auto nearest = vertexIndex.nearestWithin(p, kSnapDistance))
            snapped.push_back(*nearest);
    // A vertex is snapped when a snapped point lies within the snap distance of it: marked
    // from the snapped points' side, which are few.
    std::vector<bool> snappedVertex(vertices.size());
    std::vector<int> near;
    for (const Point &q : snapped) {
        vertexIndex.candidates(around(q, kSnapDistance), near);
        for (int v : near)
            if (q.distanceTo(vertices[size_t(v)]) <= kSnapDistance)
                snappedVertex[size_t(v)] = true;
    }
    const PointIndex snappedIndex(snapped);
    const auto isSnapped = [&](Point p, int vertex) {
        return vertex >= 0 ? bool(snappedVertex[size_t(vertex)]) : snappedIndex.contains(p);
    };
    const SegmentIndex segmentIndex(segments);

    BezierPath result;
    for (const Cycle &cycle : cycles(polygon, isSnapped)) {
        // A contour without any point of interest has nothing to match; it stays polygonal
        // rather than vanishing.
        if (!cycle.interesting.front()) {
            result.moveTo(cycle.points.front());
            for (size_t i = 1; i + 1 < cycle.points.size(); ++i)
                result.lineTo(cycle.points[i]);
            result.closePath();
            continue;
        }
        result.moveTo(cycle.points.front());
        Point anchor = cycle.points.front();
        std::vector<Point> inner;
        for (size_t i = 1; i < cycle.points.size(); ++i) {
            const Point &p = cycle.points[i];
            if (!cycle.interesting[i]) {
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

std::optional<QMClipPolygon> combined(const QMClipPolygon &a, const QMClipPolygon &b, int operation)
{
    switch (operation) {
    case QMBooleanOperationUnion:
        return polygonFromUnionWithPolygon(a, b);
    case QMBooleanOperationIntersection:
        return polygonFromIntersectionWithPolygon(a, b);
    case QMBooleanOperationDifference:
        return polygonFromDifferenceWithPolygon(a, b);
    default:
        return std::nullopt;
    }
}

std::vector<QMPathSegment> cutSegment(const PointIndex &index, const QMPathSegment &segment);

// A path cut at points of interest: its sections, and for each the index of the curve element
// it is, uncut, or -1.
struct CutPath {
    std::vector<QMPathSegment> segments;
    std::vector<int> wholeCurves;
};

CutPath cutPath(const BezierPath &path, const std::vector<Point> &points)
{
    const PointIndex index(points);
    CutPath cut;
    Point current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement &e = path.element(i);
        std::vector<QMPathSegment> pieces;
        switch (e.type) {
        case PathElementType::MoveTo:
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            pieces = cutSegment(index, QMPathSegment::line(current, e.points[0]));
            break;
        case PathElementType::CurveTo:
            pieces = cutSegment(index, {current, e.points[2], e.points[0], e.points[1]});
            break;
        }
        const bool whole = e.type == PathElementType::CurveTo && pieces.size() == 1;
        for (const QMPathSegment &piece : pieces) {
            cut.segments.push_back(piece);
            cut.wholeCurves.push_back(whole ? i : -1);
        }
        current = e.endPoint();
    }
    return cut;
}

// gpcPolygon of bezierPathFromSegments of the cut path's sections under the winding rule. A
// section that is a whole curve, drawn from the curve's own start, flattens as the curve did.
std::optional<QMClipPolygon> cutPolygon(const CutPath &cut, const FlattenedCurves &curves, WindingRule windingRule)
{
    FlatPolygonBuilder polygon(windingRule);
    std::vector<Point> points;
    for (size_t i = 0; i < cut.segments.size(); ++i) {
        const QMPathSegment &s = cut.segments[i];
        const bool moves = i == 0 || !s.start.isClose(cut.segments[i - 1].end);
        if (moves)
            polygon.moveTo(s.start);
        const Point current = moves ? s.start : cut.segments[i - 1].end;
        if (cut.wholeCurves[i] >= 0 && current == s.start) {
            curves.lineToEach(cut.wholeCurves[i], polygon);
            continue;
        }
        points.clear();
        BezierPath::flattenCubic(current, s.control1, s.control2, s.end, kGPCFlatness, points);
        for (const Point &p : points)
            polygon.lineTo(p);
    }
    return polygon.polygon();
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
    const std::vector<Point> pointsA = allPathPoints(a);
    const std::vector<Point> pointsB = allPathPoints(b);
    std::vector<Point> pointsOfInterest;
    CutPath cutA, cutB;
    std::optional<QMClipPolygon> polygonA, polygonB;
    {
        // Each curve is flattened once, for its operand's polygon, and that serves again where
        // the cutting left the curve whole. The polygons stand for their paths of lines
        // throughout (bezierPathWithGPCPolygon), which are never made; each goes as soon as
        // it has served, for these are the large lists.
        const FlattenedCurves curvesA(a, kGPCFlatness), curvesB(b, kGPCFlatness);
        std::vector<Point> crossings;
        {
            const auto flatA = curvesA.polygonOf(a);
            const auto flatB = curvesB.polygonOf(b);
            if (!flatA || !flatB)
                return std::nullopt;
            crossings = arrayOfPointsByRemovingDuplicatesFromArray(allCrossingsOfPolygons(*flatA, *flatB));
        }
        pointsOfInterest =
            arrayOfPointsByRemovingDuplicatesFromArray(concatenated(concatenated(pointsA, pointsB), crossings));
        cutA = cutPath(a, concatenated(pointsA, crossings));
        cutB = cutPath(b, concatenated(pointsB, crossings));
        // Each cut operand keeps its own winding rule, so that the clipper fills it as drawn.
        polygonA = cutPolygon(cutA, curvesA, path.windingRule());
        polygonB = cutPolygon(cutB, curvesB, other.windingRule());
    }
    if (!polygonA || !polygonB)
        return std::nullopt;
    auto clipped = combined(*polygonA, *polygonB, operation);
    polygonA.reset();
    polygonB.reset();
    if (!clipped)
        return std::nullopt;
    std::vector<QMPathSegment> segments = cutA.segments;
    segments.insert(segments.end(), cutB.segments.begin(), cutB.segments.end());
    BezierPath result = unflattened(*clipped, verticesOf(*clipped), pointsOfInterest, segments);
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
        const Point &p = points[size_t(i)];
        if (!mayHit(segment, p, kCutTolerance))
            continue;
        if (const auto t = curveHitInside(p, segment.start, segment.end, segment.control1, segment.control2,
                                          kCutTolerance, kCutMargin))
            parameters.push_back(*t);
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
    return cutPath(path, points).segments;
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
    const PointIndex index(points);
    std::vector<std::vector<Point>> result;
    for (Cycle &cycle : cycles(path, [&](Point p, int) { return index.contains(p); }))
        result.push_back(std::move(cycle.points));
    return result;
}

BezierPath bezierPathByUnflatteningPathUsingPointsOfInterest(const BezierPath &path, const std::vector<Point> &points,
                                                             const std::vector<QMPathSegment> &segments)
{
    return unflattened(path, allPathPoints(path), points, segments);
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
    return fitness(segment, forPoints, NAN);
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
