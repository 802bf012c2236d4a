/*
 * Checks how a path turns a click into a segment, inserts points there, finds the nearest point
 * and sorts its contours for boolean operations. A hit yields an insertion index, a contour index
 * and a curve parameter t, which the index-based preview and insertion take; the click-based calls
 * cover the whole way. The insertion index is that of the segment's end point, so 0 stands for the
 * closing segment. Paths are built from small contours whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "PathModelSupport.h"
#include "graphics/QMPath.h"

using namespace pathmodel;
using qm::BezierPath;

namespace {

} // namespace

// On a miss the index and the contour are -1 but t keeps its old value, here -7. A caller may
// therefore use t only after checking the index.
TEST(QMPathHitTesting, ClicksNearAPointAreRefused)
{
    auto path = square();
    double t = -7;
    std::int64_t c = 5;
    // On the bottom segment, but within the margin of (10, 0).
    EXPECT_EQ(path->insertionIndexForNewPathPointAtPoint(Point(9, 0), 1, 2, &t, &c), -1);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(t, -7);
    EXPECT_EQ(path->contourIndexOfSegmentAtPoint(Point(9, 0), 1, 2), -1);
    EXPECT_FALSE(path->canReverseContourAtPoint(Point(9, 0), 1, 2));
    // Nowhere near a segment.
    EXPECT_EQ(path->insertionIndexForNewPathPointAtPoint(Point(5, 5), 1, 2, &t, &c), -1);
    EXPECT_EQ(c, -1);
}

// The clicks lie up to 0.5 beside the square. The parameter t is checked through the position it
// produces, which must be the click moved onto the segment.
TEST(QMPathHitTesting, SegmentsAreFoundWithTheirEndIndex)
{
    auto path = square();
    struct Case {
        Point click;
        std::int64_t index;
        Point onSegment;
    } cases[] = {
        {{5, 0.5}, 1, {5, 0}},    // the first segment ends at point 1
        {{10.3, 2.5}, 2, {10, 2.5}},
        {{-0.4, 2.5}, 0, {0, 2.5}}, // the closing segment ends at point 0
    };
    for (const Case &k : cases) {
        double t = -1;
        std::int64_t c = -1;
        EXPECT_EQ(path->insertionIndexForNewPathPointAtPoint(k.click, 1, 1, &t, &c), k.index);
        EXPECT_EQ(c, 0);
        expectPoint(path->potentialPositionOfPointInsertedAtIndex(k.index, 0, t), k.onSegment, 1e-4);
    }
    // The open form has no closing segment.
    path->setContour(0, false);
    // The click lies exactly where the closing segment ran. Both output pointers may be null.
    EXPECT_EQ(path->insertionIndexForNewPathPointAtPoint(Point(0, 5), 1, 1, nullptr, nullptr), -1);
}

// Both contours are within reach of the click, and the lower index wins even when the other is
// nearer: 0.8 away against 0.2 in both orders.
TEST(QMPathHitTesting, TheLowerContourWinsBetweenTwoHits)
{
    auto path = makePath({polyline({{0, 1}, {10, 1}}), polyline({{0, 0}, {10, 0}})});
    std::int64_t c = -1;
    path->insertionIndexForNewPathPointAtPoint(Point(5, 0.2), 2, 0.5, nullptr, &c);
    EXPECT_EQ(c, 0);
    auto reversed = makePath({polyline({{0, 0}, {10, 0}}), polyline({{0, 1}, {10, 1}})});
    reversed->insertionIndexForNewPathPointAtPoint(Point(5, 0.8), 2, 0.5, nullptr, &c);
    EXPECT_EQ(c, 0);
}

// The end points stay the same objects, with the second moving from index 1 to 2. The new point
// has zero handles, so both halves remain straight, and it gets the next free identifier, 2.
TEST(QMPathHitTesting, InsertingIntoAStraightSegment)
{
    auto path = makePath({polyline({{0, 0}, {10, 0}})});
    const auto a = path->pathPointAtIndex(0, 0), b = path->pathPointAtIndex(1, 0);
    expectPoint(path->potentialPositionOfPointInsertedAtIndex(1, 0, 0.5), Point(5, 0));
    path->insertNewPathPointAtIndex(1, 0, 0.5);
    ASSERT_EQ(path->numberOfPointsInContour(0), 3);
    const auto m = path->pathPointAtIndex(1, 0);
    expectPoint(m->position(), Point(5, 0));
    EXPECT_EQ(m->enteringControlPoint(), Point());
    EXPECT_EQ(m->exitingControlPoint(), Point());
    EXPECT_EQ(m->identifier(), 2);
    EXPECT_EQ(path->pathPointAtIndex(0, 0).get(), a.get());
    EXPECT_EQ(path->pathPointAtIndex(2, 0).get(), b.get());
}

// Handles are stored relative to their point, so the curve runs through (0, 0), (0, 10), (10, 10)
// and (10, 0). Halving gives (0, 5), (5, 10), (10, 5), then (2.5, 7.5), (7.5, 7.5) and finally (5,
// 7.5). The neighbours' handles shrink from 10 to 5, or the shape would change.
TEST(QMPathHitTesting, InsertingIntoACurveSplitsItExactly)
{
    auto path = makePath({{{pt(0, 0, 0, {}, {0, 10}), pt(1, 10, 0, {0, 10})}}});
    expectPoint(path->potentialPositionOfPointInsertedAtIndex(1, 0, 0.5), Point(5, 7.5));
    path->insertNewPathPointAtIndex(1, 0, 0.5);
    const auto a = path->pathPointAtIndex(0, 0), m = path->pathPointAtIndex(1, 0), b = path->pathPointAtIndex(2, 0);
    expectPoint(m->position(), Point(5, 7.5));
    expectPoint(m->enteringControlPoint(), Point(-2.5, 0));
    expectPoint(m->exitingControlPoint(), Point(2.5, 0));
    expectPoint(a->exitingControlPoint(), Point(0, 5));
    expectPoint(b->enteringControlPoint(), Point(0, 5));
    EXPECT_EQ(a->identifier(), 0);
    EXPECT_EQ(b->identifier(), 1);
    EXPECT_EQ(path->selectedPathPoints().size(), 0u);
}

// Splits each of the four segments, index 0 being the closing one, at three parameters. The path
// is built anew each time, so that splits do not add up, and the covered area must not differ at
// all.
TEST(QMPathHitTesting, InsertingKeepsTheShape)
{
    const qm::Rect area(-8, -8, 30, 30);
    for (double t : {0.1, 0.5, 0.87}) {
        for (std::int64_t index : {0, 1, 2, 3}) {
            auto path = makePath({{{pt(0, 0, 0, {-3, 4}, {4, -3}), pt(1, 10, 0), pt(2, 12, 8, {1, -3}, {-1, 3}),
                                    pt(3, 4, 11, {5, 0}, {-5, 0})},
                                   true}});
            const BezierPath before = path->bezierPath();
            path->insertNewPathPointAtIndex(index, 0, t);
            EXPECT_EQ(path->numberOfPointsInContour(0), 5);
            EXPECT_EQ(coverageDifference(before, path->bezierPath(), area), 0) << "t " << t << " index " << index;
        }
    }
}

TEST(QMPathHitTesting, InsertingAtAClickSelectsTheNewPoint)
{
    auto path = square();
    Point potential;
    EXPECT_FALSE(path->getPotentialInsertionPoint(&potential, Point(5, 5), 1, 1));
    ASSERT_TRUE(path->getPotentialInsertionPoint(&potential, Point(0.2, 4), 1, 1));
    expectPoint(potential, Point(0, 4), 1e-4);
    EXPECT_TRUE(path->canInsertNewPathPointAtPoint(Point(0.2, 4), 1, 1));
    path->insertNewPathPointAtPoint(Point(0.2, 4), 1, 1);
    ASSERT_EQ(path->numberOfPointsInContour(0), 5);
    // The closing segment: the new point goes to the front.
    expectPoint(path->positionOfPathPointAtIndex(0, 0), Point(0, 4), 1e-4);
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{0, 0, 0}));
    // The square uses identifiers 0 to 3, so the new point gets 4 although it stands first.
    // Identifiers do not follow the order of points.
    EXPECT_EQ(path->identifierOfPointAtIndex(0, 0), 4);
    // Nothing hit: nothing changes.
    path->insertNewPathPointAtPoint(Point(5, 5), 1, 1);
    EXPECT_EQ(path->numberOfPointsInContour(0), 5);
}

TEST(QMPathHitTesting, SegmentUnderThePointAsACurve)
{
    auto path = square();
    EXPECT_FALSE(path->bezierPathFromSegmentAtPoint(Point(5, 5), 1, 1));
    auto segment = path->bezierPathFromSegmentAtPoint(Point(10.2, 5), 1, 1);
    ASSERT_TRUE(segment);
    // A move and one curve: even a straight side comes back as a curve element, whose end is
    // points[2].
    ASSERT_EQ(segment->elementCount(), 2);
    EXPECT_EQ(segment->element(0).points[0], Point(10, 0));
    EXPECT_EQ(segment->element(1).type, qm::PathElementType::CurveTo);
    EXPECT_EQ(segment->element(1).points[2], Point(10, 10));
}

TEST(QMPathHitTesting, NearestPointPrefersTheFirstOfEquals)
{
    auto path = makePath({polyline({{0, 0}, {10, 0}}), polyline({{20, 0}, {5, 6}})});
    std::int64_t index = -1, contour = -1;
    // (5, 0) is 5 away from both ends of the first contour, and the earlier point is kept.
    path->getIndex(&index, &contour, Point(5, 0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(contour, 0);
    // About 3.2 from (5, 6) against 5 from (10, 0), so the search has to go on through all
    // contours.
    path->getIndex(&index, &contour, Point(6, 3));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(contour, 1);
    // An empty path also gives 0 and 0, so a caller has to check for points before using the
    // indexes.
    QMPath::path()->getIndex(&index, &contour, Point(1, 1));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(contour, 0);
}

// An open contour has area once a point or handle leaves its line by more than a small tolerance:
// 0.0004 is still within it, 0.002 is not. A closed contour counts even when it is flat.
TEST(QMPathHitTesting, WhichContoursHaveArea)
{
    struct Case {
        const char *name;
        ContourSpec contour;
        bool area;
    } cases[] = {
        {"open straight line", polyline({{0, 0}, {10, 0}}), false},
        {"open collinear points", polyline({{0, 0}, {10, 10}, {3, 3}, {-4, -4}}), false},
        {"open arc", {{pt(0, 0, 0, {}, {0, 5}), pt(1, 10, 0, {0, 5})}}, true},
        {"open handles on the line", {{pt(0, 0, 0, {-2, 0}, {3, 0}), pt(1, 10, 0, {-1, 0})}}, false},
        {"open bend", polyline({{0, 0}, {10, 0}, {10, 0.002}}), true},
        {"within the tolerance of the line", polyline({{0, 0}, {5, 0.0004}, {10, 0}, {10.000001, 0}}), false},
        {"closed line", polyline({{0, 0}, {10, 0}}, true), true},
        {"single point", polyline({{4, 4}}), false},
    };
    for (const Case &c : cases) {
        auto path = makePath({c.contour});
        EXPECT_EQ(path->contourHasArea(0), c.area) << c.name;
    }
}

// The last argument decides about open contours that have area. With false the arc stays open;
// with true it is closed and joins the triangle, while the straight line stays open.
TEST(QMPathHitTesting, ContoursForBooleanOperations)
{
    auto path = makePath({{{pt(0, 0, 0, {}, {0, 5}), pt(1, 10, 0, {0, 5})}},
                          polyline({{20, 0}, {30, 0}}),
                          polyline({{0, 20}, {5, 20}, {5, 25}}, true)});
    BezierPath closed, open;
    path->closedContoursForBoolean(&closed, &open, false);
    EXPECT_EQ(QMPath::pathFromBezierPath(closed)->numberOfContours(), 1);
    EXPECT_EQ(QMPath::pathFromBezierPath(open)->numberOfContours(), 2);
    // The same two outputs are passed again and end up with two and one contours, so each call
    // replaces their content instead of adding to it.
    path->closedContoursForBoolean(&closed, &open, true);
    auto closedPath = QMPath::pathFromBezierPath(closed);
    ASSERT_EQ(closedPath->numberOfContours(), 2);
    EXPECT_EQ(closedPath->positionOfPathPointAtIndex(0, 0), Point(0, 0));
    EXPECT_TRUE(closedPath->areAllContoursClosed());
    auto openPath = QMPath::pathFromBezierPath(open);
    ASSERT_EQ(openPath->numberOfContours(), 1);
    EXPECT_EQ(openPath->positionOfPathPointAtIndex(0, 0), Point(20, 0));
    // The receiver is not changed.
    EXPECT_FALSE(path->contourIsClosed(0));
}
