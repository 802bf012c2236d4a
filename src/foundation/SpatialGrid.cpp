/*
 * Finds the boxes that meet a query box by way of runs of neighbouring boxes kept in a hashed
 * uniform grid. The constructor measures the finite boxes, picks the cell size, cuts the boxes
 * into runs and lists in each cell the runs that cover it; runs kept out of the cells go to
 * m_large. A query lets runsMeeting collect the runs in reach, then tests their boxes one by one.
 * The seen stamps and the found list are scratch memory written by const methods, so one index can
 * serve only one query at a time.
 */
#include "foundation/SpatialGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm {

namespace {

constexpr int kGridFrom = 64; // finite boxes
constexpr size_t kSampleSize = 1024;
constexpr int kRunLength = 16;
constexpr double kRunSpan = 16; // in typical box sizes: the side of a cell, which a run spans at most
constexpr double kMaxCellsPerAxis = 1 << 20;
constexpr int64_t kMaxCellsPerRun = 64;

bool finite(const SpatialGrid::Box &b)
{
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

double extent(const SpatialGrid::Box &b)
{
    return std::max(b.maxX - b.minX, b.maxY - b.minY);
}

double median(std::vector<double> &values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The typical size of a box: the median box extent, but at least the typical distance between
// boxes that follow each other (or, for boxes in no spatial order, the side that gives each
// box a cell of its own over the whole area). Medians over a sample of evenly spaced boxes.
double typicalSize(const std::vector<SpatialGrid::Box> &boxes, int count, double width, double height)
{
    // With 5000 boxes the step is 4 and 1250 are looked at; below 2048 boxes the step is 1.
    const size_t step = std::max<size_t>(1, boxes.size() / kSampleSize);
    std::vector<double> extents;
    std::vector<double> gaps;
    for (size_t i = 1; i < boxes.size(); i += step) {
        const SpatialGrid::Box &a = boxes[i - 1], &b = boxes[i];
        if (!finite(b))
            continue;
        extents.push_back(extent(b));
        // The edge sums differ by twice the distance between the centres, hence the half; the
        // larger axis counts.
        const double gap = std::max(std::fabs((a.minX + a.maxX) - (b.minX + b.maxX)),
                                    std::fabs((a.minY + a.maxY) - (b.minY + b.maxY))) / 2;
        if (gap > 0 && finite(a))
            gaps.push_back(gap);
    }
    const double area = width * height;
    // Boxes on one horizontal or vertical line span no area, so they share out the length instead.
    const double spread = area > 0 ? std::sqrt(area / count) : std::max(width, height) / count;
    const double gap = gaps.empty() ? spread : std::min(median(gaps), spread);
    const double typical = extents.empty() ? 0 : median(extents);
    // The last term limits the grid: with the factor kRunSpan in the constructor, an axis gets at
    // most 2^20 / 16 = 65536 cells and one more.
    return std::max({typical, gap, std::max(width, height) / kMaxCellsPerAxis});
}

} // namespace

SpatialGrid::SpatialGrid(std::vector<Box> boxes) : m_boxes(std::move(boxes))
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    int finiteBoxes = 0;
    for (const Box &b : m_boxes) {
        if (!finite(b))
            continue;
        ++finiteBoxes;
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    if (finiteBoxes >= kGridFrom) {
        const double width = maxX - minX, height = maxY - minY;
        m_cell = kRunSpan * typicalSize(m_boxes, finiteBoxes, width, height);
        // If the finite boxes all sit on one point, the cell size is 0; no grid is made then and
        // every run goes to m_large.
        if (std::isfinite(width) && std::isfinite(height) && std::isfinite(m_cell) && m_cell > 0) {
            m_gridded = true;
            m_minX = minX;
            m_minY = minY;
            m_columns = int64_t(std::min(std::floor(width / m_cell), kMaxCellsPerAxis)) + 1;
            m_rows = int64_t(std::min(std::floor(height / m_cell), kMaxCellsPerAxis)) + 1;
        }
    }

    // Runs of boxes that follow each other within a cell's size; a box that is not finite
    // is a run of its own.
    const bool allFinite = finiteBoxes == size();
    m_runs.reserve(m_boxes.size() / 2 + 2);
    for (int i = 0; i < size();) {
        Box run = m_boxes[size_t(i)];
        int end = i + 1;
        if (allFinite || finite(run)) {
            for (; end < size() && end - i < kRunLength; ++end) {
                const Box &b = m_boxes[size_t(end)];
                const Box grown{std::min(run.minX, b.minX), std::min(run.minY, b.minY), std::max(run.maxX, b.maxX),
                                std::max(run.maxY, b.maxY)};
                // A first box already larger than a cell stops here at once and stays a run of
                // one.
                if ((!allFinite && !finite(b)) || (m_gridded && extent(grown) > m_cell))
                    break;
                run = grown;
            }
        }
        m_runs.push_back({run, i});
        i = end;
    }
    const int runs = int(m_runs.size());
    // Lets runBegin(run + 1) give the end of the last run too.
    m_runs.push_back({{}, size()});
    m_seen.assign(size_t(runs), 0);

    // Each small run goes into the cells it covers: count per cell, then fill in run order,
    // which keeps every cell's list ascending.
    struct Range {
        int64_t x0, y0, x1, y1;
    };
    std::vector<Range> ranges;
    size_t entries = 0;
    if (m_gridded) {
        ranges.reserve(size_t(runs));
        for (int r = 0; r < runs; ++r) {
            const Box &b = m_runs[size_t(r)].box;
            // An empty range: the cell loops below pass over it, and x1 < x0 sends the run to
            // m_large.
            Range range{0, 0, -1, -1};
            if (finite(b)) {
                range = {cellX(b.minX), cellY(b.minY), cellX(b.maxX), cellY(b.maxY)};
                // A box ten cells wide and high would need at least 100 entries; visiting it in
                // each query costs less memory.
                if ((range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kMaxCellsPerRun)
                    range = {0, 0, -1, -1};
            }
            ranges.push_back(range);
            if (range.x1 < range.x0)
                m_large.push_back(r);
            else
                entries += size_t((range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1));
        }
    } else {
        for (int r = 0; r < runs; ++r)
            m_large.push_back(r);
    }
    if (entries == 0)
        return;
    // At least half the slots stay free, so each probe ends. 100 entries give 256 slots and a
    // shift of 56, which leaves the top 8 bits of the hash as the slot.
    const size_t slotCount = std::bit_ceil(std::max<size_t>(16, 2 * entries));
    m_shift = 64 - std::countr_zero(slotCount);
    m_cells.resize(slotCount);
    for (const Range &range : ranges)
        for (int64_t y = range.y0; y <= range.y1; ++y)
            for (int64_t x = range.x0; x <= range.x1; ++x) {
                const int64_t k = key(x, y);
                size_t s = slot(k);
                while (m_cells[s].key != -1 && m_cells[s].key != k)
                    s = (s + 1) & (slotCount - 1);
                if (m_cells[s].key == -1) {
                    m_cells[s].key = k;
                    m_occupied.push_back(int(s));
                }
                ++m_cells[s].count;
            }
    // Turns the counts into start offsets. Each count goes back to 0 to serve as the fill position
    // in the next loop, which brings it up to the same number again.
    int begin = 0;
    for (int s : m_occupied) {
        m_cells[size_t(s)].begin = begin;
        begin += m_cells[size_t(s)].count;
        m_cells[size_t(s)].count = 0;
    }
    m_entries.resize(entries);
    for (int r = 0; r < runs; ++r) {
        const Range &range = ranges[size_t(r)];
        for (int64_t y = range.y0; y <= range.y1; ++y)
            for (int64_t x = range.x0; x <= range.x1; ++x) {
                Cell &cell = m_cells[find(key(x, y))];
                m_entries[size_t(cell.begin + cell.count++)] = r;
            }
    }
}

// Needs a built table: until then m_shift is 64, a shift that C++ leaves undefined for a 64-bit
// value.
size_t SpatialGrid::slot(int64_t key) const
{
    return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
}

// Linear probing: cells are never removed, so the first free slot proves that the key is absent.
// The table must not be empty.
size_t SpatialGrid::find(int64_t key) const
{
    const size_t mask = m_cells.size() - 1;
    for (size_t s = slot(key);; s = (s + 1) & mask) {
        if (m_cells[s].key == key)
            return s;
        if (m_cells[s].key == -1)
            return m_cells.size();
    }
}

void SpatialGrid::runsMeeting(const Box &box, std::vector<int> &runs) const
{
    runs.clear();
    // NaN has no cell number, so all runs are answered and the callers test the single boxes.
    if (std::isnan(box.minX) || std::isnan(box.minY) || std::isnan(box.maxX) || std::isnan(box.maxY)) {
        for (int r = 0; r < runCount(); ++r)
            runs.push_back(r);
        return;
    }
    // A new stamp makes all marks stale without clearing them. Once the counter wraps to 0, old
    // marks could match again, so they are wiped and counting restarts at 1.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    const auto visit = [&](const Cell &cell) {
        for (int j = cell.begin; j < cell.begin + cell.count; ++j) {
            const int run = m_entries[size_t(j)];
            if (m_seen[size_t(run)] != m_stamp) {
                m_seen[size_t(run)] = m_stamp;
                if (meet(m_runs[size_t(run)].box, box))
                    runs.push_back(run);
            }
        }
    };
    if (!m_occupied.empty()) {
        const int64_t x0 = cellX(box.minX), x1 = cellX(box.maxX), y0 = cellY(box.minY), y1 = cellY(box.maxY);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > int64_t(m_occupied.size())) {
            // A query larger than the occupied part of the grid: visit what is there.
            for (int s : m_occupied) {
                const Cell &cell = m_cells[size_t(s)];
                // Undoes key(): with 10 columns, key 23 is column 3 of row 2.
                const int64_t x = cell.key % m_columns, y = cell.key / m_columns;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                    visit(cell);
            }
        } else {
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x)
                    if (const size_t s = find(key(x, y)); s < m_cells.size())
                        visit(m_cells[s]);
        }
    }
    // These runs are in no cell, so they cannot have been added above and need no stamp.
    for (int run : m_large)
        if (meet(m_runs[size_t(run)].box, box))
            runs.push_back(run);
}

void SpatialGrid::query(const Box &box, std::vector<int> &indices) const
{
    indices.clear();
    runsMeeting(box, m_found);
    for (int run : m_found)
        for (int i = runBegin(run); i < runBegin(run + 1); ++i)
            if (meet(m_boxes[size_t(i)], box))
                indices.push_back(i);
    // Runs come in the order of the cells, hence the sort. Each box belongs to one run and each
    // run comes once, so no index repeats.
    std::sort(indices.begin(), indices.end());
}

} // namespace qm
