/*
 * Exercises the editing of a path through control points, each given as point index, contour
 * index, handle type and position. Type 0 means the point itself, 1 its entering handle and 2 its
 * exiting one, and handles are stored as offsets from their point. The tests build small contours
 * with known identifiers, apply one operation and read the identifiers back, so the expected lists
 * show which points moved, vanished or were added. Operations that split, join or drop contours
 * shift the indices, so the selection is checked along with them.
 */
#include <gtest/gtest.h>

#include "PathModelSupport.h"
#include "graphics/QMPath.h"
#include "platform/Logger.h"

using namespace pathmodel;
using qm::BezierPath;

namespace {

// Points p0 … p(n-1) at (10 i, i % 2), ids 0 … n-1.
ContourSpec numbered(int n, bool closed)
{
    ContourSpec c;
    c.closed = closed;
    for (int i = 0; i < n; ++i)
        c.points.push_back(pt(i, 10 * i, i % 2));
    return c;
}

// Lists the start and end of each drawn line or curve. A move only updates the current point, so
// no pair bridges two contours, and the line that closes a contour is not listed either.
std::vector<std::pair<Point, Point>> segmentsOf(const BezierPath &b)
{
    std::vector<std::pair<Point, Point>> result;
    Point current;
    for (const auto &e : b.elements()) {
        if (e.type != qm::PathElementType::MoveTo && e.type != qm::PathElementType::ClosePath)
            result.push_back({current, e.endPoint()});
        current = e.endPoint();
    }
    return result;
}

} // namespace

TEST(QMPathControlPoints, QueriesReadThePointTheHandleNames)
{
    auto path = makePath({{{pt(4, 1, 1, {-1, 0}, {0, 2}), pt(5, 3, 3)}}});
    // The position inside the control point is left empty here: the answer comes from the path, as
    // (1, 1) plus the entering offset (-1, 0).
    EXPECT_EQ(path->positionOfControlPoint({0, 0, 1, {}}), Point(0, 1));
    EXPECT_EQ(path->positionOfControlPoint({0, 0, 2, {}}), Point(1, 3));
    EXPECT_EQ(path->positionOfControlPoint({2, 0, 0, {}}), Point(1, 1)); // cyclic
    EXPECT_EQ(path->positionOfCentralControlPoint({0, 0, 2, {}}), Point(1, 1));
    EXPECT_EQ(path->identifierOfControlPoint({1, 0, 0, {}}), 5);
    Point entering, exiting;
    path->getPositionOfEnteringControlPoint(&entering, &exiting, {0, 0, 0, {}});
    EXPECT_EQ(entering, Point(-1, 0));
    EXPECT_EQ(exiting, Point(0, 2));
    path->selectPathPointAtIndex(0, 0, 2);
    // Selecting a handle does not select its point, as the type is part of the selection.
    EXPECT_TRUE(path->isSelected({0, 0, 2, {}}));
    EXPECT_FALSE(path->isSelected({0, 0, 0, {}}));
}

TEST(QMPathControlPoints, MakingPointsRound)
{
    struct Case {
        const char *name;
        ContourSpec contour;
        std::int64_t index;
        // A sharp point gets handles along the line between its neighbours, a quarter of that
        // distance each: from (0, 0) to (20, 10) gives (5, 2.5) and its opposite. At the end of an
        // open contour the point itself replaces the missing neighbour, so (8, 0) gives (2, 0). A
        // closed contour uses its last point as the neighbour before the first. If one handle
        // exists already, it is kept and mirrored.
        Point entering, exiting;
    } cases[] = {
        {"inner sharp point", polyline({{0, 0}, {10, 0}, {20, 10}}), 1, {-5, -2.5}, {5, 2.5}},
        {"first point of an open contour", polyline({{0, 0}, {8, 0}}), 0, {-2, 0}, {2, 0}},
        {"last point of an open contour", polyline({{0, 0}, {8, 4}}), 1, {-2, -1}, {2, 1}},
        {"first point of a closed contour", polyline({{0, 0}, {10, 0}, {10, 10}}, true), 0, {0, 2.5}, {0, -2.5}},
        {"only an exiting handle", {{pt(0, 0, 0), pt(1, 5, 5, {}, {6, 2}), pt(2, 9, 0)}}, 1, {-6, -2}, {6, 2}},
        {"only an entering handle", {{pt(0, 0, 0), pt(1, 5, 5, {1, 3}, {}), pt(2, 9, 0)}}, 1, {1, 3}, {-1, -3}},
    };
    for (const Case &c : cases) {
        auto path = makePath({c.contour});
        const QMControlPoint point = cp(*path, c.index, 0);
        EXPECT_TRUE(path->canBeMadeRound(point)) << c.name;
        path->makeRoundControlPoint(point);
        const auto p = path->pathPointAtIndex(c.index, 0);
        expectPoint(p->enteringControlPoint(), c.entering);
        expectPoint(p->exitingControlPoint(), c.exiting);
        EXPECT_FALSE(path->canBeMadeRound(point)) << c.name;
        EXPECT_TRUE(path->canBeMadeSharp(point));
    }
}

