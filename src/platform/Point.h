#pragma once

namespace qm {

// Geometric comparisons across the model use this tolerance.
inline constexpr double kGeometryTolerance = 0.001;

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(const Point &, const Point &) = default;
    constexpr Point operator+(const Point &o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(const Point &o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double s) const { return {x * s, y * s}; }

    // Both coordinates differ by less than the tolerance.
    bool isClose(const Point &o, double tolerance = kGeometryTolerance) const;
    double distanceTo(const Point &o) const;
};

} // namespace qm
