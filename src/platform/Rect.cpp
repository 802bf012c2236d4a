/*
 * Rectangle arithmetic on an origin and a size that may be negative. The edge methods absorb the
 * sign of the size, and union, intersection and containment are computed from those edges, so they
 * accept rects in either form. Null rects are sorted out before the arithmetic, because their
 * infinite origin would otherwise spread into the results.
 */
#include "platform/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// The platform's infinite rect: the largest rect whose size is still finite.
constexpr double kInfiniteSize = std::numeric_limits<double>::max();
// Half the size below zero, so the far edge, origin plus size, is finite as well.
constexpr double kInfiniteOrigin = -kInfiniteSize / 2;
} // namespace

Rect Rect::null()
{
    return Rect(kInf, kInf, 0, 0);
}

Rect Rect::infinite()
{
    return Rect(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize);
}

Rect Rect::fromPoints(Point a, Point b)
{
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool Rect::isNull() const
{
    // One infinite coordinate is enough; standardized() turns such a rect into the one null()
    // gives.
    return origin.x == kInf || origin.y == kInf;
}

bool Rect::isEmpty() const
{
    // A negative size is not empty: a width of -4 still spans four units.
    return isNull() || size.width == 0 || size.height == 0;
}

bool Rect::isInfinite() const
{
    return origin.x == kInfiniteOrigin && origin.y == kInfiniteOrigin && size.width == kInfiniteSize
        && size.height == kInfiniteSize;
}

double Rect::minX() const
{
    return size.width < 0 ? origin.x + size.width : origin.x;
}

double Rect::maxX() const
{
    return size.width < 0 ? origin.x : origin.x + size.width;
}

double Rect::midX() const
{
    // Holds for a negative width too: origin 10 and width -4 give 8, midway between 6 and 10.
    return origin.x + size.width / 2;
}

double Rect::minY() const
{
    return size.height < 0 ? origin.y + size.height : origin.y;
}

double Rect::maxY() const
{
    return size.height < 0 ? origin.y : origin.y + size.height;
}

double Rect::midY() const
{
    return origin.y + size.height / 2;
}

double Rect::width() const
{
    return std::fabs(size.width);
}

double Rect::height() const
{
    return std::fabs(size.height);
}

Point Rect::center() const
{
    return {midX(), midY()};
}

Rect Rect::standardized() const
{
    if (isNull())
        return null();
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const
{
    if (isNull())
        return null();
    const double x0 = std::floor(minX()), y0 = std::floor(minY());
    // The size comes from the rounded edges, not from rounding the size: x 0.5 with width 1 spans
    // 0.5 to 1.5 and becomes 0 to 2.
    const double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect &o) const
{
    // Without this the far edge would be infinite, and so would the size of the union.
    if (isNull())
        return o.standardized();
    if (o.isNull())
        return standardized();
    const double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    const double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect &o) const
{
    if (isNull() || o.isNull())
        return null();
    // For x spans 0 to 4 and 4 to 6, both x0 and x1 are 4: the width is zero, so intersects()
    // answers false although the result is not null.
    const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rects that only touch meet in a rect of zero width or height; apart, in nothing.
    if (!(x0 <= x1 && y0 <= y1))
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect &o) const
{
    return !intersection(o).isEmpty();
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A height of 4 inset by 2 leaves 0 and is kept; inset by 3 it leaves -2 and gives null.
    if (!(r.size.width >= 0 && r.size.height >= 0))
        return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    // The size keeps its sign here, unlike in insetBy().
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

bool Rect::contains(Point p) const
{
    if (isNull())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::containsRect(const Rect &o) const
{
    if (o.isNull())
        return true;
    // Comes after the test of the other rect, so a null rect contains another null rect.
    if (isNull())
        return false;
    return o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY() && o.maxY() <= maxY();
}

bool Rect::isClose(const Rect &o, double tolerance) const
{
    // Infinity minus infinity is not a number and fails every comparison, so two null rects would
    // never count as close.
    if (isNull() || o.isNull())
        return isNull() && o.isNull();
    const Rect a = standardized(), b = o.standardized();
    return a.origin.isClose(b.origin, tolerance) && a.size.isClose(b.size, tolerance);
}

} // namespace qm
