/*
 * Tests for any of the bits 8, 16 and 32: 20 gives true, 4 false.
 */
#include "ui/controls/QMHasFixedYAxisTransformer.h"

qm::Value QMHasFixedYAxisTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValue(value);
    if (!code)
        return {};
    return (*code & 0x38) != 0;
}
