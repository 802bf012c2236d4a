/*
 * Evaluates a cubic Bézier curve as a function of time: it solves the x polynomial for the curve
 * parameter by Newton's method, then puts that parameter into the y polynomial.
 */
#include "foundation/QMTransitionSegment.h"

#include <cmath>

namespace {

double cubic(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double cubicDerivative(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

} // namespace

double QMTransitionSegment::valueAtTime(double time) const
{
    const double span = end.x - start.x;
    if (!(span != 0) || !std::isfinite(span))
        return end.y;
    double t = (time - start.x) / span;
    for (int step = 0; step < 5; ++step) {
        const double slope = cubicDerivative(start.x, control1.x, control2.x, end.x, t);
        // A flat or non-finite slope would turn the next step into infinity or NaN, so the last
        // parameter stands.
        if (slope == 0 || !std::isfinite(slope))
            break;
        t -= (cubic(start.x, control1.x, control2.x, end.x, t) - time) / slope;
    }
    return cubic(start.y, control1.y, control2.y, end.y, t);
}
