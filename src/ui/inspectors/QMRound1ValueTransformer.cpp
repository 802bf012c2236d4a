/*
 * Rounds to tenths in both directions: 2.34 is scaled to 23.4 in float, rounded to 23 and divided
 * in double, giving 2.3.
 */
#include "ui/inspectors/QMRound1ValueTransformer.h"

#include <cmath>

qm::Value QMRound1ValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        const float scaled = v * 10.0f;
        return double(std::round(scaled)) / 10.0;
    });
}

qm::Value QMRound1ValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
