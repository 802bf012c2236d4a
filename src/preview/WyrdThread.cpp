#include "preview/WyrdThread.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/uio.h>

#include "platform/LogText.h"
#include "platform/Logger.h"
#include "preview/WyrdNetServiceResolver.h"
#include "preview/WyrdObjectDecoder.h"

namespace {
// Pieces of the output queue handed to the system in one call.
constexpr int kPiecesPerWrite = 16;

std::atomic<int> &frameTimeLimitStorage()
{
    static std::atomic<int> limit{30000};
    return limit;
}

std::atomic<qint64> &heldLimitStorage()
{
    static std::atomic<qint64> limit{qint64(64) << 20};
    return limit;
}

std::atomic<qint64> &totalHeldStorage()
{
    static std::atomic<qint64> total{0};
    return total;
}
} // namespace

qint64 WyrdThread::heldLimit()
{
    return heldLimitStorage().load();
}

void WyrdThread::setHeldLimit(qint64 bytes)
{
    heldLimitStorage() = bytes;
}

qint64 WyrdThread::totalHeldLength()
{
    return totalHeldStorage().load();
}

qint64 WyrdThread::heldLength() const
{
    std::lock_guard lock(m_heldMutex);
    return m_held;
}

bool WyrdThread::hold(qint64 length)
{
    std::lock_guard lock(m_heldMutex);
    if (m_ended)
        return false;
    std::atomic<qint64> &total = totalHeldStorage();
    qint64 now = total.load();
    do {
        if (now + length > heldLimit())
            return false;
    } while (!total.compare_exchange_weak(now, now + length));
    m_held += length;
    return true;
}

void WyrdThread::release(qint64 length)
{
    std::lock_guard lock(m_heldMutex);
    // Deliveries handled after the end were released with it.
    if (m_ended)
        return;
    length = qMin(length, m_held);
    m_held -= length;
    totalHeldStorage() -= length;
}

void WyrdThread::deliveryHandled(qint64 frameLength)
{
    release(frameLength);
    // The thread stopped reading when the last free place was taken: this one lets it go on.
    if (m_deliveriesInFlight.fetch_sub(1) == kDeliveriesInFlight) {
        QMetaObject::invokeMethod(
            m_requests,
            [this] {
                if (m_finishing || !m_socket)
                    return;
                checkInputBufferForObject();
                if (m_peerEnded)
                    finishWhenDelivered();
                else
                    readIncomingObjects();
            },
            Qt::QueuedConnection);
    }
}

int WyrdThread::frameTimeLimit()
{
    return frameTimeLimitStorage().load();
}

void WyrdThread::setFrameTimeLimit(int milliseconds)
{
    frameTimeLimitStorage() = milliseconds;
}

WyrdThread::WyrdThread(const QString &host, quint16 port, QObject *parent)
    : WyrdThread(WyrdNetService::Stream{host, port}, parent)
{
}

WyrdThread::WyrdThread(const WyrdNetService::Stream &stream, QObject *parent)
    : QThread(parent), m_stream(stream), m_requests(new QObject)
{
    qRegisterMetaType<qm::ArchiveValue>();
    m_requests->moveToThread(this);
}

WyrdThread::~WyrdThread()
{
    // Only deleted once ended (or never started): the request object's thread is idle.
    delete m_requests;
}

void WyrdThread::sendPayload(const QByteArray &payload)
{
    QMetaObject::invokeMethod(
        m_requests,
        [this, payload] {
            if (m_finishing)
                return;
            m_outputBuffer.push_back(WyrdFrameAssembler::header(std::uint64_t(payload.size())));
            if (!payload.isEmpty())
                m_outputBuffer.push_back(payload);
            m_unsentLength += WyrdFrameAssembler::kHeaderLength + payload.size();
            writeOutgoingObjects();
        },
        Qt::QueuedConnection);
}

