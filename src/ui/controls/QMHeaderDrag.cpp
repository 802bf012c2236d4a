/*
 * Each position is computed from the press, not from the previous move: pressed at 100, travel of
 * 5 up gives 95.
 */
#include "ui/controls/QMHeaderDrag.h"

#include <cmath>

void QMHeaderDrag::press(qm::Point location, double startPosition)
{
    m_dragging = false;
    m_start = location;
    m_startPosition = startPosition;
}

std::optional<double> QMHeaderDrag::move(qm::Point location)
{
    m_dragging = false;
    const double d = location.y - m_start.y;
    if (!(std::fabs(d) > kClickSlop))
        return std::nullopt;
    m_dragging = true;
    return m_startPosition - d;
}
