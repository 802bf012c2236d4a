/*
 * Checks the conversion between Bézier paths and clip polygons, the boolean operations built on it
 * and the test for intersecting shapes. Fixed squares with areas and element counts that can be
 * worked out by hand come first. Random paths and contours from fixed seeds follow, and compare
 * the direct flattening with a plain reading of the flattened path, and the polygon operations
 * with the path operations. Areas are compared by size alone, so the direction of a result's
 * contours does not matter. An operation with nothing to return, or with input it refuses, gives
 * an empty optional.
 */
#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "foundation/PolygonClipper.h"

using namespace qm;

namespace {

// Runs counter-clockwise from the lower left corner, with y up. A closed square has five elements
// (a move, three lines, a close), which is where the counts of 5 and 10 below come from; an open
// one has four.
BezierPath square(double x, double y, double side, bool close = true)
{
    BezierPath p;
    p.moveTo({x, y});
    p.lineTo({x + side, y});
    p.lineTo({x + side, y + side});
    p.lineTo({x, y + side});
    if (close)
        p.closePath();
    return p;
}

} // namespace

TEST(PolygonClipper, PathsBecomeContours)
{
    const auto closed = gpcPolygon(square(0, 0, 10));
    ASSERT_TRUE(closed);
    ASSERT_EQ(closed->contourCount(), 1);
    // The close adds no point of its own, so the four corners are all there is.
    EXPECT_EQ(closed->contours[0].size(), 4u);
    const auto open = gpcPolygon(square(0, 0, 10, false));
    ASSERT_TRUE(open);
    ASSERT_EQ(open->contourCount(), 1);
    EXPECT_EQ(open->contours[0].size(), 3u); // an open subpath loses its last point

    BezierPath two = square(0, 0, 10);
    two.append(square(20, 0, 10));
    two.setWindingRule(WindingRule::EvenOdd);
    const auto polygon = gpcPolygon(two);
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->contourCount(), 2);
    EXPECT_EQ(polygon->windingRule, WindingRule::EvenOdd);

    const BezierPath back = bezierPathWithGPCPolygon(*polygon);
    EXPECT_EQ(back.windingRule(), WindingRule::EvenOdd);
    // Each contour comes back closed, as a move, three lines and a close.
    EXPECT_EQ(back.elementCount(), 2 * 5);
    EXPECT_EQ(bezierPathWithGPCPolygon(QMClipPolygon()).elementCount(), 0);

    // Curves are flattened at 0.01: a circle's polygon stays within that of the curve.
    const auto circle = gpcPolygon(pathtest::circle(0, 0, 100));
    ASSERT_TRUE(circle);
    // The tolerance is wider than the flatness because a circle made of four cubics is itself off
    // by up to about 0.03 at radius 100.
    for (const Point &p : circle->contours[0])
        EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.05);
}

