#include "foundation/QMClipPolygon.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <polyclipping/clipper.hpp>

#include "foundation/BezierPathGeometry.h"
#include "foundation/SpatialGrid.h"

namespace qm {

namespace {

// Coordinates go to the clipper's integer grid at this scale; a power of two keeps the
// operands' own vertices exact on the way back.
constexpr double kScale = 65536.0;
// Well inside the clipper's range, so that its products of coordinates cannot overflow.
constexpr double kMaxCoordinate = 1e12;

// Crossings of the two polygons' edges tried as places of a point inside both, before clipping.
constexpr int kOverlapCrossingsTried = 4;

bool fitsClipper(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate
        && std::fabs(p.y) <= kMaxCoordinate;
}

bool toClipperPaths(const QMClipPolygon &polygon, ClipperLib::Paths &paths)
{
    paths.clear();
    paths.reserve(polygon.contours.size());
    for (const auto &contour : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(contour.size());
        for (const Point &p : contour) {
            if (!fitsClipper(p))
                return false;
            path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                              ClipperLib::cInt(std::llround(p.y * kScale)));
        }
        paths.push_back(std::move(path));
    }
    return true;
}

ClipperLib::PolyFillType fillType(WindingRule rule)
{
    return rule == WindingRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::ClipType clipType(QMClipperOperation operation)
{
    switch (operation) {
    case QMClipperOperation::Difference:
        return ClipperLib::ctDifference;
    case QMClipperOperation::Intersection:
        return ClipperLib::ctIntersection;
    case QMClipperOperation::ExclusiveOr:
        return ClipperLib::ctXor;
    case QMClipperOperation::Union:
        break;
    }
    return ClipperLib::ctUnion;
}

struct Edge {
    Point from, to;
};

// The edges of every contour, each closed back to its first point; false when the clipper
// would refuse a coordinate.
bool edgesOf(const QMClipPolygon &polygon, std::vector<Edge> &edges, double &largest)
{
    for (const auto &contour : polygon.contours)
        for (size_t i = 0; i < contour.size(); ++i) {
            const Point &p = contour[i];
            if (!fitsClipper(p))
                return false;
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
            edges.push_back({p, contour[(i + 1) % contour.size()]});
        }
    return true;
}

double squaredDistanceToEdge(Point p, const Edge &e)
{
    const Point d = e.to - e.from;
    const double length2 = d.x * d.x + d.y * d.y;
    const double t = length2 > 0 ? std::clamp(((p.x - e.from.x) * d.x + (p.y - e.from.y) * d.y) / length2, 0.0, 1.0) : 0;
    const Point q = e.from + d * t;
    return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

// Whether p is filled under the rule and lies at least clearance from every edge. Rounding
// to the clipper's grid and the clipper's rounded crossings move edges by far less than the
// clearance, so the clipper fills a neighbourhood of p too.
bool clearlyInside(const std::vector<Edge> &edges, WindingRule rule, Point p, double clearance)
{
    int winding = 0;
    for (const Edge &e : edges) {
        if (squaredDistanceToEdge(p, e) < clearance * clearance)
            return false;
        // Edges from on or below p's height to above it count up, the others down, where they
        // pass to the right of p.
        if ((e.from.y <= p.y) != (e.to.y <= p.y)) {
            const double x = e.from.x + (p.y - e.from.y) * (e.to.x - e.from.x) / (e.to.y - e.from.y);
            if (x > p.x)
                winding += e.to.y > e.from.y ? 1 : -1;
        }
    }
    return rule == WindingRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
}

// A point filled by both polygons, clear of their edges, looked for beside the first few
// crossings of their edges (one of the four corners between two crossing edges lies in both
// where each fills one side of its edge).
bool clearlyOverlap(const QMClipPolygon &a, const std::vector<Edge> &edgesA, const QMClipPolygon &b,
                    const std::vector<Edge> &edgesB, double clearance)
{
    std::vector<SpatialGrid::Box> boxes;
    boxes.reserve(edgesA.size());
    for (const Edge &e : edgesA)
        boxes.push_back({std::min(e.from.x, e.to.x), std::min(e.from.y, e.to.y), std::max(e.from.x, e.to.x),
                         std::max(e.from.y, e.to.y)});
    const SpatialGrid grid(std::move(boxes));
    std::vector<int> candidates;
    int tried = 0;
    for (const Edge &eb : edgesB) {
        grid.query({std::min(eb.from.x, eb.to.x), std::min(eb.from.y, eb.to.y), std::max(eb.from.x, eb.to.x),
                    std::max(eb.from.y, eb.to.y)},
                   candidates);
        for (int i : candidates) {
            const Edge &ea = edgesA[size_t(i)];
            Point crossing;
            if (!segmentsCross(ea.from, ea.to, eb.from, eb.to, &crossing))
                continue;
            const Point da = ea.to - ea.from, db = eb.to - eb.from;
            const double la = std::hypot(da.x, da.y), lb = std::hypot(db.x, db.y);
            if (!(la > 0 && lb > 0))
                continue;
            const double step = std::min(la, lb) / 4;
            for (const double sa : {1.0, -1.0})
                for (const double sb : {1.0, -1.0}) {
                    const Point p = crossing + da * (sa * step / la) + db * (sb * step / lb);
                    if (clearlyInside(edgesA, a.windingRule, p, clearance)
                        && clearlyInside(edgesB, b.windingRule, p, clearance))
                        return true;
                }
            if (++tried == kOverlapCrossingsTried)
                return false;
        }
    }
    return false;
}

} // namespace

bool QMClipPolygon::overlap(const QMClipPolygon &subject, const QMClipPolygon &clip)
{
    std::vector<Edge> edgesA, edgesB;
    double largest = 0;
    if (!edgesOf(subject, edgesA, largest) || !edgesOf(clip, edgesB, largest))
        return false;
    // Far above the clipper's grid, and above the rounding of the coordinates' magnitude.
    const double clearance = std::max(1e-3, largest * 0x1p-40);
    if (clearlyOverlap(subject, edgesA, clip, edgesB, clearance))
        return true;
    const auto intersection = QMClipPolygon::clip(QMClipperOperation::Intersection, subject, clip);
    return intersection && std::any_of(intersection->contours.begin(), intersection->contours.end(),
                                       [](const std::vector<Point> &c) { return !c.empty(); });
}

std::optional<QMClipPolygon> QMClipPolygon::clip(QMClipperOperation operation, const QMClipPolygon &subject,
                                                 const QMClipPolygon &clip)
{
    ClipperLib::Paths subjectPaths;
    ClipperLib::Paths clipPaths;
    if (!toClipperPaths(subject, subjectPaths) || !toClipperPaths(clip, clipPaths))
        return std::nullopt;
    ClipperLib::Paths solution;
    try {
        // Collinear vertices are kept: the boolean operations cut edges at points they match later.
        ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
        clipper.AddPaths(subjectPaths, ClipperLib::ptSubject, true);
        clipper.AddPaths(clipPaths, ClipperLib::ptClip, true);
        if (!clipper.Execute(clipType(operation), solution, fillType(subject.windingRule),
                             fillType(clip.windingRule)))
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    QMClipPolygon result;
    result.windingRule = WindingRule::EvenOdd;
    result.contours.reserve(solution.size());
    for (const auto &path : solution) {
        std::vector<Point> contour;
        contour.reserve(path.size());
        for (const auto &p : path)
            contour.emplace_back(double(p.X) / kScale, double(p.Y) / kScale);
        result.contours.push_back(std::move(contour));
        // Outer contours come out counter-clockwise (y up), holes clockwise.
        result.holes.push_back(!ClipperLib::Orientation(path));
    }
    return result;
}

} // namespace qm
