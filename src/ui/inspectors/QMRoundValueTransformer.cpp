#include "ui/inspectors/QMRoundValueTransformer.h"

#include <cmath>

qm::Value QMRoundValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<float> v = floatValueOf(value);
    if (!v)
        return {};
    return double(std::round(*v));
}

qm::Value QMRoundValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
