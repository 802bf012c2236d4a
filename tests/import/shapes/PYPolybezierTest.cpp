/*
 * Tests how a path is read into a closed ring of vertices, which paths are refused, and what the
 * ring then answers about itself. Reading drops points that carry no shape, such as one in the
 * middle of a straight side or one a tiny step from the last, and yields null for paths that are
 * not one closed simple contour. The later cases query the ring by wrapping index, angle,
 * curvature and distance. Vertex pointers are compared by address, so the ring must be kept alive
 * while they are in use.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ShapeTestSupport.h"
#include "import/shapes/PYPolybezier.h"

namespace {

using shapetest::kPi;

std::unique_ptr<PYPolybezier> read(const qm::BezierPath &path)
{
    return PYPolybezier::polybezierFromNSBezierPath(path);
}

// Both variants describe the same 10 × 5 rectangle; they differ only in how the contour gets back
// to its start.
qm::BezierPath rectangleWithMidpoint(bool close)
{
    qm::BezierPath p;
    p.moveTo({0, 0});
    p.lineTo({5, 0}); // in the middle of the bottom edge
    p.lineTo({10, 0});
    p.lineTo({10, 5});
    p.lineTo({0, 5});
    if (close)
        p.closePath();
    else
        p.lineTo({0.01, 0.005}); // back within the tolerance
    return p;
}

TEST(PYPolybezierTest, CollinearPointsGoAndTangentJointsStay)
{
    auto rectangle = read(rectangleWithMidpoint(true));
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->count(), 4u);
    EXPECT_EQ((*rectangle)[0].position(), qm::Point(0, 0));
    // The sizes pass through the 0.015 rounding of descriptions: 10 becomes 667 steps, 10.005, and
    // 5 becomes 333 steps, 4.995.
    EXPECT_EQ(rectangle->description(), "4 vertices, {0, 0} 10.005\u00D74.995");

    auto rounded = read(shapetest::roundedRectangle(100, 60, 10).path());
    ASSERT_TRUE(rounded);
    // Four sides and four arcs. Each joint runs straight on like the midpoint above, but must stay
    // because a curve begins or ends there.
    EXPECT_EQ(rounded->count(), 8u);
}

// Long straight runs of outside input reduce in one walk.
TEST(PYPolybezierTest, ManyPointsAlongTheEdges)
{
    qm::BezierPath p;
    p.moveTo({0, 0});
    const int steps = 50000;
    for (int i = 1; i <= steps; ++i)
        p.lineTo({2000.0 * i / steps, 0}); // 0.04 apart: no segment is degenerate
    // Only 0.02 apart, still longer than the step of 0.014 that counts as nothing in the next
    // test.
    for (int i = 1; i <= steps; ++i)
        p.lineTo({2000, 1000.0 * i / steps});
    p.lineTo({0, 1000});
    p.closePath();
    auto rectangle = read(p);
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->count(), 4u);
}

TEST(PYPolybezierTest, ShortSegmentsAndTheClosingPoint)
{
    qm::BezierPath p = rectangleWithMidpoint(true);
    qm::BezierPath withShort;
    withShort.moveTo({0, 0});
    withShort.lineTo({10, 0});
    withShort.lineTo({10.01, 0.01}); // shorter than the tolerance: nothing
    withShort.lineTo({10, 5});
    withShort.lineTo({0, 5});
    withShort.closePath();
    auto a = read(p), b = read(withShort), c = read(rectangleWithMidpoint(false));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->count(), 4u);
    EXPECT_TRUE(a->isEqual(*c)); // no close element, but back at the start
    // Two rings read separately from equal paths must share a hash.
    EXPECT_EQ(a->hash(), read(rectangleWithMidpoint(true))->hash());

    qm::BezierPath open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.lineTo({10, 5});
    // The end (10, 5) is far from the start, and no closing side is made up for it.
    EXPECT_FALSE(read(open));
}

TEST(PYPolybezierTest, OnlyOneContour)
{
    qm::BezierPath lone = rectangleWithMidpoint(true);
    // A trailing move with no segment after it adds no contour, unlike the second triangle below.
    lone.moveTo({50, 50});
    EXPECT_TRUE(read(lone));
    qm::BezierPath two = rectangleWithMidpoint(true);
    two.moveTo({50, 50});
    two.lineTo({60, 50});
    two.lineTo({60, 60});
    two.closePath();
    EXPECT_FALSE(read(two));
}

TEST(PYPolybezierTest, RefusedPaths)
{
    EXPECT_FALSE(read(qm::BezierPath()));
    qm::BezierPath tiny;
    tiny.moveTo({0, 0});
    tiny.lineTo({0.01, 0});
    tiny.lineTo({0.01, 0.01});
    tiny.closePath();
    EXPECT_FALSE(read(tiny)); // bounds equal to the zero rectangle within the tolerance
    qm::BezierPath twice;  // a figure eight through (5, 5)
    twice.moveTo({0, 0});
    twice.lineTo({5, 5});
    twice.lineTo({10, 0});
    twice.lineTo({10, 10});
    twice.lineTo({5, 5});
    twice.lineTo({0, 10});
    twice.closePath();
    EXPECT_FALSE(read(twice));
}

TEST(PYPolybezierTest, RingAccess)
{
    auto p = read(shapetest::regular({0, 0}, {10}, 5, 0).path());
    ASSERT_TRUE(p);
    // Indices are signed and wrap both ways. Comparing addresses shows that the ring hands out its
    // own vertices, not copies.
    EXPECT_EQ(&p->vertexForIndex(-1), &(*p)[4]);
    EXPECT_EQ(&p->vertexForIndex(5), &(*p)[0]);
    EXPECT_EQ(&(*p)[0].predecessor(), &(*p)[4]);
    EXPECT_EQ(&(*p)[4].successor(), &(*p)[0]);
    EXPECT_EQ(p->indexOfVertex((*p)[3]), 3u);
    // The ring as a path passes through the same points.
    auto again = read(p->bezierPath());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEqual(*p));
}

// Reversing the path exchanges the neighbours of a vertex, so one direction measures the inner
// angle and the other the outer. The negative index below relies on the wrapping access.
TEST(PYPolybezierTest, AnglesOfBothDirectionsAddUpToAFullTurn)
{
    const auto triangle = shapetest::polygon({{0, 0}, {10, 0}, {3, 8}});
    auto ccw = read(triangle.path()), cw = read(triangle.reversed().path());
    ASSERT_TRUE(ccw && cw);
    // Vertex i of one is vertex (n − i) mod n of the other.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((*ccw)[i].angle() + (*cw)[-i].angle(), 2 * kPi, 1e-12) << i;
    EXPECT_TRUE((*ccw)[0].isSharp());
    EXPECT_FALSE((*ccw)[0].isCurved());
}

TEST(PYPolybezierTest, ARingIsCurvedWhereverOneSideBends)
{
    // Each side in turn bends outwards, the closing one too; -1 bends none.
    const qm::Point corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int bent = -1; bent < 4; ++bent) {
        qm::BezierPath path;
        path.moveTo(corners[0]);
        for (int side = 0; side < 4; ++side) {
            const qm::Point from = corners[side], to = corners[(side + 1) % 4];
            if (side == bent) {
                // Perpendicular to the side and half as long. For the bottom side, (0, 0) to (10,
                // 0), it is (0, -5), which points outwards because the corners run
                // counter-clockwise.
                const qm::Point out((to.y - from.y) / 2, (from.x - to.x) / 2);
                // The end point comes first, then the two control points.
                path.curveTo(to, from + out, to + out);
            } else if (side < 3) {
                // A straight last side is left to closePath; a bent one has to be drawn, as
                // closing would only add a line.
                path.lineTo(to);
            }
        }
        path.closePath();
        auto ring = read(path);
        ASSERT_TRUE(ring) << bent;
        bool anyCurved = false;
        for (const PYVertex *v : ring->vertices())
            anyCurved = anyCurved || v->isCurved();
        EXPECT_EQ(ring->containsCurvedVertices(), bent >= 0) << bent;
        EXPECT_EQ(ring->containsCurvedVertices(), anyCurved) << bent; // asked again: the same answer
    }
}

TEST(PYPolybezierTest, CommonDistances)
{
    auto square = read(shapetest::polygon({{0, 0}, {7, 0}, {7, 7}, {0, 7}}).path());
    auto oblong = read(shapetest::polygon({{0, 0}, {8, 0}, {8, 7}, {0, 7}}).path());
    ASSERT_TRUE(square && oblong);
    EXPECT_DOUBLE_EQ(square->commonDistanceBetweenVertices(), 7);
    // Sides of 8 and 7 have no common length, and NaN says so.
    EXPECT_TRUE(std::isnan(oblong->commonDistanceBetweenVertices()));
    EXPECT_EQ(square->findOriginInVertices(square->vertices()), &(*square)[0]);
    // (7, 0) and (0, 7) are both 7 away from the origin and (7, 7) is further, so x decides
    // between the first two.
    EXPECT_EQ(square->findOriginInVertices({&(*square)[2], &(*square)[1], &(*square)[3]}), &(*square)[3]); // tie: smaller x
    // The average point is (3.5, 3.5), and 3.5² + 3.5² = 24.5.
    EXPECT_NEAR(PYVertex::commonDistanceOfVertices(square->vertices(), square->averagePoint()), std::sqrt(24.5), 1e-12);
    EXPECT_TRUE(std::isnan(PYVertex::commonDistanceOfVertices({}, {0, 0})));
    EXPECT_TRUE(std::isnan(PYVertex::averagePointOfVertices({}).x));
}

TEST(PYPolybezierTest, SmoothVertices)
{
    auto circle = read(shapetest::ellipse(50, 50, 4).path());
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->count(), 4u);
    for (const PYVertex *v : circle->vertices()) {
        EXPECT_FALSE(v->isSharp());
        EXPECT_TRUE(v->isCurved());
        // The tangents on both sides of a joint lie in one line, so the angle is π, as at a
        // needless point on a straight side; only the curvature tells them apart.
        EXPECT_NEAR(v->angle(), kPi, 1e-9);
    }
    EXPECT_TRUE(circle->containsCurvedVertices());
    EXPECT_EQ((*circle)[0].description(), "{49.995, 0} 180\u00B0");
}

} // namespace
