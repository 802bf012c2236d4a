/*
 * Checks that points 0.0009 apart on each axis count as close and that 0.0011 is too far.
 */
#include <gtest/gtest.h>

#include "platform/Point.h"

TEST(Point, ClosenessUsesStrictTolerance)
{
    EXPECT_TRUE(qm::Point(1, 1).isClose({1.0009, 0.9991}));
    EXPECT_FALSE(qm::Point(1, 1).isClose({1.0011, 1}));
}