TEST(PolygonClipper, ElementCounts)
{
    BezierPath p = square(0, 0, 10);
    p.moveTo({20, 20});
    // The end point comes first and the two control points after it. The path now has seven
    // elements: 0 to 4 are the square, 5 the move and 6 the curve.
    p.curveTo({30, 30}, {25, 20}, {30, 25});
    // No count can be -1, so an output that is left unwritten shows.
    int moves = -1, lines = -1, curves = -1, closes = -1;
    getPathMoveToCount(p, &moves, &lines, &curves, &closes);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(curves, 1);
    EXPECT_EQ(closes, 1);
    getPathMoveToCount(p, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(subpathElementCount(p, 0), 5);
    // Counts from the given element to the end of its subpath: from 2 that is two lines and the
    // close.
    EXPECT_EQ(subpathElementCount(p, 2), 3);
    EXPECT_EQ(subpathElementCount(p, 5), 2);
    EXPECT_EQ(subpathElementCount(p, 6), 1);
    // An index past the end gives 1 and not 0, so a loop that steps by the result still moves
    // forward.
    EXPECT_EQ(subpathElementCount(p, 40), 1);
}

TEST(PolygonClipper, OperationsAndTheirShortcuts)
{
    const BezierPath a = square(0, 0, 10);
    const BezierPath overlapping = square(5, 5, 10);
    const BezierPath far = square(50, 50, 10);
    const BezierPath empty;

    const auto unite = pathFromUnionWithPath(a, overlapping);
    ASSERT_TRUE(unite);
    // The squares share 5 × 5, so the union is 100 + 100 - 25 = 175, the intersection 25 and the
    // difference 100 - 25 = 75.
    EXPECT_NEAR(std::fabs(pathtest::signedArea(*unite)), 175, 1e-6);
    EXPECT_EQ(unite->windingRule(), WindingRule::EvenOdd);
    EXPECT_EQ(pathtest::countElements(*unite, PathElementType::CurveTo), 0);
    const auto intersect = pathFromIntersectionWithPath(a, overlapping);
    ASSERT_TRUE(intersect);
    EXPECT_NEAR(std::fabs(pathtest::signedArea(*intersect)), 25, 1e-6);
    const auto difference = pathFromDifferenceWithPath(a, overlapping);
    ASSERT_TRUE(difference);
    EXPECT_NEAR(std::fabs(pathtest::signedArea(*difference)), 75, 1e-6);

    // Shortcuts: never the clipper (it would refuse these far coordinates), and always a new
    // path, whatever happens to the operands.
    const BezierPath beyondTheGrid = square(1e200, 1e200, 10);
    // With disjoint bounds the union is both paths one after the other, 5 + 5 elements, and the
    // difference is the first path alone.
    EXPECT_EQ(pathFromUnionWithPath(a, beyondTheGrid)->elementCount(), 10);
    EXPECT_EQ(pathFromDifferenceWithPath(a, beyondTheGrid)->elementCount(), 5);
    EXPECT_EQ(pathFromExclusiveOrWithPath(beyondTheGrid, a)->elementCount(), 10);
    EXPECT_FALSE(pathFromIntersectionWithPath(a, beyondTheGrid));
    EXPECT_FALSE(intersectsPath(a, beyondTheGrid));
    // pathFromPath has no such shortcut: it hands the same operands to the clipper and gets no
    // result.
    EXPECT_FALSE(pathFromPath(a, beyondTheGrid, QMClipperOperation::Union));
    EXPECT_EQ(pathFromUnionWithPath(empty, a)->elementCount(), 5);
    EXPECT_EQ(pathFromUnionWithPath(a, empty)->elementCount(), 5);
    EXPECT_EQ(pathFromUnionWithPath(a, far)->elementCount(), 10);
    EXPECT_EQ(pathFromExclusiveOrWithPath(a, far)->elementCount(), 10);
    EXPECT_EQ(pathFromExclusiveOrWithPath(empty, far)->elementCount(), 5);
    EXPECT_FALSE(pathFromIntersectionWithPath(a, far));
    EXPECT_FALSE(pathFromIntersectionWithPath(empty, a));
    // Taking something from nothing gives no path, while taking nothing from a leaves all five
    // elements of a.
    EXPECT_FALSE(pathFromDifferenceWithPath(empty, a));
    EXPECT_EQ(pathFromDifferenceWithPath(a, far)->elementCount(), 5);
    EXPECT_EQ(pathFromDifferenceWithPath(a, empty)->elementCount(), 5);
    // The unions above put two paths together; this shows that they did so in a copy and not in a.
    EXPECT_EQ(a.elementCount(), 5);

    // A third square overlapping two separate ones joins them into one contour.
    BezierPath two = square(0, 0, 10);
    two.append(square(20, 0, 10));
    // The rectangle spans x from 5 to 25 and y from 2 to 8. Only its part over the gap from 10 to
    // 20 is new area, 10 × 6.
    const auto joined = pathFromUnionWithPath(two, BezierPath::rect(Rect(5, 2, 20, 6)));
    ASSERT_TRUE(joined);
    EXPECT_EQ(pathtest::countElements(*joined, PathElementType::MoveTo), 1);
    EXPECT_NEAR(std::fabs(pathtest::signedArea(*joined)), 200 + 10 * 6, 1e-6);
}

TEST(PolygonClipper, IntersectsPath)
{
    const BezierPath a = square(0, 0, 10);
    EXPECT_TRUE(intersectsPath(a, square(5, 5, 10)));
    EXPECT_FALSE(intersectsPath(a, square(20, 20, 10)));
    // Bounds meet, shapes do not: an L-shaped notch.
    BezierPath ring;
    // The slanted side is x + y = 30, and the square starts at (20, 20), where the sum is already
    // 40. It lies within the 30 × 30 bounds yet outside the shape, so the bounds alone cannot give
    // the answer.
    ring.moveTo({0, 0});
    ring.lineTo({30, 0});
    ring.lineTo({0, 30});
    ring.closePath();
    EXPECT_FALSE(intersectsPath(ring, square(20, 20, 5)));
}

TEST(PolygonClipper, UnusablePathsGiveNoResult)
{
    BezierPath huge = square(0, 0, 10);
    huge.lineTo({1e300, 0});
    huge.closePath();
    // The path with the huge coordinate is tried as first and as second operand, since either one
    // can make the input unusable.
    EXPECT_FALSE(pathFromPath(huge, square(5, 5, 10), QMClipperOperation::Union));
    EXPECT_FALSE(pathFromPath(square(5, 5, 10), huge, QMClipperOperation::Intersection));
}

namespace {

// The polygon of a path read off its flattened path element by element: a contour per move,
// all points of a closed subpath, all but the last of an open one.
QMClipPolygon polygonOfFlattenedPath(const BezierPath &path, double flatness)
{
    // A copy, because the flatness is a property of the path and the caller's must stay as it was.
    BezierPath source = path;
    source.setFlatness(flatness);
    QMClipPolygon polygon;
    polygon.windingRule = path.windingRule();
    // One flag for each contour, added together with it, so both lists share their indices. The
    // flattened path has to begin with a move, as back() needs an entry.
    std::vector<bool> closed;
    const BezierPath flat = source.flattened();
    for (const PathElement &e : flat.elements()) {
        if (e.type == PathElementType::MoveTo) {
            polygon.contours.emplace_back();
            closed.push_back(false);
        }
        if (e.type == PathElementType::ClosePath)
            closed.back() = true;
        else
            polygon.contours.back().push_back(e.points[0]);
    }
    // Whether a subpath is open is known only when the next one starts or the path ends, so the
    // last points are removed afterwards. A lone move leaves an empty contour, which still counts.
    for (size_t i = 0; i < closed.size(); ++i)
        if (!closed[i])
            polygon.contours[i].pop_back();
    return polygon;
}

void expectSamePolygon(const QMClipPolygon &a, const QMClipPolygon &b)
{
    EXPECT_EQ(a.windingRule, b.windingRule);
    // A different count would make the indexing below run past the shorter list. The assertion
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.contourCount(), b.contourCount());
    for (int i = 0; i < a.contourCount(); ++i)
        EXPECT_EQ(a.contours[size_t(i)], b.contours[size_t(i)]) << "contour " << i;
}

void expectSameElements(const BezierPath &a, const BezierPath &b)
{
    ASSERT_EQ(a.elementCount(), b.elementCount());
    for (int i = 0; i < a.elementCount(); ++i)
        EXPECT_EQ(a.element(i), b.element(i)) << "element " << i;
}

BezierPath randomPath(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0, 100);
    BezierPath p;
    const int elements = 1 + int(random() % 30);
    for (int i = 0; i < elements; ++i) {
        const Point a(unit(random), unit(random)), b(unit(random), unit(random)), c(unit(random), unit(random));
        // Moves and closes get one case in six each, lines and curves two. Nothing keeps a path
        // from starting with a line or a close, or from having several moves in a row, so these
        // orders are tried as well.
        switch (random() % 6) {
        case 0:
            p.moveTo(a);
            break;
        case 1:
        case 2:
            p.lineTo(a);
            break;
        case 3:
        case 4:
            p.curveTo(a, b, c);
            break;
        default:
            p.closePath();
            break;
        }
    }
    p.setWindingRule(random() % 2 ? WindingRule::EvenOdd : WindingRule::NonZero);
    return p;
}

} // namespace

