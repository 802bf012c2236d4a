/*
 * Checks path geometry in two ways: small shapes with their answers written out, and random
 * polygons whose crossings are compared with a search over pairs of edges. For the second way,
 * edgesOf turns a path of straight elements into a list of edges, and the two ByHand functions
 * walk that list in the order the library has to report. Crossing lists are compared in sequence,
 * so the order of the points is tested along with their positions.
 */
#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/PolygonClipper.h"

using namespace qm;
using pathtest::polygon;

namespace {

// ASSERT_EQ returns from this helper only. That keeps the loop from reading past a shorter
// expected list, while the calling test carries on.
void expectPoints(const std::vector<Point> &actual, const std::vector<Point> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], 1e-9)) << i << ": " << actual[i].x << ", " << actual[i].y;
}

} // namespace

TEST(BezierPathGeometry, AllPathPointsSkipsControlsAndCloses)
{
    BezierPath p;
    p.moveTo({0, 0});
    p.lineTo({10, 0});
    // The end point comes first and the two controls follow, so (10, 10) is the point that stays
    // in the expected list.
    p.curveTo({10, 10}, {15, 2}, {15, 8});
    p.closePath();
    expectPoints(allPathPoints(p), {{0, 0}, {10, 0}, {10, 10}});
}

TEST(BezierPathGeometry, CrossingTables)
{
    const struct {
        const char *name;
        BezierPath path, other;
        // Ordered by the edges of other, then by the edges of path. For the overlapping squares,
        // other's bottom edge meets the right side at (10, 5), and its left edge, the last one,
        // meets the top at (5, 10).
        std::vector<Point> crossings;
    } cases[] = {
        // Collinear shared edges cross nowhere; the shared corners touch (inclusive bounds).
        {"squares sharing an edge", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         polygon({{10, 0}, {20, 0}, {20, 10}, {10, 10}}),
         {{10, 0}, {10, 10}, {10, 0}, {10, 10}}},
        {"overlapping squares", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), {{10, 5}, {5, 10}}},
        {"disjoint", polygon({{0, 0}, {1, 0}, {1, 1}}), polygon({{5, 5}, {6, 5}, {6, 6}}), {}},
        {"other without elements", polygon({{0, 0}, {1, 0}, {1, 1}}), BezierPath(), {}},
    };
    for (const auto &c : cases) {
        // Failures are reported from inside expectPoints, so the trace is what names the row.
        SCOPED_TRACE(c.name);
        expectPoints(allIntersectionsWithPath(c.path, c.other), c.crossings);
    }
}

TEST(BezierPathGeometry, SelfCrossings)
{
    // Neighbouring elements are not tested against each other, but the first and the closing edge
    // are far apart in the element list, so their shared corner counts as a crossing.
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})), {{0, 0}});
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})), {{5, 5}, {0, 0}});
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 10}}, false)), {});
}

