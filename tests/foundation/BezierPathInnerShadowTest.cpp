#include <gtest/gtest.h>

#include "foundation/BezierPathInnerShadow.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// Alpha of the pixel at a y-up point of a 100 x 100 bitmap.
int alphaAt(const DrawingContext &c, double x, double y)
{
    return int(c.pixelAt(int(x), int(100 - y)) >> 24);
}

} // namespace

TEST(BezierPathInnerShadow, ColourStaysAlongTheEdgesFacingAwayFromTheOffset)
{
    auto context = DrawingContext::makeBitmap(100, 100);
    ASSERT_TRUE(context);
    Shadow shadow;
    shadow.offset = Size(0, -6); // cast downwards
    shadow.blurRadius = 0;
    shadow.color = Color::rgb(1, 0, 0, 0.5);
    drawInnerShadow(BezierPath::rect(Rect(20, 20, 60, 60)), *context, &shadow);

    EXPECT_NEAR(alphaAt(*context, 50, 77), 128, 2); // the top band, at the shadow's alpha
    EXPECT_EQ(context->pixelAt(50, 100 - 77) & 0xff, 0u); // red: no blue
    EXPECT_EQ(alphaAt(*context, 50, 50), 0);        // the middle
    EXPECT_EQ(alphaAt(*context, 50, 22), 0);        // the bottom edge faces the offset
    EXPECT_EQ(alphaAt(*context, 50, 85), 0);        // outside the path
    EXPECT_EQ(alphaAt(*context, 50, 10), 0);        // where the shadow would fall outside
    EXPECT_EQ(context->gStateDepth(), 0);
}

TEST(BezierPathInnerShadow, NothingWithoutAShadow)
{
    auto context = DrawingContext::makeBitmap(100, 100);
    ASSERT_TRUE(context);
    drawInnerShadow(BezierPath::rect(Rect(20, 20, 60, 60)), *context, nullptr, 2);
    for (int y = 0; y < 100; y += 10)
        for (int x = 0; x < 100; x += 10)
            EXPECT_EQ(context->pixelAt(x, y), 0u);
}

// Bitmaps holding the tiles of a larger picture: along the edge a tile shares with its
// neighbour the path goes on, so there is no band there.
TEST(BezierPathInnerShadow, NoBandWhereThePathGoesOnPastTheBitmap)
{
    Shadow shadow;
    shadow.offset = Size(0, -6);
    shadow.color = Color::rgb(1, 0, 0, 1);
    const BezierPath path = BezierPath::rect(Rect(20, 20, 60, 140));
    for (int row : {0, 1}) {
        auto tile = DrawingContext::makeBitmap(100, 100);
        ASSERT_TRUE(tile);
        tile->translateCTM(0, -100 * row);
        drawInnerShadow(path, *tile, &shadow);
        EXPECT_EQ(alphaAt(*tile, 50, 97), 0) << row;  // the path goes on above the bottom tile
        EXPECT_EQ(alphaAt(*tile, 50, 3), 0) << row;                  // and below the top one
        EXPECT_EQ(alphaAt(*tile, 50, 57), row == 1 ? 255 : 0) << row; // the top band, at 160 − 100
    }
}