// gpcPolygon reads the flattening straight into contours, without making the flattened path.
TEST(PolygonClipper, PolygonsAreThoseOfTheFlattenedPaths)
{
    std::mt19937 random(13);
    for (int i = 0; i < 150; ++i) {
        const BezierPath path = randomPath(random);
        // A fine, a coarse and a zero flatness; both ways of flattening have to treat zero alike.
        for (double flatness : {0.01, 0.6, 0.0}) {
            const auto polygon = gpcPolygonWithFlatness(path, flatness);
            ASSERT_TRUE(polygon);
            expectSamePolygon(*polygon, polygonOfFlattenedPath(path, flatness));
        }
    }
    // Curves that would flatten into more than two million points give no polygon, and are
    // not flattened whole first: these would take six and a half billion.
    BezierPath huge;
    huge.moveTo({0, 0});
    // Each curve ends at the origin where it began, so all of them are the same: 100,000 × 65,536
    // = 6,553,600,000 points.
    for (int i = 0; i < 100'000; ++i) // 2^16 points each
        huge.curveTo({0, 0}, {1e9, 1e9}, {-1e9, 1e9});
    EXPECT_FALSE(gpcPolygon(huge));
}

// The polygon forms of the operations answer what the path operations answer for the
// polygons' paths, shortcuts included.
TEST(PolygonClipper, PolygonOperationsAnswerAsThePathOperations)
{
    std::mt19937 random(17);
    // The contours become closed subpaths, so no last point is lost when the path operations turn
    // them into polygons again.
    const auto pathOf = [](const QMClipPolygon &polygon) {
        BezierPath path = bezierPathWithGPCPolygon(polygon);
        path.setWindingRule(polygon.windingRule);
        return path;
    };
    std::vector<QMClipPolygon> polygons;
    // Next to the first square come one that shares its edge at x = 10, one inside it, one far
    // away and an empty path, which still gives a polygon, with no contours.
    for (const BezierPath &p : {square(0, 0, 10), square(10, 0, 10), square(3, 3, 4), square(50, 50, 5), BezierPath()})
        polygons.push_back(*gpcPolygon(p));
    for (int i = 0; i < 12; ++i) {
        QMClipPolygon p;
        p.contours = pathtest::randomContours(random, 30);
        p.windingRule = random() % 2 ? WindingRule::EvenOdd : WindingRule::NonZero;
        polygons.push_back(p);
    }
    // Repeats the last random polygon with an empty contour added. That makes 18 polygons and 324
    // ordered pairs, each polygon with itself included; the order matters for the difference.
    polygons.push_back(polygons.back());
    polygons.back().contours.push_back({});
    for (const QMClipPolygon &a : polygons)
        for (const QMClipPolygon &b : polygons) {
            const struct {
                std::optional<QMClipPolygon> polygon;
                std::optional<BezierPath> path;
            } results[] = {
                {polygonFromUnionWithPolygon(a, b), pathFromUnionWithPath(pathOf(a), pathOf(b))},
                {polygonFromIntersectionWithPolygon(a, b), pathFromIntersectionWithPath(pathOf(a), pathOf(b))},
                {polygonFromDifferenceWithPolygon(a, b), pathFromDifferenceWithPath(pathOf(a), pathOf(b))},
            };
            for (const auto &r : results) {
                // Both forms must agree on whether there is a result before either is read. Two
                // empty optionals count as agreement.
                ASSERT_EQ(r.polygon.has_value(), r.path.has_value());
                // The elements must be equal one by one, so the order of the contours and their
                // starting points have to match too, not just the area.
                if (r.polygon)
                    expectSameElements(bezierPathWithGPCPolygon(*r.polygon), *r.path);
            }
        }
}
