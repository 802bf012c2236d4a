/*
 * Pins down rectangle arithmetic in which sizes may be negative and a null rectangle stands for no
 * place at all. Null differs from a rectangle of zero size, which still has a position and can
 * stretch a union. Negative sizes describe the same area from another corner, so the operations
 * are expected to treat them like their standardized form. Tables of cases pass their results to
 * expectRect, which handles null separately.
 */
#include <gtest/gtest.h>

#include "platform/Rect.h"

using qm::Point;
using qm::Rect;

namespace {

void expectRect(const Rect &actual, const Rect &expected)
{
    // When null is expected, isNull alone decides and the coordinates are not compared, so the
    // check does not depend on how null is stored.
    if (expected.isNull()) {
        EXPECT_TRUE(actual.isNull()) << actual.origin.x << ", " << actual.origin.y;
        return;
    }
    EXPECT_EQ(actual, expected) << "{" << actual.origin.x << ", " << actual.origin.y << ", "
                                << actual.size.width << ", " << actual.size.height << "}";
}

} // namespace

TEST(Rect, NullAndEmpty)
{
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_FALSE(Rect::zero().isNull());
    EXPECT_TRUE(Rect::zero().isEmpty());
    EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
    // A zero side makes a rectangle empty but a negative one does not: this one covers 2 by 5,
    // lying to the left of its origin.
    EXPECT_FALSE(Rect(1, 1, -2, 5).isEmpty());
    EXPECT_TRUE(Rect::infinite().isInfinite());
    EXPECT_FALSE(Rect::infinite().isNull());
}

TEST(Rect, NegativeSizesAreStandardised)
{
    const Rect r(10, 10, -4, -6);
    // The origin moves to the low corner, 10 - 4 = 6 and 10 - 6 = 4, and the sizes lose their
    // signs.
    expectRect(r.standardized(), Rect(6, 4, 4, 6));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 4);
    EXPECT_EQ(r.maxY(), 10);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.midX(), 8);
    // The corners may come in any arrangement: the lower coordinates, 1 and 2, form the origin,
    // and 3 - 1 and 7 - 2 the size.
    expectRect(Rect::fromPoints({3, 7}, {1, 2}), Rect(1, 2, 2, 5));
}

TEST(Rect, Union)
{
    struct Case { Rect a, b, expected; };
    // A union with null returns the other rectangle, but standardized: (4, 6, -3, -4) becomes (1,
    // 2, 3, 4). With the zero rectangle the result reaches from 0, 0 to the far corner 1 + 3, 2 +
    // 4.
    const Case cases[] = {
        {Rect::null(), Rect::null(), Rect::null()},
        {Rect::null(), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)},
        {Rect(1, 2, 3, 4), Rect::null(), Rect(1, 2, 3, 4)},
        {Rect(4, 6, -3, -4), Rect::null(), Rect(1, 2, 3, 4)},
        // An empty rect is still a place: it stretches the union.
        {Rect::zero(), Rect(1, 2, 3, 4), Rect(0, 0, 4, 6)},
        {Rect(0, 0, 1, 1), Rect(5, 5, -1, -1), Rect(0, 0, 5, 5)},
    };
    for (const Case &c : cases)
        expectRect(c.a.unionWith(c.b), c.expected);
}

