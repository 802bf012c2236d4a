#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include <QByteArray>
#include <QString>
#include <QThread>

#include "platform/ArchiveValue.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdNetService.h"

class QSocketNotifier;
class QTimer;
class QTcpSocket;

// The stream thread of one live-preview connection: it owns the TCP socket to the peer,
// writes framed payloads in the order handed over, reassembles frames from the peer and
// decodes them. Deliveries are queued signals, so a receiver that is gone gets nothing and
// the stream thread never waits for the main thread; but only a few may wait to be handled
// (deliveryHandled), and meanwhile the thread reads nothing more, so a peer that outpaces the
// main thread is held back by TCP. Every end of the thread, whatever its cause, is reported
// once by didClose. Made, started and stopped by its WyrdConnection.
class WyrdThread : public QThread {
    Q_OBJECT
public:
    // The stream pair: the peer's address and port, connected to when the thread starts.
    WyrdThread(const QString &host, quint16 port, QObject *parent = nullptr);
    // A stream of a service record: without a host, the record's address is found first.
    explicit WyrdThread(const WyrdNetService::Stream &stream, QObject *parent = nullptr);
    ~WyrdThread() override;

    // Any thread: queues one archived object for writing; payloads go out in the order given.
    // After the thread has ended nothing is written.
    void sendPayload(const QByteArray &payload);
    // Any thread: ends the thread without waiting; a frame being decoded is the last one.
    void finishThread();
    // Any thread: framed bytes handed over and not yet taken by the system.
    qint64 unsentLength() const { return m_unsentLength.load(); }
    // Main thread: the receiver has handled one delivery of frameLength payload bytes.
    void deliveryHandled(qint64 frameLength);
    // Any thread: bytes from the peer held here, in an incomplete frame or in deliveries not
    // yet handled.
    qint64 heldLength() const;

    // Deliveries that may wait to be handled before the thread stops reading.
    static constexpr int kDeliveriesInFlight = 4;
    // Bytes read from the socket at once; the socket itself holds no more.
    static constexpr qint64 kReadChunkLength = 16 * 1024;
    // Bytes from peers that all stream threads together may hold (64 MiB unless changed): a
    // connection whose bytes would pass it is ended.
    static qint64 heldLimit();
    static void setHeldLimit(qint64 bytes);
    static qint64 totalHeldLength();

    // How long the peer may take to complete a frame it has begun (30 s unless changed): a
    // peer that stops within one ends the link.
    static int frameTimeLimit();
    static void setFrameTimeLimit(int milliseconds);

signals:
    // Each delivery is answered by deliveryHandled with its frameLength.
    void didReceiveObject(const qm::ArchiveValue &object, qint64 frameLength);
    void didReceiveInvalidObject(qint64 frameLength);
    void didClose();

protected:
    void run() override;

private:
    void readIncomingObjects();
    void checkInputBufferForObject();
    bool mayDeliver() const { return m_deliveriesInFlight.load() < kDeliveriesInFlight; }
    // The peer ended the stream: what it sent is delivered first.
    void finishWhenDelivered();
    // Adds to the bytes held here and by all stream threads; false, with nothing added, past
    // the limit of all.
    bool hold(qint64 length);
    void release(qint64 length);
    void writeOutgoingObjects();
    // Logs the socket's error once and ends the thread.
    void failWriting(const QString &error);
    void finishOnStreamThread();

    WyrdNetService::Stream m_stream;
    // Lives on the stream thread: requests queued to it run there in order.
    QObject *m_requests = nullptr;
    // Stream thread only.
    QTcpSocket *m_socket = nullptr;
    // Watches the socket for room while frames wait.
    QSocketNotifier *m_writeNotifier = nullptr;
    // Runs while a frame is incomplete; restarted by each complete one.
    QTimer *m_frameTimer = nullptr;
    WyrdFrameAssembler m_input;
    // Framed bytes not yet taken by the system: headers and payloads as handed over (shared,
    // not copied), the first one written up to m_outputOffset.
    std::deque<QByteArray> m_outputBuffer;
    qsizetype m_outputOffset = 0;
    std::atomic<qint64> m_unsentLength{0};
    bool m_connected = false;
    bool m_finishing = false;
    // Set by finishThread from any thread: the reading loops stop at the next frame.
    std::atomic<bool> m_stopRequested{false};
    // Deliveries emitted and not yet handled.
    std::atomic<int> m_deliveriesInFlight{0};
    // The peer has ended its side; the thread ends once its bytes are delivered.
    bool m_peerEnded = false;
    mutable std::mutex m_heldMutex;
    qint64 m_held = 0;
    bool m_ended = false;
};
