#pragma once

#include "platform/Size.h"

namespace qm {

// A rectangle with the original platform's semantics: the null rect (infinite origin) is
// the identity of union and the result of a failed intersection; operations work on the
// standardised rect (non-negative size).
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    static Rect null();
    static Rect zero() { return {}; }
    static Rect infinite();
    // Smallest rect holding both points.
    static Rect fromPoints(Point a, Point b);

    friend constexpr bool operator==(const Rect &, const Rect &) = default;

    bool isNull() const;
    bool isEmpty() const;     // null, or zero width or height
    bool isInfinite() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;     // of the standardised rect
    double height() const;
    Point center() const;

    Rect standardized() const;
    // Outward to whole numbers: origin floored, far edges ceiled; null stays null.
    Rect integral() const;
    // Null rects are ignored; empty ones still count as a place.
    Rect unionWith(const Rect &o) const;
    // Null when apart; rects that only touch meet in a rect of zero width or height.
    Rect intersection(const Rect &o) const;
    bool intersects(const Rect &o) const;  // the intersection has an area
    // Negative insets grow the rect; insetting past empty gives the null rect.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    bool contains(Point p) const;          // min edges inclusive, max edges exclusive
    bool containsRect(const Rect &o) const;
    bool isClose(const Rect &o, double tolerance = kGeometryTolerance) const;
};

} // namespace qm