namespace {

// A straight piece of a path, with the index of the element that ends it. The index decides which
// edges count as neighbours.
struct Edge {
    Point from, to;
    int element;
};

// Expects a flattened path: points[0] is taken as the end of each edge, which on a curve would be
// a control point. A close element must hold the start of its contour there.
std::vector<Edge> edgesOf(const BezierPath &flat)
{
    std::vector<Edge> edges;
    Point previous;
    for (int i = 0; i < flat.elementCount(); ++i) {
        const PathElement &e = flat.element(i);
        if (e.type != PathElementType::MoveTo)
            edges.push_back({previous, e.points[0], i});
        // A move adds no edge but still sets this point, so the next contour is not joined to the
        // one before.
        previous = e.endPoint();
    }
    return edges;
}

// The comparisons are strict, so boxes that only touch still meet: with one box ending at x = 10
// and the other starting there, 10 < 10 is false and nothing separates them.
bool boxesMeet(const Edge &a, const Edge &b)
{
    return !(std::max(a.from.x, a.to.x) < std::min(b.from.x, b.to.x) ||
             std::max(b.from.x, b.to.x) < std::min(a.from.x, a.to.x) ||
             std::max(a.from.y, a.to.y) < std::min(b.from.y, b.to.y) ||
             std::max(b.from.y, b.to.y) < std::min(a.from.y, a.to.y));
}

// The crossing lists by trying every pair, in the order the searches report them.
std::vector<Point> crossingsByHand(const BezierPath &path, const BezierPath &other)
{
    std::vector<Point> crossings;
    for (const Edge &o : edgesOf(other))
        for (const Edge &i : edgesOf(path)) {
            Point crossing;
            if (boxesMeet(o, i) && segmentsCross(o.from, o.to, i.from, i.to, &crossing))
                crossings.push_back(crossing);
        }
    return crossings;
}

std::vector<Point> selfCrossingsByHand(const BezierPath &path)
{
    std::vector<Point> crossings;
    const std::vector<Edge> edges = edgesOf(path);
    for (size_t a = 0; a < edges.size(); ++a)
        for (size_t b = a + 1; b < edges.size(); ++b) {
            Point crossing;
            // The distance is counted in elements, not in list positions. Between two contours the
            // move takes up an index, so the last edge of one and the first edge of the next are
            // two apart and do get tested.
            if (edges[b].element >= edges[a].element + 2 && boxesMeet(edges[a], edges[b]) &&
                segmentsCross(edges[a].from, edges[a].to, edges[b].from, edges[b].to, &crossing))
                crossings.push_back(crossing);
        }
    return path.elementCount() < 4 ? std::vector<Point>() : crossings;
}

QMClipPolygon randomPolygon(std::mt19937 &random, int points)
{
    QMClipPolygon polygon;
    polygon.contours = pathtest::randomContours(random, points);
    return polygon;
}

} // namespace

// The searches go through a spatial index; they must find what trying every pair finds, in
// the same order, since the boolean operations cut at the crossings in list order.
TEST(BezierPathGeometry, CrossingSearchesFindWhatTryingEveryPairFinds)
{
    // The fixed seed gives the same polygons on each run, so a failing round can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 26; ++round) {
        SCOPED_TRACE(round);
        const int size = round < 20 ? 40 : 800;
        // Both calls draw from the one generator, a before b; swapping them would change the
        // polygons of every round. The sizes asked for are 40 and 21, then 800 and 401.
        QMClipPolygon a = randomPolygon(random, size), b = randomPolygon(random, size / 2 + 1);
        // Coordinates that are not finite must leave the index and the plain search in agreement
        // too.
        if (round == 7)
            a.contours.front().front() = Point(NAN, 3);
        if (round == 8)
            b.contours.back().back() = Point(INFINITY, 3);
        const BezierPath pathA = bezierPathWithGPCPolygon(a), pathB = bezierPathWithGPCPolygon(b);
        const std::vector<Point> crossings = crossingsByHand(pathA, pathB);
        const std::vector<Point> selfA = selfCrossingsByHand(pathA), selfB = selfCrossingsByHand(pathB);
        EXPECT_EQ(allIntersectionsWithPath(pathA, pathB), crossings);
        EXPECT_EQ(selfIntersections(pathA), selfA);
        // The polygons' own search gives all three lists at once.
        std::vector<Point> all = crossings;
        all.insert(all.end(), selfA.begin(), selfA.end());
        all.insert(all.end(), selfB.begin(), selfB.end());
        EXPECT_EQ(allCrossingsOfPolygons(a, b), all);
    }
}

TEST(BezierPathGeometry, OverlapTest)
{
    const BezierPath square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(intersectsWithPath(square, polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}})));
    // No edges cross here or in the next check, so the answer has to come from one shape
    // containing the other, whichever is passed first.
    EXPECT_TRUE(intersectsWithPath(square, polygon({{2, 2}, {3, 2}, {3, 3}})));  // inside
    EXPECT_TRUE(intersectsWithPath(polygon({{2, 2}, {3, 2}, {3, 3}}), square));  // around
    // No corner of either shape lies inside the other, so testing corners alone would miss this
    // overlap.
    EXPECT_TRUE(intersectsWithPath(square, polygon({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}))); // only edges cross
    EXPECT_FALSE(intersectsWithPath(square, polygon({{20, 20}, {30, 20}, {30, 30}})));
}

