#pragma once

#include <QObject>

class QEvent;

// The application-wide monitor: every left mouse press posts QMLeftMouseDownObservingContext
// (object: the application) and every Escape key press posts QMEscapeObservingContext (no
// object), once per physical event however far Qt passes it along. Events go on unchanged.
class QMApplicationEventMonitor : public QObject {

public:
    static constexpr const char *kLeftMouseDownNotification = "QMLeftMouseDownObservingContext";
    static constexpr const char *kEscapeNotification = "QMEscapeObservingContext";

    // Installs the monitor on the running application once; later calls answer the same one.
    static QMApplicationEventMonitor *install();
    ~QMApplicationEventMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QMApplicationEventMonitor(QObject *parent);
    bool isNewPhysicalEvent(QEvent *event);

    // What the last posted event looked like: Qt hands a window's event to the widget as a
    // new event with the same time stamp, and passes ignored events on to the parents.
    int m_lastType = 0;
    quint64 m_lastTimestamp = 0;
    const QEvent *m_lastEvent = nullptr;
};
