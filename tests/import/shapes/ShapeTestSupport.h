#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "import/shapes/PYArithmetics.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

namespace shapetest {

inline constexpr double kPi = std::numbers::pi;

inline double degrees(double d)
{
    return d / 180 * kPi;
}

// A closed contour as vertices with the segment that leaves each: a line, or a cubic with
// its two control points (absolute).
struct Segment {
    qm::Point start;
    std::optional<std::pair<qm::Point, qm::Point>> controls; // none for a line
};

struct Contour {
    std::vector<Segment> segments;

    // From the k-th vertex on, in the same direction.
    Contour startingAt(std::size_t k) const
    {
        Contour c;
        for (std::size_t i = 0; i < segments.size(); ++i)
            c.segments.push_back(segments[(i + k) % segments.size()]);
        return c;
    }
    // The same outline run the other way round, from the same first vertex.
    Contour reversed() const
    {
        Contour c;
        const std::size_t n = segments.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Segment &incoming = segments[(2 * n - i - 1) % n]; // from vertex n - i back
            Segment s;
            s.start = segments[(n - i) % n].start;
            if (incoming.controls)
                s.controls = std::make_pair(incoming.controls->second, incoming.controls->first);
            c.segments.push_back(s);
        }
        return c;
    }
    Contour transformed(const qm::AffineTransform &t) const
    {
        Contour c = *this;
        for (Segment &s : c.segments) {
            s.start = t.apply(s.start);
            if (s.controls)
                s.controls = std::make_pair(t.apply(s.controls->first), t.apply(s.controls->second));
        }
        return c;
    }
    // Each point moved by up to `amount` in a random direction (vertices shared by their two
    // segments move once).
    Contour jittered(std::mt19937 &random, double amount) const
    {
        std::uniform_real_distribution<double> angle(0, 2 * kPi), length(0, amount);
        auto jitter = [&](qm::Point p) {
            const double a = angle(random), r = length(random);
            return qm::Point(p.x + r * std::cos(a), p.y + r * std::sin(a));
        };
        Contour c = *this;
        for (Segment &s : c.segments) {
            s.start = jitter(s.start);
            if (s.controls)
                s.controls = std::make_pair(jitter(s.controls->first), jitter(s.controls->second));
        }
        return c;
    }
    // Vertex k and the control points beside it moved away from the centre by the fraction
    // of the vertex's distance.
    Contour pushedOut(std::size_t k, qm::Point centre, double fraction) const
    {
        Contour c = *this;
        const std::size_t n = c.segments.size();
        const qm::Point offset = PYPointMultiply(PYPointSubtract(c.segments[k].start, centre), fraction);
        c.segments[k].start = PYPointAdd(c.segments[k].start, offset);
        if (c.segments[k].controls)
            c.segments[k].controls->first = PYPointAdd(c.segments[k].controls->first, offset);
        Segment &incoming = c.segments[(k + n - 1) % n];
        if (incoming.controls)
            incoming.controls->second = PYPointAdd(incoming.controls->second, offset);
        return c;
    }
    qm::BezierPath path(bool close = true) const
    {
        qm::BezierPath p;
        p.moveTo(segments.front().start);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const qm::Point end = segments[(i + 1) % segments.size()].start;
            if (segments[i].controls)
                p.curveTo(end, segments[i].controls->first, segments[i].controls->second);
            else
                p.lineTo(end);
        }
        if (close)
            p.closePath();
        return p;
    }
};

inline Contour polygon(const std::vector<qm::Point> &points)
{
    Contour c;
    for (const qm::Point &p : points)
        c.segments.push_back({p, std::nullopt});
    return c;
}

// Points at the radii, alternating when two are given, the first straight above the centre
// turned by the rotation, counter-clockwise.
inline Contour regular(qm::Point centre, std::vector<double> radii, int count, double rotation)
{
    std::vector<qm::Point> points;
    for (int i = 0; i < count; ++i) {
        const double a = kPi / 2 + rotation + 2 * kPi * i / count;
        const double r = radii[std::size_t(i) % radii.size()];
        points.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    return polygon(points);
}

// An arc of the ellipse (a, b) about the origin from parametric angle t0 to t1 as one cubic.
inline void appendArc(Contour &c, double a, double b, double t0, double t1)
{
    const double k = 4.0 / 3.0 * std::tan((t1 - t0) / 4);
    const qm::Point p0(a * std::cos(t0), b * std::sin(t0)), p1(a * std::cos(t1), b * std::sin(t1));
    const qm::Point d0(-a * std::sin(t0), b * std::cos(t0)), d1(-a * std::sin(t1), b * std::cos(t1));
    c.segments.push_back({p0, std::make_pair(PYPointAdd(p0, PYPointMultiply(d0, k)),
                                             PYPointSubtract(p1, PYPointMultiply(d1, k)))});
}

// An ellipse of semi-axes a (along x) and b drawn as `arcs` cubic arcs starting at the
// parametric angle `start`, counter-clockwise, about the origin.
inline Contour ellipse(double a, double b, int arcs, double start = 0)
{
    Contour c;
    for (int i = 0; i < arcs; ++i)
        appendArc(c, a, b, start + 2 * kPi * i / arcs, start + 2 * kPi * (i + 1) / arcs);
    return c;
}

// A rectangle w × h with four quarter-circle corners of radius r about the origin,
// counter-clockwise, starting where the bottom side begins; sides of no length are left out.
inline Contour roundedRectangle(double w, double h, double r)
{
    Contour c;
    const double cx = w / 2 - r, cy = h / 2 - r;
    const qm::Point centres[4] = {{cx, -cy}, {cx, cy}, {-cx, cy}, {-cx, -cy}};
    for (int corner = 0; corner < 4; ++corner) {
        const double t0 = -kPi / 2 + corner * kPi / 2;
        const qm::Point sideStart(centres[(corner + 3) % 4].x + r * std::cos(t0),
                                  centres[(corner + 3) % 4].y + r * std::sin(t0));
        const qm::Point arcStart(centres[corner].x + r * std::cos(t0), centres[corner].y + r * std::sin(t0));
        if (!arcStart.isClose(sideStart, 1e-9))
            c.segments.push_back({sideStart, std::nullopt});
        Contour arc;
        appendArc(arc, r, r, t0, t0 + kPi / 2);
        Segment s = arc.segments.front();
        s.start = PYPointAdd(s.start, centres[corner]);
        s.controls = std::make_pair(PYPointAdd(s.controls->first, centres[corner]),
                                    PYPointAdd(s.controls->second, centres[corner]));
        c.segments.push_back(s);
    }
    return c;
}

inline qm::AffineTransform placement(qm::Point centre, double rotation)
{
    return qm::AffineTransform::concat(qm::AffineTransform::rotation(rotation),
                                       qm::AffineTransform::translation(centre.x, centre.y));
}

// The smallest difference of two angles modulo the period.
inline double angleDistance(double a, double b, double period)
{
    double d = std::fmod(std::fabs(a - b), period);
    return std::min(d, period - d);
}

} // namespace shapetest
