/*
 * Converts by 90 - v in both directions, each adding one turn when its result falls too low.
 */
#include "ui/inspectors/QMAngleValueTransformer.h"

#include <cmath>

qm::Value QMAngleValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        float r = 90.0f - v;
        // 120 gives -30, shown as 330.
        if (r < 0)
            r += 360.0f;
        return r;
    });
}

qm::Value QMAngleValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        // 270 gives -180, returned as 180; 300 gives -210, returned as 150.
        float r = 90.0f - v;
        // -180 itself (and what rounding left next to it) shows as 180.
        if (r < -180.0f || std::fabs(r + 180.0f) <= 0.001f)
            r += 360.0f;
        return r;
    });
}
