/*
 * Checks the paths of QMPathCreateWithRoundedRect for continuous, circular and square corners.
 * Continuous corners are compared with the construction that the rectangle's sides should select,
 * then by a few fixed coordinates. Square and circular ones are checked by their geometry: points
 * on the outline, bounds and containment. Coordinates are y-up, so the top edge lies at the
 * largest y.
 */
#include <gtest/gtest.h>

#include "bytecode/QMRoundedRectPath.h"
#include "foundation/ContinuousCorners.h"

namespace {

// The constructions share one signature, which lets a table row name its variant by function
// pointer. The four flags, all true here, match QMRectCornerAll.
qm::BezierPath construction(void (*add)(qm::BezierPath &, const qm::Rect &, double, bool, bool, bool, bool),
                            const qm::Rect &r, double radius)
{
    qm::BezierPath path;
    add(path, r, radius, true, true, true, true);
    return path;
}

bool isPlainRectangle(const qm::BezierPath &path, const qm::Rect &r)
{
    // Every point on the outline; the four corners among them.
    int corners = 0;
    // Being level with an edge is not enough, since a point can lie on the edge's extension
    // outside the rectangle; contains() rules that out, with the rectangle grown by 1e-9 so that
    // its own border counts as inside.
    for (const qm::PathElement &e : path.elements()) {
        for (int i = 0; i < e.pointCount(); ++i) {
            const qm::Point p = e.points[i];
            const bool onEdge = p.x == r.minX() || p.x == r.maxX() || p.y == r.minY() || p.y == r.maxY();
            if (!onEdge || !r.insetBy(-1e-9, -1e-9).contains(p))
                return false;
        }
        if (e.type == qm::PathElementType::LineTo || e.type == qm::PathElementType::MoveTo) {
            const qm::Point p = e.points[0];
            corners += (p.x == r.minX() || p.x == r.maxX()) && (p.y == r.minY() || p.y == r.maxY());
        }
    }
    // At least four, because a path that draws a line back to its start counts that corner twice.
    return corners >= 4;
}

} // namespace

TEST(QMRoundedRectPath, ContinuousCornersPickTheirVariantByTheSides)
{
    using Add = void (*)(qm::BezierPath &, const qm::Rect &, double, bool, bool, bool, bool);
    struct Case {
        double w, h, radius;
        Add variant;
        const char *name;
    };
    // At radius 10 a continuous corner takes up about 15.29 of a side, so two need about 30.57. A
    // side of 100 has that room, sides of 20 and 30 do not. When both are short, the taller
    // rectangle gets D, the wider one and the square get E.
    const Case cases[] = {
        {100, 100, 10, &qm::addIosRoundedRect1, "A"},  {100, 20, 10, &qm::addIosRoundedRect2a, "B"},
        {20, 100, 10, &qm::addIosRoundedRect2b, "C"},  {20, 30, 10, &qm::addIosRoundedRect3a, "D"},
        {30, 20, 10, &qm::addIosRoundedRect3b, "E"},   {20, 20, 10, &qm::addIosRoundedRect3b, "E"},
        // The radius is limited to half the short side before the variant is chosen.
        {100, 20, 50, &qm::addIosRoundedRect2a, "B"}, {100, 100, 100, &qm::addIosRoundedRect3b, "E"},
    };
    for (const Case &c : cases) {
        const qm::Rect r(3, 4, c.w, c.h);
        // The reference gets the limited radius while the tested function gets the raw one: for
        // 100 x 20 and radius 50 it is min(50, 20 / 2) = 10.
        const double limited = std::min(c.radius, std::min(c.w, c.h) / 2);
        EXPECT_EQ(QMPathCreateWithRoundedRect(QMRectCornerAll, true, c.radius, r), construction(c.variant, r, limited))
            << c.name << " " << c.w << " x " << c.h;
    }
}

TEST(QMRoundedRectPath, ContinuousCornersKeepTheStraightTopEdge)
{
    const qm::BezierPath path = QMPathCreateWithRoundedRect(QMRectCornerAll, true, 10, {0, 0, 100, 100});
    ASSERT_GE(path.elementCount(), 2);
    EXPECT_EQ(path.element(0).type, qm::PathElementType::MoveTo);
    EXPECT_NEAR(path.element(0).points[0].x, 15.2866483, 1e-9);
    EXPECT_EQ(path.element(0).points[0].y, 100);
    EXPECT_EQ(path.element(1).type, qm::PathElementType::LineTo);
    // The insets at the two ends differ in the seventh digit, 15.2866483 on the left and
    // 15.2866471 on the right, so neither can be derived by mirroring the other.
    EXPECT_NEAR(path.element(1).points[0].x, 100 - 15.2866471, 1e-9);
    EXPECT_EQ(path.element(1).points[0].y, 100);

    // Only the top-right bit: three square corners and one continuous corner.
    const qm::BezierPath one = QMPathCreateWithRoundedRect(QMRectCornerTopRight, true, 10, {0, 0, 100, 100});
    // One continuous corner is made of three curves. They begin less than 16 from the sides, so
    // their end points stay beyond 80 on both axes; a curve at another corner would fail that.
    int curves = 0;
    for (const qm::PathElement &e : one.elements()) {
        curves += e.type == qm::PathElementType::CurveTo;
        if (e.type == qm::PathElementType::CurveTo) {
            EXPECT_TRUE(e.endPoint().x > 80 && e.endPoint().y > 80);
        }
    }
    EXPECT_EQ(curves, 3);
}

TEST(QMRoundedRectPath, SquareCornersWithoutRadiusOrMask)
{
    const qm::Rect r(2, 3, 40, 20);
    // An empty mask, a radius of 0 and a negative radius must all give the plain rectangle,
    // whichever corner style is asked for.
    for (bool continuous : {false, true}) {
        EXPECT_TRUE(isPlainRectangle(QMPathCreateWithRoundedRect(0, continuous, 10, r), r)) << continuous;
        EXPECT_TRUE(isPlainRectangle(QMPathCreateWithRoundedRect(QMRectCornerAll, continuous, 0, r), r)) << continuous;
        EXPECT_TRUE(isPlainRectangle(QMPathCreateWithRoundedRect(QMRectCornerAll, continuous, -5, r), r)) << continuous;
    }
    // Circular corners: quarter circles of the radius, starting on the left side.
    const qm::BezierPath round = QMPathCreateWithRoundedRect(QMRectCornerAll, false, 10, {0, 0, 100, 50});
    EXPECT_TRUE(round.element(0).points[0].isClose(qm::Point(0, 10), 1e-9));
    EXPECT_TRUE(round.bounds().isClose({0, 0, 100, 50}, 1e-9));
    EXPECT_TRUE(round.contains({1, 25}));
    // (1, 1) is 9√2, about 12.73, from the corner's centre (10, 10) and so outside radius 10. The
    // next point, (2.93, 3.03), is about 9.93 away, just inside the arc.
    EXPECT_FALSE(round.contains({1, 1}));
    EXPECT_TRUE(round.contains({10 - 7.07, 10 - 7.07 + 0.1}));
}
