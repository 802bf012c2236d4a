#include "foundation/QMClipPolygon.h"

#include <cmath>
#include <exception>
#include <polyclipping/clipper.hpp>

namespace qm {

namespace {

// Coordinates go to the clipper's integer grid at this scale; a power of two keeps the
// operands' own vertices exact on the way back.
constexpr double kScale = 65536.0;
// Well inside the clipper's range, so that its products of coordinates cannot overflow.
constexpr double kMaxCoordinate = 1e12;

bool toClipperPaths(const QMClipPolygon &polygon, ClipperLib::Paths &paths)
{
    paths.clear();
    paths.reserve(polygon.contours.size());
    for (const auto &contour : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(contour.size());
        for (const Point &p : contour) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxCoordinate
                || std::fabs(p.y) > kMaxCoordinate)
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

} // namespace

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
