/*
 * Checks QMPath as a whole: converting to and from a Bezier path, index handling, bounds,
 * operations on contours, selection and the counter for point ids. Most tests build a path from
 * contour specs, change it in place and compare ids, handles or selection. Where an operation must
 * leave the outline alone, the drawn path is taken before the change and its covered area compared
 * afterwards. Selected points are written {index, contour, handle type}, while contour specs list
 * the points with position, entering handle and exiting handle.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "PathModelSupport.h"
#include "graphics/QMPath.h"
#include "platform/Logger.h"

using namespace pathmodel;
using qm::BezierPath;
using qm::PathElementType;

namespace {

std::vector<PathElementType> types(const BezierPath &path)
{
    std::vector<PathElementType> result;
    for (const auto &e : path.elements())
        result.push_back(e.type);
    return result;
}

// A closed contour with curves, straight sides and a corner, for shape comparisons.
ContourSpec blob(std::int64_t firstId = 0, double dx = 0)
{
    // The second point has no handles and makes the corner. The ids run on from firstId, so a
    // following contour in the same path has to start at firstId + 4 to keep them distinct.
    return {{pt(firstId, 0 + dx, 0, Point(-2, 3), Point(4, -3)), pt(firstId + 1, 10 + dx, 0),
             pt(firstId + 2, 12 + dx, 8, Point(1, -3), Point(-1, 3)), pt(firstId + 3, 4 + dx, 11, Point(5, 0), Point(-5, 0))},
            true};
}

// Reaches from -6 to 34 in x and from -6 to 18 in y. That takes in the blob with its handles as
// well as the open contour out to x = 30 in the reversing test.
const qm::Rect kBlobArea(-6, -6, 40, 24);

} // namespace

// MARK: Conversion

TEST(QMPath, ConvertingFoldsAClosingPointIntoTheFirst)
{
    BezierPath p;
    p.moveTo(Point(0, 0));
    p.lineTo(Point(10, 0));
    p.lineTo(Point(10, 10));
    p.lineTo(Point(0, 0));
    p.closePath();
    auto path = QMPath::pathFromBezierPath(p);
    ASSERT_EQ(path->numberOfContours(), 1);
    EXPECT_TRUE(path->contourIsClosed(0));
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2}));
    // Four points were numbered, 0 to 3, before the last was folded into the first. Its id is not
    // given back, so the counter stands at 4 although the highest id left is 2.
    EXPECT_EQ(path->availablePathPointIdentifier(), 4);
}

TEST(QMPath, ConvertingACurveSetsBothHandles)
{
    BezierPath p;
    p.moveTo(Point(0, 0));
    p.curveTo(Point(10, 0), Point(3, 3), Point(7, 3));
    auto path = QMPath::pathFromBezierPath(p);
    ASSERT_EQ(path->numberOfPointsInContour(0), 2);
    // The Bezier path holds absolute control points, the QMPath relative ones: (3, 3) - (0, 0) is
    // the exiting handle of the first point, (7, 3) - (10, 0) = (-3, 3) the entering handle of the
    // second.
    EXPECT_EQ(path->pathPointAtIndex(0, 0)->exitingControlPoint(), Point(3, 3));
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->enteringControlPoint(), Point(-3, 3));
    EXPECT_FALSE(path->contourIsClosed(0));
}

TEST(QMPath, ConvertingGivesEachPointTheHandleOfTheCurveThatLeavesIt)
{
    // Lines and curves in turn, and a curve after a close, which starts a contour of its own.
    BezierPath p;
    p.moveTo(Point(0, 0));
    p.lineTo(Point(10, 0));
    p.curveTo(Point(20, 0), Point(12, 2), Point(18, 2));
    p.curveTo(Point(30, 0), Point(22, -2), Point(28, -2));
    p.lineTo(Point(30, 10));
    p.closePath();
    // After a close the current point is back at the contour's start, (0, 0), so the new contour
    // begins there and not at (30, 10).
    p.curveTo(Point(5, 5), Point(1, 1), Point(4, 4));
    auto path = QMPath::pathFromBezierPath(p);
    ASSERT_EQ(path->numberOfContours(), 2);
    struct Expected {
        std::int64_t contour, index;
        Point entering, exiting;
    } expected[] = {
        {0, 0, {}, {}},       {0, 1, {}, {2, 2}},    {0, 2, {-2, 2}, {2, -2}}, {0, 3, {-2, -2}, {}},
        {0, 4, {}, {}},       {1, 0, {}, {1, 1}},    {1, 1, {-1, -1}, {}},
    };
    // Fatal checks, so that the loop below doesn't ask for points the contours lack. The last
    // point of contour 0, (30, 10), is away from the start and therefore not folded.
    ASSERT_EQ(path->numberOfPointsInContour(0), 5);
    ASSERT_EQ(path->numberOfPointsInContour(1), 2);
    for (const Expected &e : expected) {
        const auto point = path->pathPointAtIndex(e.index, e.contour);
        EXPECT_EQ(point->enteringControlPoint(), e.entering) << e.contour << "/" << e.index;
        EXPECT_EQ(point->exitingControlPoint(), e.exiting) << e.contour << "/" << e.index;
    }
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

TEST(QMPath, ConvertingDropsContoursOfOnePointAndNothingIsEmpty)
{
    BezierPath single;
    single.moveTo(Point(3, 3));
    EXPECT_TRUE(QMPath::pathFromBezierPath(single)->isEmpty());
    EXPECT_EQ(QMPath::pathFromBezierPath(single)->numberOfContours(), 0);
    EXPECT_TRUE(QMPath::pathFromBezierPath(BezierPath())->isEmpty());

    BezierPath two;
    two.moveTo(Point(0, 0));
    two.moveTo(Point(5, 5));
    two.lineTo(Point(6, 5));
    auto path = QMPath::pathFromBezierPath(two);
    ASSERT_EQ(path->numberOfContours(), 1);
    // The lone point dropped with the first contour had already used id 0.
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{1, 2}));
}

TEST(QMPath, BuildingUsesLinesBetweenAbsentHandlesAndCurvesOtherwise)
{
    auto square = makePath({polyline({{0, 0}, {10, 0}, {10, 10}}, true)});
    // A closed contour of three points gives three lines: the segment back to the start is drawn
    // before the close. Reading such a path back yields a repeated point at the end, which is why
    // the conversion folds it.
    EXPECT_EQ(types(square->bezierPath()), (std::vector<PathElementType>{PathElementType::MoveTo, PathElementType::LineTo,
                                                                          PathElementType::LineTo, PathElementType::LineTo,
                                                                          PathElementType::ClosePath}));
    // One handle beyond the tolerance is enough for a curve. Both have to be absent, or as small
    // as 0.0005, for the segment to become a line.
    struct Case {
        Point exitingOfFirst, enteringOfSecond;
        PathElementType expected;
    } cases[] = {
        {{}, {}, PathElementType::LineTo},
        {{0.0005, 0}, {0, -0.0005}, PathElementType::LineTo},
        {{1, 1}, {}, PathElementType::CurveTo},
        {{}, {-1, 1}, PathElementType::CurveTo},
    };
    for (const Case &c : cases) {
        auto path = makePath({{{pt(0, 0, 0, {}, c.exitingOfFirst), pt(1, 10, 0, c.enteringOfSecond, {})}, false}});
        const BezierPath b = path->bezierPath();
        ASSERT_EQ(b.elementCount(), 2);
        EXPECT_EQ(b.element(1).type, c.expected);
    }
}

TEST(QMPath, ConversionRoundTripKeepsPointsAndFlags)
{
    auto path = makePath({blob(0), polyline({{20, 0}, {25, 5}, {30, 0}}, false, 4)});
    auto back = QMPath::pathFromBezierPath(path->bezierPath());
    ASSERT_EQ(back->numberOfContours(), 2);
    // The ids are not compared. Conversion numbers the points afresh, and the folded closing point
    // of the blob uses up a number, so the second contour doesn't get its old ids back.
    for (std::int64_t c = 0; c < 2; ++c) {
        EXPECT_EQ(back->contourIsClosed(c), path->contourIsClosed(c));
        ASSERT_EQ(back->numberOfPointsInContour(c), path->numberOfPointsInContour(c));
        for (std::int64_t i = 0; i < path->numberOfPointsInContour(c); ++i) {
            const auto a = path->pathPointAtIndex(i, c), b = back->pathPointAtIndex(i, c);
            expectPoint(b->position(), a->position());
            expectPoint(b->enteringControlPoint(), a->enteringControlPoint());
            expectPoint(b->exitingControlPoint(), a->exitingControlPoint());
        }
    }
}

TEST(QMPath, BezierPathOfSomeContours)
{
    auto path = makePath({polyline({{0, 0}, {1, 0}}), polyline({{5, 5}, {6, 5}}), polyline({{9, 9}, {9, 8}})});
    // Contours come out in the order of the path, whatever the order of the request, and index 7,
    // which doesn't exist, is passed over. The two lines that remain make four elements, a move
    // and a line each.
    const BezierPath b = path->bezierPathOfContours({2, 0, 7});
    ASSERT_EQ(b.elementCount(), 4);
    EXPECT_EQ(b.element(0).points[0], Point(0, 0));
    EXPECT_EQ(b.element(2).points[0], Point(9, 9));
}

// MARK: Indexes and queries

TEST(QMPath, CyclicIndexesWrapOnce)
{
    auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}})});
    EXPECT_EQ(path->cyclicPathPointIndex(-1, 0), 3);
    EXPECT_EQ(path->cyclicPathPointIndex(4, 0), 0);
    // An index is brought back by one turn at most: 8 - 4 = 4 is still past the last point, 3.
    // Callers have to stay within one turn of the valid range.
    EXPECT_EQ(path->cyclicPathPointIndex(8, 0), 4);
    EXPECT_EQ(path->previousPathPointIndex(0, 0), 3);
    EXPECT_EQ(path->nextPathPointIndex(3, 0), 0);
    EXPECT_EQ(path->positionOfPointAtIndex(-1, 0), Point(3, 0));
    EXPECT_EQ(path->identifierOfPointAtIndex(5, 0), 1);
}

TEST(QMPath, EmptinessAndClosedness)
{
    EXPECT_TRUE(QMPath::path()->areAllContoursClosed());
    EXPECT_TRUE(QMPath::path()->isEmpty());
    auto path = makePath({ContourSpec{}, polyline({{0, 0}, {1, 1}}, true)});
    // isEmpty answers true here even though the second contour holds two points, so it can't stand
    // in for a count of points. The empty contour is also the one that isn't closed.
    EXPECT_TRUE(path->isEmpty());
    EXPECT_FALSE(path->areAllContoursClosed());
    EXPECT_EQ(path->numberOfPathPointsInAllContours(), 2);
}

TEST(QMPath, StraightTwoPointLine)
{
    EXPECT_TRUE(makePath({polyline({{0, 0}, {5, 5}}, true)})->isStraightTwoPointLine());
    // Only the inner handles count.
    EXPECT_TRUE(makePath({{{pt(0, 0, 0, {3, 3}), pt(1, 5, 5, {}, {1, 0})}}})->isStraightTwoPointLine());
    // The inner handles are the exiting one of the first point and the entering one of the second,
    // which shape the segment between them. The same handle on the outer side, as above, leaves
    // the line straight.
    EXPECT_FALSE(makePath({{{pt(0, 0, 0, {}, {3, 3}), pt(1, 5, 5)}}})->isStraightTwoPointLine());
    EXPECT_FALSE(makePath({polyline({{0, 0}, {5, 5}, {6, 6}})})->isStraightTwoPointLine());
    EXPECT_FALSE(makePath({polyline({{0, 0}, {5, 5}}), polyline({{0, 0}, {5, 5}})})->isStraightTwoPointLine());
}

TEST(QMPath, BoundsIncludeControlPointsAndHaveAMinimalSize)
{
    EXPECT_EQ(QMPath::path()->bounds(), qm::Rect::zero());
    const qm::Rect line = makePath({polyline({{0, 0}, {10, 0}})})->bounds();
    // The line is flat, so its height of 0 is raised to 0.001. A path without contours gets the
    // zero rectangle instead, with no minimum applied.
    EXPECT_EQ(line, qm::Rect(0, 0, 10, 0.001));
    // The curve itself rises only to y = 7.5; the bounds go up to 10 because the control points
    // (0, 10) and (10, 10) count as well.
    const qm::Rect arc = makePath({{{pt(0, 0, 0, {}, {0, 10}), pt(1, 10, 0, {0, 10})}}})->bounds();
    EXPECT_TRUE(arc.isClose(qm::Rect(0, 0, 10, 10)));
}

// The bounds are those of the drawn path's points: a handle counts only where its segment is
// drawn as a curve, and a closed contour's closing segment counts too.
TEST(QMPath, BoundsAreThoseOfTheDrawnPathsPoints)
{
    const std::vector<std::shared_ptr<QMPath>> paths = {
        makePath({blob()}),
        // Handles within the tolerance of their points: the segment is a line, its handles left out.
        makePath({{{pt(0, 0, 0, {}, {-0.0004, 0.0003}), pt(1, 10, 5, {0.0002, -0.0004})}}}),
        // Only the closing segment curves; open, the same points draw no curve there.
        makePath({{{pt(0, 0, 0, {-3, -20}), pt(1, 10, 0), pt(2, 10, 10, {}, {4, 30})}, true}}),
        makePath({{{pt(0, 0, 0, {-3, -20}), pt(1, 10, 0), pt(2, 10, 10, {}, {4, 30})}}}),
        // A lone point, closed on itself with handles, beside a second contour.
        makePath({{{pt(0, 5, 5, {-8, 1}, {2, 9})}, true}, polyline({{-1, 2}, {3, -4}}, false, 1)}),
        makePath({{{pt(0, 5, 5, {-8, 1}, {2, 9})}}}),
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        qm::Rect expected = paths[i]->bezierPath().controlPointBounds();
        // bounds() widens flat rectangles to the tolerance, so the expected size needs the same
        // minimum before an exact comparison.
        expected.size.width = std::max(expected.size.width, qm::kGeometryTolerance);
        expected.size.height = std::max(expected.size.height, qm::kGeometryTolerance);
        EXPECT_EQ(paths[i]->bounds(), expected) << "path " << i;
    }
    // Fixed numbers, so the test doesn't rest on controlPointBounds alone. In path 2 the closing
    // curve has control points (10 + 4, 10 + 30) = (14, 40) and (-3, -20), giving a width of 17
    // and a height of 60. Path 3 has the same points but no closing segment, so those handles drop
    // out.
    EXPECT_EQ(paths[1]->bounds(), qm::Rect(0, 0, 10, 5));
    EXPECT_EQ(paths[2]->bounds(), qm::Rect(-3, -20, 17, 60));
    EXPECT_EQ(paths[3]->bounds(), qm::Rect(0, 0, 10, 10));
}

TEST(QMPath, DescriptionListsContoursAndPoints)
{
    auto path = makePath({{{pt(0, 0, 0), pt(1, 1.5, -2, {0.25, 0}, {1e-7, 3})}, true}});
    EXPECT_EQ(path->description(), QStringLiteral("Contour #0 (CLOSED)\n"
                                                  "    #0 (0, 0)   entering: (0, 0)   exiting: (0, 0)\n"
                                                  "    #1 (1.5, -2)   entering: (0.25, 0)   exiting: (1e-07, 3)\n"
                                                  "\n"));
}

// MARK: Contours

TEST(QMPath, ClosingMatchingEndsAlsoFoldsAClosedContour)
{
    // The last point of the first contour is 0.0005 from its start, within the tolerance, and is
    // folded in even though the contour is already closed. The second contour ends 0.002 away, too
    // far to count as matching.
    auto path = makePath({{{pt(0, 0, 0, {}, {1, 0}), pt(1, 5, 5), pt(2, 0.0005, 0, {-2, -2})}, true},
                          polyline({{0, 0}, {1, 1}, {0, 0.002}})});
    path->closeContoursWithMatchingFirstAndLastPoints();
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1}));
    // The fold takes the entering handle from the removed last point and keeps the exiting handle
    // of the first, so the segments on both sides keep their shape.
    EXPECT_EQ(path->pathPointAtIndex(0, 0)->enteringControlPoint(), Point(-2, -2));
    EXPECT_EQ(path->pathPointAtIndex(0, 0)->exitingControlPoint(), Point(1, 0));
    EXPECT_EQ(path->numberOfPointsInContour(1), 3);
    EXPECT_FALSE(path->contourIsClosed(1));
}

TEST(QMPath, SelectionFollowsContoursWhenEarlierOnesAreDeleted)
{
    auto path = makePath({polyline({{0, 0}}), polyline({{0, 0}, {1, 0}}), ContourSpec{}, polyline({{5, 5}, {6, 6}, {7, 7}})});
    path->setSelectedPathPoints({{2, 3, 0}, {0, 1, 0}});
    // Removes the contour of one point as well as the one with none. Old contours 1 and 3 become 0
    // and 1, and the selected points keep their index while their contour number follows.
    path->deleteEmptyContours();
    ASSERT_EQ(path->numberOfContours(), 2);
    EXPECT_EQ(path->selectedPathPoints(), (std::set<QMSelectedPathPoint>{{0, 0, 0}, {2, 1, 0}}));
    // The selected point in the deleted contour is dropped, and the one in the contour after it
    // moves down to contour 0.
    path->deleteContourAtIndex(0);
    EXPECT_EQ(path->selectedPathPoints(), (std::set<QMSelectedPathPoint>{{2, 0, 0}}));
}

TEST(QMPath, ReversingKeepsTheShape)
{
    auto path = makePath({blob(0), polyline({{20, 0}, {25, 5}, {30, 0}, {28, -4}}, false, 4)});
    const BezierPath before = path->bezierPath();
    // Reversing works in place, so a copy is kept to look up the handles each point had before.
    auto original = path->copy();
    path->selectPathPointAtIndex(1, 0, QMControlPointTypeCentral);
    path->reverseOrderOfPointsInContour(0);
    path->reverseOrderOfPointsInContour(1);
    // A closed contour is reversed to 3, 2, 1, 0 and then shifted by one, which gives 2, 1, 0, 3.
    // An open one is only reversed, as its ends must stay ends.
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{2, 1, 0, 3}));
    EXPECT_EQ(ids(*path, 1), (std::vector<std::int64_t>{7, 6, 5, 4}));
    for (std::int64_t i = 0; i < 4; ++i) {
        const auto p = path->pathPointAtIndex(i, 0);
        // Maps a new index to the old one: 0, 1, 2 come from 2, 1, 0, and index 3 stays in place,
        // where 2 - i would give -1. The handles trade places since each segment is now travelled
        // the other way.
        const auto o = original->pathPointAtIndex(2 - i == -1 ? 3 : 2 - i, 0);
        EXPECT_EQ(p->enteringControlPoint(), o->exitingControlPoint());
        EXPECT_EQ(p->exitingControlPoint(), o->enteringControlPoint());
    }
    // The selected point p1 sits at index 1 again (3 - 1 - 1 = 1, then shifted by one: 1).
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
    EXPECT_GT(coveredSamples(before, kBlobArea), 1000);
    EXPECT_EQ(coverageDifference(before, path->bezierPath(), kBlobArea), 0);
}

TEST(QMPath, ShiftingTheStartKeepsTheShape)
{
    auto path = makePath({blob(0)});
    const BezierPath before = path->bezierPath();
    // This point has an entering handle, so the selected handle type is valid and can be checked
    // after the shift.
    path->selectPathPointAtIndex(3, 0, QMControlPointTypeEntering);
    // The point at index 3 becomes the new start, and the selection moves with it to index 0. The
    // negative shift further down brings the last point to the front instead.
    path->cyclicShiftPointsInContour(0, 3);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{3, 0, 1, 2}));
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 0, QMControlPointTypeEntering}));
    EXPECT_EQ(coverageDifference(before, path->bezierPath(), kBlobArea), 0);
    path->cyclicShiftPointsInContour(0, -1);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{2, 3, 0, 1}));
}

TEST(QMPath, ShiftingAnOpenContourIsRefused)
{
    // Empties the log first, so that a message left by an earlier test can't satisfy the check at
    // the end.
    qm::Logger::clear();
    auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}})});
    path->cyclicShiftPointsInContour(0, 1);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(qm::Logger::messages().contains(QStringLiteral("ASSERT FAILED: The shifted contour is not closed")));
}

// MARK: Selection

TEST(QMPath, SelectionEntriesAreValidated)
{
    // In the second contour only the entering handle of its first point is set. An entry that asks
    // for a handle which is absent falls back to type 0, the point itself.
    auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}}), {{pt(3, 5, 5, {1, 0}, {}), pt(4, 6, 6)}}});
    struct Case {
        QMSelectedPathPoint given, expected;
    } cases[] = {
        {{5, 0, 1}, {2, 0, 0}},   // past the end: the last point; its entering handle is absent
        {{-1, -1, 0}, {2, 0, 0}}, // contour -1 is the first, point -1 the last
        {{0, 9, 1}, {0, 1, 1}},   // past the contours: the last contour; the handle exists
        {{0, 1, 2}, {0, 1, 0}},   // absent exiting handle
        {{1, 1, 7}, {1, 1, 0}},   // other types look at the exiting handle
        {{-5, 0, 0}, {-1, -1, 0}}, // more than one turn below zero names no point
    };
    for (const Case &c : cases) {
        EXPECT_EQ(path->validatedSelectedPathPoint(c.given), c.expected) << c.given.index << "," << c.given.contourIndex;
    }
    // Without a contour, or with one that has no points, there is nothing to fall back to, and the
    // result is the entry that names no point.
    EXPECT_EQ(QMPath::path()->validatedSelectedPathPoint({0, 0, 0}), QMPath::zeroSelectedPathPoint());
    EXPECT_EQ(makePath({ContourSpec{}})->validatedSelectedPathPoint({0, 0, 0}), QMPath::zeroSelectedPathPoint());

    // The first two entries both come out as {2, 0, 0} and merge in the set, and the third names
    // no point and is left out. One entry remains, so selectedIndex can answer.
    path->setSelectedPathPoints({{5, 0, 1}, {2, 0, 0}, {-5, 0, 0}});
    EXPECT_EQ(path->selectedPathPoints(), (std::set<QMSelectedPathPoint>{{2, 0, 0}}));
    EXPECT_EQ(path->selectedIndex(), 2);
}

TEST(QMPath, SingleSelectionQueries)
{
    auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}}), polyline({{0, 0}, {1, 0}}, true)});
    EXPECT_EQ(path->selectedPathPoint(), QMPath::zeroSelectedPathPoint());
    EXPECT_FALSE(path->canBeExtended());
    path->selectPathPointAtIndex(2, 0, 0);
    EXPECT_TRUE(path->lastPathPointIsSelectedInContour(0));
    EXPECT_FALSE(path->firstPathPointIsSelectedInContour(0));
    // A path can be extended only when a single point is selected and it is an end of an open
    // contour. The steps below break one condition at a time: an inner point, a closed contour,
    // then two selected points.
    EXPECT_TRUE(path->canBeExtended());
    path->selectPathPointAtIndex(1, 0, 0);
    EXPECT_FALSE(path->canBeExtended());
    path->selectPathPointAtIndex(0, 1, 0);
    EXPECT_FALSE(path->canBeExtended()); // closed
    path->setSelectedPathPoints({{0, 0, 0}, {2, 0, 0}});
    // With two points selected the queries for a single selection answer as if there were none,
    // even though the first point of contour 0 is among them.
    EXPECT_EQ(path->selectedIndex(), -1);
    EXPECT_FALSE(path->firstPathPointIsSelectedInContour(0));
    EXPECT_FALSE(path->canBeExtended());
}

TEST(QMPath, StartingPathHasOneSelectedPointWithOpposedHandles)
{
    auto path = QMPath::pathStartingInPoint(Point(5, 5), Point(-3, 1));
    ASSERT_EQ(path->numberOfPointsInContour(0), 1);
    const auto p = path->pathPointAtIndex(0, 0);
    EXPECT_EQ(p->enteringControlPoint(), Point(-3, 1));
    // The exiting handle is the given one negated, so the curve passes smoothly through the
    // starting point.
    EXPECT_EQ(p->exitingControlPoint(), Point(3, -1));
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 0, 0}));
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 1);
}

TEST(QMPath, CopySharesPointsButNotContours)
{
    auto path = makePath({polyline({{0, 0}, {1, 0}, {2, 0}})});
    path->setContoursAlignment(QMPath::ContoursAlignment{{{1, 0}, {2, 2}, {0, 0}}});
    path->selectPathPointAtIndex(1, 0, 0);
    auto copy = path->copy();
    // The copy holds the same point objects, which is harmless because points never change; an
    // edit puts another point in the list. The contour lists are separate, as the additions to the
    // copy below show.
    EXPECT_EQ(copy->pathPointAtIndex(1, 0).get(), path->pathPointAtIndex(1, 0).get());
    EXPECT_EQ(copy->availablePathPointIdentifier(), path->availablePathPointIdentifier());
    EXPECT_EQ(copy->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
    // The alignment is the one thing set above that doesn't go along with the copy, while the
    // counter and the selection do.
    EXPECT_FALSE(copy->contoursAlignment());
    copy->addPathPoint(pt(3, 9, 9), 0);
    copy->setContour(0, true);
    EXPECT_EQ(path->numberOfPointsInContour(0), 3);
    EXPECT_FALSE(path->contourIsClosed(0));
}

// MARK: Identifiers

TEST(QMPath, CounterStaysAboveEveryIdentifierInThePath)
{
    auto path = makePath({polyline({{0, 0}, {1, 0}}, false, 8)});
    // The ids start at 8, so the two points have 8 and 9 and the counter is 10.
    EXPECT_EQ(path->availablePathPointIdentifier(), 10);
    path->addPathPoint(pt(50, 3, 3), 0);
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 51);
    path->setAvailablePathPointIdentifier(2);
    // The counter can't be set below what the path needs: the highest id present is 50, so a
    // request for 2 ends at 51. Higher values such as 100 are taken as they are.
    EXPECT_EQ(path->availablePathPointIdentifier(), 51);
    path->setAvailablePathPointIdentifier(100);
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 100);
}

TEST(QMPath, CounterAtTheLargestIdentifierHandsOutUnusedOnes)
{
    auto path = makePath({{{pt(0, 0, 0), pt(1, 1, 0), pt(INT64_MAX, 2, 0), pt(3, 3, 0)}}});
    // One above the largest id would overflow, so the counter stops at INT64_MAX. From there new
    // ids come from the gaps: 0, 1 and 3 are in use, which leaves 2, and once 2 is added the next
    // free one is 4.
    EXPECT_EQ(path->availablePathPointIdentifier(), INT64_MAX);
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 2);
    path->addPathPoint(pt(2, 4, 0), 0);
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 4);
}

TEST(QMPath, BrokenIndexesAreReportedNotFollowed)
{
    // Has to exist before the calls below, since it collects the assertion failures they raise.
    // The count of 5 also shows that each bad call reports exactly once and that building the path
    // reports nothing.
    qm::Logger::ScopedAssertionCapture capture;
    auto path = makePath({polyline({{0, 0}, {1, 0}})});
    // The path has points 0 and 1, so index 2 can't be replaced and inserting at 3 would leave a
    // gap. Both calls must leave the ids as they were.
    path->setPathPoint(pt(9, 9, 9), 2, 0);
    path->insertPathPoint(pt(9, 9, 9), 3, 0);
    path->deleteContourAtIndex(4);
    // A bad index still gives back a usable point at the origin and not a null pointer, so callers
    // may dereference the result.
    EXPECT_EQ(path->pathPointAtIndex(0, 5)->position(), Point());
    EXPECT_EQ(path->numberOfPointsInContour(-1), 0);
    EXPECT_EQ(capture.failures().size(), 5u);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1}));
}
