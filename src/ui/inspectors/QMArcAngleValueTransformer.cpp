/*
 * Subtracts from 90 without wrapping: 450 becomes -360, and the same step turns -360 into 450.
 */
#include "ui/inspectors/QMArcAngleValueTransformer.h"

qm::Value QMArcAngleValueTransformer::transformedValue(const qm::Value &value) const
{
    return mapFloat(value, [](float v) {
        return 90.0f - v;
    });
}

qm::Value QMArcAngleValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
