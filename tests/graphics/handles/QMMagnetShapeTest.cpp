/*
 * Checks the snapping geometry of the static magnets against small numbers worked out by hand.
 * Some tests ask a target directly for its distance, its aligned magnet or its crossings with
 * another target; others hand a list of targets to the controller's alignedDynamicMagnet, which
 * chooses among them and the crossings it builds. The controller's answer depends on the modifier
 * keys, so each test that goes through it holds a ScopedModifiers first. Positions and zoom come
 * from MagnetTestTransformer.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetLineGridIntersection.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "platform/Logger.h"

namespace {

using C = QMMagnetController;

// Nodes lie at multiples of 10, so (14, 26) is 4 away from (10, 30) on both axes, a distance of
// √(16 + 16) = √32. A coordinate of 5 is exactly halfway and goes to 10, and −5 goes up to 0.
// Rounding halves away from zero, as std::round does, would send −5 to −10 and fail the second
// row.
TEST(QMMagnetShapeTest, GridAlignsToTheNearestNodeWithHalvesGoingUp)
{
    auto grid = QMStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr);
    struct {
        qm::Point p, aligned;
        double distance;
    } const rows[] = {
        {{14, 26}, {10, 30}, std::sqrt(32.0)},
        {{-5, 0}, {0, 0}, 5}, // measured to (−10, 0), aligned to (0, 0)
        {{5, 5}, {10, 10}, std::sqrt(50.0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        EXPECT_DOUBLE_EQ(grid->distanceFromDynamicMagnet(*point(row.p.x, row.p.y)), row.distance);
        EXPECT_EQ(grid->alignedDynamicMagnet(point(row.p.x, row.p.y))->origin(), row.aligned);
    }
    EXPECT_EQ(grid->priority(), 0);
}

// One side of zero is enough for the refusal, even though the other is 10. The capture has to
// exist before the factory call, because the assertion fails in there.
TEST(QMMagnetShapeTest, GridOfNonPositiveSizeIsRefusedAndActsOnNothing)
{
    qm::Logger::ScopedAssertionCapture capture;
    auto grid = QMStaticMagnetGrid::staticMagnetGridWithSize({0, 10}, {0, 0}, nullptr);
    ASSERT_EQ(capture.failures().size(), 1u);
    EXPECT_EQ(capture.failures()[0].condition, "size of grid has to be positive");
    auto d = point(3, 4);
    // An infinite distance keeps the refused grid from ever being the nearest target.
    EXPECT_EQ(grid->distanceFromDynamicMagnet(*d), INFINITY);
    // This compares pointers: the magnet passed in comes back itself, not a copy at the same
    // place.
    EXPECT_EQ(grid->alignedDynamicMagnet(d), d);
}

// The derived offset puts the edges of the stroke on grid lines. Width 1 or 3 needs its centre at
// 0.5, width 2 reaches 1 to each side and stays at 0, and width 0.5 gets cells of 0.5 with the
// centre at 0.25. Width 1.5 keeps whole cells without an offset. An offset passed in replaces the
// derived one: {0.2, 0.3} is not added to 0.5. Option halves the cell but leaves the offset at
// 0.5.
TEST(QMMagnetShapeTest, SharpeningGridFollowsTheStrokeWidth)
{
    struct {
        double width;
        qm::Point offset;
        bool option;
        qm::Size size;
        qm::Point gridOffset;
    } const rows[] = {
        {1, {}, false, {1, 1}, {0.5, 0.5}},      {2, {}, false, {1, 1}, {0, 0}},
        {3, {}, false, {1, 1}, {0.5, 0.5}},      {0.5, {}, false, {0.5, 0.5}, {0.25, 0.25}},
        {1.5, {}, false, {1, 1}, {0, 0}},        {1, {0.2, 0.3}, false, {1, 1}, {0.2, 0.3}},
        {1, {}, true, {0.5, 0.5}, {0.5, 0.5}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        ScopedModifiers keys(row.option ? unsigned(C::OptionKey) : 0u);
        auto grid = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(row.width, row.offset, nullptr);
        EXPECT_EQ(grid->size(), row.size);
        EXPECT_EQ(grid->offset(), row.gridOffset);
    }
}

TEST(QMMagnetShapeTest, RectangleOnThePixelGridMovesByItsCornerZero)
{
    ScopedModifiers noKeys(0);
    MagnetTestTransformer t(2);
    auto grid = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(2, {}, nullptr);
    // A width of 2 gives cells of 1 without an offset, so corner 0 goes from (3.3, 4.6) to (3, 5)
    // and the size stays 5 × 6.
    auto whole = C::alignedDynamicMagnet(QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({3.3, 4.6, 5, 6}, nullptr),
                                         {grid}, true, true, t);
    EXPECT_EQ(std::static_pointer_cast<QMDynamicMagnetRectangle>(whole)->rect(), qm::Rect(3, 5, 5, 6));
    // The fractional width survives the snap: corner 0 goes to (3, 5), which leaves corner 2 at (3
    // + 5.5, 5 + 6) = (8.5, 11), off the grid in x.
    auto fraction = C::alignedDynamicMagnet(
        QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({3.3, 4.6, 5.5, 6}, nullptr), {grid}, true, true, t);
    EXPECT_EQ(std::static_pointer_cast<QMDynamicMagnetRectangle>(fraction)->corner(2), qm::Point(8.5, 11));
    // The centre of a moving rectangle never goes to pixels.
    auto centre = QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition({0.3, 0.3}, 4, nullptr);
    EXPECT_FALSE(grid->isCompatibleWith(*centre));
}

// 10·√2 is about 14.14, so 14 is within reach and 15 is not. The reach is fixed in view units,
// hence the division by zoom: at zoom 2 the document distances are 7 and 7.5 around a reach of
// about 7.07.
TEST(QMMagnetShapeTest, PointReachIsTenTimesRootTwoViewUnits)
{
    auto target = QMStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr);
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        MagnetTestTransformer t(zoom);
        EXPECT_TRUE(target->attracts(*point(14 / zoom, 0), t));
        EXPECT_FALSE(target->attracts(*point(15 / zoom, 0), t));
    }
}

// The point turns about the centre and keeps its radius. (10, 9) lies at about 42° with radius
// √(100 + 81) = √181, so at 45° both coordinates are √181 / √2 ≈ 9.5131. A perpendicular
// projection onto the diagonal would give (9.5, 9.5) instead.
TEST(QMMagnetShapeTest, CrossTurnsPointsToTheNearest45Degrees)
{
    auto cross = QMStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr);
    EXPECT_EQ(cross->priority(), 10);
    auto aligned = cross->alignedDynamicMagnet(point(10, 9));
    const double r = std::sqrt(181.0);
    EXPECT_NEAR(aligned->origin().x, r / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(aligned->origin().y, 9.5131, 1e-4);
    EXPECT_NEAR(cross->distanceFromDynamicMagnet(*point(10, 9)), aligned->origin().distanceTo({10, 9}), 1e-12);

    // Only while Shift is held.
    MagnetTestTransformer t;
    for (bool shift : {false, true}) {
        ScopedModifiers keys(shift ? unsigned(C::ShiftKey) : 0u);
        // Comparing with the flag checks both cases: the turned position has to appear with Shift
        // and must not appear without it.
        EXPECT_EQ(C::alignedDynamicMagnet(point(10, 9), {cross}, false, true, t)->origin().isClose(aligned->origin()),
                  shift);
    }
}

TEST(QMMagnetShapeTest, CrossMeetsALineOncePerNonParallelDirection)
{
    auto cross = QMStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr);
    auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{-10, 10}, {10, 10}}, false, nullptr);
    line->setPriority(3);
    const auto points = cross->intersectionsWithMagnetLine(line);
    // 45°, 90° and 135° meet y = 10 (the segment's ends do not matter); 0° is parallel.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0]->position().isClose({10, 10}));
    EXPECT_TRUE(points[1]->position().isClose({0, 10}));
    EXPECT_TRUE(points[2]->position().isClose({-10, 10}));
    // The crossing ranks above both the line's 3 and the cross's 10. The list comparison also
    // fixes the order of the parents, line first.
    EXPECT_EQ(points[0]->priority(), 12);
    EXPECT_EQ(points[0]->parents(), (QMStaticMagnet::List{line, cross}));
}

TEST(QMMagnetShapeTest, CirclesCrossLinesAndEachOther)
{
    using V = std::vector<qm::Point>;
    auto c1 = QMStaticMagnetCircle::staticMagnetCircleWithCenter({0, 0}, 5);
    auto c2 = QMStaticMagnetCircle::staticMagnetCircleWithCenter({6, 0}, 5);
    // The centres are 6 apart, so the common chord is at x = 3 and y = ±√(25 − 9) = ±4. The
    // comparison is exact and ordered, with the smaller y first.
    EXPECT_EQ(c1->intersectionWithMagnetCircle(*c2), (V{{3, -4}, {3, 4}}));
    EXPECT_EQ(c1->intersectionWithMagnetCircle(*QMStaticMagnetCircle::staticMagnetCircleWithCenter({0, 0}, 3)), V{});
    // Centres 10 apart with radii 5 and 5 touch at one point, which is listed once and not as a
    // pair of equal points.
    EXPECT_EQ(c1->intersectionWithMagnetCircle(*QMStaticMagnetCircle::staticMagnetCircleWithCenter({10, 0}, 5)),
              (V{{5, 0}}));

    // At y = 3 the circle is met at x = ±√(25 − 9) = ±4, both beyond the segment's end at x = −10.
    auto shortLine = QMStaticMagnetLine::staticMagnetLineWithLine({{-20, 3}, {-10, 3}}, false, nullptr);
    EXPECT_EQ(c1->intersectionWithMagnetLine(*shortLine), (V{{4, 3}, {-4, 3}})) << "the extension still crosses";
    // The line y = 5 touches the circle at (0, 5), beyond the segment's end. Unlike the two
    // crossings above, this single contact is reported only once the line is infinite.
    auto tangentBeyond = QMStaticMagnetLine::staticMagnetLineWithLine({{-20, 5}, {-10, 5}}, false, nullptr);
    EXPECT_EQ(c1->intersectionWithMagnetLine(*tangentBeyond), V{});
    tangentBeyond->setIsInfinite(true);
    EXPECT_EQ(c1->intersectionWithMagnetLine(*tangentBeyond), (V{{0, 5}}));
    EXPECT_EQ(c1->intersectionWithMagnetLine(*QMStaticMagnetLine::staticMagnetLineWithLine({{1, 1}, {1, 1}}, true, nullptr)),
              V{}) << "a line without direction";
}

// (10, 18) is 8 from the centre and so 3 outside the radius of 5; it moves along its ray to (10,
// 15). The centre itself has no ray, so that magnet is returned unchanged.
TEST(QMMagnetShapeTest, CircleAlignsPointsRadially)
{
    auto circle = QMStaticMagnetCircle::staticMagnetCircleWithCenter({10, 10}, 5);
    EXPECT_DOUBLE_EQ(circle->distanceFromDynamicMagnet(*point(10, 18)), 3);
    EXPECT_EQ(circle->alignedDynamicMagnet(point(10, 18))->origin(), qm::Point(10, 15));
    auto centre = point(10, 10);
    EXPECT_EQ(circle->alignedDynamicMagnet(centre), centre);
}

TEST(QMMagnetShapeTest, SnapFindsTheCrossingsOfCirclesAndLines)
{
    ScopedModifiers noKeys(0);
    MagnetTestTransformer t;
    auto c1 = QMStaticMagnetCircle::staticMagnetCircleWithCenter({100, 100}, 5);
    auto c2 = QMStaticMagnetCircle::staticMagnetCircleWithCenter({106, 100}, 5);
    // The circles cross at (103, 96) and (103, 104). The point is √2 from the second crossing but
    // only about 0.39 from c2 itself, so the crossing has to win over a nearer parent.
    EXPECT_EQ(C::alignedDynamicMagnet(point(104, 105), {c1, c2}, false, true, t)->origin(), qm::Point(103, 104));
    EXPECT_TRUE(c1->isUsed() && c2->isUsed());

    // The infinite line meets c1 at (96, 103) and (104, 103). The point is 1 from the line and √2
    // from the first crossing, which wins again.
    auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 103}, {1, 103}}, true, nullptr);
    EXPECT_EQ(C::alignedDynamicMagnet(point(97, 102), {line, c1}, false, true, t)->origin(), qm::Point(96, 103));
}

TEST(QMMagnetShapeTest, LineGridIntersectionSlidesAlongTheLineToTheCellEdge)
{
    auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 0}, {10, 5}}, true, nullptr);
    auto grid = QMStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr);
    auto crossing = QMStaticMagnetLineGridIntersection::staticMagnetLine(line, grid);
    // The crossing is made by hand here, so the test sets its parents itself.
    crossing->setParents({line, grid});
    // (13, 7.5) projects to (14, 7) on the line, inside cell (10, 0); the nearer edge crossing is (10, 5).
    EXPECT_TRUE(crossing->alignedDynamicMagnet(point(13, 7.5))->origin().isClose({10, 5}));
    // A projection that is a node already stays.
    EXPECT_TRUE(crossing->alignedDynamicMagnet(point(21, 8))->origin().isClose({20, 10}));

    // A snap builds it from the candidates, above both parents.
    ScopedModifiers noKeys(0);
    MagnetTestTransformer t;
    QMStaticMagnet::Ptr best;
    // The line is y = x / 2, so (11, 5) projects to (10.8, 5.4) and the nearer cell edge is met at
    // (10, 5). The last argument receives the target that won.
    auto a = C::alignedDynamicMagnet(point(11, 5), {line, grid}, false, true, t, nullptr, &best);
    const auto &bestMagnet = *best;
    // typeid on a reference to a polymorphic object gives its dynamic type, so this demands
    // exactly this class and not one derived from it.
    EXPECT_EQ(typeid(bestMagnet), typeid(QMStaticMagnetLineGridIntersection));
    EXPECT_EQ(best->priority(), 2);
    EXPECT_TRUE(a->origin().isClose({10, 5}));
}

} // namespace
