#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/handles/QMStaticMagnet.h"

// The snap targets of one drag, indexed so that a snap visits the targets near the moving
// magnet instead of every target on the canvas. The edge and centre lines of graphics are
// infinite horizontal or vertical lines and the bulk of the targets: they are sorted by the
// coordinate they fix, and a query takes those within reach of the moving magnet's points.
// Everything else (grids, guides, circles, canvas borders) is always taken.
class QMStaticMagnetIndex {
public:
    explicit QMStaticMagnetIndex(QMStaticMagnet::List magnets);

    const QMStaticMagnet::List &magnets() const { return m_magnets; }
    // The largest reach, in view units, of the indexed targets.
    double indexedReach() const { return m_reach; }
    // Positions in magnets(), ascending, of every target that may lie within modelReach of a
    // point of the dynamic magnet: a superset of those that attract it. False (positions
    // untouched) for a magnet of a kind without known points or a reach that is not a number.
    bool positionsNear(const QMDynamicMagnet &magnet, double modelReach, std::vector<std::size_t> &positions) const;

private:
    using Entry = std::pair<double, std::uint32_t>; // fixed coordinate, position
    static void addInRange(const std::vector<Entry> &entries, double low, double high, std::vector<std::size_t> &out);

    QMStaticMagnet::List m_magnets;
    std::vector<Entry> m_horizontal; // lines of constant y, by y
    std::vector<Entry> m_vertical; // lines of constant x, by x
    std::vector<std::size_t> m_others;
    double m_reach = 0;
};
