/*
 * Holds the spatial index against a plain search through all boxes. One generator builds box sets
 * of very different layouts, and both tests run over all of them: the first compares single
 * queries, the second the pairs of meeting boxes within a set and between two sets. Both sides
 * judge with the same SpatialGrid::meet, so a difference points to the search and not to the
 * meaning of meeting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "foundation/SpatialGrid.h"

using qm::SpatialGrid;
using Box = SpatialGrid::Box;

namespace {

// Every box against every other: what the index must answer.
std::vector<int> meetingByHand(const std::vector<Box> &boxes, const Box &query)
{
    // The indices come out ascending, and the query test compares whole vectors, so the grid has
    // to deliver the same order.
    std::vector<int> result;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (SpatialGrid::meet(boxes[i], query))
            result.push_back(int(i));
    return result;
}

Box around(double x, double y, double w, double h)
{
    // A width and height of 0 give a box that is a single point.
    return {x, y, x + w, y + h};
}

// Box sets of the shapes the index meets: short edges along a ring (in path order and
// shuffled), points, clusters, boxes of very different sizes, and boxes that are not finite.
std::vector<std::vector<Box>> boxSets(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<Box>> sets;
    std::vector<Box> ring;
    for (int i = 0; i < 3000; ++i) {
        // Each edge is about 4.2 long on a ring of radius 2000. Its direction changes on the way
        // round, so the corners are sorted into minimum and maximum below.
        const double a0 = i * 2 * M_PI / 3000, a1 = (i + 1) * 2 * M_PI / 3000;
        const double x0 = 2000 * std::cos(a0), y0 = 2000 * std::sin(a0), x1 = 2000 * std::cos(a1), y1 = 2000 * std::sin(a1);
        ring.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
    sets.push_back(ring);
    // The same boxes again, but now neighbours in the list are no longer neighbours in space.
    std::shuffle(ring.begin(), ring.end(), random);
    sets.push_back(ring);
    std::vector<Box> points, clusters, mixed, grid;
    for (int i = 0; i < 500; ++i) {
        points.push_back(around(unit(random) * 100, unit(random) * 100, 0, 0));
        // The integer division makes five clusters of 100 boxes, at (0, 0), (1000, -300) and so on
        // up to (4000, -1200).
        const double cx = (i / 100) * 1000.0, cy = (i / 100) * -300.0;
        clusters.push_back(around(cx + unit(random), cy + unit(random), unit(random) * 0.1, unit(random) * 0.1));
        // Every fiftieth box reaches up to 20000 wide among boxes of at most 1.
        mixed.push_back(i % 50 == 0 ? around(-1e4, -1e4, 2e4 * unit(random), 2e4 * unit(random))
                                    : around(unit(random) * 100, unit(random) * 100, unit(random), unit(random)));
        // Twenty columns by 25 rows; the shared edges test boxes that meet without overlapping.
        grid.push_back(around((i % 20) * 5.0, (i / 20) * 5.0, 5, 5)); // touching neighbours
    }
    sets.insert(sets.end(), {points, clusters, mixed, grid});
    std::vector<Box> broken = mixed;
    // A NaN in the first or last coordinate, and a strip that is endless in x but only 1 high.
    broken[7] = {NAN, 0, 1, 1};
    broken[100] = {-INFINITY, 3, INFINITY, 4};
    broken[200] = {5, 5, 5, NAN};
    sets.push_back(broken);
    sets.push_back(std::vector<Box>(ring.begin(), ring.begin() + 10)); // few: no grid
    sets.push_back(std::vector<Box>(200, around(1, 1, 0, 0)));         // all in one place
    return sets;
}

} // namespace

// The index only narrows the search: it answers exactly what testing every box answers.
TEST(SpatialGrid, QueriesAnswerWhatTestingEveryBoxAnswers)
{
    std::mt19937 random(7);
    // The range covers the ring; divided by 20 it becomes -125 to 125, which suits the sets that
    // lie within 0 to 100.
    std::uniform_real_distribution<double> coordinate(-2500, 2500), size(0, 40);
    for (const std::vector<Box> &boxes : boxSets(random)) {
        const SpatialGrid grid(boxes);
        // The vector is reused for all queries, so query must replace what it holds; leftovers
        // would fail the next comparison.
        std::vector<int> found;
        std::vector<Box> queries = {{-1e9, -1e9, 1e9, 1e9}, {NAN, 0, 1, 1}, {-INFINITY, -INFINITY, INFINITY, INFINITY}};
        // Up to 397 boxes of the set serve as queries, so their edges coincide exactly with
        // indexed ones.
        for (const Box &b : boxes)
            if (queries.size() < 400)
                queries.push_back(b);
        for (int i = 0; i < 300; ++i)
            queries.push_back(around(coordinate(random) / 20, coordinate(random) / 20, size(random), size(random)));
        for (int i = 0; i < 300; ++i)
            queries.push_back(around(coordinate(random), coordinate(random), size(random), size(random)));
        for (const Box &q : queries) {
            grid.query(q, found);
            ASSERT_EQ(found, meetingByHand(boxes, q)) << boxes.size() << " boxes, query " << q.minX << " " << q.minY;
        }
    }
}

TEST(SpatialGrid, MeetingPairsAreThoseOfTestingEveryPair)
{
    std::mt19937 random(11);
    const auto sets = boxSets(random);
    for (size_t s = 0; s < sets.size(); ++s) {
        const std::vector<Box> &boxes = sets[s];
        // The set after this one, with the last paired with the first, so each set takes either
        // side once.
        const std::vector<Box> &others = sets[(s + 1) % sets.size()];
        const SpatialGrid grid(boxes), otherGrid(others);
        std::set<std::pair<int, int>> self, cross;
        // A grid met with itself must give each pair once, with the smaller index first, and no
        // box with itself.
        grid.forEachMeetingPair(grid, [&](int i, int j) {
            EXPECT_LT(i, j);
            // The insertion reports false for a pair already present; a set alone would hide the
            // repetition.
            EXPECT_TRUE(self.insert({i, j}).second) << "twice: " << i << ", " << j;
        });
        // Between two grids i belongs to the first and j to the second, so either may be the
        // larger.
        grid.forEachMeetingPair(otherGrid, [&](int i, int j) {
            EXPECT_TRUE(cross.insert({i, j}).second) << "twice: " << i << ", " << j;
        });
        std::set<std::pair<int, int>> selfByHand, crossByHand;
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (SpatialGrid::meet(boxes[i], boxes[j]))
                    selfByHand.insert({int(i), int(j)});
            for (size_t j = 0; j < others.size(); ++j)
                if (SpatialGrid::meet(boxes[i], others[j]))
                    crossByHand.insert({int(i), int(j)});
        }
        EXPECT_EQ(self, selfByHand) << "set " << s;
        EXPECT_EQ(cross, crossByHand) << "set " << s;
    }
}
