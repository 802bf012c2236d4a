/*
 * Pins down the order in which affine operations combine, and how points, sizes and rectangles
 * pass through the result. Chained calls such as translated().scaled() let the last call reach the
 * point first, while concat(a, b) applies a first; mixing up the two conventions gives plausible
 * but wrong positions. Inversion returns an empty result for matrices it can't invert, so callers
 * must test it before use.
 */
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
    // (1, 2) is scaled to (2, 6) and then moved to (12, 26).
    EXPECT_EQ(a, Point(12, 26));
    // Scale, then translate: the translation reaches the point first.
    const Point b = AffineTransform().scaled(2, 3).translated(10, 20).apply(p);
    // (1, 2) is moved to (11, 22) and then scaled to (22, 66).
    EXPECT_EQ(b, Point(22, 66));

    const Point r = AffineTransform().translated(5, 0).rotated(M_PI / 2).apply({1, 0});
    // The cosine of M_PI / 2 isn't exactly zero in floating point, hence the tolerant comparison.
    EXPECT_TRUE(r.isClose({5, 1})) << r.x << ", " << r.y;
}

TEST(AffineTransform, ConcatAppliesFirstOperandFirst)
{
    const auto t = AffineTransform::translation(10, 0);
    const auto s = AffineTransform::scaling(2, 2);
    // Translation first: (1, 1), (11, 1), (22, 2). The reverse order gives (2, 2), (12, 2).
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
    // The second matrix is singular, as 1 * 4 - 2 * 2 = 0. In the last, the product 1e-400 is too
    // small for a double and becomes zero.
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
    // y runs from 1..3 to 99..97, so the box starts at 97 and its height stays positive despite
    // the flip.
    EXPECT_EQ(t.applyToRect(Rect(1, 1, 2, 2)), Rect(102, 97, 4, 2));
    EXPECT_TRUE(t.applyToRect(Rect::null()).isNull());

    const Rect rotated = AffineTransform::rotation(M_PI / 4).applyToRect(Rect(0, 0, 1, 1));
    EXPECT_TRUE(rotated.isClose(Rect(-M_SQRT1_2, 0, M_SQRT2, M_SQRT2)));
}

TEST(AffineTransform, QuarterTurnsInDegreesAreExact)
{
    struct Case { double degrees; Point image; };
    // These comparisons are exact, which plain sine and cosine of a radian angle wouldn't satisfy.
    // 450 must act as 90, and -720 as 0.
    const Case cases[] = {{0, {2, 1}}, {90, {-1, 2}}, {180, {-2, -1}}, {270, {1, -2}},
                          {-90, {1, -2}}, {450, {-1, 2}}, {-720, {2, 1}}};
    for (const Case &c : cases)
        EXPECT_EQ(AffineTransform::rotationDegrees(c.degrees).apply({2, 1}), c.image) << c.degrees;
    const Point p = AffineTransform().rotatedByDegrees(30).apply({1, 0});
    EXPECT_NEAR(p.x, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);

    // A graphic at anchor (10, 20), turned 90 degrees and scaled by (2, 1).
    const AffineTransform groupFromShape = AffineTransform().translated(10, 20).rotatedByDegrees(90).scaled(2, 1);
    // (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 22).
    EXPECT_EQ(groupFromShape.apply({1, 0}), Point(10, 22));
    EXPECT_EQ(groupFromShape.applyToRect(Rect(0, 0, 100, 50)).size, qm::Size(50, 200));
}
