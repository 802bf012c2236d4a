#include "platform/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <QDebug>
#include <QList>
#include <cairo.h>

#include "platform/GuiModule.h"

namespace qm {

namespace {

// Four cubic curves with this factor approximate a circle to within 0.03 %.
constexpr double kKappa = 0.5522847498;
// Subdivision depth bound: at most 2^16 segments per curve, whatever the numbers.
constexpr int kMaxFlattenDepth = 16;
// Containment follows the true curve more closely than drawing does.
constexpr double kContainsFlatness = 0.001;
// Largest distance of the stroker's offset curves from the true offset.
constexpr double kStrokeCurveThreshold = 0.01;

// From the point of segment a-b nearest to p, to p.
Point offsetFromSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return {p.x - (a.x + t * dx), p.y - (a.y + t * dy)};
}

// Whether both inner control points lie within flatness of the chord p0-p3: the larger of
// their distances (hypot) is not beyond it. Squared distances decide wherever they are not
// too close to call, as hypot is costly and this runs for every piece of every curve.
bool flatWithin(Point p0, Point p1, Point p2, Point p3, double flatness)
{
    const Point o1 = offsetFromSegment(p1, p0, p3), o2 = offsetFromSegment(p2, p0, p3);
    const double d1 = o1.x * o1.x + o1.y * o1.y, d2 = o2.x * o2.x + o2.y * o2.y;
    const double f2 = flatness * flatness;
    // Far beyond the rounding of the squares, and only with no overflow, underflow or NaN.
    constexpr double kMargin = 0x1p-30;
    if (flatness > 0 && std::isfinite(d1) && std::isfinite(d2) && std::isfinite(f2) && f2 > 0x1p-900) {
        if (d1 > f2 * (1 + kMargin) || d2 > f2 * (1 + kMargin))
            return false;
        if (d1 < f2 * (1 - kMargin) && d2 < f2 * (1 - kMargin))
            return true;
    }
    return !(std::max(std::hypot(o1.x, o1.y), std::hypot(o2.x, o2.y)) > flatness);
}

Point lerp(Point a, Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Appends the end points of line segments within `flatness` of the curve p0…p3; the
// curve lies in its control polygon's hull, so control points near the chord suffice.
void flattenCurve(Point p0, Point p1, Point p2, Point p3, double flatness, int depth,
                  std::vector<Point> &out)
{
    // NaN errors end the subdivision too.
    if (depth >= kMaxFlattenDepth || flatWithin(p0, p1, p2, p3, flatness)) {
        out.push_back(p3);
        return;
    }
    const Point p01 = lerp(p0, p1, 0.5), p12 = lerp(p1, p2, 0.5), p23 = lerp(p2, p3, 0.5);
    const Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5);
    const Point mid = lerp(p012, p123, 0.5);
    flattenCurve(p0, p01, p012, mid, flatness, depth + 1, out);
    flattenCurve(mid, p123, p23, p3, flatness, depth + 1, out);
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Parameters in (0, 1) where one coordinate of the cubic has a turning point.
int cubicExtrema(double p0, double p1, double p2, double p3, double roots[2])
{
    // Derivative / 3 = a t² + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    int n = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1)
            roots[n++] = t;
    };
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (!(scale > 0) || !std::isfinite(scale))
        return 0;
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0)
            keep(-c / b);
        return n;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return 0;
    const double sq = std::sqrt(disc);
    // The numerically stable form of the quadratic roots.
    const double q = -0.5 * (b + (b < 0 ? -sq : sq));
    keep(q / a);
    if (q != 0) {
        const double t = c / q;
        if (n == 0 || t != roots[0])
            keep(t);
    }
    return n;
}

// Signed crossing of the edge a→b with the ray from p to the right.
void addEdgeWinding(Point a, Point b, Point p, int &winding)
{
    if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0)
            ++winding;
    } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        --winding;
    }
}

