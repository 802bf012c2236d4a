#include "ui/inspectors/QMNegateValueTransformer.h"

qm::Value QMNegateValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<float> v = floatValueOf(value);
    if (!v)
        return {};
    const float r = -*v;
    return r == 0.0f ? 0.0f : r;
}

qm::Value QMNegateValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
