/*
 * Compares two sizes for near equality, each dimension within the tolerance.
 */
#include "platform/Size.h"

#include <cmath>

namespace qm {

bool Size::isClose(const Size &o, double tolerance) const
{
    return std::fabs(width - o.width) < tolerance && std::fabs(height - o.height) < tolerance;
}

} // namespace qm