TEST(QMPathControlPoints, MakingAPointSharpSelectsIt)
{
    auto path = makePath({{{pt(0, 0, 0), pt(1, 5, 5, {-1, 0}, {1, 0}), pt(2, 9, 0)}}});
    path->makeSharpControlPoint(cp(*path, 1, 0));
    EXPECT_FALSE(path->canBeMadeSharp(cp(*path, 1, 0)));
    // The selection falls on the point itself with type 0, although nothing was selected before.
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
}

TEST(QMPathControlPoints, WhichPointsCanOpenTheirContour)
{
    auto path = makePath({numbered(5, false), numbered(3, true), numbered(2, false), numbered(2, true)});
    for (std::int64_t i = 0; i < 5; ++i) {
        // Removing a point from an open contour must leave at least two points on both sides. Of
        // five points only the middle one qualifies, since removing index 1 would leave point 0
        // alone.
        EXPECT_EQ(path->canBeRemovedWithOpeningPath({i, 0, 0, {}}), i == 2) << i;
        // Duplicating needs less, because both parts keep the point: splitting at index 1 gives
        // two and four points. The ends are excluded, as there is nothing to split off.
        EXPECT_EQ(path->canBeDuplicatedWithOpeningPath({i, 0, 0, {}}), i != 0 && i != 4) << i;
    }
    for (std::int64_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(path->canBeRemovedWithOpeningPath({i, 1, 0, {}}));
        EXPECT_TRUE(path->canBeDuplicatedWithOpeningPath({i, 1, 0, {}}));
    }
    for (std::int64_t c : {2, 3})
        for (std::int64_t i = 0; i < 2; ++i)
            EXPECT_FALSE(path->canBeRemovedWithOpeningPath({i, c, 0, {}}));
    // An index out of range is refused here and not wrapped: 7 modulo 5 would be 2, the one
    // removable point.
    EXPECT_FALSE(path->canBeRemovedWithOpeningPath({7, 0, 0, {}}));
}

TEST(QMPathControlPoints, OpeningByRemovingAPoint)
{
    auto open = makePath({numbered(6, false)});
    open->openPathRemovingControlPoint({2, 0, 0, {}});
    EXPECT_EQ(ids(*open, 0), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(ids(*open, 1), (std::vector<std::int64_t>{3, 4, 5}));
    // The selection moves to the new end of the first part, next to the gap.
    EXPECT_EQ(open->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));

    auto closed = makePath({numbered(4, true)});
    closed->openPathRemovingControlPoint({1, 0, 0, {}});
    // A closed contour stays in one piece. It is turned so that it starts right after the removed
    // point 1 and ends right before it.
    EXPECT_EQ(ids(*closed, 0), (std::vector<std::int64_t>{2, 3, 0}));
    EXPECT_FALSE(closed->contourIsClosed(0));
    EXPECT_EQ(closed->selectedPathPoint(), (QMSelectedPathPoint{0, 0, 0}));
}

TEST(QMPathControlPoints, OpeningAgainstTheTestIsRefused)
{
    // The message list is shared by all tests in the process, so it is emptied first to make the
    // count below exact.
    qm::Logger::clear();
    auto path = makePath({numbered(5, false)});
    path->openPathRemovingControlPoint({1, 0, 0, {}});
    // A refused duplication returns no identifier, which lets the caller tell it from a new point.
    EXPECT_FALSE(path->openPathDuplicatingControlPoint({0, 0, 0, {}}));
    EXPECT_EQ(path->numberOfContours(), 1);
    EXPECT_EQ(path->numberOfPointsInContour(0), 5);
    EXPECT_EQ(qm::Logger::messages().size(), 2);
}

