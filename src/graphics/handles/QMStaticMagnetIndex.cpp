/*
 * Finds the snap targets near a moving magnet by binary search over sorted line coordinates. The
 * constructors file each target either under the one coordinate it fixes or among the others,
 * which every successful query returns. A graphic's line starts as an empty slot with an entry,
 * and madeAt fills the slot when a query reaches it. Positions in m_magnets tie the lists
 * together, so slots must not move after construction. Const queries write to mutable members, so
 * threads must not query one index at the same time.
 */
#include "graphics/handles/QMStaticMagnetIndex.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/QMRectangularGraphic.h"

namespace {

// Has to equal the number of lines sideLinesOfRect returns, because slots are found by arithmetic:
// first graphic slot + 6 * graphic + line.
constexpr std::size_t kLinesPerGraphic = 6;

} // namespace

QMStaticMagnetIndex::QMStaticMagnetIndex(QMStaticMagnet::List magnets) : m_magnets(std::move(magnets))
{
    // Null targets keep their position but are not indexed. With no graphics recorded, madeAt
    // creates nothing for an index built this way.
    for (std::size_t i = 0; i < m_magnets.size(); ++i)
        if (m_magnets[i])
            addMade(i);
    // Both lists have to be ordered before a query, since addInRange searches them by bisection.
    sortEntries();
}

QMStaticMagnetIndex::QMStaticMagnetIndex(const QMStaticMagnet::List &fixed,
                                         const std::vector<QMRectangularGraphic *> &graphics)
{
    // The sort is stable and a side line has the default priority 1: the graphics' lines
    // come after the fixed targets of priority 1 or more, in the graphics' order.
    const QMStaticMagnet::List sorted = QMMagnetController::sortMagnets(fixed);
    // Finds the first target with a priority below 1. Fixed priorities 10, 1 and 0 with two
    // graphics put the split at 2, the graphics' lines in slots 2 to 13 and the last target in
    // slot 14.
    const auto split = std::find_if(sorted.begin(), sorted.end(),
                                    [](const QMStaticMagnet::Ptr &magnet) { return !(magnet->priority() >= 1); });
    m_firstGraphicLine = std::size_t(split - sorted.begin());
    m_magnets.reserve(sorted.size() + kLinesPerGraphic * graphics.size());
    m_magnets.assign(sorted.begin(), split);
    // The new slots are null placeholders. They must exist before the tail is appended, so that
    // its positions are final when indexed.
    m_magnets.resize(m_firstGraphicLine + kLinesPerGraphic * graphics.size());
    m_magnets.insert(m_magnets.end(), split, sorted.end());
    // Only the fixed targets exist at this point, so the empty slots of the graphics are skipped.
    for (std::size_t i = 0; i < m_magnets.size(); ++i)
        if (m_magnets[i])
            addMade(i);

    // One default side line supplies the reach for all the graphics' lines, none of which need
    // exist yet.
    const double reach = QMStaticMagnetLineSide().snapTolerance();
    m_graphics.reserve(graphics.size());
    m_horizontal.reserve(m_horizontal.size() + 3 * graphics.size());
    m_vertical.reserve(m_vertical.size() + 3 * graphics.size());
    for (QMRectangularGraphic *graphic : graphics) {
        // Uses the count before this graphic is added; after the push_back it would be six slots
        // too far.
        const std::size_t first = m_firstGraphicLine + kLinesPerGraphic * m_graphics.size();
        // madeAt later builds the target from this stored rectangle, so it matches its indexed
        // coordinate even if the graphic has moved since. It has to be stored before the loop
        // below, because madeAt ignores slots beyond the recorded graphics.
        m_graphics.push_back({graphic, graphic->rectInCanvasSpace()});
        const auto lines = QMStaticMagnetLineSide::sideLinesOfRect(m_graphics.back().rect);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // A line the index cannot place by one coordinate is made now and always asked.
            if (!std::isfinite(reach) || !addLine(lines[k].line, reach, first + k)) {
                madeAt(first + k);
                m_others.push_back(first + k);
            }
        }
    }
    std::sort(m_made.begin(), m_made.end());
    std::sort(m_others.begin(), m_others.end());
    sortEntries();
}

void QMStaticMagnetIndex::sortEntries()
{
    // By coordinate alone: a query sorts the positions it finds.
    const auto byCoordinate = [](const Entry &a, const Entry &b) { return a.first < b.first; };
    std::sort(m_horizontal.begin(), m_horizontal.end(), byCoordinate);
    std::sort(m_vertical.begin(), m_vertical.end(), byCoordinate);
}

void QMStaticMagnetIndex::addMade(std::size_t position)
{
    m_made.push_back(position);
    const QMStaticMagnet *magnet = m_magnets[position].get();
    // Only the plain side lines measure a point by its perpendicular distance alone.
    const auto *side = typeid(*magnet) == typeid(QMStaticMagnetLineSide)
                           ? static_cast<const QMStaticMagnetLineSide *>(magnet)
                           : nullptr;
    // addLine comes last in the condition because it changes the index when it succeeds. Each
    // target therefore ends up either under an axis or among the others, not both.
    const double reach = magnet->snapTolerance();
    if (!side || !side->isInfinite() || !std::isfinite(reach) || !addLine(side->line(), reach, position))
        m_others.push_back(position);
}

