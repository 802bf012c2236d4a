#pragma once

#include <optional>

#include "platform/Point.h"

// The drag of an editable value field as a state machine fed with screen points (y up): the
// value follows the vertical travel once it has exceeded 10 points, measured from where it
// did, so there is no jump; sideways travel changes nothing. A bounded field spans min…max
// over sliderLength points (steps of a thousandth); an open one moves one unit per point.
class QMValueFieldDrag {
public:
    static constexpr double kDeadZone = 10;

    QMValueFieldDrag(double min, double max, double sliderLength) : m_min(min), m_max(max), m_sliderLength(sliderLength) {}

    // The mouse down. editable: whether the drag may change the value.
    void press(double startValue, qm::Point location, bool editable);
    // A drag event: the new value when the drag has started, nothing before.
    std::optional<double> move(qm::Point location);
    // The mouse up at the location: whether it counts as a click (the pointer has not left the
    // reference point by more than a thousandth of a point).
    bool release(qm::Point location) const;

    bool hasStarted() const { return m_started; }
    qm::Point reference() const { return m_reference; }

    // The value after dy points of travel from the start value, kept in min…max.
    static double valueForTravel(double startValue, double dy, double min, double max, double sliderLength);

private:
    double m_min, m_max, m_sliderLength;
    double m_startValue = 0;
    qm::Point m_reference;
    bool m_editable = false;
    bool m_started = false;
};
