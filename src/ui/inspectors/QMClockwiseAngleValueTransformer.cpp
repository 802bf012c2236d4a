/*
 * Flips the direction of an angle: 90 becomes 270 and 270 becomes 90, so one formula serves both
 * ways.
 */
#include "ui/inspectors/QMClockwiseAngleValueTransformer.h"

#include <cmath>

qm::Value QMClockwiseAngleValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        return std::fmod(360.0f - v, 360.0f);
    });
}

qm::Value QMClockwiseAngleValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
