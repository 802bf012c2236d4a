#include "foundation/PolygonClipper.h"

namespace qm {

namespace {

constexpr double kPolygonFlatness = 0.01;
// More vertices than this stand for a memory failure: paths from imported files can ask for
// any number of them through huge curves.
constexpr int kMaxVertices = 2'000'000;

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

} // namespace

std::optional<QMClipPolygon> gpcPolygonWithFlatness(const BezierPath &path, double flatness)
{
    BezierPath source = path;
    source.setFlatness(flatness);
    const BezierPath flat = source.flattened();
    if (flat.elementCount() > kMaxVertices)
        return std::nullopt;

    int moves = 0;
    getPathMoveToCount(flat, &moves, nullptr, nullptr, nullptr);
    QMClipPolygon polygon;
    polygon.windingRule = path.windingRule();
    polygon.contours.resize(size_t(moves));
    // A contour holds one vertex fewer than its subpath has elements: a closed subpath gives
    // all its points, an open one all but its last.
    std::vector<size_t> vertexCounts(static_cast<size_t>(moves));
    for (int i = 0, index = 0; i < moves; ++i) {
        const int n = subpathElementCount(flat, index);
        vertexCounts[size_t(i)] = size_t(n - 1);
        polygon.contours[size_t(i)].reserve(size_t(n));
        index += n;
    }

    int contour = -1;
    for (const PathElement &e : flat.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            if (++contour >= moves)
                return std::nullopt;
            polygon.contours[size_t(contour)].push_back(e.points[0]);
            break;
        case PathElementType::LineTo:
            if (contour < 0)
                return std::nullopt;
            polygon.contours[size_t(contour)].push_back(e.points[0]);
            break;
        case PathElementType::ClosePath:
            break;
        case PathElementType::CurveTo:
            return std::nullopt;
        }
    }
    for (int i = 0; i < moves; ++i)
        polygon.contours[size_t(i)].resize(std::min(polygon.contours[size_t(i)].size(), vertexCounts[size_t(i)]));
    return polygon;
}

std::optional<QMClipPolygon> gpcPolygon(const BezierPath &path)
{
    return gpcPolygonWithFlatness(path, kPolygonFlatness);
}

BezierPath bezierPathWithGPCPolygon(const QMClipPolygon &polygon)
{
    BezierPath path;
    path.setWindingRule(WindingRule::EvenOdd);
    for (const auto &contour : polygon.contours) {
        if (contour.empty())
            continue;
        path.moveTo(contour.front());
        for (size_t i = 1; i < contour.size(); ++i)
            path.lineTo(contour[i]);
        path.closePath();
    }
    return path;
}

void getPathMoveToCount(const BezierPath &path, int *moveToCount, int *lineToCount, int *curveToCount,
                        int *closePathCount)
{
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
    if (!intersectsPath(path, other))
        return appended(path, other);
    return pathFromPath(path, other, QMClipperOperation::Union);
}

std::optional<BezierPath> pathFromIntersectionWithPath(const BezierPath &path, const BezierPath &other)
{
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
    if (path.isEmpty() || other.isEmpty() || !boundsMeet(path, other))
        return appended(path, other);
    return pathFromPath(path, other, QMClipperOperation::ExclusiveOr);
}

bool intersectsPath(const BezierPath &path, const BezierPath &other)
{
    if (!boundsMeet(path, other))
        return false;
    const auto intersection = pathFromIntersectionWithPath(path, other);
    return intersection && !intersection->isEmpty();
}

} // namespace qm
