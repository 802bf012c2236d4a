#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ArchiveValue.h"
#include "preview/WyrdNetService.h"

class WyrdThread;

// One connection of the live-preview link: wraps a stream thread and turns its deliveries
// into notifications on the main thread, with the connection as sender. Main thread only.
// A connection runs from open until its thread ends and is never reopened.
class WyrdConnection : public QObject {
    Q_OBJECT
public:
    static const QString WyrdConnectionDidReceiveObjectNotification;
    static const QString WyrdConnectionDidReceiveInvalidObjectNotification;
    static const QString WyrdConnectionDidCloseNotification;
    // The user-info key of the received object (a WyrdReceivedObject).
    static const QString ReceivedObjectKey;

    WyrdConnection(const QString &host, quint16 port, QObject *parent = nullptr);
    // To a stream of a service record (WyrdNetService::getInputStream).
    explicit WyrdConnection(const WyrdNetService::Stream &stream, QObject *parent = nullptr);
    // Closes.
    ~WyrdConnection() override;

    void open();
    // Stops the stream thread and waits for it to end (at most the frame it is decoding);
    // nothing is delivered or posted afterwards.
    void close();
    // Archives the object here (the document objects live on this thread) and hands the bytes
    // to the stream thread.
    void sendObject(const qm::ArchiveValue &object);

    // Null once the ended thread has been deleted.
    WyrdThread *thread() const;
    bool isClosed() const { return m_closed; }

private:
    void didReceiveObject(const qm::ArchiveValue &object, qint64 frameLength);
    void didReceiveInvalidObject(qint64 frameLength);
    // Lets the stream thread read on once a delivery has been handled.
    void deliveryHandled(qint64 frameLength);
    void didClose();

    QPointer<WyrdThread> m_thread;
    bool m_started = false;
    bool m_closed = false;
};
