#include "ui/inspectors/QMIsMonoTouchValueTransformer.h"

qm::Value QMIsMonoTouchValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValueOf(value);
    if (!code)
        return {};
    return *code == 4;
}