// A curve crosses the ray as its chord does unless p lies in its control box: the curve
// and the chord then bound a region without p. Only pieces near p are subdivided.
void addCurveWinding(Point p0, Point p1, Point p2, Point p3, Point p, int depth, int &winding)
{
    const double x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    const double y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    const bool near = p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    if (!near || depth >= kMaxFlattenDepth || flatWithin(p0, p1, p2, p3, kContainsFlatness)) {
        addEdgeWinding(p0, p3, p, winding);
        return;
    }
    const Point p01 = lerp(p0, p1, 0.5), p12 = lerp(p1, p2, 0.5), p23 = lerp(p2, p3, 0.5);
    const Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5);
    const Point mid = lerp(p012, p123, 0.5);
    addCurveWinding(p0, p01, p012, mid, p, depth + 1, winding);
    addCurveWinding(mid, p123, p23, p3, p, depth + 1, winding);
}

void include(double &x0, double &y0, double &x1, double &y1, Point p)
{
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}

// QPainterPath's element types.
constexpr int kQtMoveTo = 0, kQtLineTo = 1, kQtCurveTo = 2, kQtCurveToData = 3;

QList<double> qtDashPattern(const std::vector<double> &pattern, double lineWidth)
{
    // Qt measures dashes in line widths and wants pairs; an odd pattern repeats once, as
    // the platform repeats it. A pattern without length, or with a bad entry, is solid.
    QList<double> dashes;
    double sum = 0;
    for (double d : pattern) {
        if (!(d >= 0) || !std::isfinite(d))
            return {};
        sum += d;
    }
    if (!(sum > 0) || !std::isfinite(sum))
        return {};
    const size_t n = pattern.size() % 2 ? pattern.size() * 2 : pattern.size();
    dashes.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        dashes.append(pattern[i % pattern.size()] / lineWidth);
    return dashes;
}

} // namespace

// ---------------------------------------------------------------- constructors

BezierPath BezierPath::rect(const Rect &r)
{
    // From the origin corner, counter-clockwise in y-up space.
    const Rect s = r.standardized();
    BezierPath path;
    if (s.isNull())
        return path;
    path.moveTo({s.minX(), s.minY()});
    path.lineTo({s.maxX(), s.minY()});
    path.lineTo({s.maxX(), s.maxY()});
    path.lineTo({s.minX(), s.maxY()});
    path.closePath();
    return path;
}

BezierPath BezierPath::oval(const Rect &r)
{
    // From the middle of the right side, counter-clockwise in y-up space (right, top,
    // left, bottom), four curves and a close.
    const Rect s = r.standardized();
    BezierPath path;
    if (s.isNull())
        return path;
    const double cx = s.midX(), cy = s.midY();
    const double rx = s.width() / 2, ry = s.height() / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    path.moveTo({cx + rx, cy});
    path.curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    path.curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    path.curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    path.curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    path.closePath();
    return path;
}

