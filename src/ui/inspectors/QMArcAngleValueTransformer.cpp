#include "ui/inspectors/QMArcAngleValueTransformer.h"

qm::Value QMArcAngleValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<float> v = floatValueOf(value);
    if (!v)
        return {};
    return 90.0f - *v;
}

qm::Value QMArcAngleValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