bool QMStaticMagnetIndex::addLine(const QMLine &line, double reach, std::size_t position)
{
    const qm::Point a = line.start, b = line.end;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    // The equality is exact on purpose: even a slightly tilted line has no single coordinate to
    // sort by. Coinciding points fail both tests, and a false result leaves the index unchanged.
    if (a.y == b.y && a.x != b.x)
        m_horizontal.emplace_back(a.y, std::uint32_t(position));
    else if (a.x == b.x && a.y != b.y)
        m_vertical.emplace_back(a.x, std::uint32_t(position));
    else
        return false;
    m_reach = std::max(m_reach, reach);
    return true;
}

const QMStaticMagnet::Ptr &QMStaticMagnetIndex::madeAt(std::size_t position) const
{
    QMStaticMagnet::Ptr &slot = m_magnets[position];
    // This wraps around for a position before the graphics' slots, so the range test below must
    // pass before offset is used.
    const std::size_t offset = position - m_firstGraphicLine;
    if (!slot && position >= m_firstGraphicLine && offset < kLinesPerGraphic * m_graphics.size()) {
        const GraphicLines &lines = m_graphics[offset / kLinesPerGraphic];
        const auto side = QMStaticMagnetLineSide::sideLinesOfRect(lines.rect)[offset % kLinesPerGraphic];
        slot = QMStaticMagnetLineSide::staticMagnetLineWithLine(side.line, true, side.type, lines.graphic);
        // Inserting in place keeps m_made ascending without sorting it again.
        m_made.insert(std::upper_bound(m_made.begin(), m_made.end(), position), position);
    }
    return slot;
}

const QMStaticMagnet::List &QMStaticMagnetIndex::allMagnets() const
{
    for (std::size_t i = 0; i < kLinesPerGraphic * m_graphics.size(); ++i)
        madeAt(m_firstGraphicLine + i);
    return m_magnets;
}

void QMStaticMagnetIndex::addInRange(const std::vector<Entry> &entries, double low, double high,
                                     std::vector<std::size_t> &out) const
{
    // Starts at the first entry not below low and runs through high, both ends included. Each hit
    // is made on the way, so the caller receives no empty slots.
    auto it = std::lower_bound(entries.begin(), entries.end(), low,
                               [](const Entry &entry, double value) { return entry.first < value; });
    for (; it != entries.end() && it->first <= high; ++it) {
        madeAt(it->second);
        out.push_back(it->second);
    }
}

bool QMStaticMagnetIndex::positionsNear(const QMDynamicMagnet &magnet, double modelReach,
                                        std::vector<std::size_t> &positions) const
{
    if (!(modelReach >= 0) || !std::isfinite(modelReach))
        return false;
    // The coordinates of the magnet's points: a rectangle has three of each (its edges and
    // centre), and a line far from all of them attracts none, however tall the rectangle.
    std::vector<double> xs, ys;
    if (const auto *rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet)) {
        const auto &points = rectangle->pointMagnets();
        if (points.empty())
            return false;
        for (const auto &p : points) {
            xs.push_back(p->position().x);
            ys.push_back(p->position().y);
        }
    } else if (const auto *point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet)) {
        xs.push_back(point->position().x);
        ys.push_back(point->position().y);
    } else {
        return false;
    }
    // NaN would break the ordering that the sort and the binary search rely on, so such a magnet
    // gets no answer.
    for (const auto *values : {&xs, &ys})
        for (double v : *values)
            if (!std::isfinite(v))
                return false;
    // Room for the rounding of the projection onto the line.
    const double reach = modelReach * (1 + 1e-9) + 1e-9;
    // Cleared only once every failing return is behind, which leaves the caller's list intact on
    // false.
    positions.clear();
    positions.insert(positions.end(), m_others.begin(), m_others.end());
    const auto addNear = [&](const std::vector<Entry> &entries, std::vector<double> &values) {
        // Corners of a rectangle share coordinates; unique drops the repeats but needs them
        // adjacent, hence the sort.
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        // Ranges that overlap are taken as one.
        for (std::size_t i = 0; i < values.size();) {
            const double low = values[i] - reach;
            double high = values[i] + reach;
            // The inner loop advances i. With reach 5, the values 10, 14 and 40 give the ranges 5
            // to 19 and 35 to 45. Joining overlaps keeps a line from being listed twice.
            while (++i < values.size() && values[i] - reach <= high)
                high = values[i] + reach;
            addInRange(entries, low, high, positions);
        }
    };
    // The axes cross over: a horizontal line fixes y, so it is compared with the ys.
    addNear(m_horizontal, ys);
    addNear(m_vertical, xs);
    // Positions arrive grouped by source and coordinate; sorting restores the scan order of
    // m_magnets.
    std::sort(positions.begin(), positions.end());
    return true;
}
