#include "foundation/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr size_t kLinearBelow = 64;
constexpr int kMaxColumns = 1024;
constexpr int kMaxCellsPerBox = 64;

} // namespace

SpatialGrid::SpatialGrid(std::vector<Box> boxes) : m_boxes(std::move(boxes))
{
    if (m_boxes.size() < kLinearBelow)
        return;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Box &b : m_boxes) {
        if (!std::isfinite(b.minX) || !std::isfinite(b.minY) || !std::isfinite(b.maxX) || !std::isfinite(b.maxY))
            return;
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    const int side = std::clamp(int(std::sqrt(double(m_boxes.size()))), 1, kMaxColumns);
    m_columns = side;
    m_rows = side;
    m_minX = minX;
    m_minY = minY;
    m_cellWidth = maxX > minX ? (maxX - minX) / side : 1;
    m_cellHeight = maxY > minY ? (maxY - minY) / side : 1;
    if (!std::isfinite(m_cellWidth) || !std::isfinite(m_cellHeight) || m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    m_linear = false;
    m_cells.resize(size_t(m_columns) * size_t(m_rows));
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const Box &b = m_boxes[i];
        const int x0 = cellX(b.minX), x1 = cellX(b.maxX), y0 = cellY(b.minY), y1 = cellY(b.maxY);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
            m_large.push_back(int(i));
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_cells[size_t(y) * size_t(m_columns) + size_t(x)].push_back(int(i));
    }
    m_seen.assign(m_boxes.size(), 0);
}

int SpatialGrid::cellX(double x) const
{
    const double c = std::floor((x - m_minX) / m_cellWidth);
    return int(std::clamp(c, 0.0, double(m_columns - 1)));
}

int SpatialGrid::cellY(double y) const
{
    const double c = std::floor((y - m_minY) / m_cellHeight);
    return int(std::clamp(c, 0.0, double(m_rows - 1)));
}

void SpatialGrid::query(const Box &box, std::vector<int> &indices) const
{
    indices.clear();
    if (m_linear || !std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX)
        || !std::isfinite(box.maxY)) {
        for (int i = 0; i < size(); ++i)
            indices.push_back(i);
        return;
    }
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    const auto add = [&](int i) {
        if (m_seen[size_t(i)] != m_stamp) {
            m_seen[size_t(i)] = m_stamp;
            indices.push_back(i);
        }
    };
    const int x0 = cellX(box.minX), x1 = cellX(box.maxX), y0 = cellY(box.minY), y1 = cellY(box.maxY);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int i : m_cells[size_t(y) * size_t(m_columns) + size_t(x)])
                add(i);
    for (int i : m_large)
        add(i);
    std::sort(indices.begin(), indices.end());
}

} // namespace qm
