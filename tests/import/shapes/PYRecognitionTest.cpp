/*
 * Runs each shape recogniser by itself on contours whose centre, size and rotation are known, and
 * expects those values back or no shape at all. A contour becomes a path, the path a vertex ring,
 * and the ring goes to the createFromPolybezier of the class under test. Because no recogniser
 * runs before another here, a contour can also be offered to a class that should refuse it. Pairs
 * of cases just inside and just outside a tolerance mark the limits, and further cases cover
 * rounding, equality and descriptions of shapes built directly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ShapeTestSupport.h"
#include "import/shapes/PYEllipse.h"
#include "import/shapes/PYPolybezier.h"
#include "import/shapes/PYPolygon.h"
#include "import/shapes/PYRectangle.h"
#include "import/shapes/PYRoundrect.h"
#include "import/shapes/PYStar.h"

namespace {

using namespace shapetest;

// The ring is destroyed on return, so the shape must hold its own numbers. An unreadable path
// gives a null ring, which is passed on as it is.
template <class Shape>
typename Shape::Ptr recognise(const qm::BezierPath &path)
{
    const auto polybezier = PYPolybezier::polybezierFromNSBezierPath(path);
    return Shape::createFromPolybezier(polybezier.get());
}

template <class Shape>
typename Shape::Ptr recognise(const Contour &contour)
{
    return recognise<Shape>(contour.path());
}

// ---- Rectangles ------------------------------------------------------------------------

Contour box(double w, double h, qm::Point centre = {}, double rotation = 0)
{
    // Counter-clockwise from the bottom left and centred on the origin, so that turning the box
    // does not shift its centre.
    return polygon({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        .transformed(placement(centre, rotation));
}

TEST(PYRectangleTest, RotationsFoldIntoAQuarterTurn)
{
    auto square30 = recognise<PYRectangle>(box(40, 40, {3, 4}, degrees(30)));
    ASSERT_TRUE(square30);
    EXPECT_NEAR(square30->rotation(), kPi / 6, 1e-9);
    EXPECT_NEAR(square30->size().width, square30->size().height, 1e-9);
    EXPECT_NEAR(square30->center().x, 3, 1e-9);
    // 60° is past the 45° fold and becomes 60 - 90 = -30°. The swap of sides that goes with it
    // cannot be seen on a square, so the next case uses 100 × 20.
    auto square60 = recognise<PYRectangle>(box(40, 40, {}, degrees(60)));
    ASSERT_TRUE(square60);
    EXPECT_NEAR(square60->rotation(), -kPi / 6, 1e-9);
    auto upright = recognise<PYRectangle>(box(100, 20, {}, degrees(90)));
    ASSERT_TRUE(upright);
    EXPECT_NEAR(upright->size().width, 20, 1e-9);
    EXPECT_NEAR(upright->size().height, 100, 1e-9);
    EXPECT_NEAR(upright->rotation(), 0, 1e-9);
}

TEST(PYRectangleTest, AnglesAndSidesWithinTheTolerance)
{
    // Opposite sides stay equal, so only the angles can refuse it: 0.5° is 0.009 rad off square,
    // 2° is 0.035 rad.
    auto parallelogram = [](double degreesOff) {
        const double shear = std::tan(degrees(degreesOff)) * 30;
        return polygon({{0, 0}, {50, 0}, {50 + shear, 30}, {shear, 30}});
    };
    EXPECT_TRUE(recognise<PYRectangle>(parallelogram(0.5)));
    EXPECT_FALSE(recognise<PYRectangle>(parallelogram(2)));
    // The top is shorter than the bottom by d. At 0.02 the left side leans by only 0.004 rad, so
    // it is the length that refuses the shape.
    auto uneven = [](double d) { return polygon({{0, 0}, {10, 0}, {10, 5}, {d, 5}}); };
    EXPECT_TRUE(recognise<PYRectangle>(uneven(0.01)));
    EXPECT_FALSE(recognise<PYRectangle>(uneven(0.02)));

    Contour curved = box(40, 20);
    // The four corner points still form a rectangle, but the middle of this side lies at x = 21.5
    // instead of 20.
    curved.segments[1].controls = std::make_pair(qm::Point(22, -5), qm::Point(22, 5)); // right side bulges
    EXPECT_FALSE(recognise<PYRectangle>(curved));
}

TEST(PYRectangleTest, RoundingPointTestAndEquality)
{
    // In steps of 0.05, x is 200.48 and rounds to 200, y is 60.52 and rounds to 61, and the angle,
    // counted in degrees, is 0.61 and rounds to 1.
    const auto r = PYRectangle::rectangleWithCenter({10.024, 3.026}, {20, 10}, degrees(0.0305));
    const auto rounded = std::dynamic_pointer_cast<const PYRectangle>(r->roundedTo(0.05));
    ASSERT_TRUE(rounded);
    EXPECT_NEAR(rounded->center().x, 10, 1e-12);
    EXPECT_NEAR(rounded->center().y, 3.05, 1e-12);
    EXPECT_NEAR(rounded->rotation() * 180 / kPi, 0.05, 1e-9);
    // The test is for points on the outline, within the tolerance, which is why the centre does
    // not count below.
    EXPECT_TRUE(r->includesPoint({20.024, 3.026}));  // middle of the right side
    EXPECT_TRUE(r->includesPoint({10.02, 8.03}));    // middle of the top side
    EXPECT_FALSE(r->includesPoint({10.024, 3.026})); // the centre
    EXPECT_TRUE(r->isEqual(*PYRectangle::rectangleWithCenter({10.03, 3.02}, {20.01, 10}, degrees(0.0305))));
    EXPECT_FALSE(r->isEqual(*PYRectangle::rectangleWithCenter({10.024, 3.026}, {20.1, 10}, 0)));
    // The same numbers in another class are not equal.
    EXPECT_FALSE(r->isEqual(*PYEllipse::ellipseWithCenter({10.024, 3.026}, {20, 10}, 0)));
    // The centre is (1, 2). In steps of 0.015, 1 is 66.7 and prints as 67 steps, 1.005; likewise 4
    // prints as 4.005.
    EXPECT_EQ(PYRectangle::rectangleWithRect({0, 0, 2, 4}, 0)->description().toStdString(),
              "Rectangle: {1.005, 1.995} 0\u00B0 1.995\u00D74.005");
    // The tolerance is the absolute difference of the sides: 0.1 passes, while 0.3 fails although
    // it is only 3 % of the side.
    EXPECT_TRUE(PYRectangle::rectangleWithCenter({}, {10, 10.1}, 0)->squareWithTolerance(0.2));
    EXPECT_FALSE(PYRectangle::rectangleWithCenter({}, {10, 10.3}, 0)->squareWithTolerance(0.2));
    EXPECT_FALSE(PYRectangle::createFromPolybezier(nullptr));
}

// ---- Ellipses ----------------------------------------------------------------------------

TEST(PYEllipseTest, FourArcCircle)
{
    // The first point lies on the x axis, which gave the fit a zero pivot.
    for (qm::Point centre : {qm::Point(0, 0), qm::Point(0, 50), qm::Point(12, 7)}) {
        auto circle = recognise<PYEllipse>(ellipse(50, 50, 4).transformed(placement(centre, 0)));
        ASSERT_TRUE(circle) << centre.x << ", " << centre.y;
        EXPECT_NEAR(circle->radius().width, 50, 1e-6);
        EXPECT_NEAR(circle->radius().height, 50, 1e-6);
        // A circle has no preferred axes, so the rotation is set to exactly 0 rather than left to
        // the rounding of the fit.
        EXPECT_EQ(circle->rotation(), 0);
        EXPECT_NEAR(circle->center().x, centre.x, 1e-6);
    }
}

TEST(PYEllipseTest, RotatedEllipses)
{
    // 100° folds to 10° by taking out a quarter turn, which swaps the semi-axes from 80 and 30 to
    // 30 and 80. At 30° below nothing is folded and they keep their order.
    auto steep = recognise<PYEllipse>(ellipse(80, 30, 4).transformed(placement({5, 5}, degrees(100))));
    ASSERT_TRUE(steep);
    EXPECT_NEAR(steep->rotation(), degrees(10), 1e-6);
    EXPECT_NEAR(steep->radius().width, 30, 1e-4);
    EXPECT_NEAR(steep->radius().height, 80, 1e-4);
    auto flat = recognise<PYEllipse>(ellipse(80, 30, 4).transformed(placement({5, 5}, degrees(30))));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->rotation(), degrees(30), 1e-6);
    EXPECT_NEAR(flat->radius().width, 80, 1e-4);
    EXPECT_NEAR(flat->radius().height, 30, 1e-4);
}

TEST(PYEllipseTest, SegmentMiddlesWithinTwoPercent)
{
    // Longer handles on the arc from vertex 2 to 3 push its middle outwards; the ends stay smooth.
    auto bulging = [](double handle) {
        Contour c = ellipse(50, 50, 4);
        Segment &s = c.segments[2]; // from (−50, 0) to (0, −50)
        // The handles stay vertical at one end and horizontal at the other, so both joints remain
        // smooth. With a handle of about 0.5523 the middle would lie on the circle.
        s.controls = std::make_pair(qm::Point(-50, -50 * handle), qm::Point(-50 * handle, -50));
        return c;
    };
    // |middle| / r = √2 (4 + 3k) / 8: k 0.5711 gives 1.01, k 0.5994 gives 1.025.
    EXPECT_TRUE(recognise<PYEllipse>(bulging(0.5711)));
    EXPECT_FALSE(recognise<PYEllipse>(bulging(0.5994)));
    // Its joints are as smooth as those of an ellipse, so smoothness alone must not be enough.
    const Contour stadium = roundedRectangle(100, 40, 20); // half circles joined by straight sides
    EXPECT_FALSE(recognise<PYEllipse>(stadium));
    // The four corners do lie on a common ellipse; the straight sides between them do not.
    EXPECT_FALSE(recognise<PYEllipse>(box(40, 20)));
}

TEST(PYEllipseTest, FitThroughFivePoints)
{
    // A hyperbola xy = 1 and a parabola y = x² are no ellipses.
    EXPECT_FALSE(PYEllipse::ellipseFromPoints({{1, 1}, {2, 0.5}, {4, 0.25}, {0.5, 2}, {-1, -1}}));
    EXPECT_FALSE(PYEllipse::ellipseFromPoints({{0, 0}, {1, 1}, {-1, 1}, {2, 4}, {-2, 4}}));
    // Two points do not determine a conic; the fit needs five.
    EXPECT_FALSE(PYEllipse::ellipseFromPoints({{0, 0}, {1, 1}}));
    // All five satisfy x²/9 + y²/4 = 1; the last gives 1/2 + 1/2.
    auto e = PYEllipse::ellipseFromPoints({{3, 0}, {0, 2}, {-3, 0}, {0, -2}, {3 / std::sqrt(2.0), std::sqrt(2.0)}});
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->radius().width, 3, 1e-9);
    EXPECT_NEAR(e->radius().height, 2, 1e-9);
    EXPECT_TRUE(e->includesPoint({3, 0}));
    EXPECT_FALSE(e->includesPoint({0, 0}));
    // Measured from the centre in units of the outline: 6 / 3 = 2, so 1 would be on the ellipse.
    // The next check is an ordinary length, 3 - 2 = 1.
    EXPECT_NEAR(e->relativeDistanceToPoint({6, 0}), 2, 1e-9);
    EXPECT_NEAR(e->distanceToPoint({0, 3}), 1, 1e-9);
    EXPECT_NEAR(e->pointAtParametricAngle(kPi / 2).y, 2, 1e-9);
}

TEST(PYEllipseTest, CircleWithTolerance)
{
    // Here 0.2 is relative: 11 is 10 % more than 10 and passes, 13 is 30 % more and does not. It
    // is also the grid for the centre, where 1.03 goes to 1.0 and 2.17 to 2.2. The radius is the
    // smaller one, not the mean of 10.5, and the rotation is dropped.
    const auto circle = PYEllipse::ellipseWithCenter({1.03, 2.17}, {10, 11}, 0.3)->circleWithTolerance(0.2);
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->radius().width, 10);
    EXPECT_DOUBLE_EQ(circle->radius().height, 10);
    EXPECT_NEAR(circle->center().x, 1.0, 1e-12);
    EXPECT_NEAR(circle->center().y, 2.2, 1e-12);
    EXPECT_EQ(circle->rotation(), 0);
    EXPECT_FALSE(PYEllipse::ellipseWithCenter({}, {10, 13}, 0)->circleWithTolerance(0.2));
    // Ellipses compare exactly.
    const auto e = PYEllipse::ellipseWithCenter({1, 2}, {3, 4}, 0.5);
    EXPECT_TRUE(e->isEqual(*PYEllipse::ellipseWithCenter({1, 2}, {3, 4}, 0.5)));
    EXPECT_FALSE(e->isEqual(*PYEllipse::ellipseWithCenter({1, 2}, {3, 4.001}, 0.5)));
    // Equal ellipses have equal hashes.
    EXPECT_EQ(e->hash(), PYEllipse::ellipseWithCenter({1, 2}, {3, 4}, 0.5)->hash());
}

// ---- Rounded rectangles --------------------------------------------------------------------

TEST(PYRoundrectTest, EveryStartAndDirection)
{
    const Contour shape = roundedRectangle(100, 60, 10).transformed(placement({7, 9}, 0));
    for (std::size_t start = 0; start < shape.segments.size(); ++start)
        for (bool reverse : {false, true}) {
            // Eight starts in two directions: the ring may begin with a side or with an arc, and
            // the width must come out as 100 each time, never exchanged with the height.
            const Contour c = reverse ? shape.startingAt(start).reversed() : shape.startingAt(start);
            auto r = recognise<PYRoundrect>(c);
            ASSERT_TRUE(r) << start << reverse;
            EXPECT_NEAR(r->size().width, 100, 1e-6);
            EXPECT_NEAR(r->size().height, 60, 1e-6);
            EXPECT_NEAR(r->cornerRadius(), 10, 1e-9);
            EXPECT_NEAR(r->rotation(), 0, 1e-9);
            EXPECT_NEAR(r->center().x, 7, 1e-6);
        }
    auto turned = recognise<PYRoundrect>(roundedRectangle(100, 60, 10).transformed(placement({}, degrees(20))));
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->rotation(), degrees(20), 1e-6);
}

TEST(PYRoundrectTest, Pills)
{
    const Contour pill = roundedRectangle(100, 40, 20);
    // The short sides have length 40 - 2·20 = 0 and vanish, which leaves two long sides and four
    // arcs instead of eight segments.
    ASSERT_EQ(pill.segments.size(), 6u);
    for (std::size_t start = 0; start < 6; ++start) { // 1 and 4 are the middles of the ends
        auto r = recognise<PYRoundrect>(pill.startingAt(start));
        ASSERT_TRUE(r) << start;
        EXPECT_NEAR(r->size().width, 100, 1e-6);
        EXPECT_NEAR(r->size().height, 40, 1e-6);
        EXPECT_NEAR(r->cornerRadius(), 20, 1e-9);
    }
}

TEST(PYRoundrectTest, CornerRadiiAndRefusals)
{
    // The fitted radius is rounded to a grid of 0.2: 10.07 is 50.35 steps and gives 10, while
    // 10.15 is 50.75 steps and gives 10.2.
    EXPECT_NEAR(recognise<PYRoundrect>(roundedRectangle(100, 60, 10.07))->cornerRadius(), 10, 1e-9);
    EXPECT_NEAR(recognise<PYRoundrect>(roundedRectangle(100, 60, 10.15))->cornerRadius(), 10.2, 1e-9);
    // One corner of radius 12.
    Contour mixed = roundedRectangle(100, 60, 10);
    const Contour bigger = roundedRectangle(100, 60, 12);
    mixed.segments[1] = bigger.segments[1]; // the bottom-right arc
    // A segment ends where the next one starts, so the larger arc only ends in the right place
    // once the following side is moved too.
    mixed.segments[2].start = bigger.segments[2].start;
    EXPECT_FALSE(recognise<PYRoundrect>(mixed));
    Contour seven = roundedRectangle(100, 60, 10);
    seven.segments.erase(seven.segments.begin()); // a side less: 7 vertices
    EXPECT_FALSE(recognise<PYRoundrect>(seven));
    Contour kinked = roundedRectangle(100, 60, 10);
    // The vertices stay where they were; only the tangent at the start of the arc changes, so
    // smoothness has to be checked apart from positions.
    kinked.segments[1].controls->first = PYPointAdd(kinked.segments[1].controls->first, {0, 2}); // arc leaves the side at an angle
    EXPECT_FALSE(recognise<PYRoundrect>(kinked));
    const PYRoundrect a({0, 0}, {10, 10}, 0, 2), b({0, 0}, {10, 10}, 0, 3);
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_TRUE(a.isEqual(PYRoundrect({0.01, 0}, {10, 10}, 0, 2.01)));
    // The same 0.015 steps as in the other descriptions: 10 prints as 10.005 and the corner radius
    // 2 as 1.995.
    EXPECT_EQ(a.description(), "Roundrect: {0, 0} 0\u00B0 10.005\u00D710.005 ^1.995");
}

// ---- Polygons and stars ------------------------------------------------------------------------

TEST(PYPolygonTest, RotationFromStraightUp)
{
    // Vertex 0 straight to the right: −90° reduced modulo 60°.
    auto hexagon = recognise<PYPolygon>(regular({10, 20}, {50}, 6, degrees(-90)));
    ASSERT_TRUE(hexagon);
    EXPECT_EQ(hexagon->sides(), 6u);
    EXPECT_NEAR(hexagon->radius(), 50, 1e-9);
    EXPECT_NEAR(hexagon->rotation(), degrees(30), 1e-9);
    EXPECT_NEAR(hexagon->center().y, 20, 1e-9);
    auto triangle = recognise<PYPolygon>(regular({}, {30}, 3, degrees(180)));
    ASSERT_TRUE(triangle);
    // A triangle looks the same every 120°, so 180° is reduced to 60°.
    EXPECT_NEAR(triangle->rotation(), degrees(60), 1e-9);
}

// A pentagon on a circle whose third side is longer than the others by the factor.
Contour pentagonWithLongSide(double factor)
{
    // On a circle a side over the angle t has length 2r sin(t / 2). Four sides take t each and the
    // longer one 2 asin(factor · sin(t / 2)); the pentagon closes when these add up to 2π, where
    // the function is zero.
    auto closure = [&](double t) { return 4 * t + 2 * std::asin(std::min(1.0, factor * std::sin(t / 2))) - 2 * kPi; };
    // The regular pentagon has t = 2π / 5 = 1.257. The sum falls short of a turn at 1 and exceeds
    // it at 1.3, so halving the interval finds the zero.
    double lo = 1, hi = 1.3;
    for (int i = 0; i < 100; ++i)
        (closure((lo + hi) / 2) > 0 ? hi : lo) = (lo + hi) / 2;
    const double t = lo, longer = 2 * std::asin(factor * std::sin(t / 2));
    std::vector<qm::Point> points;
    double a = 0;
    for (int i = 0; i < 5; ++i) {
        points.emplace_back(40 * std::cos(a), 40 * std::sin(a));
        // After the third point, so the long side joins points 2 and 3. With every point at radius
        // 40, only the side lengths can refuse the shape.
        a += i == 2 ? longer : t;
    }
    return polygon(points);
}

TEST(PYPolygonTest, SidesWithinTheRelativeTolerance)
{
    // The sides are about 47 long, so 1 % is nearly 0.5, far beyond the tolerance for plain
    // lengths: the comparison has to be relative.
    EXPECT_TRUE(recognise<PYPolygon>(pentagonWithLongSide(1.01)));
    EXPECT_FALSE(recognise<PYPolygon>(pentagonWithLongSide(1.02)));
    EXPECT_FALSE(recognise<PYPolygon>(ellipse(40, 40, 5))); // curved
    const PYPolygon p({0, 0}, 49.98, degrees(30.03), 6);
    const auto rounded = std::dynamic_pointer_cast<const PYPolygon>(p.roundedTo(0.05));
    // 49.98 is 999.6 steps of 0.05 and rounds to 1000; the angle is 600.6 steps and rounds to 601,
    // or 30.05°.
    EXPECT_DOUBLE_EQ(rounded->radius(), 50);
    EXPECT_NEAR(rounded->rotation() * 180 / kPi, 30.05, 1e-9);
    EXPECT_EQ(rounded->sides(), 6u);
    EXPECT_FALSE(p.isEqual(PYPolygon({0, 0}, 49.98, degrees(30.03), 7)));
    // With a turn of 30° the middle of a side points straight up, at a distance of 49.98 · cos 30°
    // = 43.3, so this point lies outside.
    EXPECT_FALSE(p.includesPoint({0, 49.98}));
}

TEST(PYStarTest, StarsFromAPointOrAnInnerVertex)
{
    const Contour star = regular({5, 5}, {50, 20}, 10, degrees(10));
    // Starting at 1 puts an inner vertex first; the radii must not change places, and the rotation
    // must still refer to an outer point.
    for (std::size_t start : {0, 1}) {
        auto s = recognise<PYStar>(star.startingAt(start));
        ASSERT_TRUE(s) << start;
        EXPECT_EQ(s->vertices(), 5u);
        EXPECT_NEAR(s->outerRadius(), 50, 1e-9);
        EXPECT_NEAR(s->innerRadius(), 20, 1e-9);
        EXPECT_NEAR(s->rotation(), degrees(10), 1e-9);
    }
    EXPECT_FALSE(recognise<PYPolygon>(star)); // two radii
    // A rhombus is a star of two points whose radii are the half diagonals.
    const Contour rhombus = polygon({{0, -30}, {20, 0}, {0, 30}, {-20, 0}});
    // The four sides are equal, but the angles at top and bottom are 2 atan(20 / 30) = 67°, not
    // 90°.
    EXPECT_FALSE(recognise<PYRectangle>(rhombus));
    EXPECT_FALSE(recognise<PYPolygon>(rhombus));
    auto two = recognise<PYStar>(rhombus);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->vertices(), 2u);
    EXPECT_DOUBLE_EQ(two->outerRadius(), 30);
    EXPECT_DOUBLE_EQ(two->innerRadius(), 20);
    // Two radii cannot alternate around an odd number of vertices: with nine, two outer ones meet
    // at the seam.
    EXPECT_FALSE(recognise<PYStar>(regular({}, {50, 20, 50}, 9, 0))); // odd
    EXPECT_FALSE(recognise<PYStar>(roundedRectangle(100, 60, 10)));
    // Even the number of points goes through the 0.015 rounding, so 5 prints as 4.995.
    EXPECT_EQ(PYStar({0, 0}, 50, 20, 0, 5).description(), "Star: {0, 0} 0\u00B0 49.995/19.995r ^4.995");
}

} // namespace