TEST(QMPathControlPoints, DuplicatingAPointGivesTheCopyAFreshIdentifier)
{
    auto closed = makePath({numbered(5, true)});
    const auto fresh = closed->openPathDuplicatingControlPoint({2, 0, 0, {}});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, 5);
    // The contour now starts at the original point 2 and ends at its copy. The copy takes 5 from
    // the counter and lies at the same place, so the outline looks unchanged.
    EXPECT_EQ(ids(*closed, 0), (std::vector<std::int64_t>{2, 3, 4, 0, 1, 5}));
    EXPECT_FALSE(closed->contourIsClosed(0));
    EXPECT_EQ(closed->positionOfPathPointAtIndex(5, 0), closed->positionOfPathPointAtIndex(0, 0));

    auto open = makePath({{{pt(0, 0, 0), pt(1, 10, 0), pt(2, 20, 5, {-1, 0}, {1, 0}), pt(3, 30, 0), pt(4, 40, 0)}}});
    const auto second = open->openPathDuplicatingControlPoint({2, 0, 0, {}});
    ASSERT_TRUE(second);
    EXPECT_EQ(ids(*open, 0), (std::vector<std::int64_t>{0, 1, 2}));
    // In an open contour the original ends the first part and the copy, handles included, starts
    // the second. The selection stays on the original.
    EXPECT_EQ(ids(*open, 1), (std::vector<std::int64_t>{*second, 3, 4}));
    const auto start = open->pathPointAtIndex(0, 1);
    EXPECT_EQ(start->position(), Point(20, 5));
    EXPECT_EQ(start->enteringControlPoint(), Point(-1, 0));
    EXPECT_EQ(start->exitingControlPoint(), Point(1, 0));
    EXPECT_EQ(open->selectedPathPoint(), (QMSelectedPathPoint{2, 0, 0}));
}

TEST(QMPathControlPoints, OpeningAtASegment)
{
    auto closed = makePath({polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)});
    // The click lies 0.2 beside the segment from point 1 to point 2, so a near miss still hits.
    EXPECT_TRUE(closed->canBeOpenedAtPoint(Point(10.2, 5), 1, 1));
    closed->openPathAtPoint(Point(10.2, 5), 1, 1);
    // The segment that was hit disappears, so the contour starts at its far end, point 2, and runs
    // round to point 1.
    EXPECT_EQ(ids(*closed, 0), (std::vector<std::int64_t>{2, 3, 0, 1}));
    EXPECT_FALSE(closed->contourIsClosed(0));

    struct Case {
        const char *name;
        ContourSpec contour;
        Point click;
        // Identifiers left in each contour after the clicked segment is gone. A part with a single
        // point is dropped: the first segment takes point 0 with it, and a contour of two points
        // vanishes entirely.
        std::vector<std::vector<std::int64_t>> expected;
    } cases[] = {
        {"first segment of a two-point contour", polyline({{0, 0}, {10, 0}}), {5, 0}, {}},
        {"first segment", polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), {5, 0}, {{1, 2, 3}}},
        {"last segment", polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), {25, 0}, {{0, 1, 2}}},
        {"middle segment", polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), {15, 0}, {{0, 1}, {2, 3}}},
    };
    for (const Case &c : cases) {
        auto path = makePath({c.contour});
        EXPECT_TRUE(path->canBeOpenedAtPoint(c.click, 1, 1)) << c.name;
        path->openPathAtPoint(c.click, 1, 1);
        // The count is asserted first, because the loop below uses the expected indices on the
        // path.
        ASSERT_EQ(path->numberOfContours(), std::int64_t(c.expected.size())) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(ids(*path, std::int64_t(k)), c.expected[k]) << c.name;
    }
    auto missed = makePath({polyline({{0, 0}, {10, 0}})});
    EXPECT_FALSE(missed->canBeOpenedAtPoint(Point(5, 5), 1, 1));
    missed->openPathAtPoint(Point(5, 5), 1, 1);
    EXPECT_EQ(missed->numberOfContours(), 1);
}

