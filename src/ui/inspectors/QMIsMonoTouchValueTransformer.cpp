/*
 * Code 4 gives true; the shared testInteger does the reading.
 */
#include "ui/inspectors/QMIsMonoTouchValueTransformer.h"

qm::Value QMIsMonoTouchValueTransformer::transformedValue(const qm::Value &value) const
{
    return testInteger(value, [](std::int64_t code) { return code == 4; });
}
