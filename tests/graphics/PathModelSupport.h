#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/QMPath.h"
#include "platform/BezierPath.h"

namespace pathmodel {

using qm::Point;
using PointPtr = std::shared_ptr<QMPathPoint>;

inline PointPtr pt(std::int64_t id, double x, double y, Point entering = {}, Point exiting = {})
{
    return QMPathPoint::pathPointWithId(id, Point(x, y), entering, exiting);
}

struct ContourSpec {
    std::vector<PointPtr> points;
    bool closed = false;
};

inline std::shared_ptr<QMPath> makePath(std::initializer_list<ContourSpec> contours)
{
    auto path = QMPath::path();
    std::vector<QMPath::Contour> points;
    std::vector<bool> closed;
    for (const ContourSpec &c : contours) {
        points.push_back(c.points);
        closed.push_back(c.closed);
    }
    path->setContours(points, closed);
    return path;
}

// An open or closed contour through the given positions, without handles, ids from firstId.
inline ContourSpec polyline(std::initializer_list<Point> positions, bool closed = false, std::int64_t firstId = 0)
{
    ContourSpec c;
    c.closed = closed;
    for (const Point &p : positions)
        c.points.push_back(pt(firstId++, p.x, p.y));
    return c;
}

// A closed square contour at the origin, its point ids counting from firstId.
inline std::shared_ptr<QMPath> square(double size = 10, std::int64_t firstId = 0)
{
    return makePath({polyline({{0, 0}, {size, 0}, {size, size}, {0, size}}, true, firstId)});
}

inline std::vector<std::int64_t> ids(const QMPath &path, std::int64_t contour)
{
    std::vector<std::int64_t> result;
    for (const auto &p : path.contours()[size_t(contour)])
        result.push_back(p->identifier());
    return result;
}

inline std::vector<Point> positions(const QMPath &path, std::int64_t contour)
{
    std::vector<Point> result;
    for (const auto &p : path.contours()[size_t(contour)])
        result.push_back(p->position());
    return result;
}

inline QMControlPoint cp(const QMPath &path, std::int64_t index, std::int64_t contour,
                         std::int32_t type = QMControlPointTypeCentral)
{
    QMControlPoint c{index, contour, type, Point()};
    c.position = path.positionOfControlPoint(c);
    return c;
}

inline void expectPoint(Point actual, Point expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Samples the filled coverage of both paths on a grid over the area (cell centres, shifted off
// round numbers so that no sample sits on an edge of the test shapes) and answers how many
// samples differ.
inline int coverageDifference(const qm::BezierPath &a, const qm::BezierPath &b, const qm::Rect &area,
                              double step = 0.25)
{
    int differences = 0;
    for (double y = area.minY() + 0.0137; y < area.maxY(); y += step)
        for (double x = area.minX() + 0.0071; x < area.maxX(); x += step)
            differences += a.contains(Point(x, y)) != b.contains(Point(x, y));
    return differences;
}

inline int coveredSamples(const qm::BezierPath &a, const qm::Rect &area, double step = 0.25)
{
    return coverageDifference(a, qm::BezierPath(), area, step);
}

} // namespace pathmodel
