#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/AffineTransform.h"

using qm::AffineTransform;
using qm::Point;
using qm::Rect;

TEST(AffineTransform, LaterOperationsApplyToPointsFirst)
{
    const Point p(1, 2);
    // Translate, then scale: the scale reaches the point first.
    const Point a = AffineTransform().translated(10, 20).scaled(2, 3).apply(p);
    EXPECT_EQ(a, Point(12, 26));
    // Scale, then translate: the translation reaches the point first.
    const Point b = AffineTransform().scaled(2, 3).translated(10, 20).apply(p);
    EXPECT_EQ(b, Point(22, 66));

    const Point r = AffineTransform().translated(5, 0).rotated(M_PI / 2).apply({1, 0});
    EXPECT_TRUE(r.isClose({5, 1})) << r.x << ", " << r.y;
}

TEST(AffineTransform, ConcatAppliesFirstOperandFirst)
{
    const auto t = AffineTransform::translation(10, 0);
    const auto s = AffineTransform::scaling(2, 2);
    EXPECT_EQ(AffineTransform::concat(t, s).apply({1, 1}), Point(22, 2));
    EXPECT_EQ(AffineTransform::concat(s, t).apply({1, 1}), Point(12, 2));
    EXPECT_EQ(t.appended(s), AffineTransform::concat(t, s));
    EXPECT_EQ(t.prepended(s), AffineTransform::concat(s, t));
}

TEST(AffineTransform, InversionUndoesAndRefusesBrokenMatrices)
{
    const AffineTransform t = AffineTransform().translated(3, -4).rotated(0.7).scaled(2, 0.5);
    const auto inv = t.inverted();
    ASSERT_TRUE(inv);
    EXPECT_TRUE(AffineTransform::concat(t, *inv).isClose(AffineTransform::identity()));
    const Point back = inv->apply(t.apply({7, 9}));
    EXPECT_TRUE(back.isClose({7, 9}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AffineTransform refused[] = {
        AffineTransform::scaling(0, 1),
        AffineTransform(1, 2, 2, 4, 0, 0),
        AffineTransform(1, 0, 0, 1, nan, 0),
        AffineTransform(nan, 0, 0, 1, 0, 0),
        AffineTransform(1, 0, 0, 1, 0, inf),
        AffineTransform(inf, 0, 0, 1, 0, 0),
        AffineTransform(1e-200, 0, 0, 1e-200, 0, 0), // inverse overflows
    };
    for (const AffineTransform &m : refused) {
        EXPECT_FALSE(m.inverted());
        EXPECT_FALSE(m.isInvertible());
    }
}

TEST(AffineTransform, SizesIgnoreTranslationAndRectsTakeTheCornersBox)
{
    const AffineTransform t = AffineTransform().translated(100, 100).scaled(2, -1);
    const qm::Size s = t.applyToSize({3, 4});
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.height, -4);
    EXPECT_EQ(t.applyToRect(Rect(1, 1, 2, 2)), Rect(102, 97, 4, 2));
    EXPECT_TRUE(t.applyToRect(Rect::null()).isNull());

    const Rect rotated = AffineTransform::rotation(M_PI / 4).applyToRect(Rect(0, 0, 1, 1));
    EXPECT_TRUE(rotated.isClose(Rect(-M_SQRT1_2, 0, M_SQRT2, M_SQRT2)));
}