void WyrdThread::finishThread()
{
    m_stopRequested = true;
    if (QThread::currentThread() == this) {
        finishOnStreamThread();
    } else {
        QMetaObject::invokeMethod(m_requests, [this] { finishOnStreamThread(); }, Qt::QueuedConnection);
        // A thread busy draining a flood sees the request only between frames; the event
        // loop (or its start, when it has not started yet) ends at once.
        exit(0);
    }
}

void WyrdThread::finishOnStreamThread()
{
    if (m_finishing)
        return;
    m_finishing = true;
    exit(0);
}

void WyrdThread::run()
{
    QTcpSocket socket;
    m_socket = &socket;
    QTimer frameTimer;
    frameTimer.setSingleShot(true);
    m_frameTimer = &frameTimer;
    connect(&frameTimer, &QTimer::timeout, &socket, [this] {
        qm::Logger::log(QStringLiteral("Stream Read Error: a frame was not completed within %1 ms")
                            .arg(frameTimeLimit()));
        finishOnStreamThread();
    });
    // The socket keeps no more than one read: what the thread does not take stays with the
    // system, which holds the peer back.
    socket.setReadBufferSize(kReadChunkLength);
    connect(&socket, &QTcpSocket::readyRead, &socket, [this] { readIncomingObjects(); });
    connect(&socket, &QTcpSocket::connected, &socket, [this] {
        m_connected = true;
        writeOutgoingObjects();
    });
    // A reset peer may show first on the reading side: with frames still waiting, that is
    // the failed write.
    connect(&socket, &QTcpSocket::errorOccurred, &socket, [this](QAbstractSocket::SocketError error) {
        if (m_connected && !m_outputBuffer.empty())
            failWriting(m_socket->errorString());
        else if (error == QAbstractSocket::RemoteHostClosedError)
            finishWhenDelivered();
        else
            finishOnStreamThread();
    });
    connect(&socket, &QTcpSocket::disconnected, &socket, [this] { finishWhenDelivered(); });
    // A record's address is found here, so the main thread never waits for the network.
    std::unique_ptr<WyrdNetServiceResolver> resolver;
    if (!m_stream.hostName.isEmpty()) {
        socket.connectToHost(m_stream.hostName, m_stream.port);
    } else {
        resolver = std::make_unique<WyrdNetServiceResolver>();
        connect(resolver.get(), &WyrdNetServiceResolver::resolved, &socket,
                [&socket](const QString &address, quint16 port) { socket.connectToHost(address, port); });
        connect(resolver.get(), &WyrdNetServiceResolver::failed, &socket, [this](const QString &reason) {
            qm::Logger::log(QStringLiteral("Failed to resolve net service: %1.%2%3 (%4)")
                                .arg(qm::printableForLog(m_stream.name), m_stream.type, m_stream.domain,
                                     qm::printableForLog(reason)));
            finishOnStreamThread();
        });
        resolver->resolve(m_stream.name, m_stream.type, m_stream.domain);
    }
    if (!m_finishing && !m_stopRequested)
        exec();
    resolver.reset();
    // The descriptor goes with the socket: its watcher first.
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    frameTimer.stop();
    m_frameTimer = nullptr;
    socket.disconnect();
    socket.abort();
    m_socket = nullptr;
    m_finishing = true;
    // Bytes still waiting either way are dropped with the thread.
    m_outputBuffer.clear();
    m_outputOffset = 0;
    m_unsentLength = 0;
    m_input = WyrdFrameAssembler();
    {
        std::lock_guard lock(m_heldMutex);
        m_ended = true;
        totalHeldStorage() -= m_held;
        m_held = 0;
    }
    emit didClose();
}

