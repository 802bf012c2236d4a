/*
 * Compares points: closeness checks each axis separately against a strict bound, while distance is
 * Euclidean.
 */
#include "platform/Point.h"

#include <cmath>

namespace qm {

bool Point::isClose(const Point &o, double tolerance) const
{
    return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
}

double Point::distanceTo(const Point &o) const
{
    return std::hypot(x - o.x, y - o.y);
}

} // namespace qm
