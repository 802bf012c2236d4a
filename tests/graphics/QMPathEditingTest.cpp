/*
 * Exercises editing of a QMPath: moving points and handles, sharpening, transforms, deletion and
 * extension. The tests build a path, apply edits, then read back positions, handles, identifiers
 * and the selection. Handles read back as offsets from their point, while drag targets are
 * absolute, so the two differ by the point's position. The path holds its own selection, and
 * moveSelectionByOffset, deleteSelection and extendFromPoint act on whatever it contains when they
 * are called. Argument order varies: selecting takes index, contour, type, while moving or
 * deleting by index takes index, type, contour.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PathModelSupport.h"
#include "graphics/QMPath.h"

using namespace pathmodel;

namespace {

// One open contour: a neighbour, the point under test at (10, 10), another neighbour.
std::shared_ptr<QMPath> withHandles(Point entering, Point exiting)
{
    return makePath({{{pt(0, 0, 0), pt(1, 10, 10, entering, exiting), pt(2, 30, 0)}}});
}

} // namespace

TEST(QMPathEditing, DraggingAHandleKeepsOrBreaksSmoothness)
{
    const Point position(10, 10);
    // In a smooth pair the other handle turns opposite to the dragged one and keeps its relative
    // length, with the ratio held between 0.25 and 4. Lengths 10 and 20 give 0.5, so dragging the
    // exiting handle to length 40 makes the entering one 20 long. Lengths 1 and 100 give 0.01,
    // raised to 0.25, hence 10; lengths 100 and 1 give 100, cut to 4, hence 20 for a drag to
    // length 5.
    struct Case {
        const char *name;
        Point entering, exiting;
        // 1 drags the entering handle, 2 the exiting one.
        std::int32_t type;
        Point target;
        // Reverses the treatment of the pair: a smooth one breaks, a corner becomes smooth.
        bool alternative;
        Point expectedEntering, expectedExiting;
    } cases[] = {
        {"smooth stays smooth, keeping the length ratio", {-10, 0}, {20, 0}, 2, position + Point(0, 40), false, {0, -20}, {0, 40}},
        {"smooth breaks with the flag", {-10, 0}, {20, 0}, 2, position + Point(0, 40), true, {-10, 0}, {0, 40}},
        {"a corner stays a corner", {-10, 0}, {0, 20}, 2, position + Point(30, 0), false, {-10, 0}, {30, 0}},
        {"a corner becomes smooth with the flag", {-10, 0}, {0, 20}, 2, position + Point(0, 40), true, {0, -20}, {0, 40}},
        {"the ratio is clamped to a quarter", {-1, 0}, {100, 0}, 2, position + Point(0, 40), false, {0, -10}, {0, 40}},
        {"the ratio is clamped to four", {-100, 0}, {1, 0}, 2, position + Point(0, 5), false, {0, -20}, {0, 5}},
        {"the entering handle mirrors the exiting one", {-10, 0}, {20, 0}, 1, position + Point(0, -5), false, {0, -5}, {0, 10}},
        {"handles pointing the same way count as parallel", {10, 0}, {20, 0}, 2, position + Point(0, 10), false, {0, -5}, {0, 10}},
        {"an absent handle never moves", {}, {20, 0}, 2, position + Point(0, 40), true, {}, {0, 40}},
        {"nor the present one", {-10, 0}, {}, 1, position + Point(0, 40), true, {0, 40}, {}},
    };
    for (const Case &c : cases) {
        auto path = withHandles(c.entering, c.exiting);
        path->movePathPointAtIndex(1, c.type, 0, c.target, c.alternative);
        const auto p = path->pathPointAtIndex(1, 0);
        EXPECT_EQ(p->position(), position) << c.name;
        expectPoint(p->enteringControlPoint(), c.expectedEntering);
        expectPoint(p->exitingControlPoint(), c.expectedExiting);
        EXPECT_EQ(p->identifier(), 1);
    }
}

TEST(QMPathEditing, MovingThePointMovesItsHandles)
{
    auto path = withHandles(Point(-1, 0), Point(2, 0));
    path->movePathPointAtIndex(1, QMControlPointTypeCentral, 0, Point(4, 4), false);
    const auto p = path->pathPointAtIndex(1, 0);
    EXPECT_EQ(p->position(), Point(4, 4));
    // The offset (2, 0) survives the move, so the handle's absolute place follows to (4 + 2, 4).
    EXPECT_EQ(p->absoluteExitingControlPoint(), Point(6, 4));
    // Unknown types write the point back unchanged; a target that is not finite is ignored.
    path->movePathPointAtIndex(1, 9, 0, Point(100, 100), false);
    path->movePathPointAtIndex(1, 0, 0, Point(NAN, 1), false);
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->position(), Point(4, 4));
}

TEST(QMPathEditing, MovingTheSelection)
{
    auto path = withHandles(Point(-10, 0), Point(20, 0));
    path->selectPathPointAtIndex(1, 0, QMControlPointTypeExiting);
    // The selected handle sits at (30, 10), so the offset brings it to (10, 50), which is (0, 40)
    // from its point. The smooth pair rule applies as in a direct drag, and the entering handle
    // gets half that length.
    path->moveSelectionByOffset(Point(-20, 40), false);
    expectPoint(path->pathPointAtIndex(1, 0)->exitingControlPoint(), Point(0, 40));
    expectPoint(path->pathPointAtIndex(1, 0)->enteringControlPoint(), Point(0, -20));

    path->setSelectedPathPoints({{0, 0, 0}, {2, 0, 0}});
    path->moveSelectionByOffset(Point(1, 2), false);
    EXPECT_EQ(positions(*path, 0), (std::vector<Point>{{1, 2}, {10, 10}, {31, 2}}));
    path->setSelectedPathPoints({});
    path->moveSelectionByOffset(Point(1, 2), false);
    EXPECT_EQ(positions(*path, 0), (std::vector<Point>{{1, 2}, {10, 10}, {31, 2}}));
}

TEST(QMPathEditing, SharpeningFollowsTheLineWidth)
{
    // Whole odd widths put a coordinate at floor plus 0.5, so 7.9 becomes 7.5 and -0.2 becomes
    // -0.5. Even widths, 0 among them, round to whole numbers with halves going away from zero, so
    // -2.5 becomes -3. The fractional width 1.5 rounds to the nearest half, so 3.8 becomes 4. A
    // width of 1.0004 is close enough to count as 1.
    struct Case {
        double width;
        // Two inputs near 3 bracket the tolerance: 2.999999 counts as 3 and goes to 3.5, while
        // 2.99999 stays in the pixel below and goes to 2.5.
        Point in, out;
    } cases[] = {
        {1, {3.2, 7.9}, {3.5, 7.5}},
        {2, {3.6, -2.5}, {4, -3}},
        {1.5, {3.3, 3.8}, {3.5, 4.0}},
        {3, {-0.2, 2.999999}, {-0.5, 3.5}},
        {3, {0, 2.99999}, {0.5, 2.5}},
        {0, {1.5, -1.5}, {2, -2}},
        {-1, {1.2, 0}, {1.5, 0.5}},
        {1.0004, {7.1, 7.9}, {7.5, 7.5}},
    };
    for (const Case &c : cases) {
        auto path = makePath({{{pt(0, c.in.x, c.in.y, {1, 1}, {-2, 0})}}});
        path->sharpenWithLineWidth(c.width);
        const auto p = path->pathPointAtIndex(0, 0);
        expectPoint(p->position(), c.out);
        EXPECT_EQ(p->enteringControlPoint(), Point(1, 1));
    }
}

TEST(QMPathEditing, WholePathTransforms)
{
    auto path = makePath({{{pt(0, 10, 0, {}, {5, 0}), pt(1, 0, 0, {0, 2})}}});
    path->rotateAroundPoint(Point(), 90);
    expectPoint(path->positionOfPathPointAtIndex(0, 0), Point(0, 10));
    expectPoint(path->pathPointAtIndex(0, 0)->exitingControlPoint(), Point(0, 5));
    // Turning about (0, 5) swaps the two positions. Offsets turn too but ignore the centre, so the
    // exiting handle goes from (0, 5) to (0, -5).
    path->rotateAroundPoint(Point(0, 5), 180);
    expectPoint(path->positionOfPathPointAtIndex(0, 0), Point(0, 0));
    expectPoint(path->positionOfPathPointAtIndex(1, 0), Point(0, 10));

    // Scaling is about the origin and includes the offsets. The exiting handle flips from (0, -5)
    // to (0, 5); the entering one, (0, 2) at first and (2, 0) after both turns, doubles to (4, 0).
    path->scaleX(2, -1);
    expectPoint(path->pathPointAtIndex(0, 0)->exitingControlPoint(), Point(0, 5));
    expectPoint(path->positionOfPathPointAtIndex(1, 0), Point(0, -10));
    expectPoint(path->pathPointAtIndex(1, 0)->enteringControlPoint(), Point(4, 0));

    path->moveByOffset(Point(3, 4));
    expectPoint(path->positionOfPathPointAtIndex(1, 0), Point(3, -6));
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1}));
}

TEST(QMPathEditing, AZeroSpanScalesNothing)
{
    EXPECT_EQ(QMPath::scaleFactorForSpan(20, 10), 2);
    // Spans of zero or nearly zero give the neutral factor 1. So does a quotient out of range:
    // 1e308 / 1e-3 would be 1e311, above the largest double of about 1.8e308.
    EXPECT_EQ(QMPath::scaleFactorForSpan(20, 0), 1);
    EXPECT_EQ(QMPath::scaleFactorForSpan(20, -0.0005), 1);
    EXPECT_EQ(QMPath::scaleFactorForSpan(1e308, 1e-3), 1);
    auto path = makePath({polyline({{0, 0}, {0, 10}})});
    path->scaleX(10.0 / 0.0, 0.0 / 0.0);
    path->moveByOffset(Point(INFINITY, 0));
    path->rotateAroundPoint(Point(), NAN);
    EXPECT_EQ(positions(*path, 0), (std::vector<Point>{{0, 0}, {0, 10}}));
    // Results that overflow are refused whole.
    path->scaleX(1, 1e308);
    EXPECT_EQ(positions(*path, 0), (std::vector<Point>{{0, 0}, {0, 10}}));
    auto far = makePath({polyline({{0, 0}, {0, 1e308}})});
    // The arguments are finite but the arithmetic is not: the move would reach y = 2e308, and the
    // rotation centre and the handle target both lie 2e308 away from the point.
    far->moveByOffset(Point(0, 1e308));
    far->rotateAroundPoint(Point(0, -1e308), 180);
    far->movePathPointAtIndex(1, QMControlPointTypeExiting, 0, Point(0, -1e308), false);
    EXPECT_EQ(positions(*far, 0), (std::vector<Point>{{0, 0}, {0, 1e308}}));
    EXPECT_EQ(far->pathPointAtIndex(1, 0)->exitingControlPoint(), Point());
}

TEST(QMPathEditing, DeletingPointsAndHandles)
{
    auto twoPoints = makePath({polyline({{0, 0}, {10, 0}})});
    twoPoints->selectPathPointAtIndex(1, 0, 0);
    // Removing one of two points would leave a contour with a single point, so the deletion is
    // refused and the selection stays.
    twoPoints->deleteSelection();
    EXPECT_EQ(twoPoints->numberOfPointsInContour(0), 2);
    EXPECT_EQ(twoPoints->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));

    auto path = makePath({{{pt(0, 0, 0), pt(1, 5, 5, {-1, 0}, {1, 0}), pt(2, 10, 0)}}});
    // Deleting a handle only zeroes its offset. The point stays and becomes the selection, with
    // type 0 for the point itself.
    path->deletePathPointAtIndex(1, QMControlPointTypeExiting, 0);
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->exitingControlPoint(), Point());
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
    path->deletePathPointAtIndex(2, QMControlPointTypeCentral, 0);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
    path->deletePathPointAtIndex(-1, QMControlPointTypeCentral, 0);
    EXPECT_EQ(path->numberOfPointsInContour(0), 2);
}

TEST(QMPathEditing, DeletingASelectionOfSeveralPoints)
{
    auto all = makePath({polyline({{0, 0}, {1, 0}, {2, 0}}), polyline({{0, 5}, {1, 5}, {2, 5}})});
    all->setSelectedPathPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // A contour whose points are all selected is removed whole, and the second contour then moves
    // up to index 0.
    all->deleteSelection();
    ASSERT_EQ(all->numberOfContours(), 1);
    EXPECT_EQ(all->positionOfPathPointAtIndex(0, 0), Point(0, 5));
    EXPECT_TRUE(all->selectedPathPoints().empty());

    // One point would remain: nothing happens and the selection stays.
    auto one = makePath({polyline({{0, 0}, {1, 0}, {2, 0}})});
    one->setSelectedPathPoints({{0, 0, 0}, {2, 0, 0}});
    one->deleteSelection();
    EXPECT_EQ(one->numberOfPointsInContour(0), 3);
    EXPECT_EQ(one->selectedPathPoints().size(), 2u);

    // With another contour that can lose its (no) points, the selection is emptied.
    auto two = makePath({polyline({{0, 0}, {1, 0}, {2, 0}}), polyline({{0, 5}, {1, 5}, {2, 5}, {3, 5}})});
    two->setSelectedPathPoints({{0, 0, 0}, {2, 0, 0}});
    two->deleteSelection();
    EXPECT_EQ(two->numberOfPointsInContour(0), 3);
    EXPECT_EQ(two->numberOfPointsInContour(1), 4);
    EXPECT_TRUE(two->selectedPathPoints().empty());

    auto some = makePath({polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), polyline({{0, 5}, {1, 5}, {2, 5}})});
    // The last entry is point 0 of contour 1. Both contours keep two points, the smallest count
    // allowed. Indexes refer to the path before deletion: if removing point 1 shifted the rest
    // first, index 2 would hit (3, 0).
    some->setSelectedPathPoints({{1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    some->deleteSelection();
    EXPECT_EQ(positions(*some, 0), (std::vector<Point>{{0, 0}, {3, 0}}));
    EXPECT_EQ(positions(*some, 1), (std::vector<Point>{{1, 5}, {2, 5}}));
}

TEST(QMPathEditing, ExtendingAnOpenContour)
{
    auto path = QMPath::pathStartingInPoint(Point(0, 0), Point());
    // The second argument is the absolute end of the exiting handle: (12, 1) minus (10, 0) gives
    // (2, 1), and the entering handle mirrors it.
    path->extendFromPoint(Point(10, 0), Point(12, 1));
    ASSERT_EQ(path->numberOfPointsInContour(0), 2);
    const auto added = path->pathPointAtIndex(1, 0);
    EXPECT_EQ(added->enteringControlPoint(), Point(-2, -1));
    EXPECT_EQ(added->exitingControlPoint(), Point(2, 1));
    EXPECT_EQ(added->identifier(), 1);
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));

    path->selectPathPointAtIndex(0, 0, 0);
    // At the start of the contour the new point goes in front and the handle roles swap: the given
    // offset (0, 3) becomes the entering handle, the side facing away from the path.
    path->extendFromPoint(Point(-10, 0), Point(-10, 3));
    ASSERT_EQ(path->numberOfPointsInContour(0), 3);
    EXPECT_EQ(path->pathPointAtIndex(0, 0)->enteringControlPoint(), Point(0, 3));
    EXPECT_EQ(path->pathPointAtIndex(0, 0)->exitingControlPoint(), Point(0, -3));
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 0, 0}));

    // Not at an end: nothing.
    path->selectPathPointAtIndex(1, 0, 0);
    path->extendFromPoint(Point(50, 50), Point(50, 50));
    EXPECT_EQ(path->numberOfPointsInContour(0), 3);
}

TEST(QMPathEditing, SettingAPointKeepsItsIdentifier)
{
    // Identifiers start at 5 here, so the point at index 1 carries 6 and must still do so after
    // its position and handles are replaced.
    auto path = makePath({polyline({{0, 0}, {1, 0}}, false, 5)});
    path->setPathPointAtIndex(1, 0, Point(3, 3), Point(1, 1), Point(-1, -1));
    const auto p = path->pathPointAtIndex(1, 0);
    EXPECT_TRUE(p->isEqualToPathPoint(QMPathPoint(6, Point(3, 3), Point(1, 1), Point(-1, -1))));
}
