/*
 * Code 1 gives true. The way back knows two codes, so a 4 reads as false and false comes back as
 * 2.
 */
#include "ui/inspectors/QMIsOSXValueTransformer.h"

qm::Value QMIsOSXValueTransformer::transformedValue(const qm::Value &value) const
{
    return testInteger(value, [](std::int64_t code) { return code == 1; });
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
