#include "preview/WyrdThread.h"

#include <memory>

#include <QEventLoop>
#include <QTcpSocket>

#include "platform/Logger.h"
#include "preview/WyrdNetServiceResolver.h"
#include "preview/WyrdObjectDecoder.h"

namespace {
// Bytes handed to the socket and not yet sent, above which writing waits for the peer, so a
// slow reader holds frames here, not in the socket's unbounded buffer.
constexpr qint64 kSocketBacklog = 1 << 20;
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
            writeOutgoingObjects();
        },
        Qt::QueuedConnection);
}

void WyrdThread::finishThread()
{
    if (QThread::currentThread() == this)
        finishOnStreamThread();
    else
        QMetaObject::invokeMethod(m_requests, [this] { finishOnStreamThread(); }, Qt::QueuedConnection);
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
    connect(&socket, &QTcpSocket::readyRead, &socket, [this] { readIncomingObjects(); });
    connect(&socket, &QTcpSocket::connected, &socket, [this] { writeOutgoingObjects(); });
    connect(&socket, &QTcpSocket::bytesWritten, &socket, [this] { writeOutgoingObjects(); });
    // The socket writes in the background: a failed write shows as its error while bytes
    // still wait to go out.
    connect(&socket, &QTcpSocket::errorOccurred, &socket, [this] {
        if (!m_outputBuffer.empty() || m_socket->bytesToWrite() > 0)
            failWriting();
        finishOnStreamThread();
    });
    connect(&socket, &QTcpSocket::disconnected, &socket, [this] { finishOnStreamThread(); });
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
                                .arg(m_stream.name, m_stream.type, m_stream.domain, reason));
            finishOnStreamThread();
        });
        resolver->resolve(m_stream.name, m_stream.type, m_stream.domain);
    }
    if (!m_finishing)
        exec();
    resolver.reset();
    socket.disconnect();
    socket.abort();
    m_socket = nullptr;
    m_finishing = true;
    // Bytes still waiting either way are dropped with the thread.
    m_outputBuffer.clear();
    m_outputOffset = 0;
    emit didClose();
}

void WyrdThread::readIncomingObjects()
{
    // The socket signals once for everything that arrived: drain it.
    while (!m_finishing && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(64 * 1024);
        if (chunk.isEmpty())
            break;
        m_input.append(chunk);
        checkInputBufferForObject();
    }
}

void WyrdThread::checkInputBufferForObject()
{
    QByteArray payload;
    while (!m_finishing) {
        switch (m_input.takeFrame(&payload)) {
        case WyrdFrameAssembler::Result::NeedMoreBytes:
            return;
        case WyrdFrameAssembler::Result::TooLong:
            finishOnStreamThread();
            return;
        case WyrdFrameAssembler::Result::Frame:
            if (auto object = WyrdObjectDecoder::decodeObject(payload))
                emit didReceiveObject(*object);
            else
                emit didReceiveInvalidObject();
            break;
        }
    }
}

void WyrdThread::failWriting()
{
    if (m_finishing)
        return;
    qm::Logger::log(QStringLiteral("Stream Write Error: %1").arg(m_socket->errorString()));
    finishOnStreamThread();
}

void WyrdThread::writeOutgoingObjects()
{
    if (QThread::currentThread() != this) {
        qm::Logger::assertFailed(QStringLiteral("Self is not current thread!"));
        return;
    }
    if (m_finishing || !m_socket || m_outputBuffer.empty()
        || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (!m_outputBuffer.empty()) {
        const qint64 room = kSocketBacklog - m_socket->bytesToWrite();
        if (room <= 0)
            return;
        const QByteArray &front = m_outputBuffer.front();
        const qint64 written = m_socket->write(front.constData() + m_outputOffset,
                                               std::min<qint64>(room, front.size() - m_outputOffset));
        if (written < 0) {
            failWriting();
            return;
        }
        if (written == 0) {
            finishOnStreamThread();
            return;
        }
        m_outputOffset += written;
        if (m_outputOffset == front.size()) {
            m_outputBuffer.pop_front();
            m_outputOffset = 0;
        }
    }
}
