/*
 * Steps a clamped value up or down while one half of the control is held. The cell decides which
 * half was hit and whether the pointer is still over it; this widget keeps the value, the timer
 * and the signals. A press steps once and starts the timer, whose timeouts step again until the
 * release stops it.
 */
#include "ui/controls/QMStepper.h"

#include <algorithm>

#include <QMouseEvent>

#include "platform/NotificationCenter.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMControlDrawing.h"

QMStepper::QMStepper(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Hidden as loaded: the text field shows it.
    setHidden(true);
    m_repeat.setInterval(100);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // start(400) also changed the interval, so the first timeout puts it back: steps fall at
        // about 0, 400, 500 and 600 ms.
        m_repeat.setInterval(100);
        // Outside the pressed half the timer runs on without stepping, so coming back resumes the
        // repeat.
        if (m_pressedTop ? m_cell.topOn() : m_cell.bottomOn())
            step();
    });
}

void QMStepper::setValue(double value)
{
    m_value = std::clamp(value, m_min, m_max);
    update();
}

void QMStepper::setRange(double min, double max)
{
    // Sorted because std::clamp in setValue() needs low before high.
    m_min = std::min(min, max);
    m_max = std::max(min, max);
    setValue(m_value);
}

void QMStepper::drawControl(qm::DrawingContext &context) const
{
    m_cell.draw(context, qm::Rect(0, 0, width(), height()), isEnabled());
}

void QMStepper::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}

void QMStepper::step()
{
    // Read afresh for each step, so modifier keys pressed during the hold take effect.
    const double d = m_cell.increment();
    setValue(m_pressedTop ? m_value + d : m_value - d);
    // Sent even when the clamp left the value at its limit; setValue() alone sends nothing.
    emit stepped(m_value);
}

void QMStepper::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const qm::Rect bounds(0, 0, width(), height());
    m_cell.startTracking(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false), bounds);
    m_tracking = true;
    m_pressedTop = m_cell.topHighlighted();
    update();
    if (m_cell.topHighlighted() || m_cell.bottomHighlighted()) {
        step();
        m_repeat.start(400);
    }
}

void QMStepper::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const qm::Rect bounds(0, 0, width(), height());
    if (m_cell.continueTracking(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false), bounds))
        update();
}

void QMStepper::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    m_repeat.stop();
    m_cell.stopTracking();
    update();
    // Posted last, when the timer and the cell are already at rest.
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window());
}