TEST(Rect, Intersection)
{
    // The flag is stricter than a non-null intersection: it demands a shared area, so touching
    // edges or an empty rectangle inside the other give false.
    struct Case { Rect a, b, expected; bool intersects; };
    const Case cases[] = {
        {Rect::null(), Rect(0, 0, 5, 5), Rect::null(), false},
        {Rect(0, 0, 5, 5), Rect::null(), Rect::null(), false},
        {Rect(0, 0, 5, 5), Rect(2, 3, 10, 10), Rect(2, 3, 3, 2), true},
        {Rect(5, 5, -5, -5), Rect(2, 3, 10, 10), Rect(2, 3, 3, 2), true},
        {Rect(0, 0, 5, 5), Rect(6, 0, 5, 5), Rect::null(), false},
        // Touching rects meet in a line: not null, but empty.
        {Rect(0, 0, 5, 5), Rect(5, 0, 5, 5), Rect(5, 0, 0, 5), false},
        {Rect(0, 0, 5, 5), Rect(1, 1, 0, 0), Rect(1, 1, 0, 0), false},
    };
    for (const Case &c : cases) {
        expectRect(c.a.intersection(c.b), c.expected);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(Rect, Inset)
{
    struct Case { Rect r; double dx, dy; Rect expected; };
    // The inset comes off both sides, so a width of 10 with dx 2 leaves 6. With 5 nothing is left
    // but the place, which is an empty rectangle; with 6 the width would be negative and the
    // result is null. Negative insets enlarge.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), 2, 3, Rect(2, 3, 6, 4)},
        {Rect(0, 0, 10, 10), -2, -1, Rect(-2, -1, 14, 12)},
        {Rect(10, 10, -10, -10), 1, 1, Rect(1, 1, 8, 8)},
        {Rect(0, 0, 10, 10), 5, 5, Rect(5, 5, 0, 0)},
        {Rect(0, 0, 10, 10), 6, 0, Rect::null()},
        {Rect::null(), -5, -5, Rect::null()},
    };
    for (const Case &c : cases)
        expectRect(c.r.insetBy(c.dx, c.dy), c.expected);
}

TEST(Rect, Integral)
{
    struct Case { Rect r, expected; };
    // Low edges round down and high edges round up, after standardizing: 0.5 to 2.5 becomes 0 to
    // 3, and x 3 with width -1.5 spans 1.5 to 3, hence 1 to 3. An empty rectangle stays empty on
    // whole coordinates but grows to 1 by 1 at 0.5, 0.5.
    const Case cases[] = {
        {Rect(0.5, 1.2, 2, 2), Rect(0, 1, 3, 3)},
        {Rect(-0.5, -1.5, 1, 1), Rect(-1, -2, 2, 2)},
        {Rect(3, 3, -1.5, 1), Rect(1, 3, 2, 1)},
        {Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)},
        {Rect(2, 2, 0, 0), Rect(2, 2, 0, 0)},
        {Rect(0.5, 0.5, 0, 0), Rect(0, 0, 1, 1)},
        {Rect::null(), Rect::null()},
    };
    for (const Case &c : cases)
        expectRect(c.r.integral(), c.expected);
}

TEST(Rect, OffsetKeepsNullAndSize)
{
    expectRect(Rect(1, 2, -3, 4).offsetBy(10, 20), Rect(11, 22, -3, 4));
    expectRect(Rect::null().offsetBy(1, 1), Rect::null());
}

TEST(Rect, ContainmentIncludesMinEdgesOnly)
{
    // The low edges belong to the rectangle and the high edges do not, so neighbours sharing an
    // edge never both claim a point.
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_TRUE(r.contains({9.999, 5}));
    EXPECT_FALSE(r.contains({10, 5}));
    EXPECT_FALSE(r.contains({5, 10}));
    EXPECT_TRUE(Rect(10, 10, -10, -10).contains({0, 0}));
    EXPECT_FALSE(Rect::null().contains({0, 0}));
    // An empty rectangle contains no point, not even its own origin.
    EXPECT_FALSE(Rect(1, 1, 0, 0).contains({1, 1}));

    EXPECT_TRUE(r.containsRect(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(r.containsRect(Rect(2, 2, 1, 1)));
    // Its right edge is at 2 + 10 = 12, past 10. Unlike points, a rectangle may reach the high
    // edges, as the equal one above does.
    EXPECT_FALSE(r.containsRect(Rect(2, 2, 10, 1)));
    EXPECT_TRUE(r.containsRect(Rect::null()));
    EXPECT_FALSE(Rect::null().containsRect(r));
}

TEST(Rect, Closeness)
{
    // Standardized, the second rectangle is (0.0005, 0, 10, 10), so the two differ by 0.0005 in x
    // although their stored fields look nothing alike.
    EXPECT_TRUE(Rect(0, 0, 10, 10).isClose(Rect(10.0005, 10, -10, -10)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).isClose(Rect(0, 0, 10.002, 10)));
    EXPECT_TRUE(Rect::null().isClose(Rect::null()));
    EXPECT_FALSE(Rect::null().isClose(Rect::zero()));
}
