/*
 * Turns pointer positions into field values: press records the start and resets the state, move
 * answers values once the dead zone is passed, and release tells a click from a drag.
 */
#include "ui/controls/QMValueFieldDrag.h"

#include <algorithm>
#include <cmath>

void QMValueFieldDrag::press(double startValue, qm::Point location, bool editable)
{
    m_startValue = startValue;
    m_reference = location;
    m_editable = editable;
    m_started = false;
}

std::optional<double> QMValueFieldDrag::move(qm::Point location)
{
    if (!m_editable)
        return std::nullopt;
    if (!m_started) {
        if (!(std::fabs(location.y - m_reference.y) > kDeadZone))
            return std::nullopt;
        m_started = true;
        // Measuring restarts here, so the first value equals the start value: pressed at y 100, a
        // move to 111 gives travel 0 and one to 115 gives 4.
        m_reference = location;
    }
    return valueForTravel(m_startValue, location.y - m_reference.y, m_min, m_max, m_sliderLength);
}

bool QMValueFieldDrag::release(qm::Point location) const
{
    return std::fabs(location.x - m_reference.x) < 0.001 && std::fabs(location.y - m_reference.y) < 0.001;
}

double QMValueFieldDrag::valueForTravel(double startValue, double dy, double min, double max, double sliderLength)
{
    double delta;
    if (std::isinf(min) || std::isinf(max)) {
        delta = std::round(dy);
    } else {
        // A zero slider length would make the field jump to a bound: it stays put instead.
        delta = sliderLength > 0 ? (max - min) * dy / sliderLength : 0;
        // For a range of 10 over 300 points, one point gives 0.0333…, rounded to 0.033.
        delta = std::round(delta * 1000) / 1000;
    }
    double value = startValue + delta;
    value = std::max(value, min);
    value = std::min(value, max);
    return value;
}
