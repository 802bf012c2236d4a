/*
 * Tests union, intersection, difference and exclusive-or of curved paths, and the building blocks
 * behind them. Results are judged in independent ways: by area against circle formulas, by
 * containment at sample points, by the shape of the curves that come back, and by exact comparison
 * with a version that takes each step separately. That version shows the flow: scale up, flatten,
 * find crossings, cut the curves there, clip the polygons, match the outline back to the cut
 * curves, scale down. Apart from exclusive-or, operations are passed as plain integers, of which 0
 * to 2 are valid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "foundation/BezierPathBoolean.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/PolygonClipper.h"

using namespace qm;
using pathtest::circle;
using pathtest::polygon;
using pathtest::signedArea;

namespace {

const double kPi = std::acos(-1.0);

// Equal circles overlap in two equal circular segments, which gives this short form; it needs d <=
// 2r. For r = 50 and d = 60 it is 5000 * acos(0.6) - 30 * 80, about 2236.5.
double lens(double r, double d)
{
    return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
}

// The overlap of circles of radii r and R whose centres are d apart (they cross).
double lens(double r, double R, double d)
{
    // Two sectors less the kite between the centres and the crossings. If the circles did not
    // meet, the acos arguments would leave [-1, 1] and the result would be NaN; for 15, 20 and 10
    // the first argument is -0.25.
    return r * r * std::acos((d * d + r * r - R * R) / (2 * d * r)) +
           R * R * std::acos((d * d + R * R - r * r) / (2 * d * R)) -
           0.5 * std::sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
}

// Compares types, end points and the winding rule but not the control points of curves, which is
// enough for the rects and the empty path it is given here.
bool sameElements(const BezierPath &a, const BezierPath &b)
{
    if (a.elementCount() != b.elementCount() || a.windingRule() != b.windingRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const PathElement &x = a.element(i), &y = b.element(i);
        if (x.type != y.type || !(x.endPoint() == y.endPoint()))
            return false;
    }
    return true;
}

// Under even-odd the inner circle cuts a hole whichever way it turns. Under non-zero the hole
// exists only if the inner winding cancels the outer one, so the circle's last argument is set for
// that rule alone.
BezierPath donut(WindingRule rule)
{
    BezierPath p = circle(0, 0, 50);
    p.append(circle(0, 0, 20, rule == WindingRule::NonZero));
    p.setWindingRule(rule);
    return p;
}

struct AreaCase {
    const char *name;
    BezierPath a, b;
    int operation;
    double area;
};

} // namespace

TEST(BezierPathBoolean, AreasMatchAnalyticValues)
{
    const double r = 50, d = 60;
    const BezierPath c1 = circle(0, 0, r), c2 = circle(d, 0, r);
    const BezierPath rect = BezierPath::rect(Rect(0, -100, 100, 200));
    const double disc = kPi * r * r, l = lens(r, d);
    const double donutArea = kPi * (50 * 50 - 20 * 20);
    // A circle half in the donut's hole, half on its ring.
    const BezierPath plug = circle(10, 0, 15);
    // The plug lies wholly within the outer circle, reaching from x = -5 to x = 25, so only its
    // overlap with the hole of radius 20 adds area.
    const double plugged = donutArea + lens(15, 20, 10);
    const BezierPath rightHalf = BezierPath::rect(Rect(0, -60, 60, 120));
    // The rect has an area of 100 * 200 = 20000 and holds the right half of the first circle. The
    // disc of radius 30 covers the whole hole, leaving a full disc of 50 * 50 = 2500 times pi. In
    // the last case the rim, 3600 - 2500, and the hole, 400, remain.
    const AreaCase cases[] = {
        {"circles union", c1, c2, QMBooleanOperationUnion, 2 * disc - l},
        {"circles intersection", c1, c2, QMBooleanOperationIntersection, l},
        {"circles difference", c1, c2, QMBooleanOperationDifference, disc - l},
        {"circle and rect union", c1, rect, QMBooleanOperationUnion, disc / 2 + 20000},
        {"circle and rect intersection", c1, rect, QMBooleanOperationIntersection, disc / 2},
        {"circle minus rect", c1, rect, QMBooleanOperationDifference, disc / 2},
        {"rect minus circle", rect, c1, QMBooleanOperationDifference, 20000 - disc / 2},
        {"even-odd donut union", donut(WindingRule::EvenOdd), plug, QMBooleanOperationUnion, plugged},
        {"non-zero donut union", donut(WindingRule::NonZero), plug, QMBooleanOperationUnion, plugged},
        {"plug union even-odd donut", plug, donut(WindingRule::EvenOdd), QMBooleanOperationUnion, plugged},
        {"disc union even-odd donut", circle(0, 0, 30), donut(WindingRule::EvenOdd), QMBooleanOperationUnion,
         kPi * 2500},
        {"even-odd donut halved", donut(WindingRule::EvenOdd), rightHalf, QMBooleanOperationIntersection, donutArea / 2},
        {"disc minus even-odd donut", circle(0, 0, 60), donut(WindingRule::EvenOdd), QMBooleanOperationDifference,
         kPi * (3600 - 2500 + 400)},
    };
    for (const AreaCase &c : cases) {
        const auto result = bezierPathByApplyingOperation(c.a, c.operation, c.b);
        ASSERT_TRUE(result) << c.name;
        // The area is signed, so this also fixes the direction of the result: outlines turning the
        // other way would give a negative sum.
        EXPECT_NEAR(signedArea(*result), c.area, c.area * 0.001) << c.name;
        EXPECT_EQ(result->windingRule(), WindingRule::NonZero) << c.name;
    }
}

TEST(BezierPathBoolean, DonutHolesStayHoles)
{
    for (WindingRule rule : {WindingRule::EvenOdd, WindingRule::NonZero}) {
        // Clipped, and (a disc inside the hole, not touching) appended.
        for (const BezierPath &other : {circle(10, 0, 15), circle(0, 0, 10)}) {
            const auto result = bezierPathByApplyingOperation(donut(rule), QMBooleanOperationUnion, other);
            ASSERT_TRUE(result);
            // Both discs cover the centre, but neither reaches (-15, 0), which is 25 from (10, 0).
            // That point must therefore stay open, while (-30, 0) is on the ring and (55, 0) is
            // outside everything.
            EXPECT_TRUE(result->contains({0, 0}));
            EXPECT_FALSE(result->contains({-15, 0}));
            EXPECT_TRUE(result->contains({-30, 0}));
            EXPECT_FALSE(result->contains({55, 0}));
        }
    }
}

TEST(BezierPathBoolean, ExclusiveOrThroughTheClipper)
{
    const double r = 50, d = 60;
    const auto result = pathFromExclusiveOrWithPath(circle(0, 0, r), circle(d, 0, r));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->windingRule(), WindingRule::EvenOdd);
    // Even-odd contours: sum their absolute areas with signs from nesting (none here).
    double area = 0;
    BezierPath contour;
    for (const PathElement &e : result->elements()) {
        // A move ends the contour gathered so far. The last contour has no move after it, which is
        // why its area is added once more behind the loop.
        if (e.type == PathElementType::MoveTo && !contour.isEmpty()) {
            area += std::fabs(signedArea(contour));
            contour.removeAllPoints();
        }
        if (e.type == PathElementType::MoveTo)
            contour.moveTo(e.points[0]);
        else if (e.type == PathElementType::LineTo)
            contour.lineTo(e.points[0]);
    }
    area += std::fabs(signedArea(contour));
    // The overlap is counted in both discs and belongs to neither in the result, so it comes off
    // twice: 15708 - 4473, about 11235.
    const double expected = 2 * kPi * r * r - 2 * lens(r, d);
    EXPECT_NEAR(area, expected, expected * 0.001);
}

TEST(BezierPathBoolean, UnionOfCirclesKeepsTheirCurves)
{
    const double r = 50, d = 60;
    const auto result = bezierPathByApplyingOperation(circle(0, 0, r), QMBooleanOperationUnion, circle(d, 0, r));
    ASSERT_TRUE(result);
    EXPECT_EQ(pathtest::countElements(*result, PathElementType::LineTo), 0);
    EXPECT_EQ(pathtest::countElements(*result, PathElementType::MoveTo), 1);
    const int curves = pathtest::countElements(*result, PathElementType::CurveTo);
    EXPECT_GE(curves, 6);
    EXPECT_LE(curves, 8);
    // Every curve lies on one of the circles (no chord stands in for an arc), and the two
    // crossings are among the curves' ends.
    const auto onCircle = [&](Point p, double cx) { return std::fabs(std::hypot(p.x - cx, p.y) - r) < 0.05; };
    int crossings = 0;
    Point current;
    for (const PathElement &e : result->elements()) {
        if (e.type == PathElementType::CurveTo) {
            const Point end = e.points[2];
            // The curve's point at t = 0.5, with weights 1, 3, 3 and 1 over 8. An element stores
            // its two controls first and its end last. A chord in place of an arc would have its
            // middle inside the circle and fail the check below.
            const Point mid = (current + e.points[0] * 3 + e.points[1] * 3 + end) * 0.125;
            EXPECT_TRUE(onCircle(end, 0) || onCircle(end, d));
            EXPECT_TRUE(onCircle(mid, 0) || onCircle(mid, d));
            // The circles meet only at (30, 40) and (30, -40), so an end that lies on both is one
            // of these crossings.
            crossings += onCircle(end, 0) && onCircle(end, d);
        }
        current = e.endPoint();
    }
    EXPECT_EQ(crossings, 2);
}

TEST(BezierPathBoolean, TrivialCases)
{
    const BezierPath a = BezierPath::rect(Rect(0, 0, 10, 10));
    const BezierPath far = BezierPath::rect(Rect(100, 100, 10, 10));
    const BezierPath empty;
    // The trivial flag says whether the shortcut is expected to answer. The expected element count
    // is read only when it does, so the last two rows leave it empty without claiming that the
    // full operation gives nothing.
    struct Case {
        const char *name;
        BezierPath path, other;
        int op;
        bool trivial;
        std::optional<int> resultElements; // none: no path
    } cases[] = {
        {"difference of empty", empty, a, QMBooleanOperationDifference, true, std::nullopt},
        {"difference with empty", a, empty, QMBooleanOperationDifference, true, 5},
        {"difference with far", a, far, QMBooleanOperationDifference, true, 5},
        {"intersection with empty", a, empty, QMBooleanOperationIntersection, true, std::nullopt},
        {"intersection with far", a, far, QMBooleanOperationIntersection, true, std::nullopt},
        {"union of empty", empty, a, QMBooleanOperationUnion, true, 5},
        {"union with empty", a, empty, QMBooleanOperationUnion, true, 5},
        {"union with far", a, far, QMBooleanOperationUnion, true, 10},
        {"unknown code", a, a, 7, false, std::nullopt},
        {"overlapping difference", a, a, QMBooleanOperationDifference, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const BezierPath pathBefore = c.path, otherBefore = c.other;
        std::optional<BezierPath> result;
        EXPECT_EQ(isTrivialCaseOfBooleanOperation(c.path, c.op, c.other, &result), c.trivial) << c.name;
        if (c.trivial) {
            ASSERT_EQ(result.has_value(), c.resultElements.has_value()) << c.name;
            if (result) {
                EXPECT_EQ(result->elementCount(), *c.resultElements) << c.name;
            }
        }
        // The full operation must agree with the shortcut on whether there is a path. It also runs
        // for the non-trivial rows, so the two checks that the operands stay unchanged cover it as
        // well.
        const auto full = bezierPathByApplyingOperation(c.path, c.op, c.other);
        if (c.trivial) {
            EXPECT_EQ(full.has_value(), c.resultElements.has_value()) << c.name;
        }
        EXPECT_TRUE(sameElements(c.path, pathBefore)) << c.name;
        EXPECT_TRUE(sameElements(c.other, otherBefore)) << c.name;
    }
    // These rects overlap, so no shortcut for empty or distant operands can answer first, and the
    // codes just outside 0 to 2 have to be refused on their own account.
    EXPECT_FALSE(bezierPathByApplyingOperation(a, 3, BezierPath::rect(Rect(5, 5, 10, 10))));
    EXPECT_FALSE(bezierPathByApplyingOperation(a, -1, BezierPath::rect(Rect(5, 5, 10, 10))));
}

TEST(BezierPathBoolean, CuttingSegmentsAtPointsOfInterest)
{
    const QMPathSegment line = QMPathSegment::line({0, 0}, {100, 0});
    // Points on the segment cut it in order; points near its ends or off it do not. A straight
    // segment's controls sit on its ends, so its parameter runs slowly there.
    const std::vector<Point> points = {{70, 1}, {30, -1}, {0.0002, 0}, {50, 10}, {99.9998, 0}};
    // The cuts come out sorted along the segment although 70 is listed before 30. With controls on
    // the ends, x = 100 * (3t^2 - 2t^3), so x = 0.0002 already has t of about 0.0008; judged by
    // its distance in x alone it would seem far closer to the end.
    const auto cut = segmentsForPointsOfInterestInSegment(points, line);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_TRUE(cut[0].start.isClose({0, 0}));
    EXPECT_TRUE(cut[0].end.isClose({30, 0}));
    EXPECT_TRUE(cut[1].start.isClose({30, 0}));
    EXPECT_TRUE(cut[1].end.isClose({70, 0}));
    EXPECT_TRUE(cut[2].end.isClose({100, 0}));

    // Segments of a path: a close gives the edge back to the start.
    BezierPath tri;
    tri.moveTo({0, 0});
    tri.lineTo({10, 0});
    tri.curveTo({10, 10}, {12, 3}, {12, 7});
    tri.closePath();
    const auto segments = segmentsForPointsOfInterest(tri, {});
    ASSERT_EQ(segments.size(), 3u);
    // A segment lists its start and end before its controls, and curveTo likewise takes the end
    // first.
    EXPECT_EQ(segments[1], (QMPathSegment{{10, 0}, {10, 10}, {12, 3}, {12, 7}}));
    EXPECT_EQ(segments[2], QMPathSegment::line({10, 10}, {0, 0}));
    const BezierPath rebuilt = bezierPathFromSegments(segments);
    // One move and three drawn segments: the closing edge comes back as an element of its own, so
    // no separate close is added.
    EXPECT_EQ(rebuilt.elementCount(), 4);
    EXPECT_EQ(pathtest::countElements(rebuilt, PathElementType::MoveTo), 1);
}

TEST(BezierPathBoolean, PointListHelpers)
{
    // The third point is about 0.0007 from the second and the last repeats it, so three distinct
    // points remain.
    const std::vector<Point> points = {{0, 0}, {10, 0}, {10.0005, 0.0005}, {5, 5}, {10, 0}};
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray(points).size(), 3u);
    // Duplicates across the cells of the search, and points that equal nothing.
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray({{0.0999996, -0.0009996}, {0.1000004, -0.0010004}}).size(), 1u);
    // Here the points are 0.001 apart and stay separate, which together with the merged pair above
    // brackets the merging distance.
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray({{0.0995, 0}, {0.1005, 0}}).size(), 2u);
    // NaN compares unequal to everything, and infinity minus infinity is NaN, so even identical
    // entries of this kind are all kept.
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray({{NAN, 0}, {NAN, 0}, {INFINITY, 1}, {INFINITY, 1}}).size(), 4u);
    EXPECT_EQ(nearestToPoint({6, 6}, points), Point(5, 5));
    // With no points to choose from the answer is the origin, which a caller cannot tell from a
    // real point at (0, 0).
    EXPECT_EQ(nearestToPoint({6, 6}, {}), Point(0, 0));
    EXPECT_EQ(nearestToPoint({5, 0}, {{0, 0}, {10, 0}}), Point(0, 0)); // first on a tie
    EXPECT_DOUBLE_EQ(distanceOfPoint({5, 8}, points), 3);
    // The limit is inclusive: 0.5 away still counts as the point, 0.51 does not.
    EXPECT_TRUE(isPoint({5.5, 5}, points));
    EXPECT_FALSE(isPoint({5.51, 5}, points));
}

TEST(BezierPathBoolean, CyclesStartAtTheirFirstPointOfInterest)
{
    BezierPath square = BezierPath::rect(Rect(0, 0, 10, 10));
    square.moveTo({20, 20});
    square.lineTo({21, 20});
    const auto cycles = cycledPathArraysForPointsOfInterest(square, {{10, 10}});
    ASSERT_EQ(cycles.size(), 1u); // the two-point subpath is dropped
    ASSERT_EQ(cycles[0].size(), 6u);
    // The starting point is repeated at the end to close the cycle, so front and back are the same
    // point.
    EXPECT_EQ(cycles[0].front(), Point(10, 10));
    EXPECT_EQ(cycles[0].back(), Point(10, 10));
}

TEST(BezierPathBoolean, BestSegmentMatchesEitherDirection)
{
    const QMPathSegment arc{{0, 0}, {10, 0}, {0, 5}, {10, 5}};
    const QMPathSegment chord = QMPathSegment::line({0, 0}, {10, 0});
    // The arc's middle is (5, 3.75), well off the chord that shares its ends, so this inner point
    // alone decides between the two.
    const std::vector<Point> inner = {arc.pointAt(0.5)};
    EXPECT_EQ(bestSegmentForPoints(inner, {0, 0}, {10, 0}, {chord, arc}, {}), arc);
    // The requested end (0.5, 0.5) is about 0.71 from the arc's own end and still matches. What
    // comes back is the reversed arc with its exact ends, not the requested ones. When no
    // candidate's ends fit, as in the next call, a straight line between the requested points is
    // returned.
    EXPECT_EQ(bestSegmentForPoints(inner, {10, 0}, {0.5, 0.5}, {chord, arc}, {}), arc.reversed());
    EXPECT_EQ(bestSegmentForPoints(inner, {50, 0}, {60, 0}, {chord, arc}, {}), QMPathSegment::line({50, 0}, {60, 0}));
    EXPECT_LT(segmentFitness(arc, inner), 1e-6);
    // Lower is better. The chord misses the inner point by 3.75 yet scores 100, so the value is
    // not simply a distance.
    EXPECT_DOUBLE_EQ(segmentFitness(chord, inner), 100);
}

TEST(BezierPathBoolean, HostileOperandsGiveAnAnswerOrNone)
{
    BezierPath curvedNaN;
    curvedNaN.moveTo({0, 0});
    curvedNaN.curveTo({10, 10}, {NAN, 0}, {5, 5});
    curvedNaN.closePath();
    // The bow-tie is picked by its index, 5, further down, so new operands belong at the end of
    // the list.
    const BezierPath operands[] = {
        polygon({{0, 0}, {NAN, 0}, {10, 10}}),
        polygon({{0, 0}, {INFINITY, 0}, {10, 10}}),
        polygon({{0, 0}, {1e300, 0}, {10, 10}}),
        polygon({{5, 5}, {5, 5}, {5, 5}}),
        polygon({{0, 0}, {20, 20}}, false),
        polygon({{0, 0}, {20, 20}, {20, 0}, {0, 20}}), // bow-tie
        polygon({{0, 0}, {20, 0}, {20, 20}}, false),
        curvedNaN,
        circle(10, 10, 10),
    };
    // All 9 * 9 * 3 = 243 combinations run, including each operand with itself. Only termination
    // and a path that can be walked are asked for, since many of these inputs have no meaningful
    // area.
    for (const BezierPath &a : operands)
        for (const BezierPath &b : operands)
            for (int op = 0; op < 3; ++op) {
                const auto result = bezierPathByApplyingOperation(a, op, b);
                if (result) // whatever comes back is a path that can be walked
                    (void)result->bounds();
            }
    // Both lobes of a bow-tie survive the union with a disc inside one of them, turning the same way.
    const auto bowTie = bezierPathByApplyingOperation(operands[5], QMBooleanOperationUnion, circle(16, 10, 2));
    ASSERT_TRUE(bowTie);
    // Each lobe is a triangle with base 20 and height 10, so together they have 200, and the disc
    // inside one adds nothing. Lobes turning opposite ways, as in the operand itself, would cancel
    // to 0.
    EXPECT_NEAR(signedArea(*bowTie), 200, 0.2);
}

namespace {

// Each step turns by 4 * pi / 5, or 144 degrees, so five steps go round twice and the edges cross.
// The middle pentagon has winding 2: a hole under even-odd, filled under non-zero.
BezierPath pentagram(double cx, double cy, double r, WindingRule rule)
{
    BezierPath p;
    for (int i = 0; i < 5; ++i) {
        const double a = kPi / 2 + i * 4 * kPi / 5;
        const Point pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closePath();
    p.setWindingRule(rule);
    return p;
}

// The outline of a path as straight segments, for distances from it.
std::vector<std::pair<Point, Point>> outlineSegments(const BezierPath &path)
{
    BezierPath fine = path;
    fine.setFlatness(0.01);
    const BezierPath flat = fine.flattened();
    std::vector<std::pair<Point, Point>> segments;
    Point previous;
    for (const PathElement &e : flat.elements()) {
        // A move only sets the previous point; adding a segment for it would join separate
        // subpaths by an edge that is not there.
        if (e.type != PathElementType::MoveTo)
            segments.emplace_back(previous, e.points[0]);
        previous = e.points[0];
    }
    return segments;
}

double distanceToOutline(Point p, const std::vector<std::pair<Point, Point>> &segments)
{
    double best = INFINITY;
    for (const auto &[a, b] : segments) {
        const Point d = b - a;
        const double length2 = d.x * d.x + d.y * d.y;
        // The projection is clamped so that points beyond an end measure to that end. A segment
        // without length takes t = 0, which avoids dividing by zero and measures to its single
        // point.
        const double t = length2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0, 1.0) : 0;
        best = std::min(best, p.distanceTo(a + d * t));
    }
    return best;
}

} // namespace

// Point by point, the result holds what the operation says of the operands, each filled
// under its own winding rule; only points near an outline are left out.
TEST(BezierPathBoolean, ResultsAgreeWithContainmentOfTheOperands)
{
    const struct {
        const char *name;
        BezierPath a, b;
    } cases[] = {
        {"even-odd star and disc", pentagram(0, 0, 50, WindingRule::EvenOdd), circle(10, 5, 12)},
        {"non-zero star and disc", pentagram(0, 0, 50, WindingRule::NonZero), circle(10, 5, 12)},
        {"disc and even-odd star", circle(-20, 0, 30), pentagram(0, 0, 50, WindingRule::EvenOdd)},
        {"donut and rect", donut(WindingRule::EvenOdd), BezierPath::rect(Rect(-10, -60, 30, 80))},
        {"rounded rect and disc", BezierPath::roundedRect(Rect(-40, -30, 70, 50), 12, 12), circle(25, 15, 22)},
    };
    for (const auto &c : cases) {
        // Sample points away from both outlines, with their containment in each operand.
        struct Sample {
            Point p;
            bool inA, inB;
        };
        std::vector<Sample> samples;
        const auto outlineA = outlineSegments(c.a), outlineB = outlineSegments(c.b);
        BezierPath fineA = c.a, fineB = c.b;
        fineA.setFlatness(0.01);
        fineB.setFlatness(0.01);
        const BezierPath flatA = fineA.flattened(), flatB = fineB.flattened();
        // The grid has about 41 points each way. The margin of 0.3 is well above the flatness of
        // 0.01, so flattening an operand does not change on which side a kept sample lies.
        for (double y = -58; y <= 58; y += 2.9)
            for (double x = -58; x <= 58; x += 2.9)
                if (distanceToOutline({x, y}, outlineA) >= 0.3 && distanceToOutline({x, y}, outlineB) >= 0.3)
                    samples.push_back({{x, y}, flatA.contains({x, y}), flatB.contains({x, y})});
        // Guards against a test that passes because the margin has left hardly any points to
        // check.
        ASSERT_GT(samples.size(), 1000u);
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(testing::Message() << c.name << " op " << op);
            const auto result = bezierPathByApplyingOperation(c.a, op, c.b);
            // A missing path fails here, so a pair added to the cases has to yield one for union,
            // intersection and difference alike.
            ASSERT_TRUE(result);
            BezierPath fine = *result; // flattened once, finely, for the many containment tests
            fine.setFlatness(0.01);
            const BezierPath flat = fine.flattened();
            int wrong = 0;
            for (const Sample &sample : samples) {
                {
                    const Point p = sample.p;
                    const bool inA = sample.inA, inB = sample.inB;
                    const bool expected = op == QMBooleanOperationUnion          ? inA || inB
                                          : op == QMBooleanOperationIntersection ? inA && inB
                                                                                 : inA && !inB;
                    // The counter goes up only on a mismatch, thanks to the short-circuit. The
                    // first five are reported with their position, and the rest still count
                    // towards the final check.
                    if (flat.contains(p) != expected && ++wrong <= 5)
                        ADD_FAILURE() << "at " << p.x << ", " << p.y << " expected " << expected;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

namespace {

// The order is kept, a before b. It matters because later searches may settle ties by position in
// the list.
std::vector<Point> joined(std::vector<Point> a, const std::vector<Point> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The operation as its steps are written, each through its own building block: paths are
// flattened, searched, cut, flattened again, clipped and rebuilt one after the other.
std::optional<BezierPath> operationStepByStep(const BezierPath &path, int operation, const BezierPath &other)
{
    BezierPath a = path, b = other;
    std::optional<BezierPath> trivial;
    // The shortcut comes before scaling, so its answer is already in the operands' own units.
    if (isTrivialCaseOfBooleanOperation(a, operation, b, &trivial))
        return trivial;
    if (operation < 0 || operation > 2)
        return std::nullopt;
    // Merging of near points uses an absolute distance, so at ten times the size it joins only
    // points a tenth as far apart in the operands' units. The last transform undoes the scaling.
    a.transform(AffineTransform::scaling(10, 10));
    b.transform(AffineTransform::scaling(10, 10));
    const auto flatA = bezierPathByGPCFlatteningPath(a), flatB = bezierPathByGPCFlatteningPath(b);
    if (!flatA || !flatB)
        return std::nullopt;
    const std::vector<Point> pointsA = allPathPoints(a), pointsB = allPathPoints(b);
    // An operand's crossings with itself count too, since the outline of the result may turn from
    // one edge to another there, as at the middle of a bow-tie.
    const std::vector<Point> crossings = arrayOfPointsByRemovingDuplicatesFromArray(joined(
        joined(allIntersectionsWithPath(*flatA, *flatB), selfIntersections(*flatA)), selfIntersections(*flatB)));
    const std::vector<Point> points = arrayOfPointsByRemovingDuplicatesFromArray(joined(joined(pointsA, pointsB), crossings));
    // Each original curve, not its flattened form, is cut at its own operand's points and at the
    // crossings. The other operand's points matter only in the full list used for rebuilding.
    const auto segmentsA = segmentsForPointsOfInterest(a, joined(pointsA, crossings));
    const auto segmentsB = segmentsForPointsOfInterest(b, joined(pointsB, crossings));
    BezierPath cutA = bezierPathFromSegments(segmentsA), cutB = bezierPathFromSegments(segmentsB);
    // Segments carry no winding rule, so it has to be restored from the operand. It is set again
    // on the polygons below, because those are what the clipper receives.
    cutA.setWindingRule(path.windingRule());
    cutB.setWindingRule(other.windingRule());
    auto polygonA = bezierPathByGPCFlatteningPath(cutA), polygonB = bezierPathByGPCFlatteningPath(cutB);
    if (!polygonA || !polygonB)
        return std::nullopt;
    polygonA->setWindingRule(path.windingRule());
    polygonB->setWindingRule(other.windingRule());
    const auto clipped = operation == QMBooleanOperationUnion          ? pathFromUnionWithPath(*polygonA, *polygonB)
                         : operation == QMBooleanOperationIntersection ? pathFromIntersectionWithPath(*polygonA, *polygonB)
                                                                       : pathFromDifferenceWithPath(*polygonA, *polygonB);
    if (!clipped)
        return std::nullopt;
    // Pieces of both operands are candidates, because an edge of the clipped outline may stem from
    // either.
    std::vector<QMPathSegment> segments = segmentsA;
    segments.insert(segments.end(), segmentsB.begin(), segmentsB.end());
    BezierPath result = bezierPathByUnflatteningPathUsingPointsOfInterest(clipped->flattened(), points, segments);
    result.transform(AffineTransform::scaling(0.1, 0.1));
    return result;
}

// Each curve starts and ends on the radius while both its controls are pushed in or out by the
// amplitude, in turn. An even number of segments keeps the alternation going across the seam.
BezierPath wavyRing(double cx, double cy, double radius, int segments, double amplitude)
{
    const double step = 2 * kPi / segments;
    const auto at = [&](double angle, double r) { return Point(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
    BezierPath path;
    path.moveTo(at(0, radius));
    for (int i = 0; i < segments; ++i) {
        const double bulge = radius + (i % 2 ? amplitude : -amplitude);
        path.curveTo(at((i + 1) * step, radius), at((i + 1.0 / 3) * step, bulge), at((i + 2.0 / 3) * step, bulge));
    }
    path.closePath();
    return path;
}

// Makes one or two subpaths of two to seven elements, about two thirds of them curves, and leaves
// roughly a quarter of the subpaths open. The generator is taken by reference so that each call
// continues the sequence instead of repeating the same path.
BezierPath randomCurves(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0, 60);
    BezierPath p;
    const int subpaths = 1 + int(random() % 2);
    for (int s = 0; s < subpaths; ++s) {
        p.moveTo({unit(random), unit(random)});
        const int n = 2 + int(random() % 6);
        for (int i = 0; i < n; ++i) {
            if (random() % 3)
                p.curveTo({unit(random), unit(random)}, {unit(random), unit(random)}, {unit(random), unit(random)});
            else
                p.lineTo({unit(random), unit(random)});
        }
        if (random() % 4)
            p.closePath();
    }
    p.setWindingRule(random() % 2 ? WindingRule::EvenOdd : WindingRule::NonZero);
    return p;
}

} // namespace

// The operation runs its steps fused: each curve is flattened once for its operand and its cut
// path, the polygons never become paths, and the crossings, cuts and matches go through spatial
// indexes. None of that may change a single coordinate of the result.
TEST(BezierPathBoolean, ResultsAreThoseOfTakingTheStepsOneByOne)
{
    std::mt19937 random(19);
    // The fixed pairs cover an ordinary crossing, fully coincident outlines, a hole, many shallow
    // crossings between two wavy rings, and a bar cutting right through a strongly waved one.
    std::vector<std::pair<BezierPath, BezierPath>> operands = {
        {circle(0, 0, 50), circle(60, 0, 50)},
        {circle(0, 0, 50), circle(0, 0, 50)},
        {donut(WindingRule::EvenOdd), circle(10, 0, 15)},
        {wavyRing(0, 0, 20, 40, 0.3), wavyRing(15, 4, 20, 40, 0.3)},
        {wavyRing(0, 0, 20, 24, 6), BezierPath::rect(Rect(-5, -30, 10, 60))},
    };
    for (int i = 0; i < 16; ++i)
        operands.emplace_back(randomCurves(random), randomCurves(random));
    for (size_t i = 0; i < operands.size(); ++i)
        for (int op = 0; op < 3; ++op) {
            const auto &[a, b] = operands[i];
            const auto fused = bezierPathByApplyingOperation(a, op, b);
            const auto stepByStep = operationStepByStep(a, op, b);
            // Both routes must also agree on having no path at all.
            ASSERT_EQ(fused.has_value(), stepByStep.has_value()) << i << " op " << op;
            if (fused) {
                // The comparison has no tolerance, so the step-by-step version must keep its
                // arithmetic and the order of its point and segment lists; a reordering that looks
                // harmless could shift a coordinate or settle a tie differently.
                EXPECT_EQ(*fused, *stepByStep) << i << " op " << op;
            }
        }
}
