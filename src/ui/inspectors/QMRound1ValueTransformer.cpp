#include "ui/inspectors/QMRound1ValueTransformer.h"

#include <cmath>

qm::Value QMRound1ValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<float> v = floatValueOf(value);
    if (!v)
        return {};
    const float scaled = *v * 10.0f;
    return double(std::round(scaled)) / 10.0;
}

qm::Value QMRound1ValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    return transformedValue(value);
}
