/*
 * Checks how QMPath merges a set of selected points into one, and which sets it accepts. The tests
 * build a path from contour specs, name the points as contour and index pairs, call mergePoints,
 * and compare the ids, handles, position and selection with what stood before. Merging changes the
 * path in place, so anything needed for the comparison is fetched first. Several tests run twice
 * with the set reversed, because the order in which points were picked must not decide the
 * geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PathModelSupport.h"
#include "graphics/QMPath.h"

using namespace pathmodel;

namespace {

// p0 … p(n-1) along a zigzag with distinct handles, ids from firstId.
ContourSpec zigzag(int n, bool closed, std::int64_t firstId = 0, double y = 0)
{
    // The heights alternate between y and y + 5, and each point has its own handles: point 2 gets
    // (-1, -3) entering and (2, 3) exiting. A surviving handle can thus be traced to the point it
    // came from.
    ContourSpec c;
    c.closed = closed;
    for (int i = 0; i < n; ++i)
        c.points.push_back(pt(firstId + i, 10 * i, y + (i % 2) * 5, Point(-1, -(i + 1)), Point(2, i + 1)));
    return c;
}

// Each pair is {contour, index}, while cp takes the index before the contour. Swapping the two
// would still compile, as both are integers.
std::vector<QMControlPoint> points(const QMPath &path, std::initializer_list<std::pair<std::int64_t, std::int64_t>> list)
{
    std::vector<QMControlPoint> result;
    for (const auto &[contour, index] : list)
        result.push_back(cp(path, index, contour));
    return result;
}

} // namespace

TEST(QMPathMerging, ARunBecomesOnePointWhateverTheOrder)
{
    for (bool reversed : {false, true}) {
        auto path = makePath({zigzag(5, false)});
        auto set = points(*path, {{0, 1}, {0, 2}});
        if (reversed)
            std::reverse(set.begin(), set.end());
        // Fetched before the merge, since index 2 names another point afterwards. The held points
        // keep their old values.
        const auto p1 = path->pathPointAtIndex(1, 0), p2 = path->pathPointAtIndex(2, 0);
        EXPECT_TRUE(path->isSetValidForMerging(set));
        path->mergePoints(set);
        EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 3, 4}));
        const auto m = path->pathPointAtIndex(1, 0);
        // Points (10, 5) and (20, 0) meet at (15, 2.5). The run keeps the handle that enters its
        // first point and the one that leaves its last, so the neighbouring segments still start
        // and end in the same directions.
        expectPoint(m->position(), (p1->position() + p2->position()) * 0.5);
        EXPECT_EQ(m->enteringControlPoint(), p1->enteringControlPoint());
        EXPECT_EQ(m->exitingControlPoint(), p2->exitingControlPoint());
        EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
        // The merged point reuses id 1 of the run, so no new id is taken and the counter stays at
        // 5.
        EXPECT_EQ(path->availablePathPointIdentifier(), 5);
    }
}

TEST(QMPathMerging, MergingTheEndsClosesTheContour)
{
    for (bool reversed : {false, true}) {
        auto path = makePath({zigzag(4, false)});
        const auto p0 = path->pathPointAtIndex(0, 0), p3 = path->pathPointAtIndex(3, 0);
        auto set = points(*path, {{0, 0}, {0, 3}});
        if (reversed)
            std::reverse(set.begin(), set.end());
        path->mergePoints(set);
        EXPECT_TRUE(path->contourIsClosed(0));
        EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2}));
        const auto m = path->pathPointAtIndex(0, 0);
        // On the closed contour the path arrives by the old last segment, from point 2, and leaves
        // by the old first one, to point 1. The entering handle therefore comes from p3 and the
        // exiting one from p0, the reverse of their index order.
        EXPECT_EQ(m->enteringControlPoint(), p3->enteringControlPoint());
        EXPECT_EQ(m->exitingControlPoint(), p0->exitingControlPoint());
        expectPoint(m->position(), (p0->position() + p3->position()) * 0.5);
    }
}

TEST(QMPathMerging, MergingEndsOfTwoContoursJoinsThem)
{
    for (bool reversed : {false, true}) {
        auto path = makePath({zigzag(3, false, 0), zigzag(3, false, 10, 20)});
        const auto a2 = path->pathPointAtIndex(2, 0), b0 = path->pathPointAtIndex(0, 1);
        auto set = points(*path, {{0, 2}, {1, 0}});
        if (reversed)
            std::reverse(set.begin(), set.end());
        EXPECT_TRUE(path->isSetValidForMerging(set));
        path->mergePoints(set);
        ASSERT_EQ(path->numberOfContours(), 1);
        const auto merged = ids(*path, 0);
        // A fatal check, because the iterator arithmetic below needs all five elements. The middle
        // id is left out of the comparison, so the test does not fix which id the joined point
        // gets.
        ASSERT_EQ(merged.size(), 5u);
        EXPECT_EQ(std::vector<std::int64_t>(merged.begin(), merged.begin() + 2), (std::vector<std::int64_t>{0, 1}));
        EXPECT_EQ(std::vector<std::int64_t>(merged.begin() + 3, merged.end()), (std::vector<std::int64_t>{11, 12}));
        const auto m = path->pathPointAtIndex(2, 0);
        expectPoint(m->position(), (a2->position() + b0->position()) * 0.5);
        EXPECT_EQ(m->enteringControlPoint(), a2->enteringControlPoint());
        EXPECT_EQ(m->exitingControlPoint(), b0->exitingControlPoint());
        EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{2, 0, 0}));
    }
}

// Two first points can't be joined head to tail, so one contour has to be turned round. Which one
// depends on the order of the set, and the test accepts either as long as the shape is the same.
TEST(QMPathMerging, MergingTwoFirstPointsReversesOneContour)
{
    std::vector<std::vector<Point>> results;
    for (bool reversed : {false, true}) {
        auto path = makePath({zigzag(3, false, 0), zigzag(3, false, 10, 20)});
        auto set = points(*path, {{0, 0}, {1, 0}});
        if (reversed)
            std::reverse(set.begin(), set.end());
        path->mergePoints(set);
        ASSERT_EQ(path->numberOfContours(), 1);
        ASSERT_EQ(path->numberOfPointsInContour(0), 5);
        results.push_back(positions(*path, 0));
        // The merged point sits in the middle, selected.
        EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{2, 0, 0}));
    }
    // Both results trace the same shape in opposite directions.
    std::reverse(results[1].begin(), results[1].end());
    EXPECT_EQ(results[0], results[1]);
}

TEST(QMPathMerging, WhichSetsAreValid)
{
    // Contour 0 is open with 5 points, contour 1 closed with 4, contour 2 open with 2. The cases
    // below rely on these sizes: index 4 is an end of contour 0, and {2, 0} with {2, 1} is the
    // whole of contour 2.
    auto path = makePath({zigzag(5, false), zigzag(4, true, 10), zigzag(2, false, 20)});
    struct Case {
        const char *name;
        std::initializer_list<std::pair<std::int64_t, std::int64_t>> set;
        bool valid;
    } cases[] = {
        {"empty", {}, false},
        {"one inner point", {{0, 2}}, true},
        {"one end point", {{0, 0}}, true},
        {"two neighbours", {{0, 2}, {0, 3}}, true},
        {"two separated points", {{0, 1}, {0, 3}}, false},
        {"all points of a closed contour", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, false},
        {"a run over the closing segment", {{1, 3}, {1, 0}}, true},
        {"ends of one open contour", {{0, 0}, {0, 4}}, true},
        {"an end of each of two open contours", {{0, 4}, {2, 0}}, true},
        {"a neighbour pair and a whole contour", {{0, 1}, {0, 2}, {2, 0}, {2, 1}}, true},
        {"three ends", {{0, 0}, {0, 4}, {2, 0}}, false},
        {"a point that is not there", {{0, 1}, {0, 9}}, false},
    };
    for (const Case &c : cases) {
        std::vector<QMControlPoint> set;
        // Filled in straight from the numbers without a lookup in the path, so that index 9, which
        // contour 0 doesn't have, reaches the check.
        for (const auto &[contour, index] : c.set)
            set.push_back({index, contour, 0, {}});
        EXPECT_EQ(path->isSetValidForMerging(set), c.valid) << c.name;
    }
}

TEST(QMPathMerging, WholeContoursInTheSetAreRemoved)
{
    auto path = makePath({zigzag(2, false, 20, 50), zigzag(5, false), zigzag(3, true, 30, 80)});
    // Contour 0 is in the set with both its points, contour 1 with two neighbours. Contour 0
    // disappears, so the contour with the merged point moves from index 1 to 0, and the selection
    // has to follow it there.
    path->mergePoints(points(*path, {{1, 1}, {1, 2}, {0, 0}, {0, 1}}));
    ASSERT_EQ(path->numberOfContours(), 2);
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 3, 4}));
    EXPECT_EQ(ids(*path, 1), (std::vector<std::int64_t>{30, 31, 32}));
    EXPECT_EQ(path->selectedPathPoint(), (QMSelectedPathPoint{1, 0, 0}));
    // The mean takes every point of the set.
    expectPoint(path->positionOfPathPointAtIndex(1, 0), Point((10 + 20 + 0 + 10) / 4.0, (5 + 0 + 50 + 55) / 4.0));
}

TEST(QMPathMerging, OnePointChangesNothing)
{
    auto path = makePath({zigzag(4, false)});
    const auto before = path->contours();
    EXPECT_TRUE(path->isSetValidForMerging(points(*path, {{0, 1}})));
    path->mergePoints(points(*path, {{0, 1}}));
    EXPECT_EQ(path->contours(), before);
}

TEST(QMPathMerging, MergingCoincidentPointsKeepsTheShape)
{
    // A closed outline whose corners (10, 0) and (14, 9) are each stored twice.
    auto path = makePath({{{pt(0, 0, 0, {-3, 2}, {4, -2}), pt(1, 10, 0, {-2, -2}), pt(2, 10, 0, {}, {3, 1}),
                            pt(3, 14, 9, {1, -3}), pt(4, 14, 9, {}, {-4, 2}), pt(5, 4, 12, {5, 0}, {-5, 0})},
                           true}});
    const qm::BezierPath before = path->bezierPath();
    const qm::Rect area(-8, -8, 30, 30);
    path->mergePoints(points(*path, {{0, 1}, {0, 2}}));
    // The first merge took one point out, so the second stored pair, ids 3 and 4, has moved from
    // indexes 3 and 4 to 2 and 3.
    path->mergePoints(points(*path, {{0, 2}, {0, 3}}));
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 3, 5}));
    // Makes sure the area really samples the outline. Without it, two paths that cover nothing
    // would also show no difference.
    EXPECT_GT(coveredSamples(before, area), 1000);
    EXPECT_EQ(coverageDifference(before, path->bezierPath(), area), 0);
    // Also over the closing segment: the first and last points of a contour that returns to its start.
    auto wrap = makePath({{{pt(0, 0, 0, {}, {2, -3}), pt(1, 10, 0, {0, -3}, {0, 3}), pt(2, 5, 9, {4, 0}, {-4, 0}),
                            pt(3, 0, 0, {-1, 4})},
                           true}});
    const qm::BezierPath wrapBefore = wrap->bezierPath();
    // Index 3 comes before 0 because the run goes through the closing segment. The contour must
    // stay closed and lose just one point.
    wrap->mergePoints(points(*wrap, {{0, 3}, {0, 0}}));
    EXPECT_EQ(wrap->numberOfPointsInContour(0), 3);
    EXPECT_TRUE(wrap->contourIsClosed(0));
    EXPECT_EQ(coverageDifference(wrapBefore, wrap->bezierPath(), area), 0);
}
