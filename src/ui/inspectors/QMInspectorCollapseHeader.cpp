/*
 * A checkable button drawn as a disclosure header that hands its mouse events to a click forwarder
 * aimed at itself. Events the forwarder does not take, such as a right press, go on to
 * QMControlButton.
 */
#include "ui/inspectors/QMInspectorCollapseHeader.h"

#include <QMouseEvent>

#include "artwork/QMStylebook.h"

QMInspectorCollapseHeader::QMInspectorCollapseHeader(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

void QMInspectorCollapseHeader::drawControl(qm::DrawingContext &c) const
{
    QMStylebook::drawInspectorCollapseHeader(c, bounds(), text(), isHighlighted(), isChecked());
}

void QMInspectorCollapseHeader::mousePressEvent(QMouseEvent *event)
{
    if (!m_forwarder.press(event, this))
        QMControlButton::mousePressEvent(event);
}

void QMInspectorCollapseHeader::mouseMoveEvent(QMouseEvent *event)
{
    // Stays highlighted while the mouse is down, inside or not.
    if (!m_forwarder.isTracking())
        QMControlButton::mouseMoveEvent(event);
}

void QMInspectorCollapseHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The forwarder's click() already toggles the checked state; passing the same release to the
    // base class as well could toggle it back.
    if (!m_forwarder.release(event))
        QMControlButton::mouseReleaseEvent(event);
}
