#pragma once

#include <cstdint>
#include <tuple>

// What of a path point a selection entry or a control point names. Stored as a plain
// integer: other values can reach the path and are treated as the operations describe.
enum QMControlPointType : std::int32_t {
    QMControlPointTypeCentral = 0,  // the point itself
    QMControlPointTypeEntering = 1, // its entering handle
    QMControlPointTypeExiting = 2,  // its exiting handle
};

// One entry of a path's point selection. Entries are values: equal fields are one entry.
struct QMSelectedPathPoint {
    std::int64_t index = -1;
    std::int64_t contourIndex = -1;
    std::int32_t type = QMControlPointTypeCentral;

    friend bool operator==(const QMSelectedPathPoint &, const QMSelectedPathPoint &) = default;
    // Contour first, so a selection enumerates contour by contour, points in order.
    friend bool operator<(const QMSelectedPathPoint &a, const QMSelectedPathPoint &b)
    {
        return std::tie(a.contourIndex, a.index, a.type) < std::tie(b.contourIndex, b.index, b.type);
    }
};