BezierPath BezierPath::roundedRect(const Rect &r, double xRadius, double yRadius)
{
    // Radii are limited to half the side; without both radii the rect is plain. Like the
    // platform's, the outline starts at the top-left corner and runs counter-clockwise in
    // y-up space: per corner a curve, then a line along the next side; the close draws the
    // top side.
    const Rect s = r.standardized();
    if (s.isNull())
        return BezierPath();
    const double rx = std::clamp(std::isfinite(xRadius) ? xRadius : 0.0, 0.0, s.width() / 2);
    const double ry = std::clamp(std::isfinite(yRadius) ? yRadius : 0.0, 0.0, s.height() / 2);
    if (rx <= 0 || ry <= 0)
        return rect(s);
    const double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    const double kx = rx * kKappa, ky = ry * kKappa;
    BezierPath path;
    path.moveTo({x0 + rx, y1});
    path.curveTo({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    path.lineTo({x0, y0 + ry});
    path.curveTo({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    path.lineTo({x1 - rx, y0});
    path.curveTo({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    path.lineTo({x1, y1 - ry});
    path.curveTo({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    path.closePath();
    return path;
}

// ---------------------------------------------------------------- mutators

void BezierPath::moveTo(Point p)
{
    PathElement e;
    e.type = PathElementType::MoveTo;
    e.points[0] = p;
    m_subpathStart = int(m_elements.size());
    m_elements.push_back(e);
}

void BezierPath::beginSegment(Point firstPoint)
{
    // After a close the next segment starts a new subpath at the closed one's first point,
    // with a move of its own, as the platform's path does. The platform refuses a segment
    // on an empty path; here it starts at the segment's first point, as Cairo does.
    if (m_elements.empty())
        moveTo(firstPoint);
    else if (m_elements.back().type == PathElementType::ClosePath)
        moveTo(m_elements.back().points[0]);
}

void BezierPath::lineTo(Point p)
{
    beginSegment(p);
    PathElement e;
    e.type = PathElementType::LineTo;
    e.points[0] = p;
    m_elements.push_back(e);
}

void BezierPath::curveTo(Point end, Point control1, Point control2)
{
    beginSegment(control1);
    PathElement e;
    e.type = PathElementType::CurveTo;
    e.points[0] = control1;
    e.points[1] = control2;
    e.points[2] = end;
    m_elements.push_back(e);
}

void BezierPath::closePath()
{
    // Nothing to close on an empty path or right after a close.
    if (m_elements.empty() || m_elements.back().type == PathElementType::ClosePath)
        return;
    PathElement e;
    e.type = PathElementType::ClosePath;
    e.points[0] = m_elements[size_t(m_subpathStart)].points[0];
    m_elements.push_back(e);
}

void BezierPath::appendBezierPathWithArcWithCenter(Point center, double radius, double startAngle,
                                                   double endAngle, bool clockwise)
{
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius))
        return;
    double sweep = endAngle - startAngle;
    // PostScript's rule for the end angle; more than a full turn is cut to one.
    if (clockwise)
        sweep = sweep > 0 ? std::fmod(sweep, 360.0) - (std::fmod(sweep, 360.0) > 0 ? 360 : 0)
                          : std::max(sweep, -360.0);
    else
        sweep = sweep < 0 ? std::fmod(sweep, 360.0) + (std::fmod(sweep, 360.0) < 0 ? 360 : 0)
                          : std::min(sweep, 360.0);
    const double toRadians = std::numbers::pi / 180.0;
    auto at = [&](double degrees) {
        const double a = degrees * toRadians;
        return Point(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    };
    const Point start = at(startAngle);
    if (m_elements.empty())
        moveTo(start);
    else
        lineTo(start);
    const int pieces = int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9));
    if (pieces <= 0)
        return;
    const double step = sweep / pieces;
    // Control arms of 4/3 tan(θ/4) radii keep each piece within 0.03 % of the circle.
    const double arm = radius * 4.0 / 3.0 * std::tan(step * toRadians / 4);
    double angle = startAngle;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = angle * toRadians, a1 = (angle + step) * toRadians;
        const Point p0 = at(angle), p1 = at(angle + step);
        const Point c1(p0.x - arm * std::sin(a0), p0.y + arm * std::cos(a0));
        const Point c2(p1.x + arm * std::sin(a1), p1.y - arm * std::cos(a1));
        curveTo(p1, c1, c2);
        angle += step;
    }
}

void BezierPath::append(const BezierPath &other)
{
    if (other.m_elements.empty())
        return;
    const int offset = int(m_elements.size());
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    m_subpathStart = offset + other.m_subpathStart;
}

void BezierPath::transform(const AffineTransform &t)
{
    for (PathElement &e : m_elements) {
        for (int i = 0; i < e.pointCount(); ++i)
            e.points[i] = t.apply(e.points[i]);
    }
}

BezierPath BezierPath::transformed(const AffineTransform &t) const
{
    BezierPath copy = *this;
    copy.transform(t);
    return copy;
}

void BezierPath::setElementPoints(int index, const Point *points)
{
    if (index < 0 || index >= elementCount() || !points)
        return;
    PathElement &e = m_elements[size_t(index)];
    switch (e.type) {
    case PathElementType::ClosePath:
        return; // a close has no point of its own
    case PathElementType::CurveTo:
        std::copy(points, points + 3, e.points);
        return;
    case PathElementType::LineTo:
        e.points[0] = points[0];
        return;
    case PathElementType::MoveTo:
        e.points[0] = points[0];
        // The closes of this subpath return to the new start.
        for (size_t i = size_t(index) + 1; i < m_elements.size(); ++i) {
            if (m_elements[i].type == PathElementType::MoveTo)
                break;
            if (m_elements[i].type == PathElementType::ClosePath)
                m_elements[i].points[0] = points[0];
        }
        return;
    }
}

void BezierPath::removeAllPoints()
{
    m_elements.clear();
    m_subpathStart = -1;
}

void BezierPath::reserve(int elementCount)
{
    if (elementCount > 0)
        m_elements.reserve(size_t(elementCount));
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase)
{
    m_dash = std::move(pattern);
    m_dashPhase = phase;
}

void BezierPath::copyAttributesFrom(const BezierPath &other)
{
    m_windingRule = other.m_windingRule;
    m_flatness = other.m_flatness;
    m_lineWidth = other.m_lineWidth;
    m_lineCap = other.m_lineCap;
    m_lineJoin = other.m_lineJoin;
    m_miterLimit = other.m_miterLimit;
    m_dash = other.m_dash;
    m_dashPhase = other.m_dashPhase;
}

// ---------------------------------------------------------------- access

bool operator==(const BezierPath &a, const BezierPath &b)
{
    return a.m_elements == b.m_elements && a.m_windingRule == b.m_windingRule
        && a.m_flatness == b.m_flatness && a.m_lineWidth == b.m_lineWidth
        && a.m_lineCap == b.m_lineCap && a.m_lineJoin == b.m_lineJoin
        && a.m_miterLimit == b.m_miterLimit && a.m_dash == b.m_dash
        && a.m_dashPhase == b.m_dashPhase;
}

Point BezierPath::currentPoint() const
{
    if (m_elements.empty())
        return {};
    return m_elements.back().endPoint();
}

// ---------------------------------------------------------------- geometry

Rect BezierPath::bounds() const
{
    if (m_elements.empty())
        return Rect::null();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    Point current;
    for (const PathElement &e : m_elements) {
        if (e.type == PathElementType::CurveTo) {
            const Point &c1 = e.points[0], &c2 = e.points[1], &end = e.points[2];
            double ts[2];
            const int nx = cubicExtrema(current.x, c1.x, c2.x, end.x, ts);
            for (int i = 0; i < nx; ++i)
                include(x0, y0, x1, y1,
                        {cubicAt(current.x, c1.x, c2.x, end.x, ts[i]), end.y});
            const int ny = cubicExtrema(current.y, c1.y, c2.y, end.y, ts);
            for (int i = 0; i < ny; ++i)
                include(x0, y0, x1, y1,
                        {end.x, cubicAt(current.y, c1.y, c2.y, end.y, ts[i])});
        }
        current = e.endPoint();
        include(x0, y0, x1, y1, current);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect BezierPath::drawnBounds() const
{
    BezierPath drawn;
    std::optional<Point> pending;
    for (const PathElement &e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            pending = e.points[0];
            break;
        case PathElementType::LineTo:
        case PathElementType::CurveTo:
            if (pending) {
                drawn.moveTo(*pending);
                pending.reset();
            }
            if (e.type == PathElementType::LineTo)
                drawn.lineTo(e.points[0]);
            else
                drawn.curveTo(e.points[2], e.points[0], e.points[1]);
            break;
        case PathElementType::ClosePath:
            if (!drawn.isEmpty())
                drawn.closePath();
            break;
        }
    }
    return drawn.bounds();
}

Rect BezierPath::controlPointBounds() const
{
    if (m_elements.empty())
        return Rect::null();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const PathElement &e : m_elements) {
        for (int i = 0; i < e.pointCount(); ++i)
            include(x0, y0, x1, y1, e.points[i]);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void BezierPath::flattenCubic(Point p0, Point p1, Point p2, Point p3, double flatness, std::vector<Point> &points)
{
    // Too small or broken flatness values would only ask for more segments.
    if (!(flatness >= kGeometryTolerance))
        flatness = kGeometryTolerance;
    flattenCurve(p0, p1, p2, p3, flatness, 0, points);
}

BezierPath BezierPath::flattenedWithin(double flatness) const
{
    BezierPath out;
    out.copyAttributesFrom(*this);
    out.m_elements.reserve(m_elements.size());
    std::vector<Point> points;
    Point current;
    for (const PathElement &e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            out.moveTo(e.points[0]);
            break;
        case PathElementType::LineTo:
            out.lineTo(e.points[0]);
            break;
        case PathElementType::CurveTo:
            points.clear();
            flattenCubic(current, e.points[0], e.points[1], e.points[2], flatness, points);
            for (const Point &p : points)
                out.lineTo(p);
            break;
        case PathElementType::ClosePath:
            out.closePath();
            break;
        }
        current = e.endPoint();
    }
    return out;
}

BezierPath BezierPath::flattened() const
{
    return flattenedWithin(m_flatness);
}

bool BezierPath::contains(Point p) const
{
    if (m_elements.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    // Winding number of a ray to the right; every subpath counts as closed, as in filling.
    int winding = 0;
    Point start, current;
    for (const PathElement &e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            addEdgeWinding(current, start, p, winding);
            start = current = e.points[0];
            break;
        case PathElementType::LineTo:
            addEdgeWinding(current, e.points[0], p, winding);
            current = e.points[0];
            break;
        case PathElementType::CurveTo:
            addCurveWinding(current, e.points[0], e.points[1], e.points[2], p, 0, winding);
            current = e.points[2];
            break;
        case PathElementType::ClosePath:
            addEdgeWinding(current, start, p, winding);
            current = start;
            break;
        }
    }
    addEdgeWinding(current, start, p, winding);
    return m_windingRule == WindingRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
}

BezierPath BezierPath::strokeOutline() const
{
    BezierPath result;
    // Qt strokes a width of 0 as a hairline of 1; here it strokes nothing.
    if (m_elements.empty() || !(m_lineWidth > 0) || !std::isfinite(m_lineWidth))
        return result;
    QString failure;
    const GuiModule *module = loadGuiModule(&failure);
    if (!module) {
        qWarning("A stroke cannot be outlined: %s", qPrintable(failure));
        return result;
    }
    GuiStroke stroke;
    stroke.width = m_lineWidth;
    // Qt's default (0.25) puts offset curves visibly off at high zoom.
    stroke.curveThreshold = kStrokeCurveThreshold;
    switch (m_lineCap) {
    case LineCap::Butt: stroke.cap = Qt::FlatCap; break;
    case LineCap::Round: stroke.cap = Qt::RoundCap; break;
    case LineCap::Square: stroke.cap = Qt::SquareCap; break;
    }
    switch (m_lineJoin) {
    // Beyond the limit a miter becomes a bevel, as in SVG.
    case LineJoin::Miter: stroke.join = Qt::SvgMiterJoin; break;
    case LineJoin::Round: stroke.join = Qt::RoundJoin; break;
    case LineJoin::Bevel: stroke.join = Qt::BevelJoin; break;
    }
    stroke.miterLimit = std::isfinite(m_miterLimit) && m_miterLimit >= 1 ? m_miterLimit : 1.0;
    stroke.dashes = qtDashPattern(m_dash, m_lineWidth);
    if (!stroke.dashes.isEmpty())
        stroke.dashOffset = std::isfinite(m_dashPhase) ? m_dashPhase / m_lineWidth : 0;
    std::vector<GuiPathSegment> segments;
    segments.reserve(m_elements.size());
    for (const PathElement &e : m_elements) {
        GuiPathSegment segment;
        segment.kind = int(e.type == PathElementType::MoveTo ? 0 : e.type == PathElementType::LineTo ? 1
                           : e.type == PathElementType::CurveTo ? 2 : 3);
        for (int i = 0; i < 3; ++i) {
            segment.points[2 * i] = e.points[i].x;
            segment.points[2 * i + 1] = e.points[i].y;
        }
        segments.push_back(segment);
    }
    result = fromQtPathPoints(module->strokeOutline(segments, m_windingRule == WindingRule::EvenOdd, stroke), false);
    result.setWindingRule(WindingRule::NonZero);
    return result;
}

// ---------------------------------------------------------------- conversions

void BezierPath::addToCairo(cairo_t *cr) const
{
    if (!cr)
        return;
    for (const PathElement &e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                           e.points[2].x, e.points[2].y);
            break;
        case PathElementType::ClosePath:
            cairo_close_path(cr);
            break;
        }
    }
}

BezierPath BezierPath::fromCairoPath(const cairo_path_t *path)
{
    BezierPath out;
    if (!path || path->status != CAIRO_STATUS_SUCCESS || !path->data || path->num_data <= 0)
        return out;
    out.m_elements.reserve(size_t(path->num_data) / 2);
    for (int i = 0; i < path->num_data;) {
        const cairo_path_data_t &header = path->data[i];
        const int length = header.header.length;
        if (length < 1 || length > path->num_data - i)
            break;
        auto point = [&](int k) -> Point {
            return k < length ? Point(path->data[i + k].point.x, path->data[i + k].point.y)
                              : Point();
        };
        switch (header.header.type) {
        case CAIRO_PATH_MOVE_TO: {
            // Cairo follows every close with a move to the subpath's start; on its own (last,
            // or before another move) that move is Cairo's, not the drawing's.
            const bool afterClose = !out.m_elements.empty()
                && out.m_elements.back().type == PathElementType::ClosePath
                && out.m_elements.back().points[0] == point(1);
            const int next = i + length;
            const bool alone = next >= path->num_data
                || path->data[next].header.type == CAIRO_PATH_MOVE_TO;
            if (!(afterClose && alone))
                out.moveTo(point(1));
            break;
        }
        case CAIRO_PATH_LINE_TO:
            out.lineTo(point(1));
            break;
        case CAIRO_PATH_CURVE_TO:
            out.curveTo(point(3), point(1), point(2));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            out.closePath();
            break;
        }
        i += length;
    }
    return out;
}

BezierPath BezierPath::fromQtPathPoints(const std::vector<GuiPathPoint> &points, bool evenOdd)
{
    // Qt has no close element: closing adds a line back to the start when needed. A subpath
    // that ends on its start point therefore reads back as closed, its final line (if it
    // is one) becoming the close.
    BezierPath out;
    out.setWindingRule(evenOdd ? WindingRule::EvenOdd : WindingRule::NonZero);
    const int count = int(points.size());
    out.m_elements.reserve(size_t(std::max(count, 0)));
    int segments = 0;
    auto endSubpath = [&] {
        if (segments == 0 || out.m_elements.empty())
            return;
        PathElement &last = out.m_elements.back();
        const Point start = out.m_elements[size_t(out.m_subpathStart)].points[0];
        if (last.endPoint() != start)
            return;
        if (last.type == PathElementType::LineTo) {
            if (segments < 2)
                return;
            out.m_elements.pop_back();
        }
        out.closePath();
    };
    for (int i = 0; i < count; ++i) {
        const GuiPathPoint &e = points[size_t(i)];
        switch (e.type) {
        case kQtMoveTo:
            endSubpath();
            segments = 0;
            out.moveTo({e.x, e.y});
            break;
        case kQtLineTo:
            out.lineTo({e.x, e.y});
            ++segments;
            break;
        case kQtCurveTo:
            if (i + 2 < count && points[size_t(i + 1)].type == kQtCurveToData
                && points[size_t(i + 2)].type == kQtCurveToData) {
                const GuiPathPoint &c2 = points[size_t(i + 1)], &end = points[size_t(i + 2)];
                out.curveTo({end.x, end.y}, {e.x, e.y}, {c2.x, c2.y});
                ++segments;
                i += 2;
            }
            break;
        default:
            break; // curve data only as part of a curve
        }
    }
    endSubpath();
    return out;
}

} // namespace qm
