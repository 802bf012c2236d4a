#include "ui/controls/QMHasGarbageCollectionTransformer.h"

qm::Value QMHasGarbageCollectionTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    const std::optional<std::int64_t> code = integerValue(value);
    if (!code)
        return {};
    // The web bits count in any combination; C# and Swift only as single targets.
    return (*code & 0x38) != 0 || *code == 4 || *code == 64 || *code == 128;
}
