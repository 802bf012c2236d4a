#include <gtest/gtest.h>

#include "PathTestSupport.h"
#include "foundation/BezierPathGeometry.h"

using namespace qm;

namespace {

BezierPath polygon(std::initializer_list<Point> points, bool close = true)
{
    BezierPath p;
    bool first = true;
    for (const Point &pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    if (close)
        p.closePath();
    return p;
}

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
    p.curveTo({10, 10}, {15, 2}, {15, 8});
    p.closePath();
    expectPoints(allPathPoints(p), {{0, 0}, {10, 0}, {10, 10}});
}

TEST(BezierPathGeometry, CrossingTables)
{
    const struct {
        const char *name;
        BezierPath path, other;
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
        SCOPED_TRACE(c.name);
        expectPoints(allIntersectionsWithPath(c.path, c.other), c.crossings);
    }
}

TEST(BezierPathGeometry, SelfCrossings)
{
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})), {{0, 0}});
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})), {{5, 5}, {0, 0}});
    expectPoints(selfIntersections(polygon({{0, 0}, {10, 10}}, false)), {});
}

TEST(BezierPathGeometry, OverlapTest)
{
    const BezierPath square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(intersectsWithPath(square, polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}})));
    EXPECT_TRUE(intersectsWithPath(square, polygon({{2, 2}, {3, 2}, {3, 3}})));  // inside
    EXPECT_TRUE(intersectsWithPath(polygon({{2, 2}, {3, 2}, {3, 3}}), square));  // around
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
    curveOrLineToPoint(p, {30, 0}, {20.0009, 0}, {29.9991, 0.0009});
    EXPECT_EQ(p.element(3).type, PathElementType::LineTo);
}

TEST(BezierPathGeometry, SharpenMovesOntoHalfPoints)
{
    BezierPath p;
    p.moveTo({0.2, 0.2});
    p.lineTo({10.999996, 5.7});
    p.curveTo({20.2, 3.9}, {12, 1}, {18, 2});
    p.closePath();
    sharpen(p);
    EXPECT_EQ(p.element(0).points[0], Point(0.5, 0.5));
    EXPECT_EQ(p.element(1).points[0], Point(11.5, 5.5));
    EXPECT_EQ(p.element(2).points[2], Point(20.5, 3.5));
    // Controls move with their end point.
    EXPECT_TRUE(p.element(2).points[0].isClose({12.3, 0.6}, 1e-9));
    EXPECT_TRUE(p.element(2).points[1].isClose({18.3, 1.6}, 1e-9));
    EXPECT_EQ(p.element(3).endPoint(), Point(0.5, 0.5));
}

TEST(BezierPathGeometry, ExtremePointsAcrossADirection)
{
    const BezierPath rect = BezierPath::rect(Rect(10, 20, 100, 40));
    Point left(-1, -1), right(-1, -1);
    getLeftMostPoint(rect, &left, &right, 0);
    EXPECT_TRUE(left.isClose({10, 40}));
    EXPECT_TRUE(right.isClose({110, 40}));
    getLeftMostPoint(rect, &left, &right, 90);
    EXPECT_TRUE(left.isClose({60, 20}));
    EXPECT_TRUE(right.isClose({60, 60}));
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
    line.setLineDash({10, 10}, 0); // ignored: the outline is of the whole stroke
    const BezierPath outline = bezierPathOfStroke(line);
    EXPECT_TRUE(outline.bounds().isClose(Rect(0, -2, 100, 4)));
    EXPECT_NEAR(std::fabs(pathtest::signedArea(outline)), 400, 1e-6);
}
