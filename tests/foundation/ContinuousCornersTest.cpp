/*
 * Checks the rounded rectangle with continuous corners, whose shape depends on how the radius
 * compares with the sides. One test pins points of the standard construction, another the starting
 * point for each size class, and the rest check properties: symmetry, staying inside the
 * rectangle, direction, and which corners are cut. Symmetry is measured by flattening the path
 * with outline and letting deviation compare it with its own mirrored copy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "foundation/ContinuousCorners.h"

using namespace qm;

namespace {

// The on-curve points of the path.
std::vector<Point> allPoints(const BezierPath &p)
{
    // A close element answers the start of its contour, so that point appears again at the end.
    std::vector<Point> points;
    for (const PathElement &e : p.elements())
        points.push_back(e.endPoint());
    return points;
}

// Projects p onto the line and clamps to the segment. For p (3, 4) and a segment from (0, 0) to
// (10, 0), t = 30 / 100 = 0.3, the foot is (3, 0) and the distance 4. A segment without length
// gives the distance to a.
double distanceToSegment(Point p, Point a, Point b)
{
    const Point d = b - a;
    const double length2 = d.x * d.x + d.y * d.y;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0, 1.0) : 0;
    return p.distanceTo(a + d * t);
}

std::vector<Point> outline(const BezierPath &path)
{
    // Works on a copy, so the finer flatness does not reach the caller's path. 0.001 is well below
    // the smallest non-zero tolerance used here, about 0.02.
    BezierPath fine = path;
    fine.setFlatness(0.001);
    std::vector<Point> points;
    const BezierPath flat = fine.flattened();
    for (const PathElement &e : flat.elements())
        points.push_back(e.endPoint());
    return points;
}

// How far the outline of b, moved by t, strays from the outline of a.
double deviation(const BezierPath &a, const BezierPath &b, const AffineTransform &t)
{
    // Measures one way only, from the vertices of b to the segments of a. All points of a are
    // joined in sequence, so it suits paths with a single contour.
    const std::vector<Point> target = outline(a);
    double worst = 0;
    for (const Point &q : outline(b)) {
        const Point p = t.apply(q);
        // Stays infinite if a has fewer than two points, so a missing outline fails the comparison
        // instead of passing.
        double best = INFINITY;
        for (size_t i = 0; i + 1 < target.size(); ++i)
            best = std::min(best, distanceToSegment(p, target[i], target[i + 1]));
        worst = std::max(worst, best);
    }
    return worst;
}

Point pointOf(const BezierPath &p, int index)
{
    return p.element(index).endPoint();
}

} // namespace

TEST(ContinuousCorners, LongSidesFollowTheCoefficientTable)
{
    const Rect r(0, 0, 100, 80);
    // Lengths are table coefficients times the radius: 1.52866483 x 10 gives the 15.2866483 at
    // which the path starts on the top edge.
    const BezierPath p = bezierPathWithIosRoundedRect(r, 10);
    // Move, five elements per corner, close.
    ASSERT_EQ(p.elementCount(), 22);
    EXPECT_TRUE(pointOf(p, 0).isClose({15.2866483, 80}, 1e-7));
    EXPECT_EQ(p.element(1).type, PathElementType::LineTo);
    // This coefficient differs from the one above only by about 0.0000012 after scaling; the
    // tolerance of 1e-7 is tight enough to tell them apart.
    EXPECT_TRUE(pointOf(p, 1).isClose({100 - 15.2866471, 80}, 1e-7));
    // Top-right corner: curve, line, curve, curve.
    const PathElement &c1 = p.element(2);
    // Both controls lie on y = 80, so the curve leaves the top edge without a kink.
    EXPECT_TRUE(c1.points[0].isClose({100 - 10.8849323, 80}, 1e-7));
    EXPECT_TRUE(c1.points[1].isClose({100 - 8.6840689, 80}, 1e-7));
    EXPECT_TRUE(c1.points[2].isClose({100 - 6.6993427, 80 - 0.65496}, 1e-7));
    EXPECT_TRUE(pointOf(p, 3).isClose({100 - 6.3149399, 80 - 0.74911}, 1e-7));
    // The mirror image of the point before it across the corner's diagonal: the two distances from
    // the edges have changed places.
    EXPECT_TRUE(pointOf(p, 4).isClose({100 - 0.7491176, 80 - 6.3149399}, 1e-7));
    EXPECT_TRUE(pointOf(p, 5).isClose({100, 80 - 15.2866483}, 1e-7));
    // Bottom-right corner's frame: its line runs down the right edge.
    EXPECT_TRUE(pointOf(p, 6).isClose({100, 15.2866471}, 1e-7));
    EXPECT_TRUE(pointOf(p, 7).isClose({100 - 0.6549569, 6.6993493}, 1e-7));
    // The last corner returns to the start.
    EXPECT_TRUE(pointOf(p, 20).isClose(pointOf(p, 0), 1e-6));
    EXPECT_EQ(p.element(21).type, PathElementType::ClosePath);
}

TEST(ContinuousCorners, SizePicksTheConstruction)
{
    // Expected first point and element count per construction.
    const struct {
        // The largest radius that fits is half the short side divided by 1.52866483. For 100 x 80
        // that is about 26.2, so 10 is used as given; for a short side of 20 it is about 6.54, and
        // the start of case 2a is 2.00593972 x 6.54, about 13.12.
        Rect rect;
        double radius;
        Point start;
        const char *construction;
    } cases[] = {
        {Rect(0, 0, 100, 80), 10, {15.2866483, 80}, "1"},
        {Rect(0, 0, 100, 20), 10, {2.00593972 * 20 * 0.5 / 1.52866483, 20}, "2a"},
        {Rect(0, 0, 20, 100), 10, {10, 100}, "2b"},
        {Rect(0, 0, 20, 30), 10, {10, 30}, "3a"},
        {Rect(0, 0, 30, 30), 10, {15, 30}, "3b"},
        {Rect(0, 0, 30, 20), 10, {15, 20}, "3b"},
    };
    for (const auto &c : cases) {
        const BezierPath p = bezierPathWithIosRoundedRect(c.rect, c.radius);
        EXPECT_TRUE(pointOf(p, 0).isClose(c.start, 1e-6)) << c.construction;
    }
    // The wide construction's ends: two corners meet in the middle of each side.
    const BezierPath wide = bezierPathWithIosRoundedRect(Rect(0, 0, 100, 20), 10);
    const auto ends = allPoints(wide);
    // Searches all end points, so the check does not depend on which element reaches the middle of
    // the side.
    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [](Point q) { return q.isClose({100, 10}); }));
    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [](Point q) { return q.isClose({0, 10}); }));
    const BezierPath tall = bezierPathWithIosRoundedRect(Rect(0, 0, 20, 100), 10);
    const auto tallEnds = allPoints(tall);
    EXPECT_TRUE(std::any_of(tallEnds.begin(), tallEnds.end(), [](Point q) { return q.isClose({10, 0}); }));
}

TEST(ContinuousCorners, ConstructionsAreSymmetricAndStayInside)
{
    const AffineTransform mirrorX(-1, 0, 0, 1, 0, 0);
    const AffineTransform mirrorY(1, 0, 0, -1, 0, 0);
    const AffineTransform halfTurn(-1, 0, 0, -1, 0, 0);
    const struct {
        Size size;
        double radius;
        // The tables themselves are symmetric to 0.2 % of the radius; the wide and tall
        // constructions keep an edge run over the start of one curve (1.4 %).
        double tolerance;
    } cases[] = {
        {{100, 80}, 10, 0.003}, {{100, 80}, 26, 0.003}, {{100, 20}, 10, 0.015}, {{100, 30}, 10, 0.015},
        {{20, 100}, 10, 0.015}, {{20, 30}, 10, 0.003},  {{30, 30}, 10, 0.003},  {{30, 20}, 10, 0.003},
        {{60, 40}, 0, 0.003},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " r " << c.radius);
        // Centred on the origin, so that the symmetries are plain matrices.
        const Rect rect(-c.size.width / 2, -c.size.height / 2, c.size.width, c.size.height);
        const BezierPath p = bezierPathWithIosRoundedRect(rect, c.radius);
        // The radius after limiting, which scales the tolerance. 26 is just under the limit for
        // 100 x 80 and stays 26; for 20 x 30 it drops to about 6.54, allowing about 0.02. With
        // radius 0 the tolerance is zero, so that outline must be exactly symmetric.
        const double l = std::min(c.radius, std::min(c.size.width, c.size.height) * 0.5 / 1.52866483);
        // Each of these transforms undoes itself and keeps distances, so one direction of the
        // comparison also covers the other.
        EXPECT_LE(deviation(p, p, halfTurn), c.tolerance * l);
        EXPECT_LE(deviation(p, p, mirrorX), c.tolerance * l);
        EXPECT_LE(deviation(p, p, mirrorY), c.tolerance * l);
        const Rect bounds = p.controlPointBounds();
        // A Bézier curve stays within the hull of its control points, so bounding those bounds the
        // curve. The negative inset widens the rectangle to allow for rounding.
        EXPECT_TRUE(rect.insetBy(-1e-9, -1e-9).containsRect(bounds));
        EXPECT_LT(pathtest::signedArea(p), 0.0); // clockwise in y-up space
    }
}

TEST(ContinuousCorners, SquareCornersAndBadRadii)
{
    const Rect r(10, 20, 60, 40);
    // With no corner rounded the radius must not matter, even one far larger than the sides; the
    // area is the full 60 x 40 = 2400.
    for (double radius : {10.0, 1000.0}) {
        const BezierPath square = bezierPathWithIosRoundedRect(r, radius, false, false, false, false);
        EXPECT_TRUE(square.bounds().isClose(r));
        EXPECT_NEAR(std::fabs(pathtest::signedArea(square)), 2400, 1e-9);
    }
    // One rounded corner takes area from that corner only.
    const BezierPath one = bezierPathWithIosRoundedRect(r, 10, true, false, false, false);
    // The first flag belongs to the top right corner: the rectangle reaches (70, 60), and a point
    // half a unit inside it is cut off.
    EXPECT_FALSE(one.contains({69.5, 59.5}));
    EXPECT_TRUE(one.contains({10.5, 59.5}));
    EXPECT_TRUE(one.contains({69.5, 20.5}));
    // Radii from outside stay within the rectangle.
    for (double radius : {-10.0, double(NAN), double(INFINITY)}) {
        const BezierPath p = bezierPathWithIosRoundedRect(r, radius);
        EXPECT_TRUE(r.insetBy(-1e-9, -1e-9).containsRect(p.controlPointBounds())) << radius;
    }
}

TEST(ContinuousCorners, EveryMixOfCornersInEveryConstruction)
{
    const Size sizes[] = {{100, 80}, {100, 20}, {20, 100}, {20, 30}, {30, 20}};
    for (const Size &size : sizes) {
        const Rect r(0, 0, size.width, size.height);
        for (int flags = 0; flags < 16; ++flags) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " corners " << flags);
            // Bit i of the mask rounds the corner nearCorners[i] below: top right, bottom right,
            // bottom left, top left. The two orders have to stay the same.
            const bool rounded[4] = {bool(flags & 1), bool(flags & 2), bool(flags & 4), bool(flags & 8)};
            const BezierPath p = bezierPathWithIosRoundedRect(r, 10, rounded[0], rounded[1], rounded[2], rounded[3]);
            EXPECT_TRUE(r.insetBy(-1e-9, -1e-9).containsRect(p.controlPointBounds()));
            // A square corner keeps its corner; a rounded one gives it up.
            const Point nearCorners[4] = {{r.maxX() - 0.2, r.maxY() - 0.2}, {r.maxX() - 0.2, r.minY() + 0.2},
                                          {r.minX() + 0.2, r.minY() + 0.2}, {r.minX() + 0.2, r.maxY() - 0.2}};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.contains(nearCorners[i]), !rounded[i]) << "corner " << i;
            EXPECT_TRUE(p.contains(r.center()));
            // The path runs clockwise, which makes the signed area negative; a path turned the
            // other way would fail the lower bound.
            const double area = -pathtest::signedArea(p);
            EXPECT_LE(area, r.width() * r.height() + 1e-6);
            // Even an ellipse filling the rectangle would cover about 0.785 of it, so a smaller
            // share than 0.75 means that a corner took far too much.
            EXPECT_GT(area, r.width() * r.height() * 0.75);
        }
    }
}
