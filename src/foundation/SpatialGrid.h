#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// An index of boxes that answers which boxes meet a query box, so that searches among many
// segments or points need not test every pair. Touching counts as meeting; a NaN coordinate
// meets everything, as it fails every comparison.
//
// Boxes that follow each other and lie close together (the edges of a flattened path, points
// along it) are taken in runs of a few; the runs go into a uniform grid whose cells are about
// as large as a run, and only occupied cells are stored. A ring of many short edges thus puts
// a few runs into each cell instead of many edges into a few cells, whatever the ring's size.
class SpatialGrid {
public:
    struct Box {
        double minX, minY, maxX, maxY;
    };

    explicit SpatialGrid(std::vector<Box> boxes);

    // The boxes that meet box, ascending.
    void query(const Box &box, std::vector<int> &indices) const;
    int size() const { return int(m_boxes.size()); }

    // Calls visit(i, j) for every box i of this index and box j of other that meet, in no
    // particular order. With other this index, each pair of different boxes comes once, i < j.
    template<typename Visit>
    void forEachMeetingPair(const SpatialGrid &other, Visit &&visit) const
    {
        const bool self = &other == this;
        std::vector<int> runs;
        for (int r = 0; r < other.runCount(); ++r) {
            const Box &runBox = other.m_runs[size_t(r)].box;
            runsMeeting(runBox, runs);
            for (int run : runs) {
                if (self && run > r)
                    continue;
                for (int i = runBegin(run); i < runBegin(run + 1); ++i) {
                    const Box &a = m_boxes[size_t(i)];
                    if (!meet(a, runBox))
                        continue;
                    for (int j = self && run == r ? i + 1 : other.runBegin(r); j < other.runBegin(r + 1); ++j)
                        if (meet(a, other.m_boxes[size_t(j)]))
                            visit(i, j);
                }
            }
        }
    }

    static bool meet(const Box &a, const Box &b)
    {
        return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
    }

private:
    struct Run {
        Box box;
        int begin; // the run holds boxes begin up to the next run's begin
    };
    struct Cell {
        int64_t key = -1; // -1: free slot
        int begin = 0;
        int count = 0;
    };

    int runCount() const { return int(m_runs.size()) - 1; }
    int runBegin(int run) const { return m_runs[size_t(run)].begin; }
    // The runs whose boxes meet box, each once, in no particular order.
    void runsMeeting(const Box &box, std::vector<int> &runs) const;

    // Clamped to the grid; truncation is the floor once the value is not negative.
    int64_t cellX(double x) const { return int64_t(clampTo((x - m_minX) / m_cell, m_columns)); }
    int64_t cellY(double y) const { return int64_t(clampTo((y - m_minY) / m_cell, m_rows)); }
    static double clampTo(double c, int64_t count)
    {
        return c < 0 ? 0 : c > double(count - 1) ? double(count - 1) : c;
    }
    int64_t key(int64_t x, int64_t y) const { return y * m_columns + x; }
    size_t slot(int64_t key) const;
    // The slot holding the cell, or the table's size when the cell is empty.
    size_t find(int64_t key) const;

    std::vector<Box> m_boxes;
    std::vector<Run> m_runs; // and an end marker
    bool m_gridded = false; // few boxes: every run is visited
    int64_t m_columns = 1;
    int64_t m_rows = 1;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    std::vector<Cell> m_cells; // open addressing, a power of two in size
    int m_shift = 64;
    std::vector<int> m_entries; // the runs of each cell, ascending, at Cell::begin
    std::vector<int> m_occupied; // slots in use
    std::vector<int> m_large; // runs outside the cells (too large, not finite), always visited
    mutable std::vector<unsigned> m_seen; // per run
    mutable std::vector<int> m_found; // runs met by a query
    mutable unsigned m_stamp = 0;
};

} // namespace qm
