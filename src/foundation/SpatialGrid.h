#pragma once

#include <vector>

namespace qm {

// A uniform grid of boxes that answers which boxes may meet a query box, so that searches
// among many segments or points need not test every pair. The answers are a superset of the
// boxes that meet (touching counts), ascending and without repeats.
class SpatialGrid {
public:
    struct Box {
        double minX, minY, maxX, maxY;
    };

    explicit SpatialGrid(std::vector<Box> boxes);

    void query(const Box &box, std::vector<int> &indices) const;
    int size() const { return int(m_boxes.size()); }

private:
    int cellX(double x) const;
    int cellY(double y) const;

    std::vector<Box> m_boxes;
    bool m_linear = true; // few boxes or non-finite coordinates: every box is a candidate
    int m_columns = 0;
    int m_rows = 0;
    double m_minX = 0, m_minY = 0, m_cellWidth = 1, m_cellHeight = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_large; // boxes spanning too many cells, always candidates
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_stamp = 0;
};

} // namespace qm
