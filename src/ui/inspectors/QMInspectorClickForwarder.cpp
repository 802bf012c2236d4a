#include "ui/inspectors/QMInspectorClickForwarder.h"

#include <QMouseEvent>

bool QMInspectorClickForwarder::press(QMouseEvent *event, QAbstractButton *button)
{
    if (!button || event->button() != Qt::LeftButton || !button->isEnabled())
        return false;
    m_button = button;
    button->setDown(true);
    return true;
}

bool QMInspectorClickForwarder::release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_button)
        return false;
    QPointer<QAbstractButton> button = m_button;
    m_button = nullptr;
    button->setDown(false);
    // click() toggles a check box once and emits clicked, as a click of its own does.
    button->click();
    return true;
}
