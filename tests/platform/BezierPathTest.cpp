/*
 * Tests vector paths against hand-worked coordinates, a reference flattening and round trips
 * through Cairo and QPainterPath. A path is a list of elements, and the tests build one with move,
 * line, curve and close calls, then inspect its elements, bounds, containment or stroke outline.
 * curveTo takes the end point first and the two controls after it, whereas a stored curve element
 * holds the controls in points[0] and points[1] and the end in points[2]. A close element reports
 * the start of its subpath as its point, a rule that editing, appending and transforming must
 * keep.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <QPainterPath>
#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/BezierPath.h"
#include "platform/qt/QtPainterPath.h"

using qm::BezierPath;
using qm::PathElement;
using qm::PathElementType;
using qm::Point;
using qm::Rect;
using qm::WindingRule;

namespace {

constexpr auto M = PathElementType::MoveTo;
constexpr auto L = PathElementType::LineTo;
constexpr auto C = PathElementType::CurveTo;
constexpr auto Z = PathElementType::ClosePath;

std::vector<PathElementType> types(const BezierPath &p)
{
    std::vector<PathElementType> t;
    for (const PathElement &e : p.elements())
        t.push_back(e.type);
    return t;
}

// Compares structure before coordinates. The ASSERT leaves this helper on a mismatch, so the loop
// doesn't index elements that one path lacks, but the calling test goes on. A tolerance of 0
// demands equal numbers.
void expectSameElements(const BezierPath &actual, const BezierPath &expected, double tolerance = 0)
{
    ASSERT_EQ(types(actual), types(expected));
    for (int i = 0; i < expected.elementCount(); ++i) {
        // A close counts as one point, so the subpath start it reports is compared too.
        const int n = expected.element(i).type == C ? 3 : 1;
        for (int k = 0; k < n; ++k) {
            const Point a = actual.element(i).points[k], e = expected.element(i).points[k];
            EXPECT_NEAR(a.x, e.x, tolerance) << "element " << i << " point " << k;
            EXPECT_NEAR(a.y, e.y, tolerance) << "element " << i << " point " << k;
        }
    }
}

// Evaluates the curve directly from its four points, independently of the path code. Here the end
// point comes last, unlike in curveTo.
Point cubic(Point p0, Point p1, Point p2, Point p3, double t)
{
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Projects p on the line through a and b and limits the position to the segment, so points beyond
// an end measure to that end. For p (5, 3) and a segment from (0, 0) to (10, 0), t is 0.5 and the
// distance 3. A segment without length, or with a NaN length, uses t = 0 and so measures to a.
double distanceToSegment(Point p, Point a, Point b)
{
    const Point d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0) : 0;
    return p.distanceTo(a + d * t);
}

// Joins a closed subpath and an open one, each with a line and a curve, so that round trips have
// to keep them apart. The fractions .5 and .25 are multiples of 1/256, which matters for the Cairo
// comparison.
BezierPath mixedPath()
{
    BezierPath p;
    p.moveTo({10, 10});
    p.lineTo({60, 12.5});
    p.curveTo({40, 70}, {80, 30}, {70, 75.25});
    p.closePath();
    p.moveTo({100, 100});
    p.lineTo({120, 100});
    p.curveTo({150, 140}, {130, 100}, {150, 110});
    return p;
}

} // namespace

TEST(BezierPath, CloseReadsItsSubpathsFirstPointAndMovesThere)
{
    BezierPath p;
    p.moveTo({1, 2});
    p.lineTo({5, 2});
    p.lineTo({5, 6});
    p.closePath();
    EXPECT_EQ(p.element(3).points[0], Point(1, 2));
    EXPECT_EQ(p.currentPoint(), Point(1, 2));

    // A segment after a close starts a new subpath at the closed one's start.
    p.lineTo({0, 9});
    // The line after the close adds two elements: a move to (1, 2) at index 4 and the line itself
    // at index 5.
    EXPECT_EQ(types(p), (std::vector{M, L, L, Z, M, L}));
    EXPECT_EQ(p.element(4).points[0], Point(1, 2));
    p.closePath();
    EXPECT_EQ(p.element(6).points[0], Point(1, 2));

    // Closing twice, or an empty path, adds nothing.
    p.closePath();
    EXPECT_EQ(p.elementCount(), 7);
    BezierPath empty;
    empty.closePath();
    EXPECT_TRUE(empty.isEmpty());
}

TEST(BezierPath, SegmentOnEmptyPathStartsAtItsFirstPoint)
{
    BezierPath line;
    line.lineTo({3, 4});
    EXPECT_EQ(types(line), (std::vector{M, L}));
    // With no current point, the line's own end becomes the start, which leaves a line of zero
    // length.
    EXPECT_EQ(line.element(0).points[0], Point(3, 4));

    BezierPath curve;
    curve.curveTo({9, 9}, {1, 2}, {5, 6});
    EXPECT_EQ(types(curve), (std::vector{M, C}));
    // (1, 2) is the curve's first control point, not its end (9, 9).
    EXPECT_EQ(curve.element(0).points[0], Point(1, 2));
}

TEST(BezierPath, SetElementPointsMovesClosesAndIgnoresBadIndices)
{
    BezierPath p = BezierPath::rect(Rect(0, 0, 10, 10));
    const Point start(-5, -5);
    p.setElementPoints(0, &start);
    // The rectangle's close at index 4 isn't edited itself; it follows the moved start.
    EXPECT_EQ(p.element(4).points[0], start);

    const Point curve[3] = {{1, 1}, {2, 2}, {3, 3}};
    BezierPath c;
    c.moveTo({0, 0});
    c.curveTo({9, 9}, {0, 1}, {1, 0});
    c.setElementPoints(1, curve);
    EXPECT_EQ(c.element(1).points[2], Point(3, 3));

    const BezierPath before = p;
    // The rectangle has elements 0 to 4, so -1 and 5 lie just outside on either side.
    p.setElementPoints(-1, &start);
    p.setElementPoints(5, &start);
    p.setElementPoints(1, nullptr);
    p.setElementPoints(4, curve); // a close has no point of its own
    EXPECT_EQ(p, before);
    p.setLineWidth(2);
    // Equality covers drawing attributes such as the line width, not just the elements.
    EXPECT_FALSE(p == before);
}

TEST(BezierPath, AppendAndTransformKeepTheCloseRule)
{
    BezierPath p = BezierPath::rect(Rect(0, 0, 1, 1));
    p.append(BezierPath::rect(Rect(5, 5, 1, 1)));
    EXPECT_EQ(types(p), (std::vector{M, L, L, L, Z, M, L, L, L, Z}));
    p.lineTo({9, 9}); // after the appended close: moves to (5, 5) first
    EXPECT_EQ(p.element(10).type, M);
    EXPECT_EQ(p.element(10).points[0], Point(5, 5));

    const BezierPath moved = p.transformed(qm::AffineTransform::translation(10, 0));
    // Closes are transformed along with the starts they refer to: (0, 0) becomes (10, 0) and (5,
    // 5) becomes (15, 5).
    EXPECT_EQ(moved.element(4).points[0], Point(10, 0));
    EXPECT_EQ(moved.element(9).points[0], Point(15, 5));
}

TEST(BezierPath, ShapeConstructorsLayout)
{
    // A negative size is normalised: origin (10, 20) with size (-10, -20) covers 0..10 by 0..20,
    // and the path starts at the lowest corner.
    const BezierPath r = BezierPath::rect(Rect(10, 20, -10, -20));
    EXPECT_EQ(types(r), (std::vector{M, L, L, L, Z}));
    EXPECT_EQ(r.element(0).points[0], Point(0, 0));
    EXPECT_EQ(r.element(1).points[0], Point(10, 0));
    EXPECT_EQ(r.element(2).points[0], Point(10, 20));
    EXPECT_EQ(r.element(3).points[0], Point(0, 20));

    const BezierPath o = BezierPath::oval(Rect(0, 0, 20, 10));
    EXPECT_EQ(types(o), (std::vector{M, C, C, C, C, Z}));
    // The oval starts at the middle of its right side and runs toward greater y first. Dash
    // positions and winding depend on this start and direction.
    EXPECT_EQ(o.element(0).points[0], Point(20, 5));
    EXPECT_EQ(o.element(1).points[2], Point(10, 10));
    EXPECT_EQ(o.element(2).points[2], Point(0, 5));
    EXPECT_EQ(o.element(3).points[2], Point(10, 0));
    EXPECT_EQ(o.element(4).points[2], Point(20, 5));
    // 0.5522847498 is the usual control distance for a quarter circle of radius 1. With a vertical
    // radius of 5 the control lies at about 7.76.
    EXPECT_NEAR(o.element(1).points[0].y, 5 + 5 * 0.5522847498, 1e-12);
    EXPECT_TRUE(o.bounds().isClose(Rect(0, 0, 20, 10)));

    // Each radius is limited by itself: 50 is cut to half the height, 10, while the horizontal 5
    // stays.
    const BezierPath rr = BezierPath::roundedRect(Rect(0, 0, 40, 20), 5, 50);
    EXPECT_EQ(types(rr), (std::vector{M, C, L, C, L, C, L, C, Z}));
    EXPECT_EQ(rr.element(0).points[0], Point(5, 20));
    EXPECT_EQ(rr.element(1).points[2], Point(0, 10)); // y radius limited to 10
    EXPECT_EQ(rr.element(2).points[0], Point(0, 10));
    EXPECT_EQ(rr.element(4).points[0], Point(35, 0));
    EXPECT_EQ(rr.element(7).points[2], Point(35, 20));
    EXPECT_TRUE(rr.bounds().isClose(Rect(0, 0, 40, 20)));
    // One zero radius is enough to get the plain rectangle layout without curves.
    EXPECT_EQ(types(BezierPath::roundedRect(Rect(0, 0, 4, 4), 0, 2)), (std::vector{M, L, L, L, Z}));

    EXPECT_TRUE(BezierPath::oval(Rect::null()).isEmpty());
}

TEST(BezierPath, BoundsFollowTheCurveNotItsControls)
{
    BezierPath p;
    p.moveTo({0, 0});
    p.curveTo({10, 0}, {0, 10}, {10, 10});
    // y follows 30t(1 - t), which peaks at 7.5 for t = 0.5, although both controls lie at y = 10.
    EXPECT_TRUE(p.bounds().isClose(Rect(0, 0, 10, 7.5)));
    EXPECT_EQ(p.controlPointBounds(), Rect(0, 0, 10, 10));

    // An S curve overshoots in x on both sides of its end points... within its controls.
    BezierPath s;
    s.moveTo({0, 0});
    s.curveTo({0, 30}, {30, 10}, {-30, 20});
    const Rect b = s.bounds();
    // x follows 90t(1 - t)(1 - 2t), whose extremes are about 8.66 to either side. Both end points
    // have x = 0, so bounds taken from the ends alone would have no width.
    EXPECT_NEAR(b.minX(), -8.660254, 1e-5);
    EXPECT_NEAR(b.maxX(), 8.660254, 1e-5);
    EXPECT_TRUE(BezierPath().bounds().isNull());
    EXPECT_TRUE(BezierPath().controlPointBounds().isNull());
}

TEST(BezierPath, DrawnBoundsLeaveOutMovesThatDrawNothing)
{
    // A glyph origin, a contour, the move after its close, a trailing origin.
    BezierPath p;
    p.moveTo({0, 0});
    p.moveTo({5, 5});
    p.lineTo({10, 5});
    p.curveTo({5, 9}, {12, 9}, {7, 9});
    p.closePath();
    p.moveTo({100, 100});
    BezierPath contour;
    contour.moveTo({5, 5});
    contour.lineTo({10, 5});
    contour.curveTo({5, 9}, {12, 9}, {7, 9});
    contour.closePath();
    // Plain bounds include the lone moves at (0, 0) and (100, 100), while the drawn bounds match
    // the contour by itself.
    EXPECT_EQ(p.bounds(), Rect(0, 0, 100, 100));
    EXPECT_EQ(p.drawnBounds(), contour.bounds());
    EXPECT_GT(contour.bounds().maxX(), 10); // the curve bulges past its ends
    BezierPath moves;
    moves.moveTo({1, 1});
    moves.moveTo({2, 2});
    // A path of moves alone gives a null rectangle, not an empty one placed at a point.
    EXPECT_TRUE(moves.drawnBounds().isNull());
    EXPECT_TRUE(BezierPath().drawnBounds().isNull());
}

TEST(BezierPath, FlatteningStaysWithinFlatness)
{
    const Point p0(0, 0), p1(30, 120), p2(200, -80), p3(100, 100);
    for (double flatness : {0.6, 0.1, 0.01}) {
        BezierPath p;
        p.moveTo(p0);
        p.curveTo(p3, p1, p2);
        p.setFlatness(flatness);
        const BezierPath flat = p.flattened();
        ASSERT_GT(flat.elementCount(), 2);
        EXPECT_EQ(flat.flatness(), flatness);
        std::vector<Point> poly;
        for (const PathElement &e : flat.elements()) {
            // Once curves are ruled out, points[0] is the vertex of each remaining element.
            ASSERT_NE(e.type, C);
            poly.push_back(e.points[0]);
        }
        EXPECT_EQ(poly.back(), p3);
        // Samples the true curve at 2001 positions and takes the nearest polygon segment for each,
        // so a cut corner between two vertices shows up as too large a distance.
        for (int i = 0; i <= 2000; ++i) {
            const Point q = cubic(p0, p1, p2, p3, i / 2000.0);
            double best = INFINITY;
            for (size_t k = 1; k < poly.size(); ++k)
                best = std::min(best, distanceToSegment(q, poly[k - 1], poly[k]));
            ASSERT_LE(best, flatness) << "t=" << i / 2000.0;
        }
    }
}

namespace {

// Flattening by its definition: halve the curve while a control point lies farther than the
// flatness from the chord, down to 16 halvings.
void flattenByDefinition(Point p0, Point p1, Point p2, Point p3, double flatness, int depth, std::vector<Point> &out)
{
    // The negated comparison treats a NaN distance as flat, which ends the recursion. The depth
    // limit caps one curve at 2^16 points.
    if (depth >= 16 || !(std::max(distanceToSegment(p1, p0, p3), distanceToSegment(p2, p0, p3)) > flatness)) {
        // Just the end is stored; the start is left to the caller, so neighbouring pieces don't
        // repeat their shared point.
        out.push_back(p3);
        return;
    }
    // The order of arithmetic matters: another formula for the midpoint may round differently, and
    // the results are compared bit by bit.
    const auto mid = [](Point a, Point b) { return Point(a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5); };
    const Point p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3), p012 = mid(p01, p12), p123 = mid(p12, p23);
    const Point m = mid(p012, p123);
    // The first half goes before the second, which keeps the points in order along the curve.
    flattenByDefinition(p0, p01, p012, m, flatness, depth + 1, out);
    flattenByDefinition(m, p123, p23, p3, flatness, depth + 1, out);
}

} // namespace

// Flattening compares squared distances where they decide beyond doubt; it must halve exactly
// where the distances themselves say so, also at the flatness itself and with bad numbers.
TEST(BezierPath, FlatteningHalvesWhereTheDistancesSaySo)
{
    // The fixed seed repeats the same sequence on each run, so a reported index can be reproduced.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double odd[] = {NAN, INFINITY, -INFINITY, 1e308, 1e-310, 0};
    for (int i = 0; i < 20000; ++i) {
        Point p[4];
        // Scales run from 1e-6 to 1e6. The cast must come before the subtraction, because the
        // generator's result is unsigned and 3 - 6 wouldn't give -3.
        const double scale = std::pow(10.0, int(random() % 13) - 6);
        for (Point &q : p)
            q = Point(unit(random) * scale, unit(random) * scale);
        if (i % 50 == 0)
            p[random() % 4].x = odd[random() % 6];
        double flatness = i % 3 == 0 ? 0.01 : std::fabs(unit(random)) * scale;
        // i % 8 is 1 or 5 here: 1 steps the limit just below the distance, so the curve must be
        // halved, and 5 steps it just above.
        if (i % 4 == 1) // a control point right at the flatness, give or take an ulp
            flatness = std::nextafter(distanceToSegment(p[1], p[0], p[3]), i % 8 == 1 ? 0.0 : INFINITY);
        std::vector<Point> expected, actual;
        // Flatness has a floor of 0.001. Written this way, the test also sends a NaN flatness to
        // the floor.
        flattenByDefinition(p[0], p[1], p[2], p[3], flatness >= 0.001 ? flatness : 0.001, 0, expected);
        BezierPath::flattenCubic(p[0], p[1], p[2], p[3], flatness, actual);
        ASSERT_EQ(actual.size(), expected.size()) << i;
        // Comparing bytes lets equal NaNs match, which == would not, and it tells 0 from -0.
        for (size_t k = 0; k < actual.size(); ++k)
            ASSERT_TRUE(std::memcmp(&actual[k], &expected[k], sizeof(Point)) == 0) << i << " point " << k;
    }
}

TEST(BezierPath, FlatteningKeepsStructureAndSurvivesBadNumbers)
{
    BezierPath p = mixedPath();
    const BezierPath flat = p.flattened();
    EXPECT_EQ(flat.element(0).type, M);
    int closes = 0;
    // The closed subpath of the mixed path keeps its close, and the open one must not gain any.
    for (const PathElement &e : flat.elements())
        closes += e.type == Z;
    EXPECT_EQ(closes, 1);

    BezierPath broken;
    broken.moveTo({0, 0});
    broken.curveTo({NAN, 1}, {1e308, -1e308}, {INFINITY, 0});
    broken.setFlatness(0);
    // 16 halvings give at most 2^16 lines, and the opening move adds one element.
    EXPECT_LE(broken.flattened().elementCount(), (1 << 16) + 1);
}

TEST(BezierPath, ContainmentOfADonutFollowsTheWindingRule)
{
    // Both rings run the same way: under non-zero the hole is filled.
    BezierPath donut = BezierPath::oval(Rect(0, 0, 100, 100));
    donut.append(BezierPath::oval(Rect(25, 25, 50, 50)));
    struct Case { Point p; bool nonZero, evenOdd; };
    // (50, 50) lies in both rings: its winding number is 2, which is non-zero but even. (3, 3) is
    // inside the bounding box yet about 66 from the centre, so a box test alone would be wrong.
    const Case cases[] = {
        {{50, 50}, true, false},
        {{10, 50}, true, true},
        {{85, 80}, true, true},
        {{3, 3}, false, false},
        {{-1, 50}, false, false},
        {{50, 150}, false, false},
    };
    for (const Case &c : cases) {
        donut.setWindingRule(WindingRule::NonZero);
        EXPECT_EQ(donut.contains(c.p), c.nonZero) << c.p.x << ", " << c.p.y;
        donut.setWindingRule(WindingRule::EvenOdd);
        EXPECT_EQ(donut.contains(c.p), c.evenOdd) << c.p.x << ", " << c.p.y;
    }

    // Near the curve, containment follows the curve, not its chords.
    const BezierPath circle = BezierPath::oval(Rect(0, 0, 100, 100));
    // The four curves stray from a true circle by about 0.014 at radius 50, so the margin of 0.05
    // tests the flattening and not that deviation.
    for (double angle = 0.1; angle < 6.28; angle += 0.25) {
        const Point dir(std::cos(angle), std::sin(angle));
        EXPECT_TRUE(circle.contains(Point(50, 50) + dir * 49.95)) << angle;
        EXPECT_FALSE(circle.contains(Point(50, 50) + dir * 50.05)) << angle;
    }

    // An open subpath is filled as if closed.
    BezierPath triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({10, 0});
    triangle.lineTo({0, 10});
    EXPECT_TRUE(triangle.contains({2, 2}));
    // The open side is closed along x + y = 10, and 8 + 8 lies beyond it.
    EXPECT_FALSE(triangle.contains({8, 8}));
    EXPECT_FALSE(triangle.contains({NAN, 2}));
}

TEST(BezierPath, StrokeOutlineOfALine)
{
    BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    line.setLineWidth(10);
    struct Case { qm::LineCap cap; Rect bounds; };
    // Half of the width, 5, lies on each side of the line. Square and round caps reach 5 past the
    // ends and so share the same bounds.
    const Case cases[] = {
        {qm::LineCap::Butt, Rect(0, -5, 100, 10)},
        {qm::LineCap::Square, Rect(-5, -5, 110, 10)},
        {qm::LineCap::Round, Rect(-5, -5, 110, 10)},
    };
    for (const Case &c : cases) {
        line.setLineCap(c.cap);
        const BezierPath outline = line.strokeOutline();
        EXPECT_TRUE(outline.bounds().isClose(c.bounds, 0.01)) << int(c.cap);
        EXPECT_TRUE(outline.contains({50, 4}));
        EXPECT_FALSE(outline.contains({50, 6}));
    }

    line.setLineWidth(0);
    EXPECT_TRUE(line.strokeOutline().isEmpty());
    line.setLineWidth(NAN);
    EXPECT_TRUE(line.strokeOutline().isEmpty());
}

TEST(BezierPath, StrokeOutlineOfACircleFollowsTheOffsetCurves)
{
    BezierPath circle = BezierPath::oval(Rect(0, 0, 10, 10));
    circle.setLineWidth(1);
    const BezierPath outline = circle.strokeOutline().flattenedWithin(0.001);
    ASSERT_GT(outline.elementCount(), 8);
    for (const PathElement &e : outline.elements()) {
        const double r = e.points[0].distanceTo({5, 5});
        // Radius 5 with width 1 gives rings at 4.5 and 5.5, and each vertex must lie on one of
        // them. The allowance covers flattening and the curves' own deviation.
        EXPECT_LT(std::min(std::fabs(r - 5.5), std::fabs(r - 4.5)), 0.005) << r;
    }
    EXPECT_TRUE(outline.contains({5, 0}));
    EXPECT_FALSE(outline.contains({5, 5}));
}

TEST(BezierPath, StrokeOutlineDashesInPathUnits)
{
    BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    line.setLineWidth(2);
    line.setLineDash({10, 10}, 0);
    BezierPath outline = line.strokeOutline();
    EXPECT_TRUE(outline.contains({5, 0}));
    EXPECT_FALSE(outline.contains({15, 0}));
    EXPECT_TRUE(outline.contains({25, 0}));
    // The dashes cover 0..10, 20..30 and so on up to 80..90; the last 10 units are a gap, so the
    // bounds end at 90.
    EXPECT_TRUE(outline.bounds().isClose(Rect(0, -1, 90, 2), 0.01));

    // The phase shifts the pattern along the line; an odd pattern repeats.
    line.setLineDash({10, 10}, 5);
    outline = line.strokeOutline();
    EXPECT_TRUE(outline.contains({2, 0}));
    EXPECT_FALSE(outline.contains({7, 0}));
    line.setLineDash({10}, 0);
    outline = line.strokeOutline();
    EXPECT_FALSE(outline.contains({15, 0}));
    EXPECT_TRUE(outline.contains({25, 0}));

    // A pattern without length strokes solid.
    line.setLineDash({0, 0}, 0);
    EXPECT_TRUE(line.strokeOutline().contains({15, 0}));
}

TEST(BezierPath, StrokeOutlineMiterFallsBackToBevelAtTheLimit)
{
    // Two legs meeting at 60 degrees: the miter is 1 / sin(30°) = 2 line widths long.
    BezierPath v;
    v.moveTo({0, 0});
    v.lineTo({50, 50 * std::sqrt(3.0)});
    v.lineTo({100, 0});
    v.setLineWidth(10);
    v.setLineJoin(qm::LineJoin::Miter);
    const double apex = 50 * std::sqrt(3.0);
    v.setMiterLimit(2.1);
    // Half of the miter's 20 units lies beyond the apex. The bevel used at limit 1.9 rises just
    // 2.5 above it, and a round join rises 5, half of the width.
    EXPECT_NEAR(v.strokeOutline().bounds().maxY(), apex + 10, 0.01);
    v.setMiterLimit(1.9);
    EXPECT_LT(v.strokeOutline().bounds().maxY(), apex + 5);
    v.setLineJoin(qm::LineJoin::Round);
    EXPECT_NEAR(v.strokeOutline().bounds().maxY(), apex + 5, 0.01);
}

TEST(BezierPath, CairoRoundTripKeepsElements)
{
    BezierPath p = mixedPath();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t *cr = cairo_create(surface);
    p.addToCairo(cr);
    cairo_path_t *path = cairo_copy_path(cr);
    const BezierPath back = BezierPath::fromCairoPath(path);
    cairo_path_destroy(path);
    // Cairo keeps path coordinates in fixed point with 8 fractional bits, so values come back
    // within 1/256. The Cairo path is already freed here, so the converted path must own its
    // points.
    expectSameElements(back, p, 1.0 / 256);

    // A path ending in a close reads back without Cairo's extra move.
    cairo_new_path(cr);
    BezierPath::oval(Rect(0, 0, 8, 8)).addToCairo(cr);
    path = cairo_copy_path(cr);
    expectSameElements(BezierPath::fromCairoPath(path), BezierPath::oval(Rect(0, 0, 8, 8)), 1.0 / 256);
    cairo_path_destroy(path);

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_TRUE(BezierPath::fromCairoPath(nullptr).isEmpty());

    // Headers whose lengths run past the data end the reading there.
    cairo_path_data_t data[4];
    data[0].header.type = CAIRO_PATH_MOVE_TO;
    data[0].header.length = 2;
    data[1].point.x = 1;
    data[1].point.y = 2;
    data[2].header.type = CAIRO_PATH_CURVE_TO;
    data[2].header.length = 4; // needs two more entries than there are
    data[3].point.x = 3;
    data[3].point.y = 4;
    cairo_path_t truncated{CAIRO_STATUS_SUCCESS, data, 4};
    const BezierPath read = BezierPath::fromCairoPath(&truncated);
    EXPECT_EQ(types(read), std::vector{M});
    // A length of zero wouldn't advance a reader past this header, so reading must stop here as
    // well.
    data[2].header.length = 0;
    EXPECT_EQ(BezierPath::fromCairoPath(&truncated).elementCount(), 1);
}

TEST(BezierPath, QtRoundTripKeepsElements)
{
    BezierPath open;
    open.moveTo({0, 0});
    open.lineTo({5, 1});
    open.curveTo({9, 9}, {6, 2}, {7, 3});
    const BezierPath paths[] = {
        BezierPath::rect(Rect(1, 2, 3, 4)),
        BezierPath::oval(Rect(1, 2, 30, 40)),
        BezierPath::roundedRect(Rect(0, 0, 30, 20), 4, 3),
        mixedPath(),
        open,
    };
    for (const BezierPath &p : paths)
        expectSameElements(qm::bezierPathFromQPainterPath(qm::toQPainterPath(p)), p);

    BezierPath evenOdd = open;
    evenOdd.setWindingRule(WindingRule::EvenOdd);
    EXPECT_EQ(qm::toQPainterPath(evenOdd).fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(qm::bezierPathFromQPainterPath(qm::toQPainterPath(evenOdd)).windingRule(), WindingRule::EvenOdd);
}

TEST(BezierPath, ArcsFollowPostScriptAngles)
{
    struct Case { double start, end; bool clockwise; int curves; Point last; };
    // One curve covers at most a quarter turn, so the 270 degrees of the clockwise 0 to 90 take
    // three. The 1e6 case must be cut to one full turn: taken modulo 360 it would end at 280
    // degrees, not at (10, 0).
    const Case cases[] = {
        {0, 90, false, 1, {0, 10}},
        {0, 90, true, 3, {0, 10}},     // the long way round
        {0, 360, false, 4, {10, 0}},
        {0, 360, true, 0, {10, 0}},    // arcn from 0 to 360 is just the point
        {90, 90, false, 0, {0, 10}},
        {180, 270, false, 1, {0, -10}},
        {0, -90, false, 3, {0, -10}},
        {0, 1e6, false, 4, {10, 0}},   // more than a turn draws one
    };
    for (const Case &c : cases) {
        BezierPath p;
        p.appendBezierPathWithArcWithCenter({0, 0}, 10, c.start, c.end, c.clockwise);
        ASSERT_EQ(p.elementCount(), 1 + c.curves) << c.start << " " << c.end << " " << c.clockwise;
        EXPECT_EQ(p.element(0).type, M);
        EXPECT_TRUE(p.currentPoint().isClose(c.last)) << c.start << " " << c.end;
    }

    // The pieces stay on the circle; a path with a current point gets a line to the start.
    BezierPath quarter;
    quarter.moveTo({50, 50});
    quarter.appendBezierPathWithArcWithCenter({0, 0}, 10, 0, 90);
    // The line joins (50, 50) to the arc's start at (10, 0).
    EXPECT_EQ(types(quarter), (std::vector{M, L, C}));
    EXPECT_TRUE(quarter.bounds().isClose(Rect(0, 0, 50, 50)));
    const BezierPath flat = quarter.flattenedWithin(0.001);
    // Starts after the move and the joining line. The quarter curve itself strays by up to about
    // 0.0027 at radius 10, just inside the allowance.
    for (int i = 2; i < flat.elementCount(); ++i)
        EXPECT_NEAR(flat.element(i).points[0].distanceTo({0, 0}), 10, 0.003);

    BezierPath circle;
    circle.appendBezierPathWithArcWithCenter({5, 5}, 5, 0, 360);
    EXPECT_TRUE(circle.bounds().isClose(Rect(0, 0, 10, 10)));
}
