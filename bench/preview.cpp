// The live-preview link against the socket alone: eight frames of 1 MiB each sent over loopback
// through a connection (archived on this thread, framed and written by the stream thread)
// beside a QTcpSocket on this thread writing the same framed bytes. A peer thread reads and
// discards. Compare BM_LinkSendsFrames with BM_RawSocketWritesFrames (goal: at most 2 times);
// BM_ArchiveFrames is the archiving part of the link's time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/KeyedArchiver.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdFrameAssembler.h"

namespace {

constexpr int kFramesPerRound = 8;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_preview";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Accepts one connection on loopback and counts what arrives until the socket closes.
class DiscardingPeer {
public:
    DiscardingPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            std::vector<char> buffer(256 * 1024);
            for (;;) {
                const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    break;
                m_received += std::uint64_t(n);
            }
            ::close(peer);
        });
    }
    ~DiscardingPeer()
    {
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    void waitFor(std::uint64_t total) const
    {
        while (m_received.load() < total) {
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<std::uint64_t> m_received{0};
};

const qm::ArchiveValue &megabyteObject()
{
    static const qm::ArchiveValue object(QByteArray(1 << 20, 'q'));
    return object;
}

void BM_LinkSendsFrames(benchmark::State &state)
{
    application();
    const std::uint64_t frameLength =
        WyrdFrameAssembler::frame(qm::KeyedArchiver::archivedDataWithRootObject(megabyteObject())).size();
    DiscardingPeer peer;
    std::uint64_t sent = 0;
    {
        WyrdConnection connection(QStringLiteral("127.0.0.1"), peer.port());
        connection.open();
        for (auto _ : state) {
            for (int i = 0; i < kFramesPerRound; ++i)
                connection.sendObject(megabyteObject());
            sent += kFramesPerRound * frameLength;
            peer.waitFor(sent);
        }
    }
    state.SetBytesProcessed(std::int64_t(sent));
}
BENCHMARK(BM_LinkSendsFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSocketWritesFrames(benchmark::State &state)
{
    application();
    const QByteArray frame =
        WyrdFrameAssembler::frame(qm::KeyedArchiver::archivedDataWithRootObject(megabyteObject()));
    DiscardingPeer peer;
    std::uint64_t sent = 0;
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        socket.waitForConnected();
        for (auto _ : state) {
            for (int i = 0; i < kFramesPerRound; ++i)
                socket.write(frame);
            while (socket.bytesToWrite() > 0)
                socket.waitForBytesWritten();
            sent += kFramesPerRound * std::uint64_t(frame.size());
            peer.waitFor(sent);
        }
    }
    state.SetBytesProcessed(std::int64_t(sent));
}
BENCHMARK(BM_RawSocketWritesFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the link adds before its first byte: archiving the objects on this thread.
void BM_ArchiveFrames(benchmark::State &state)
{
    for (auto _ : state)
        for (int i = 0; i < kFramesPerRound; ++i)
            benchmark::DoNotOptimize(qm::KeyedArchiver::archivedDataWithRootObject(megabyteObject()));
}
BENCHMARK(BM_ArchiveFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
