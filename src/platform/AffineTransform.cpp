/*
 * Builds 2D affine matrices, combines and inverts them, and maps points, sizes and rectangles
 * through them. The translated, scaled and rotated variants build an elementary matrix and hand it
 * to prepended, which swaps the operands of concat, so the matrix product is written out only
 * there. Methods return new values and leave the object unchanged.
 */
#include "platform/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

AffineTransform AffineTransform::translation(double tx, double ty)
{
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::scaling(double sx, double sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotation(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::rotationDegrees(double degrees)
{
    // Quarter turns are common (rotated graphics, mirrored canvases) and must stay exact,
    // or rotated boxes pick up slivers of 1e-17.
    const double turn = std::fmod(degrees, 360.0);
    // fmod leaves turn strictly between -360 and 360, so the int cast below cannot overflow. An
    // infinite or NaN angle gives NaN here and falls through to rotation.
    const double quarters = turn / 90.0;
    if (std::isfinite(turn) && quarters == std::floor(quarters)) {
        static constexpr double cosines[] = {1, 0, -1, 0};
        // The sine equals the cosine a quarter turn earlier, hence the index q + 3. For -90
        // degrees, quarters is -1, q is 3, c is cosines[3] = 0 and s is cosines[2] = -1.
        const int q = (int(quarters) % 4 + 4) % 4;
        const double c = cosines[q], s = cosines[(q + 3) % 4];
        return {c, s, -s, c, 0, 0};
    }
    return rotation(degrees * std::numbers::pi / 180.0);
}

AffineTransform AffineTransform::concat(const AffineTransform &t, const AffineTransform &u)
{
    // The translation of t passes through the linear part of u: translation(10, 0) followed by
    // scaling(2, 2) gives tx = 20.
    return {t.a * u.a + t.b * u.c,
            t.a * u.b + t.b * u.d,
            t.c * u.a + t.d * u.c,
            t.c * u.b + t.d * u.d,
            t.tx * u.a + t.ty * u.c + u.tx,
            t.tx * u.b + t.ty * u.d + u.ty};
}

AffineTransform AffineTransform::translated(double tx, double ty) const
{
    return prepended(translation(tx, ty));
}

AffineTransform AffineTransform::scaled(double sx, double sy) const
{
    return prepended(scaling(sx, sy));
}

AffineTransform AffineTransform::rotated(double radians) const
{
    return prepended(rotation(radians));
}

AffineTransform AffineTransform::rotatedByDegrees(double degrees) const
{
    return prepended(rotationDegrees(degrees));
}

AffineTransform AffineTransform::prepended(const AffineTransform &other) const
{
    return concat(other, *this);
}

AffineTransform AffineTransform::appended(const AffineTransform &other) const
{
    return concat(*this, other);
}

std::optional<AffineTransform> AffineTransform::inverted() const
{
    if (!isFinite())
        return std::nullopt;
    const double det = determinant();
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    // The translation is the negated original carried through the inverse linear part. With a = d
    // = 2, tx = 10 and the rest 0, det is 4 and the inverse has a = 0.5 and tx = -5.
    const AffineTransform inv(d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det,
                              (b * tx - a * ty) / det);
    // A nearly singular matrix can overflow here; such an inverse is no inverse.
    if (!inv.isFinite())
        return std::nullopt;
    return inv;
}

bool AffineTransform::isIdentity() const
{
    return *this == identity();
}

bool AffineTransform::isFinite() const
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)
        && std::isfinite(tx) && std::isfinite(ty);
}

bool AffineTransform::isInvertible() const
{
    return inverted().has_value();
}

bool AffineTransform::isClose(const AffineTransform &o, double tolerance) const
{
    // The comparisons are strict, so a tolerance of 0 rejects even equal matrices.
    return std::fabs(a - o.a) < tolerance && std::fabs(b - o.b) < tolerance
        && std::fabs(c - o.c) < tolerance && std::fabs(d - o.d) < tolerance
        && std::fabs(tx - o.tx) < tolerance && std::fabs(ty - o.ty) < tolerance;
}

Point AffineTransform::apply(Point p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::applyToSize(Size s) const
{
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::applyToRect(const Rect &r) const
{
    if (r.isNull())
        return Rect::null();
    const Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                        apply({r.maxX(), r.maxY()}), apply({r.minX(), r.maxY()})};
    // Which corner is extreme depends on the matrix, so all four are compared. A quarter turn
    // takes the box (0, 0, 2, 1) to (-1, 0, 1, 2).
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point &q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace qm