TEST(QMPathControlPoints, ConnectingEndPoints)
{
    struct Case {
        std::int64_t a, c;
        // The two named ends must become neighbours. First with first reverses contour 0, last
        // with last reverses contour 1, and first with last puts contour 1 in front. Last with
        // first needs no change of direction or order.
        std::vector<std::int64_t> expected;
    } cases[] = {
        {0, 0, {2, 1, 0, 10, 11, 12}},
        {2, 2, {0, 1, 2, 12, 11, 10}},
        {0, 2, {10, 11, 12, 0, 1, 2}},
        {2, 0, {0, 1, 2, 10, 11, 12}},
    };
    for (const Case &k : cases) {
        auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}}, false, 0), polyline({{5, 5}, {6, 5}, {7, 5}}, false, 10)});
        path->connectPoint(k.a, 0, k.c, 1);
        ASSERT_EQ(path->numberOfContours(), 1);
        EXPECT_EQ(ids(*path, 0), k.expected);
    }
}

TEST(QMPathControlPoints, ConnectingCarriesTheSelectionAlong)
{
    // The receiving contour comes after the appended one.
    auto path = makePath({polyline({{0, 0}, {1, 0}}, false, 0), polyline({{5, 5}, {6, 5}}, false, 10),
                          polyline({{9, 9}, {9, 8}}, false, 20)});
    path->selectPathPointAtIndex(0, 2, 0);
    path->connectPoint(1, 2, 0, 1); // last of contour 2 with first of contour 1
    ASSERT_EQ(path->numberOfContours(), 2);
    EXPECT_EQ(ids(*path, 1), (std::vector<std::int64_t>{20, 21, 10, 11}));
    // Contour 1 is absorbed and removed, so the receiving contour moves from index 2 to 1. The
    // selected point is still its first one, and only the contour index in the selection changes.
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 1, 0}));

    path->selectPathPointAtIndex(1, 0, 0);
    path->connectPoint(0, 1, 1, 0); // first of contour 1 with last of contour 0: contour 0 goes on contour 1
    ASSERT_EQ(path->numberOfContours(), 1);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 20, 21, 10, 11}));
    // Contour 0 comes first in the joined order, so its selected point keeps index 1.
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
}

TEST(QMPathControlPoints, ConnectingAContourWithItselfIsRefused)
{
    qm::Logger::clear();
    auto path = makePath({numbered(3, false)});
    path->connectPoint(0, 0, 2, 0);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(qm::Logger::messages().contains(
        QStringLiteral("ASSERT FAILED: don't use this method on only one contour. Simply close the contour.")));
}

TEST(QMPathControlPoints, ConnectingAndClosingThroughTheSelection)
{
    auto path = makePath({polyline({{0, 0}, {10, 0}, {10, 10}}, false, 0), polyline({{20, 0}, {30, 0}}, false, 10)});
    const QMControlPoint otherFirst{0, 1, 0, {20, 0}}, ownFirst{0, 0, 0, {0, 0}}, middle{1, 0, 0, {10, 0}};
    EXPECT_FALSE(path->canConnectContours(&otherFirst)); // nothing selected
    // Connecting and closing both start from the selected end, here the last point of contour 0.
    // The first point of the same contour allows closing, that of another contour allows
    // connecting, and a middle point does not allow closing.
    path->selectPathPointAtIndex(2, 0, 0);
    EXPECT_TRUE(path->canConnectContours(&otherFirst));
    EXPECT_FALSE(path->canConnectContours(nullptr));
    EXPECT_FALSE(path->canConnectContours(&ownFirst));
    EXPECT_TRUE(path->canClosePath(&ownFirst));
    EXPECT_FALSE(path->canClosePath(&middle));
    EXPECT_FALSE(path->canClosePath(nullptr));

    path->connectContours(&otherFirst);
    ASSERT_EQ(path->numberOfContours(), 1);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2, 10, 11}));
    // The old selection no longer names an end, as the joined contour runs on past point 2, so
    // connecting clears it.
    EXPECT_TRUE(path->selectedPathPoints().empty());

    // Takes the contour from its argument and needs no selection, so even a middle point will do.
    path->closePath(middle);
    EXPECT_TRUE(path->contourIsClosed(0));
    path->reversePath(middle);
    // Reversing a closed contour keeps its last point in place: 0, 1, 2, 10, 11 becomes 10, 2, 1,
    // 0 followed by 11, which is the same loop walked backwards.
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{10, 2, 1, 0, 11}));
}

