/*
 * Splits a cubic by repeated interpolation; a point on the curve is the end of the first part.
 */
#include "foundation/QMPathSegment.h"

namespace qm {

namespace {

Point lerp(Point a, Point b, double t)
{
    return a + (b - a) * t;
}

} // namespace

Point QMPathSegment::pointAt(double t) const
{
    QMPathSegment first;
    split(t, &first, nullptr);
    return first.end;
}

void QMPathSegment::split(double t, QMPathSegment *first, QMPathSegment *second) const
{
    const Point p01 = lerp(start, control1, t);
    const Point p12 = lerp(control1, control2, t);
    const Point p23 = lerp(control2, end, t);
    const Point p012 = lerp(p01, p12, t);
    const Point p123 = lerp(p12, p23, t);
    // For a line from x = 0 to 8 at t = 0.5, p012 is 2, p123 is 6 and the split point is 4.
    const Point p0123 = lerp(p012, p123, t);
    if (first)
        *first = {start, p0123, p01, p012};
    if (second)
        *second = {p0123, end, p123, p23};
}

} // namespace qm
