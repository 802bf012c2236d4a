#include "preview/WyrdConnection.h"

#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "preview/WyrdReceivedObject.h"
#include "preview/WyrdThread.h"

const QString WyrdConnection::WyrdConnectionDidReceiveObjectNotification =
    QStringLiteral("WyrdConnectionDidReceiveObjectNotification");
const QString WyrdConnection::WyrdConnectionDidReceiveInvalidObjectNotification =
    QStringLiteral("WyrdConnectionDidReceiveInvalidObjectNotification");
const QString WyrdConnection::WyrdConnectionDidCloseNotification =
    QStringLiteral("WyrdConnectionDidCloseNotification");
const QString WyrdConnection::ReceivedObjectKey = QStringLiteral("receivedObject");

WyrdConnection::WyrdConnection(const QString &host, quint16 port, QObject *parent)
    : WyrdConnection(WyrdNetService::Stream{host, port}, parent)
{
}

WyrdConnection::WyrdConnection(const WyrdNetService::Stream &stream, QObject *parent)
    : QObject(parent), m_thread(new WyrdThread(stream))
{
    // Queued: the slots run here, in frame order, and not at all once this object is gone.
    connect(m_thread, &WyrdThread::didReceiveObject, this, &WyrdConnection::didReceiveObject,
            Qt::QueuedConnection);
    connect(m_thread, &WyrdThread::didReceiveInvalidObject, this,
            &WyrdConnection::didReceiveInvalidObject, Qt::QueuedConnection);
    connect(m_thread, &WyrdThread::didClose, this, &WyrdConnection::didClose, Qt::QueuedConnection);
    // The thread outlives a connection closed while it still runs; it goes once it has ended.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

WyrdConnection::~WyrdConnection()
{
    close();
    if (m_thread && !m_started)
        delete m_thread;
}

void WyrdConnection::open()
{
    if (m_started || m_closed || !m_thread)
        return;
    m_started = true;
    m_thread->start();
}

void WyrdConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_thread) {
        disconnect(m_thread, nullptr, this, nullptr);
        m_thread->finishThread();
        // Joined: a thread left running could still decode while the program ends and its
        // static tables go.
        if (m_started) {
            m_thread->wait();
            delete m_thread;
        }
    }
}

void WyrdConnection::sendObject(const qm::ArchiveValue &object)
{
    if (object.isNil()) {
        qm::Logger::assertFailed(QStringLiteral("Cannot send nil object via WyrdConnection"));
        return;
    }
    if (m_closed || !m_thread)
        return;
    m_thread->sendPayload(qm::KeyedArchiver::archivedDataWithRootObject(object));
}

void WyrdConnection::didReceiveObject(const qm::ArchiveValue &object, qint64 frameLength)
{
    if (m_closed)
        return;
    // An observer may close or destroy the connection.
    QPointer<WyrdConnection> self(this);
    qm::NotificationCenter::defaultCenter().post(
        WyrdConnectionDidReceiveObjectNotification, this,
        {{ReceivedObjectKey, qm::Value(std::make_shared<WyrdReceivedObject>(object))}});
    if (self)
        deliveryHandled(frameLength);
}

void WyrdConnection::didReceiveInvalidObject(qint64 frameLength)
{
    if (m_closed)
        return;
    QPointer<WyrdConnection> self(this);
    qm::NotificationCenter::defaultCenter().post(WyrdConnectionDidReceiveInvalidObjectNotification, this);
    if (self)
        deliveryHandled(frameLength);
}

void WyrdConnection::deliveryHandled(qint64 frameLength)
{
    // A closed connection's thread has gone or is going: nothing more to read.
    if (!m_closed && m_thread)
        m_thread->deliveryHandled(frameLength);
}

void WyrdConnection::didClose()
{
    if (m_closed)
        return;
    m_closed = true;
    qm::NotificationCenter::defaultCenter().post(WyrdConnectionDidCloseNotification, this);
}

WyrdThread *WyrdConnection::thread() const
{
    return m_thread;
}
