#include <gtest/gtest.h>

#include "platform/DrawingContext.h"

using namespace qm;

TEST(DrawingContext, Smoke)
{
    auto dc = DrawingContext::makeBitmap(10, 10, 1);
    ASSERT_TRUE(dc);
    dc->setFillColor(Color{1, 0, 0, 1});
    dc->fillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(dc->pixelAt(0, 9), 0xffff0000u);
    EXPECT_EQ(dc->pixelAt(0, 0), 0u);
}
