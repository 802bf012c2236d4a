#include "ui/inspectors/QMIsNotCocoaIOSTargetValueTransformer.h"

qm::Value QMIsNotCocoaIOSTargetValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValueOf(value);
    if (!code)
        return {};
    return *code != 2 && *code != 4 && *code != 128;
}
