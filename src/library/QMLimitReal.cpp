/*
 * Passes finite values through unchanged and turns the others into 0.
 */
#include "library/QMLimitReal.h"

#include <cmath>

qm::Value QMLimitReal::limitValue(const qm::Value &value) const
{
    if (!std::isfinite(value.toDouble()))
        return qm::Value(0);
    return value;
}
