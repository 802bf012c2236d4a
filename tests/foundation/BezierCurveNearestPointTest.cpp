/*
 * Checks the nearest-point search on cubic curves: whether a point lies within a tolerance of a
 * curve, and at which parameter. A small evaluator recomputes positions straight from the cubic
 * formula, so answers can be held against dense sampling and the halves that subdivision returns.
 * curveHit takes both end points before the two controls, while the arrays here keep drawing
 * order, hence v[0], v[3], v[1], v[2] at the calls. The last test holds the inside-only query to
 * the answers of the full one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "foundation/BezierCurveNearestPoint.h"

using qm::Point;

namespace {

Point cubicAt(const Point v[4], double t)
{
    const double s = 1 - t;
    return v[0] * (s * s * s) + v[1] * (3 * s * s * t) + v[2] * (3 * s * t * t) + v[3] * (t * t * t);
}

} // namespace

TEST(BezierCurveNearestPoint, AgreesWithBruteForceSamplingOnRandomCubics)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int n = 0; n < 300; ++n) {
        const Point v[4] = {{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)},
                            {coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}};
        const Point p(coordinate(random), coordinate(random));
        double best = INFINITY;
        // Neighbouring samples lie at most about 0.042 apart (3 * 283 / 20000), and distance
        // changes little around its minimum, so the sampled best comes close to the true one.
        for (int i = 0; i <= 20000; ++i)
            best = std::min(best, cubicAt(v, i / 20000.0).distanceTo(p));
        double t = -1;
        // The tolerance of 1000 exceeds the longest possible distance in the 200 by 200 square,
        // about 283, so a hit is certain.
        ASSERT_TRUE(qm::curveHit(p, v[0], v[3], v[1], v[2], &t, 1000, false));
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 1);
        // Sampling can only find a point as near or farther.
        EXPECT_NEAR(cubicAt(v, t).distanceTo(p), best, 0.02) << "cubic " << n;
        EXPECT_LE(cubicAt(v, t).distanceTo(p), best + 1e-9) << "cubic " << n;
    }
}

TEST(BezierCurveNearestPoint, HitsAndParameters)
{
    // A symmetric arch from (0,0) to (100,0).
    const Point s(0, 0), e(100, 0), c1(0, 50), c2(100, 50);
    double t = -1;
    // At t = 0.5 the weights are 1, 3, 3 and 1 eighths: x = (300 + 100) / 8 = 50 and y = (150 +
    // 150) / 8 = 37.5.
    EXPECT_TRUE(qm::curveHit({50, 37.5}, s, e, c1, c2, &t, 1, false));
    EXPECT_NEAR(t, 0.5, 1e-6);

    t = -1;
    // The start is nearest, 1.41 away, and the parameter must be exactly 0, not merely close.
    EXPECT_TRUE(qm::curveHit({-1, -1}, s, e, c1, c2, &t, 2, false));
    EXPECT_EQ(t, 0.0);
    t = -1;
    EXPECT_TRUE(qm::curveHit({101, -1}, s, e, c1, c2, &t, 2, false));
    EXPECT_EQ(t, 1.0);

    // A miss leaves the parameter alone.
    t = -7;
    EXPECT_FALSE(qm::curveHit({50, 40}, s, e, c1, c2, &t, 2, false));
    EXPECT_EQ(t, -7);
}

TEST(BezierCurveNearestPoint, StraightCurveReportsEndParametersBeyondItsEnds)
{
    const Point s(0, 0), e(30, 0);
    double t = -1;
    EXPECT_TRUE(qm::curveHit({-5, 0}, s, e, {10, 0}, {20, 0}, &t, 6, false));
    EXPECT_EQ(t, 0.0);
    EXPECT_TRUE(qm::curveHit({33, 1}, s, e, {10, 0}, {20, 0}, &t, 6, false));
    EXPECT_EQ(t, 1.0);
    // Evenly spaced controls make x = 30t, so x = 12 is t = 0.4.
    EXPECT_TRUE(qm::curveHit({12, 1}, s, e, {10, 0}, {20, 0}, &t, 2, false));
    EXPECT_NEAR(t, 0.4, 1e-6);
}

TEST(BezierCurveNearestPoint, RejectsHitsNearTheEndsWhenAsked)
{
    const Point s(0, 0), e(100, 0), c1(33, 0), c2(66, 0);
    double t = -1;
    // The last argument turns away hits near either end: x = 5 and x = 95 fail while x = 7 passes.
    // The final call repeats the first with only that flag changed.
    EXPECT_FALSE(qm::curveHit({5, 1}, s, e, c1, c2, &t, 2, true));
    EXPECT_TRUE(qm::curveHit({7, 1}, s, e, c1, c2, &t, 2, true));
    EXPECT_FALSE(qm::curveHit({95, 1}, s, e, c1, c2, &t, 2, true));
    EXPECT_TRUE(qm::curveHit({5, 1}, s, e, c1, c2, &t, 2, false));
}

TEST(BezierCurveNearestPoint, EvaluationSplitsTheControlPolygon)
{
    const Point v[4] = {{0, 0}, {0, 30}, {60, 30}, {90, 0}};
    Point left[4], right[4];
    const Point mid = qm::QMEvaluateBezier(v, 3, 0.25, left, right);
    EXPECT_TRUE(mid.isClose(cubicAt(v, 0.25), 1e-9));
    EXPECT_EQ(left[0], v[0]);
    EXPECT_EQ(left[3], mid);
    EXPECT_EQ(right[0], mid);
    EXPECT_EQ(right[3], v[3]);
    // Each half is the curve over its share of the parameter range.
    EXPECT_TRUE(cubicAt(left, 0.5).isClose(cubicAt(v, 0.125), 1e-9));
    // The right half covers 0.25 to 1, so its middle is 0.25 + 0.75 * 0.5 = 0.625.
    EXPECT_TRUE(cubicAt(right, 0.5).isClose(cubicAt(v, 0.625), 1e-9));
}

TEST(BezierCurveNearestPoint, DegenerateInputStaysBounded)
{
    double t = -1;
    EXPECT_TRUE(qm::curveHit({1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, &t, 1, false));
    EXPECT_FALSE(qm::curveHit({NAN, 0}, {0, 0}, {10, 0}, {3, 0}, {6, 0}, &t, 1, false));
    // Non-finite control points end within the depth bound.
    qm::curveHit({0, 0}, {0, 0}, {1e300, 0}, {NAN, 0}, {6, 0}, &t, 1, false);
}

// Cutting at points of interest asks only for hits inside the curve; for the curve's own end
// that answer comes without the full root search. It must be curveHit's answer all the same.
TEST(BezierCurveNearestPoint, HitsInsideAnswerAsCurveHit)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    std::vector<std::array<Point, 4>> curves = {
        {Point(0, 0), Point(28, 40), Point(28, -40), Point(24, 0)}, // passes through its end at t = 0.5
        {Point(0, 0), Point(100, 100), Point(-100, 100), Point(0, 0)}, // a loop back to its start
        {Point(0, 0), Point(0, 0), Point(10, 0), Point(10, 0)},
        {Point(0, 0), Point(NAN, 1), Point(5, 5), Point(10, 0)},
        {Point(3, 3), Point(3, 3), Point(3, 3), Point(3, 3)}, // no length: near its end everywhere
        {Point(0, 0), Point(1e-300, 0), Point(0, 0), Point(1e-300, 1e-300)},
    };
    for (int n = 0; n < 400; ++n)
        curves.push_back({Point(coordinate(random), coordinate(random)), Point(coordinate(random), coordinate(random)),
                          Point(coordinate(random), coordinate(random)), Point(coordinate(random), coordinate(random))});
    for (const auto &v : curves) {
        // The point at 0.9996 falls in the 0.001 margin at the end, where curveHit may report a
        // hit that the inside query must refuse.
        std::vector<Point> points = {v[0], v[3], cubicAt(v.data(), 0.3), cubicAt(v.data(), 0.9996)};
        points.emplace_back(v[3].x + 1, v[3].y);
        points.emplace_back(coordinate(random), coordinate(random));
        for (const Point &p : points) {
            double t = -1;
            const bool hit = qm::curveHit(p, v[0], v[3], v[1], v[2], &t, 2.0, false);
            const auto inside = qm::curveHitInside(p, v[0], v[3], v[1], v[2], 2.0, 0.001);
            const bool expected = hit && 0.001 < t && 0.001 < 1 - t;
            ASSERT_EQ(inside.has_value(), expected) << p.x << ", " << p.y;
            if (inside) {
                EXPECT_EQ(*inside, t);
            }
        }
    }
}
