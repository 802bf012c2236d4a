#pragma once

#include <optional>

#include "platform/Rect.h"

namespace qm {

// x' = a*x + c*y + tx,  y' = b*x + d*y + ty  (the original platform's layout).
// translated/scaled/rotated prepend, as the platform's transform does: the operation
// added later applies to points first. concat(t, u) applies t, then u.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty);
    static AffineTransform scaling(double sx, double sy);
    static AffineTransform rotation(double radians);
    // Positive angles turn counter-clockwise in y-up space; multiples of 90 degrees are exact.
    static AffineTransform rotationDegrees(double degrees);
    // t applied first, then u.
    static AffineTransform concat(const AffineTransform &t, const AffineTransform &u);

    friend constexpr bool operator==(const AffineTransform &, const AffineTransform &) = default;

    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform scaled(double s) const { return scaled(s, s); }
    AffineTransform rotated(double radians) const;
    AffineTransform rotatedByDegrees(double degrees) const;
    // Prepends other: other applies to points first.
    AffineTransform prepended(const AffineTransform &other) const;
    // Appends other: other applies after this.
    AffineTransform appended(const AffineTransform &other) const;

    // Empty for singular or non-finite matrices.
    std::optional<AffineTransform> inverted() const;
    bool isIdentity() const;
    bool isFinite() const;
    bool isInvertible() const;
    double determinant() const { return a * d - b * c; }
    bool isClose(const AffineTransform &o, double tolerance = kGeometryTolerance) const;

    Point apply(Point p) const;
    Size applyToSize(Size s) const;   // linear part only
    Rect applyToRect(const Rect &r) const; // bounding box of the transformed corners
};

} // namespace qm
