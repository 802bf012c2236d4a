/*
 * Shows one of two state canvases by a pressed flag, which the mouse handlers set and the next
 * draw reads.
 */
#include "document/QMSimulatedUIButton.h"

qm::Size QMSimulatedUIButton::size() const
{
    return stateControlSize(QStringLiteral("Normal"));
}

void QMSimulatedUIButton::draw(qm::DrawingContext &context)
{
    const qm::Image image = stateImage(m_isPressed ? QStringLiteral("Highlighted") : QStringLiteral("Normal"), 3);
    const qm::Size imageSize = QMSimulatedControl::imageSize(image);
    drawImage(context, image, qm::Rect(0, 0, imageSize.width, imageSize.height));
}

void QMSimulatedUIButton::mouseDown(qm::Point)
{
    m_isPressed = true;
}

void QMSimulatedUIButton::mouseUp(qm::Point)
{
    m_isPressed = false;
}

void QMSimulatedUIButton::mouseDragged(qm::Point point)
{
    const qm::Size s = size();
    // Worked out afresh for each point, so dragging out and back in presses again.
    m_isPressed = point.x >= 0 && point.x < s.width && point.y >= 0 && point.y < s.height;
}
