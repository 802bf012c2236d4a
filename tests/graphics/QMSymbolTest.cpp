#include <gtest/gtest.h>

#include "graphics/QMSymbol.h"

namespace {

TEST(QMSymbol, MigratesVirtualPropertyKeysOfVersion22000)
{
    const std::pair<const char *, const char *> cases[] = {
        {"VIRTUAL_color__value", "VIRTUAL__color"},
        {"VIRTUAL_origin__x", "VIRTUAL__origin__x"},
        {"VIRTUAL__color", "VIRTUAL__color"},        // already new: kept
        {"VIRTUAL__size__value", "VIRTUAL__size"},
        {"other__value", "other"},
        {"VIRTUAL_", "VIRTUAL__"},
    };
    for (const auto &[oldKey, newKey] : cases)
        EXPECT_EQ(QMSymbol::migratedVirtualPropertyKey(oldKey), newKey) << oldKey;
}

} // namespace
