#pragma once

#include <optional>

#include "platform/Point.h"

// The press on an inspector header as a state machine fed with screen points (y up): vertical
// travel of more than 2 points from the mouse down moves the divider by that travel (up makes
// the section above smaller); releasing while within 2 points counts as a click.
class QMHeaderDrag {
public:
    static constexpr double kClickSlop = 2;

    // The mouse down at location, the divider then at startPosition.
    void press(qm::Point location, double startPosition);
    // A drag event: the divider's new position while the travel exceeds the slop.
    std::optional<double> move(qm::Point location);
    bool isDragging() const { return m_dragging; }
    // The mouse up, inside the control or not: whether it performs a click.
    bool release(bool insideControl) const { return insideControl && !m_dragging; }

private:
    qm::Point m_start;
    double m_startPosition = 0;
    bool m_dragging = false;
};