TEST(BezierPathGeometry, CurveOrLine)
{
    BezierPath p;
    p.moveTo({0, 0});
    curveOrLineToPoint(p, {10, 0}, {0.001, 0}, {10, 0});
    EXPECT_EQ(p.element(1).type, PathElementType::CurveTo);
    curveOrLineToPoint(p, {20, 0}, {10, 0}, {20, 0});
    EXPECT_EQ(p.element(2).type, PathElementType::LineTo);
    // The limit applies to each coordinate: the second control is 0.0009 off in x and in y, about
    // 0.00127 in distance, and still gives a line, while 0.001 along x gave a curve above.
    curveOrLineToPoint(p, {30, 0}, {20.0009, 0}, {29.9991, 0.0009});
    EXPECT_EQ(p.element(3).type, PathElementType::LineTo);
}

TEST(BezierPathGeometry, SharpenMovesOntoHalfPoints)
{
    BezierPath p;
    p.moveTo({0.2, 0.2});
    // Coordinates go to the middle of their unit, 5.7 to 5.5, but a value just short of a whole
    // number counts as that number: 10.999996 gives 11.5, not 10.5.
    p.lineTo({10.999996, 5.7});
    p.curveTo({20.2, 3.9}, {12, 1}, {18, 2});
    p.closePath();
    sharpen(p);
    EXPECT_EQ(p.element(0).points[0], Point(0.5, 0.5));
    EXPECT_EQ(p.element(1).points[0], Point(11.5, 5.5));
    // The end moves by (0.3, -0.4), and that same shift takes the controls (12, 1) and (18, 2) to
    // the values below.
    EXPECT_EQ(p.element(2).points[2], Point(20.5, 3.5));
    // Controls move with their end point.
    EXPECT_TRUE(p.element(2).points[0].isClose({12.3, 0.6}, 1e-9));
    EXPECT_TRUE(p.element(2).points[1].isClose({18.3, 1.6}, 1e-9));
    EXPECT_EQ(p.element(3).endPoint(), Point(0.5, 0.5));
}

TEST(BezierPathGeometry, ExtremePointsAcrossADirection)
{
    const BezierPath rect = BezierPath::rect(Rect(10, 20, 100, 40));
    // Starting values that no answer here equals, so an output left unwritten shows up.
    Point left(-1, -1), right(-1, -1);
    getLeftMostPoint(rect, &left, &right, 0);
    EXPECT_TRUE(left.isClose({10, 40}));
    EXPECT_TRUE(right.isClose({110, 40}));
    getLeftMostPoint(rect, &left, &right, 90);
    EXPECT_TRUE(left.isClose({60, 20}));
    EXPECT_TRUE(right.isClose({60, 60}));
    // An empty path must overwrite both outputs, which still hold the points from the call before.
    getLeftMostPoint(BezierPath(), &left, &right, 30);
    EXPECT_EQ(left, Point());
    EXPECT_EQ(right, Point());
}

TEST(BezierPathGeometry, CircleAndStrokeOutline)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({5, 5}, 10);
    EXPECT_TRUE(circle.bounds().isClose(Rect(-5, -5, 20, 20)));

    BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    line.setLineWidth(4);
    // Applying the dashes would leave about half of the area of 100 x 4 = 400 expected below.
    line.setLineDash({10, 10}, 0); // ignored: the outline is of the whole stroke
    const BezierPath outline = bezierPathOfStroke(line);
    EXPECT_TRUE(outline.bounds().isClose(Rect(0, -2, 100, 4)));
    EXPECT_NEAR(std::fabs(pathtest::signedArea(outline)), 400, 1e-6);
}