TEST(QMPathControlPoints, PreviewOfTheNextSegment)
{
    auto path = makePath({{{pt(0, 0, 0, {-1, 0}, {1, 0}), pt(1, 10, 0), pt(2, 10, 10, {0, -2}, {0, 2})}},
                          {{pt(10, 20, 0, {0, -3}, {0, 3}), pt(11, 30, 0)}}});
    EXPECT_FALSE(path->proposedBezierPathExtensionForPoint(Point(50, 50), nullptr));
    path->selectPathPointAtIndex(2, 0, 0);

    const QMControlPoint ownFirst{0, 0, 0, {}};
    // A hovered end point wins over the mouse position, so the preview ends at (0, 0) and not at
    // (50, 50). It is made of a move and one curve.
    auto closing = path->proposedBezierPathExtensionForPoint(Point(50, 50), &ownFirst);
    ASSERT_TRUE(closing);
    ASSERT_EQ(closing->elementCount(), 2);
    EXPECT_EQ(closing->element(1).points[0], Point(10, 12)); // last point's exiting handle
    EXPECT_EQ(closing->element(1).points[1], Point(-1, 0));  // first point's entering handle
    EXPECT_EQ(closing->element(1).points[2], Point(0, 0));

    const QMControlPoint otherFirst{0, 1, 0, {}}, otherLast{1, 1, 0, {}}, ownMiddle{1, 0, 0, {}};
    auto connecting = path->proposedBezierPathExtensionForPoint(Point(50, 50), &otherFirst);
    ASSERT_TRUE(connecting);
    EXPECT_EQ(connecting->element(0).points[0], Point(10, 10));
    // The handle of the other contour's first point is turned from an offset into a position: (20,
    // 0) plus (0, -3).
    EXPECT_EQ(connecting->element(1).points[1], Point(20, -3));
    auto toLast = path->proposedBezierPathExtensionForPoint(Point(50, 50), &otherLast);
    ASSERT_TRUE(toLast);
    EXPECT_EQ(toLast->element(1).points[2], Point(30, 0));
    EXPECT_FALSE(path->proposedBezierPathExtensionForPoint(Point(50, 50), &ownMiddle));

    // From the first point, toward the hovered first point: the selected point's handles swap.
    path->selectPathPointAtIndex(0, 0, 0);
    auto fromFirst = path->proposedBezierPathExtensionForPoint(Point(50, 50), &otherFirst);
    ASSERT_TRUE(fromFirst);
    EXPECT_EQ(fromFirst->element(0).points[0], Point(0, 0));
    // The curve leaves point 0 backwards, so its entering handle (-1, 0) takes the place of the
    // exiting one.
    EXPECT_EQ(fromFirst->element(1).points[0], Point(-1, 0));

    auto extension = path->proposedBezierPathExtensionForPoint(Point(-5, -5), nullptr);
    ASSERT_TRUE(extension);
    ASSERT_EQ(extension->elementCount(), 2);
    // With nothing hovered the new segment would come before the first point, so the preview runs
    // from the mouse position to the selected point.
    EXPECT_EQ(extension->element(0).points[0], Point(-5, -5));
    EXPECT_EQ(extension->element(1).endPoint(), Point(0, 0));
    // The preview changes nothing.
    EXPECT_EQ(path->numberOfPointsInContour(0), 3);
}

