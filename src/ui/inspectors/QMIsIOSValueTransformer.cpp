#include "ui/inspectors/QMIsIOSValueTransformer.h"

qm::Value QMIsIOSValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValueOf(value);
    if (!code)
        return {};
    return *code == 2;
}

qm::Value QMIsIOSValueTransformer::reverseTransformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return {};
    const std::optional<bool> on = boolValueOf(value);
    if (!on)
        return {};
    return std::int64_t(*on ? 2 : 1);
}