void WyrdThread::readIncomingObjects()
{
    // The socket signals once for everything that arrived: drain it, unless the receiver
    // has enough to handle.
    while (!m_finishing && !m_stopRequested && mayDeliver() && m_socket->bytesAvailable() > 0) {
        const qint64 length = qMin(m_socket->bytesAvailable(), kReadChunkLength);
        if (!hold(length)) {
            qm::Logger::log(QStringLiteral("Stream Read Error: the link's connections hold %1 bytes, at most %2 "
                                           "may be held; this connection is closed")
                                .arg(totalHeldLength())
                                .arg(heldLimit()));
            finishOnStreamThread();
            return;
        }
        const QByteArray chunk = m_socket->read(length);
        release(length - chunk.size());
        if (chunk.isEmpty())
            break;
        m_input.append(chunk);
        checkInputBufferForObject();
    }
}

void WyrdThread::finishWhenDelivered()
{
    m_peerEnded = true;
    readIncomingObjects();
    // With deliveries still waiting, the last one handled brings the thread back here.
    if (mayDeliver())
        finishOnStreamThread();
}

void WyrdThread::checkInputBufferForObject()
{
    QByteArray payload;
    bool completed = false;
    while (!m_finishing && !m_stopRequested) {
        if (!mayDeliver()) {
            // Held back by the receiver, not by the peer: no frame is late meanwhile.
            if (m_frameTimer)
                m_frameTimer->stop();
            return;
        }
        switch (m_input.takeFrame(&payload)) {
        case WyrdFrameAssembler::Result::NeedMoreBytes:
            // A frame begun must end in time; each complete one grants the next its own time.
            if (m_frameTimer) {
                if (m_input.bufferedLength() == 0)
                    m_frameTimer->stop();
                else if (completed || !m_frameTimer->isActive())
                    m_frameTimer->start(frameTimeLimit());
            }
            return;
        case WyrdFrameAssembler::Result::TooLong:
            finishOnStreamThread();
            return;
        case WyrdFrameAssembler::Result::Frame: {
            completed = true;
            // The payload stays held until its delivery is handled; its header goes now.
            release(WyrdFrameAssembler::kHeaderLength);
            const qint64 length = payload.size();
            ++m_deliveriesInFlight;
            if (auto object = WyrdObjectDecoder::decodeObject(payload))
                emit didReceiveObject(*object, length);
            else
                emit didReceiveInvalidObject(length);
            break;
        }
        }
    }
}

void WyrdThread::failWriting(const QString &error)
{
    if (m_finishing)
        return;
    qm::Logger::log(QStringLiteral("Stream Write Error: %1").arg(error));
    finishOnStreamThread();
}

void WyrdThread::writeOutgoingObjects()
{
    if (QThread::currentThread() != this) {
        qm::Logger::assertFailed(QStringLiteral("Self is not current thread!"));
        return;
    }
    if (m_finishing || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Frames go straight from the queue to the system, headers and payloads together, as the
    // socket's descriptor takes them; the socket itself only connects and reads. Its own write
    // buffer would copy every payload once more and need a pass of the event loop per piece.
    const int fd = int(m_socket->socketDescriptor());
    if (!m_writeNotifier) {
        m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, m_socket);
        m_writeNotifier->setEnabled(false);
        connect(m_writeNotifier, &QSocketNotifier::activated, m_socket, [this] { writeOutgoingObjects(); });
    }
    while (!m_outputBuffer.empty()) {
        iovec pieces[kPiecesPerWrite];
        int count = 0;
        for (auto it = m_outputBuffer.begin(); it != m_outputBuffer.end() && count < kPiecesPerWrite; ++it, ++count) {
            const qsizetype skip = count == 0 ? m_outputOffset : 0;
            pieces[count] = {const_cast<char *>(it->constData()) + skip, std::size_t(it->size() - skip)};
        }
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        ssize_t written = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Full: the rest waits for room, so a slow reader holds frames here.
                m_writeNotifier->setEnabled(true);
                return;
            }
            failWriting(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_unsentLength -= written;
        while (written > 0) {
            const qsizetype rest = m_outputBuffer.front().size() - m_outputOffset;
            if (written < rest) {
                m_outputOffset += written;
                break;
            }
            written -= rest;
            m_outputBuffer.pop_front();
            m_outputOffset = 0;
        }
    }
    m_writeNotifier->setEnabled(false);
}
