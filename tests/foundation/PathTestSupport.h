#pragma once

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "platform/BezierPath.h"

namespace pathtest {

// Signed area enclosed by the path (counter-clockwise positive, y up), exact for cubics:
// three-point Gauss-Legendre integrates x y' - y x' (degree 5) exactly.
inline double signedArea(const qm::BezierPath &path)
{
    static const double nodes[3] = {0.5 - std::sqrt(15.0) / 10, 0.5, 0.5 + std::sqrt(15.0) / 10};
    static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double area = 0;
    qm::Point current, start;
    auto line = [&](qm::Point to) { area += (current.x * to.y - to.x * current.y) / 2; };
    for (const qm::PathElement &e : path.elements()) {
        switch (e.type) {
        case qm::PathElementType::MoveTo:
            if (!(current == start))
                line(start);
            start = e.points[0];
            break;
        case qm::PathElementType::LineTo:
            line(e.points[0]);
            break;
        case qm::PathElementType::ClosePath:
            line(start);
            break;
        case qm::PathElementType::CurveTo: {
            const qm::Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
            for (int i = 0; i < 3; ++i) {
                const double t = nodes[i], s = 1 - t;
                const qm::Point p = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
                const qm::Point d = (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
                area += weights[i] * (p.x * d.y - p.y * d.x) / 2;
            }
            break;
        }
        }
        current = e.endPoint();
    }
    if (!(current == start))
        line(start);
    return area;
}

inline int countElements(const qm::BezierPath &path, qm::PathElementType type)
{
    int n = 0;
    for (const qm::PathElement &e : path.elements())
        n += e.type == type;
    return n;
}

// Straight segments through the points, closed unless told otherwise.
inline qm::BezierPath polygon(std::initializer_list<qm::Point> points, bool close = true)
{
    qm::BezierPath p;
    bool first = true;
    for (const qm::Point &pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    if (close)
        p.closePath();
    return p;
}

inline qm::BezierPath circle(double cx, double cy, double r, bool clockwise = false)
{
    qm::BezierPath p = qm::BezierPath::oval(qm::Rect(cx - r, cy - r, 2 * r, 2 * r));
    if (clockwise) // a mirror turns the direction around
        p.transform(qm::AffineTransform(-1, 0, 0, 1, 2 * cx, 0));
    return p;
}

// Contours for searches among many edges: random walks of short steps (edges that follow each
// other closely, as in a flattened path), now and then a long jump, points on a coarse grid
// (shared and collinear edges), repeated points, and contours of one and two points.
inline std::vector<std::vector<qm::Point>> randomContours(std::mt19937 &random, int points)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<qm::Point>> contours(1);
    qm::Point p(unit(random) * 100, unit(random) * 100);
    const bool onGrid = random() % 3 == 0;
    for (int i = 0; i < points; ++i) {
        const unsigned kind = random() % 100;
        if (kind < 2)
            contours.emplace_back();
        if (kind < 5)
            p = qm::Point(unit(random) * 100, unit(random) * 100);
        else if (kind < 8)
            ; // the same point again
        else
            p = p + qm::Point(unit(random) * 4 - 2, unit(random) * 4 - 2);
        contours.back().push_back(onGrid ? qm::Point(std::round(p.x / 2) * 2, std::round(p.y / 2) * 2) : p);
    }
    return contours;
}

} // namespace pathtest
