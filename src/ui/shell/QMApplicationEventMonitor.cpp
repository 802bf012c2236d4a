/*
 * Filters the events of the whole application and turns left mouse presses and Escape presses into
 * notifications. install() makes the monitor as a child of qApp; eventFilter then picks out the
 * presses and asks isNewPhysicalEvent whether one was already counted. They share the type,
 * address and time stamp of the last counted press, and a mouse or key release makes that record
 * match nothing.
 */
#include "ui/shell/QMApplicationEventMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "platform/NotificationCenter.h"

namespace {

QPointer<QMApplicationEventMonitor> &installedEventMonitor()
{
    static QPointer<QMApplicationEventMonitor> monitor;
    return monitor;
}

} // namespace

QMApplicationEventMonitor::QMApplicationEventMonitor(QObject *parent) : QObject(parent) {}

QMApplicationEventMonitor::~QMApplicationEventMonitor()
{
    // The application deletes its children after qApp has become null, so at exit there is nothing
    // left to detach from.
    if (qApp)
        qApp->removeEventFilter(this);
}

QMApplicationEventMonitor *QMApplicationEventMonitor::install()
{
    QPointer<QMApplicationEventMonitor> &monitor = installedEventMonitor();
    if (!monitor && qApp) {
        monitor = new QMApplicationEventMonitor(qApp);
        qApp->installEventFilter(monitor);
    }
    return monitor;
}

bool QMApplicationEventMonitor::isNewPhysicalEvent(QEvent *event)
{
    const auto *input = static_cast<QInputEvent *>(event);
    // A time stamp of 0 carries no time, so two such events match only by address.
    const bool repeated = int(event->type()) == m_lastType
                          && (event == m_lastEvent
                              || (input->timestamp() == m_lastTimestamp && input->timestamp() != 0));
    // The address is kept for comparison only; the event itself may be gone by the next call.
    m_lastEvent = event;
    m_lastType = int(event->type());
    m_lastTimestamp = input->timestamp();
    return !repeated;
}

bool QMApplicationEventMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A release ends the physical press, so the next press is new even at the same address.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        m_lastEvent = nullptr;
        m_lastType = 0;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && isNewPhysicalEvent(event))
            qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLeftMouseDownNotification), qApp);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && isNewPhysicalEvent(event))
            qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(kEscapeNotification));
    }
    return QObject::eventFilter(watched, event);
}