TEST(QMPathControlPoints, HandlesShownForTheSelectedPoint)
{
    auto path = makePath({{{pt(0, 0, 0, {-1, 0}, {1, 0}), pt(1, 10, 0, {-1, 1}, {1, 1}), pt(2, 20, 0, {-2, 0}, {2, 0})}}});
    EXPECT_EQ(path->controlPoints().size(), 3u);
    path->selectPathPointAtIndex(0, 0, 0);
    auto shown = path->controlPoints();
    // A selected end of an open contour adds only the handle on its drawn side: three points plus
    // the exiting handle of point 0.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].type, QMControlPointTypeExiting);
    EXPECT_EQ(shown[1].position, Point(1, 0));
    path->selectPathPointAtIndex(1, 0, QMControlPointTypeEntering);
    shown = path->controlPoints();
    // An inner point shows both handles even if just one of them is selected. They follow their
    // point in the list, hence index 2 for the entering one at (10, 0) plus (-1, 1).
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2].type, QMControlPointTypeEntering);
    EXPECT_EQ(shown[2].position, Point(9, 1));
    path->selectPathPointAtIndex(2, 0, 0);
    EXPECT_EQ(path->controlPoints().size(), 4u);
    path->setContour(0, true);
    // Once the contour is closed the last point has a segment on both sides, so its second handle
    // appears as well.
    EXPECT_EQ(path->controlPoints().size(), 5u);
}

TEST(QMPathControlPoints, SelectionAsControlPoints)
{
    auto path = makePath({{{pt(0, 0, 0, {-1, 0}, {1, 0}), pt(1, 10, 0), pt(2, 20, 0)}}});
    path->setSelectedControlPoints({{0, 0, QMControlPointTypeExiting, {}}});
    auto single = path->selectedControlPoint();
    ASSERT_TRUE(single);
    EXPECT_EQ(single->type, QMControlPointTypeExiting);
    // The control point was passed in without a position; the one returned is worked out from the
    // path.
    EXPECT_EQ(single->position, Point(1, 0));
    path->setSelectedControlPoints({{0, 0, QMControlPointTypeExiting, {}}, {1, 0, 0, {}}, {2, 0, 0, {}}});
    // A single handle can be selected alone, but in a selection of several entries the handle is
    // dropped and only the points remain.
    EXPECT_EQ(path->selectedPathPoints(), (std::set<QMSelectedPathPoint>{{1, 0, 0}, {2, 0, 0}}));
    // With two points selected there is no single one to return, so the result is empty.
    EXPECT_FALSE(path->selectedControlPoint());
    const auto all = path->selectedControlPoints();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].position, Point(20, 0));
}

TEST(QMPathControlPoints, SteppingThroughPoints)
{
    auto path = makePath({numbered(3, false), numbered(3, true)});
    path->selectPathPointAtIndex(0, 0, 0);
    path->selectPreviousPathPoint();
    // Stepping stops at the ends of an open contour: going back from index 0 stays there, and
    // three steps forward reach only index 2.
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 0, 0}));
    path->selectSubsequentPathPoint();
    path->selectSubsequentPathPoint();
    path->selectSubsequentPathPoint();
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{2, 0, 0}));
    path->selectPathPointAtIndex(0, 1, 0);
    path->selectPreviousPathPoint();
    // A closed contour wraps round in both directions.
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{2, 1, 0}));
    path->selectSubsequentPathPoint();
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 1, 0}));
}

TEST(QMPathControlPoints, EditsThroughControlPoints)
{
    auto path = makePath({{{pt(0, 0, 0), pt(1, 10, 0, {-2, 0}, {2, 0}), pt(2, 20, 0)}}});
    path->moveControlPoint({1, 0, QMControlPointTypeExiting, {}}, Point(10, 4), false);
    // The exiting handle becomes (10, 4) minus (10, 0), which is (0, 4). The handles were opposite
    // before the move, and the entering one follows to (0, -4).
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->enteringControlPoint(), Point(0, -4));
    // The handle type does not narrow this call: position, entering and exiting offset are all
    // written, in that order.
    path->setControlPoint({1, 0, QMControlPointTypeExiting, {}}, Point(11, 1), Point(), Point(1, 1));
    EXPECT_TRUE(path->pathPointAtIndex(1, 0)->isEqualToPathPoint(QMPathPoint(1, Point(11, 1), Point(), Point(1, 1))));
    // Deleting a handle sets its offset to zero and keeps the point, whereas type 0 below removes
    // the point and joins its neighbours with one segment.
    path->deleteControlPoint({1, 0, QMControlPointTypeExiting, {}});
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->exitingControlPoint(), Point());
    path->deleteControlPoint({1, 0, 0, {}});
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 2}));
    EXPECT_TRUE(segmentsOf(path->bezierPath()).size() == 1);
}
