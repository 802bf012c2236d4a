#pragma once

#include "graphics/QMSelectedPathPoint.h"
#include "platform/Point.h"

// What a control-point handle of the canvas view stands for when it talks to the path: the
// point (index in its contour), the contour, what of the point is meant, and the absolute
// shape-space position the handle was made with. The view's handles carry one of these.
struct QMControlPoint {
    std::int64_t index = 0;
    std::int64_t contourIndex = 0;
    std::int32_t type = QMControlPointTypeCentral;
    qm::Point position;

    static QMControlPoint controlPointAtPosition(qm::Point position, std::int64_t index,
                                                 std::int64_t contourIndex, std::int32_t type)
    {
        return {index, contourIndex, type, position};
    }

    // Same index, contour and type; the position is only what the handle was made with.
    bool representsSameControlPointAs(const QMControlPoint &other) const
    {
        return index == other.index && contourIndex == other.contourIndex && type == other.type;
    }
    QMSelectedPathPoint selectedPathPoint() const { return {index, contourIndex, type}; }

    friend bool operator==(const QMControlPoint &, const QMControlPoint &) = default;
};
