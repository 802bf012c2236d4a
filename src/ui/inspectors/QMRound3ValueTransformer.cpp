/*
 * Rounds to thousandths in both directions: 1.2346 is scaled to 1234.6 in float, rounded to 1235
 * and divided in double, giving 1.235.
 */
#include "ui/inspectors/QMRound3ValueTransformer.h"

#include <cmath>

qm::Value QMRound3ValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        const float scaled = v * 1000.0f;
        return double(std::round(scaled)) / 1000.0;
    });
}

qm::Value QMRound3ValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
