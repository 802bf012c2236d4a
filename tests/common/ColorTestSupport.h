#pragma once

#include <gtest/gtest.h>

#include "platform/Color.h"

namespace qmtest {

// Each component of the colour within the tolerance of the one given.
inline void expectColor(const qm::Color &c, double r, double g, double b, double a, double tolerance = 1e-9)
{
    EXPECT_NEAR(c.red, r, tolerance);
    EXPECT_NEAR(c.green, g, tolerance);
    EXPECT_NEAR(c.blue, b, tolerance);
    EXPECT_NEAR(c.alpha, a, tolerance);
}

} // namespace qmtest
