/*
 * Code 2 gives true. On the way back true becomes 2 and false becomes 1, while null or no boolean
 * gives an empty value.
 */
#include "ui/inspectors/QMIsIOSValueTransformer.h"

qm::Value QMIsIOSValueTransformer::transformedValue(const qm::Value &value) const
{
    return testInteger(value, [](std::int64_t code) { return code == 2; });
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
