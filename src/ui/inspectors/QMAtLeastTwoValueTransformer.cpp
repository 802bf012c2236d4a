/*
 * Null counts as false, while a value without a float form gives an empty result.
 */
#include "ui/inspectors/QMAtLeastTwoValueTransformer.h"

qm::Value QMAtLeastTwoValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<float> v = floatValueOf(value);
    if (!v)
        return {};
    return *v >= 2.0f;
}
