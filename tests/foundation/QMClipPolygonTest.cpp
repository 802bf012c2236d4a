/*
 * Runs the polygon clipper on shapes whose results can be worked out by hand. The helpers build
 * contours and wrap them with a fill rule, clip combines two such polygons, and area() and
 * contourCount() measure what comes back. A clip can be refused, so the tests assert that a result
 * exists before they read it. The last test needs no expected values: it holds overlap against the
 * clipped intersection for many pairs of shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/QMClipPolygon.h"

using qm::Point;
using qm::QMClipperOperation;
using qm::QMClipPolygon;
using qm::WindingRule;

namespace {

// Lists the corners so that area() comes out positive, as side squared; clockwise reverses the
// list and with it the sign.
std::vector<Point> squareContour(double x, double y, double side, bool clockwise = false)
{
    std::vector<Point> c = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

// Adds the signed areas of the contours and looks at neither windingRule nor holes. The sum is the
// filled area only if a hole turns against the contour around it: two nested squares of 900 and
// 100 turning the same way would give 1000, not 800.
double area(const QMClipPolygon &polygon)
{
    double total = 0;
    for (const auto &c : polygon.contours)
        for (size_t i = 0; i < c.size(); ++i) {
            // The modulo joins the last vertex to the first. An empty contour skips the loop, so
            // it never divides by zero.
            const Point &a = c[i], &b = c[(i + 1) % c.size()];
            total += a.x * b.y - b.x * a.y;
        }
    // The terms sum to twice the area: a square of side 10 at the origin gives 0 + 100 + 100 + 0 =
    // 200, so 100.
    return total / 2;
}

QMClipPolygon clipPolygon(std::vector<std::vector<Point>> contours, WindingRule rule = WindingRule::NonZero)
{
    QMClipPolygon p;
    p.contours = std::move(contours);
    p.windingRule = rule;
    return p;
}

} // namespace

TEST(QMClipPolygon, FourOperationsOnOverlappingSquares)
{
    const auto a = clipPolygon({squareContour(0, 0, 10)});
    const auto b = clipPolygon({squareContour(5, 5, 10)});
    // The squares share 5 by 5 = 25, so the union is 100 + 100 - 25 and the difference 100 - 25.
    // Exclusive or leaves two L shapes that touch only at (5, 10) and (10, 5) and must come back
    // as two contours.
    const struct {
        QMClipperOperation op;
        double area;
        int contours;
    } cases[] = {
        {QMClipperOperation::Union, 175, 1},
        {QMClipperOperation::Intersection, 25, 1},
        {QMClipperOperation::Difference, 75, 1},
        {QMClipperOperation::ExclusiveOr, 150, 2},
    };
    for (const auto &c : cases) {
        const auto result = QMClipPolygon::clip(c.op, a, b);
        ASSERT_TRUE(result) << int(c.op);
        EXPECT_NEAR(area(*result), c.area, 1e-9) << int(c.op);
        EXPECT_EQ(result->contourCount(), c.contours) << int(c.op);
    }
}

TEST(QMClipPolygon, EachOperandKeepsItsOwnFillRule)
{
    // Two nested squares turning the same way: a donut under even-odd, a full squareContour under non-zero.
    const std::vector<std::vector<Point>> nested = {squareContour(0, 0, 30), squareContour(10, 10, 10)};
    // The probe spans 12 to 18, inside the inner square of 10 to 20. Even-odd counts two contours
    // around it and leaves it outside; non-zero sums the turns to 2 and takes it as inside, so all
    // 36 remain.
    const auto probe = clipPolygon({squareContour(12, 12, 6)});
    const auto evenOdd = QMClipPolygon::clip(QMClipperOperation::Intersection,
                                             clipPolygon(nested, WindingRule::EvenOdd), probe);
    // An intersection without area is still a successful clip, unlike refused input, which gives
    // no result.
    ASSERT_TRUE(evenOdd);
    EXPECT_NEAR(area(*evenOdd), 0, 1e-9);
    const auto nonZero = QMClipPolygon::clip(QMClipperOperation::Intersection,
                                             clipPolygon(nested, WindingRule::NonZero), probe);
    ASSERT_TRUE(nonZero);
    EXPECT_NEAR(area(*nonZero), 36, 1e-9);
    // The same with the donut as the clip operand.
    const auto asClip = QMClipPolygon::clip(QMClipperOperation::Union, probe, clipPolygon(nested, WindingRule::EvenOdd));
    ASSERT_TRUE(asClip);
    // The probe lies as an island in the hole of the donut, so the areas add up to 836.
    EXPECT_NEAR(area(*asClip), 900 - 100 + 36, 1e-9);
}

TEST(QMClipPolygon, ResultsMarkHolesAndKeepCollinearVertices)
{
    const auto result = QMClipPolygon::clip(QMClipperOperation::Difference, clipPolygon({squareContour(0, 0, 30)}),
                                            clipPolygon({squareContour(10, 10, 10)}));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->contourCount(), 2);
    // The flags run parallel to the contours, the outer square first.
    EXPECT_EQ(result->holes, (std::vector<bool>{false, true}));
    // Both operands use non-zero here; the result carries its own rule.
    EXPECT_EQ(result->windingRule, WindingRule::EvenOdd);
    // A vertex in the middle of an edge survives.
    const auto collinear = QMClipPolygon::clip(
        QMClipperOperation::Union, clipPolygon({{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}), clipPolygon({}));
    ASSERT_TRUE(collinear);
    ASSERT_EQ(collinear->contourCount(), 1);
    EXPECT_EQ(collinear->contours[0].size(), 5u);
}

TEST(QMClipPolygon, RefusesCoordinatesOutsideTheGrid)
{
    const auto good = clipPolygon({squareContour(0, 0, 10)});
    // One bad x value is enough to refuse the whole clip, and it is tried in both operands because
    // each has to be checked.
    for (double bad : {double(NAN), double(INFINITY), 1e15, -1e300}) {
        auto p = clipPolygon({{{0, 0}, {bad, 0}, {0, 5}}});
        EXPECT_FALSE(QMClipPolygon::clip(QMClipperOperation::Union, good, p)) << bad;
        EXPECT_FALSE(QMClipPolygon::clip(QMClipperOperation::Union, p, good)) << bad;
    }
    // Coordinates of 1e11 are still accepted. The tolerance below is wider than elsewhere, as the
    // small square is cut out of a very large one.
    const auto large = clipPolygon({squareContour(-1e11, -1e11, 2e11)});
    const auto result = QMClipPolygon::clip(QMClipperOperation::Intersection, large, good);
    ASSERT_TRUE(result);
    EXPECT_NEAR(area(*result), 100, 1e-6);
}

namespace {

// A refused clip counts as no overlap, so shapes with a NaN coordinate expect false from overlap
// rather than an error.
bool intersectionHasContour(const QMClipPolygon &a, const QMClipPolygon &b)
{
    const auto result = QMClipPolygon::clip(QMClipperOperation::Intersection, a, b);
    return result && std::any_of(result->contours.begin(), result->contours.end(),
                                 [](const std::vector<Point> &c) { return !c.empty(); });
}

// Each vertex lies step / points of a turn after the last one. With 7 and 3 the path goes round
// the centre three times and crosses itself, so the two fill rules fill different parts. If step
// divides points the path repeats itself: 6 and 2 trace a triangle twice, 3 and 3 stay at
// practically one point.
std::vector<Point> star(double cx, double cy, double r, int points, int step)
{
    std::vector<Point> c;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i * step / points;
        c.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return c;
}

} // namespace

// The overlap test decides without clipping when it finds a point clearly inside both; its
// answer must be the clipper's, also where the operands only touch, nest or barely overlap.
TEST(QMClipPolygon, OverlapAnswersAsTheClippedIntersection)
{
    std::vector<QMClipPolygon> shapes = {
        clipPolygon({squareContour(0, 0, 10)}),
        clipPolygon({squareContour(10, 0, 10)}),                  // shares an edge with the first
        clipPolygon({squareContour(10, 10, 10)}),                 // shares a corner
        clipPolygon({squareContour(9.9999999, 0, 10)}),           // a sliver of overlap
        clipPolygon({squareContour(2, 2, 6)}),                    // inside the first
        clipPolygon({squareContour(0, 0, 30), squareContour(5, 5, 20)}, WindingRule::EvenOdd),   // a frame around it
        clipPolygon({squareContour(0, 0, 30), squareContour(5, 5, 20)}, WindingRule::NonZero),   // the same filled
        clipPolygon({star(5, 5, 8, 7, 3)}, WindingRule::EvenOdd),
        clipPolygon({star(5, 5, 8, 7, 3)}, WindingRule::NonZero),
        clipPolygon({squareContour(0, 0, 10), squareContour(0, 0, 10, true)}), // cancels itself out
        clipPolygon({{{0, 0}, {10, 10}}}),                 // no area
        clipPolygon({}),
        clipPolygon({squareContour(-1e11, -1e11, 2e11)}),
        clipPolygon({{{0, 0}, {NAN, 0}, {0, 5}}}),
    };
    // The fixed seed makes a failing pair, reported by its indices, come up again on the next run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        std::vector<Point> c = star(unit(random) * 30, unit(random) * 30, 1 + unit(random) * 15, 3 + int(random() % 9),
                                    1 + int(random() % 3));
        shapes.push_back(clipPolygon({c}, random() % 2 ? WindingRule::EvenOdd : WindingRule::NonZero));
    }
    // Takes every ordered pair of the 14 fixed and 60 random shapes, each with itself too, so an
    // answer that depends on the order of the operands shows up.
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = 0; j < shapes.size(); ++j)
            EXPECT_EQ(QMClipPolygon::overlap(shapes[i], shapes[j]), intersectionHasContour(shapes[i], shapes[j]))
                << i << " and " << j;
}
