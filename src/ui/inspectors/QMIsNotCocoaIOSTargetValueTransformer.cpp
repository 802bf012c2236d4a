/*
 * Three codes, 2, 4 and 128, give false; 1, for example, gives true.
 */
#include "ui/inspectors/QMIsNotCocoaIOSTargetValueTransformer.h"

qm::Value QMIsNotCocoaIOSTargetValueTransformer::transformedValue(const qm::Value &value) const
{
    return testInteger(value, [](std::int64_t code) { return code != 2 && code != 4 && code != 128; });
}
