/*
 * Draws a two-part track with a thumb and moves the thumb by dragging. mouseDown records the point
 * that the first mouseDragged measures from, and each drag leaves its own point for the next. The
 * value and the highlight flag are what draw reads, passing the value to layout for the
 * rectangles.
 */
#include "document/QMSimulatedUISlider.h"

#include <algorithm>
#include <cmath>

QMSimulatedUISlider::QMSimulatedUISlider(std::shared_ptr<QMDesk> desk)
    : QMSimulatedControl(std::move(desk))
{
    m_value = 0.4;
}

// At 0.4 with both tracks 150 wide and a thumb 30 wide, the minimum track spans 2 to 58, the
// maximum track 62 to 148, and the thumb starts at 60 - 15 = 45.
QMSimulatedUISlider::Layout QMSimulatedUISlider::layout(double v, qm::Size minimum, qm::Size maximum, qm::Size thumb)
{
    // std::round rounds half away from zero. A gap of 4 points lies under the thumb's centre.
    const double maximumWidth = std::round((1 - v) * maximum.width);
    Layout l;
    l.trackMaximum = qm::Rect(minimum.width + 2 - maximumWidth, 16, maximumWidth - 4, maximum.height);
    l.trackMinimum = qm::Rect(2, 16, std::round(v * minimum.width) - 4, minimum.height);
    l.thumb = qm::Rect(std::round(v * minimum.width - thumb.width / 2), 0, thumb.width, thumb.height);
    return l;
}

void QMSimulatedUISlider::draw(qm::DrawingContext &context)
{
    const qm::Image minimum = stateImage(QStringLiteral("Track Minimum"), 3);
    const qm::Image maximum = stateImage(QStringLiteral("Track Maximum"), 3);
    const qm::Image thumb = stateImage(m_isHighlighted ? QStringLiteral("Thumb Highlighted") : QStringLiteral("Thumb Normal"), 2);
    const Layout l = layout(m_value, imageSize(minimum), imageSize(maximum), imageSize(thumb));
    // The thumb goes last so that it lies over the track ends.
    drawImage(context, maximum, l.trackMaximum);
    drawImage(context, minimum, l.trackMinimum);
    drawImage(context, thumb, l.thumb);
}

void QMSimulatedUISlider::mouseDown(qm::Point point)
{
    m_lastMousePoint = point;
    m_isHighlighted = true;
}

void QMSimulatedUISlider::mouseUp(qm::Point)
{
    m_isHighlighted = false;
}

void QMSimulatedUISlider::mouseDragged(qm::Point point)
{
    // Adding the motion keeps the thumb from jumping to a pointer that pressed off its centre; 15
    // points add 0.1.
    const double value = m_value + (point.x - m_lastMousePoint.x) / size().width;
    // A stray non-finite point must not leave the value undefined.
    if (std::isfinite(value))
        setValue(std::min(0.9, std::max(0.1, value)));
    m_lastMousePoint = point;
}
