#include "ui/inspectors/QMIsOSXValueTransformer.h"

qm::Value QMIsOSXValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValueOf(value);
    if (!code)
        return {};
    return *code == 1;
}

qm::Value QMIsOSXValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<bool> on = boolValueOf(value);
    if (!on)
        return {};
    return std::int64_t(*on ? 1 : 2);
}
