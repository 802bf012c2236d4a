#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/handles/QMStaticMagnet.h"
#include "platform/Rect.h"

struct QMLine;

// The snap targets of one drag, indexed so that a snap visits the targets near the moving
// magnet instead of every target on the canvas. The edge and centre lines of graphics are
// infinite horizontal or vertical lines and the bulk of the targets: they are sorted by the
// coordinate they fix, and a query takes those within reach of the moving magnet's points.
// Everything else (grids, guides, circles, canvas borders) is always taken.
//
// Built from graphics, the index knows their lines by the rectangles alone and makes a line's
// target only when a query first reaches it: a drag among thousands of graphics makes the few
// it passes by, and keeps them to the drag's end.
class QMStaticMagnetIndex {
public:
    explicit QMStaticMagnetIndex(QMStaticMagnet::List magnets);
    // The targets a sorted list of the fixed targets and, after them, the side lines of these
    // graphics (QMRectangularGraphic::staticMagnets(), in this order) would give, with each
    // graphic's rectangle in canvas space taken now. The graphics must outlive the index.
    QMStaticMagnetIndex(const QMStaticMagnet::List &fixed, const std::vector<QMRectangularGraphic *> &graphics);
    QMStaticMagnetIndex(const QMStaticMagnetIndex &) = delete;
    QMStaticMagnetIndex &operator=(const QMStaticMagnetIndex &) = delete;

    // Every target in the order a snap scans them; a graphic's line not made yet is empty.
    const QMStaticMagnet::List &magnets() const { return m_magnets; }
    // Positions in magnets(), ascending, of the targets made so far: only they can carry a
    // used flag or a cached answer.
    const std::vector<std::size_t> &madePositions() const { return m_made; }
    // magnets() with every target made.
    const QMStaticMagnet::List &allMagnets() const;
    // The largest reach, in view units, of the indexed targets.
    double indexedReach() const { return m_reach; }
    // Positions in magnets(), ascending, of every target that may lie within modelReach of a
    // point of the dynamic magnet: a superset of those that attract it, all of them made. False
    // (positions untouched) for a magnet of a kind without known points or a reach that is not
    // a number.
    bool positionsNear(const QMDynamicMagnet &magnet, double modelReach, std::vector<std::size_t> &positions) const;

private:
    using Entry = std::pair<double, std::uint32_t>; // fixed coordinate, position
    struct GraphicLines {
        QMRectangularGraphic *graphic;
        qm::Rect rect;
    };
    void addInRange(const std::vector<Entry> &entries, double low, double high, std::vector<std::size_t> &out) const;
    // Files the target at this position under its axis, or among the others.
    void addMade(std::size_t position);
    bool addLine(const QMLine &line, double reach, std::size_t position);
    void sortEntries();
    const QMStaticMagnet::Ptr &madeAt(std::size_t position) const;

    mutable QMStaticMagnet::List m_magnets;
    mutable std::vector<std::size_t> m_made;
    std::size_t m_firstGraphicLine = 0;
    std::vector<GraphicLines> m_graphics; // six lines each from m_firstGraphicLine on
    std::vector<Entry> m_horizontal; // lines of constant y, by y
    std::vector<Entry> m_vertical; // lines of constant x, by x
    std::vector<std::size_t> m_others;
    double m_reach = 0;
};
