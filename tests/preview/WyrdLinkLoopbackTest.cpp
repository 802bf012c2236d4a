#include <QJsonArray>
#include <QPointer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/WyrdPeerTestSupport.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdReceivedObject.h"
#include "preview/WyrdThread.h"

namespace {

using qm::ArchiveValue;
using qmtest::archived;
using qmtest::frame;
using qmtest::waitUntil;
using Peer = qmtest::WyrdPeer;

// What a connection posted, in order: an object, nullopt for an invalid one; and its close.
struct Recorder {
    explicit Recorder(WyrdConnection &connection)
    {
        auto &center = qm::NotificationCenter::defaultCenter();
        observers.emplace_back(center, WyrdConnection::WyrdConnectionDidReceiveObjectNotification, &connection,
                               [this](const qm::Notification &n) {
                                   deliveries.push_back(n.userInfo.at(WyrdConnection::ReceivedObjectKey)
                                                            .toObject<WyrdReceivedObject>()->value());
                               });
        observers.emplace_back(center, WyrdConnection::WyrdConnectionDidReceiveInvalidObjectNotification,
                               &connection, [this](const qm::Notification &) { deliveries.push_back(std::nullopt); });
        observers.emplace_back(center, WyrdConnection::WyrdConnectionDidCloseNotification, &connection,
                               [this](const qm::Notification &) { closed = true; });
    }
    std::vector<qm::NotificationCenter::ScopedObserver> observers;
    std::vector<std::optional<ArchiveValue>> deliveries;
    bool closed = false;
};

// Waits until the connection's thread is gone, so no test leaves a stream thread behind.
void closeAndWait(std::unique_ptr<WyrdConnection> &connection)
{
    QPointer<WyrdThread> thread = connection->thread();
    connection.reset();
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }));
}

class WyrdLinkLoopbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
    }
};

TEST_F(WyrdLinkLoopbackTest, ReassemblesFramesHoweverTheyArrive)
{
    const ArchiveValue hello = ArchiveValue::dictionary({{"messageType", "update done"}});
    const ArchiveValue reply("unknown stylebook");
    const ArchiveValue big = ArchiveValue::array({QString(200000, QChar('w')), 1.5});
    struct Case {
        const char *name;
        QJsonArray frames;
        int chunk;
        std::vector<std::optional<ArchiveValue>> expected;
        bool linkCloses;
    };
    const Case cases[] = {
        {"two frames in one write", {frame(archived(hello)), frame(archived(reply))}, 0, {hello, reply}, false},
        {"header three bytes at a time", {frame(archived(hello))}, 3, {hello}, false},
        {"payload across many reads", {frame(archived(big)), frame(archived(reply))}, 1000, {big, reply}, false},
        {"non-zero reserved bytes", {frame(archived(reply), QByteArray::fromHex("ffeeddccbbaa9988"))}, 0, {reply}, false},
        {"bad payload then a good one", {frame("not an archive"), frame(archived(hello))}, 0, {std::nullopt, hello}, false},
        {"length 2^64 - 1", {frame(archived(hello)), frame("abc", {}, "18446744073709551615")}, 0, {hello}, true},
        {"length above the limit", {frame("abc", {}, QString::number(WyrdFrameAssembler::kMaximumPayloadLength + 1))}, 0, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject plan{{"frames", c.frames}};
        if (c.chunk)
            plan["chunk"] = c.chunk;
        Peer peer(plan);
        auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
        Recorder recorder(*connection);
        connection->open();
        EXPECT_TRUE(waitUntil([&] { return recorder.deliveries.size() >= c.expected.size() && (!c.linkCloses || recorder.closed); }));
        EXPECT_EQ(recorder.deliveries, c.expected);
        EXPECT_EQ(recorder.closed, c.linkCloses);
        if (c.linkCloses) {
            EXPECT_TRUE(waitUntil([&] { return peer.finished(); }));
        }
        closeAndWait(connection);
        EXPECT_TRUE(waitUntil([&] { return peer.finished(); }));
        EXPECT_TRUE(peer.sawClose());
    }
}

// The peer reads slowly through a small receive buffer, so the socket takes the frames in
// parts: every frame still arrives whole and in order.
TEST_F(WyrdLinkLoopbackTest, FramesStayWholeAndOrderedForASlowReader)
{
    std::vector<QByteArray> payloads;
    QByteArray expected;
    for (int i = 0; i < 24; ++i) {
        payloads.push_back(archived(ArchiveValue::dictionary({{"messageType", "update"}, {"index", i},
                                                               {"body", QString(100000 + i, QChar('a' + i))}})));
        expected += WyrdFrameAssembler::frame(payloads.back());
    }
    Peer peer(QJsonObject{{"expect", int(expected.size())}, {"readSize", 4096}, {"readDelay", 0.0005},
                          {"receiveBuffer", 4096}});
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
    for (int i = 0; i < 24; ++i)   // handed over before the thread runs: they wait in order
        connection->sendObject(ArchiveValue::dictionary({{"messageType", "update"}, {"index", i},
                                                         {"body", QString(100000 + i, QChar('a' + i))}}));
    connection->open();
    EXPECT_TRUE(waitUntil([&] { return peer.received().size() == expected.size(); }, 60000));
    const QByteArray received = peer.received();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    closeAndWait(connection);
}

// A connection destroyed while frames still arrive gets nothing afterwards, and its stream
// thread has ended by the time it is gone: none is left decoding while the program ends.
TEST_F(WyrdLinkLoopbackTest, DestroyingAConnectionWhileFramesArriveIsClean)
{
    QJsonArray frames;
    for (int i = 0; i < 200; ++i)
        frames.append(frame(archived(ArchiveValue::dictionary({{"index", i}}))));
    Peer peer(QJsonObject{{"frames", frames}, {"chunk", 512}});
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
    Recorder recorder(*connection);
    connection->open();
    EXPECT_TRUE(waitUntil([&] { return !recorder.deliveries.empty(); }));
    QPointer<WyrdThread> thread = connection->thread();
    connection.reset();
    EXPECT_TRUE(thread.isNull());
    const std::size_t delivered = recorder.deliveries.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.deliveries.size(), delivered);
    EXPECT_LT(delivered, 200u);
}

// A peer floods frames of 1 MiB while the main thread is busy: the stream thread holds only a
// few deliveries and leaves the rest with the system, which holds the peer back. Once the main
// thread is free, every frame arrives, in order.
TEST_F(WyrdLinkLoopbackTest, AFloodWaitsForTheReceiverInsteadOfFillingMemory)
{
    const ArchiveValue big(QString(1 << 20, QChar('f')));
    const QByteArray payload = archived(big);
    const int times = 64;
    Peer peer(QJsonObject{{"frames", QJsonArray{frame(payload)}}, {"repeat", times}, {"progress", true}});
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
    // Counted, not kept: the test itself holds no flood.
    int delivered = 0;
    int same = 0;
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), WyrdConnection::WyrdConnectionDidReceiveObjectNotification,
        connection.get(), [&](const qm::Notification &n) {
            ++delivered;
            same += n.userInfo.at(WyrdConnection::ReceivedObjectKey).toObject<WyrdReceivedObject>()->value() == big;
        });
    QPointer<WyrdThread> thread = connection->thread();
    connection->open();
    // Busy: nothing is handled, and the flood must wait.
    QThread::msleep(1500);
    const qint64 bound = (WyrdThread::kDeliveriesInFlight + 1) * (payload.size() + WyrdFrameAssembler::kHeaderLength)
                         + WyrdThread::kReadChunkLength;
    EXPECT_LE(thread->heldLength(), bound);
    EXPECT_LE(WyrdThread::totalHeldLength(), bound);
    EXPECT_LT(peer.timesSent(), times / 2);
    EXPECT_EQ(delivered, 0);
    // Free again: the rest follows as fast as it is handled, each delivery held no longer.
    EXPECT_TRUE(waitUntil([&] {
        EXPECT_LE(thread->heldLength(), bound);
        return delivered == times;
    }, 60000));
    EXPECT_EQ(delivered, times);
    EXPECT_EQ(same, times);
    EXPECT_EQ(peer.timesSent(), times);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->heldLength(), 0);
    closeAndWait(connection);
    EXPECT_EQ(WyrdThread::totalHeldLength(), 0);
}

// Peers that each begin a large frame: what all connections hold together stays within the
// limit, the connection that would pass it is closed with a logged reason, and the others
// keep their bytes.
TEST_F(WyrdLinkLoopbackTest, ConnectionsTogetherHoldNoMoreThanTheLimit)
{
    const qint64 limit = WyrdThread::heldLimit();
    WyrdThread::setHeldLimit(1 << 20);
    qm::Logger::clear();
    const QByteArray part(400000, 'p');
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::unique_ptr<WyrdConnection>> connections;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        peers.push_back(std::make_unique<Peer>(QJsonObject{{"frames", QJsonArray{frame(part, {}, "600000")}}}));
        connections.push_back(std::make_unique<WyrdConnection>("127.0.0.1", peers.back()->port()));
        recorders.push_back(std::make_unique<Recorder>(*connections.back()));
        connections.back()->open();
        WyrdThread *thread = connections.back()->thread();
        EXPECT_TRUE(waitUntil([&] {
            return recorders.back()->closed || thread->heldLength() == part.size() + WyrdFrameAssembler::kHeaderLength;
        }));
        EXPECT_LE(WyrdThread::totalHeldLength(), WyrdThread::heldLimit());
    }
    EXPECT_FALSE(recorders[0]->closed);
    EXPECT_FALSE(recorders[1]->closed);
    EXPECT_TRUE(recorders[2]->closed);
    EXPECT_EQ(WyrdThread::totalHeldLength(), 2 * (part.size() + WyrdFrameAssembler::kHeaderLength));
    const QStringList messages = qm::Logger::messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Stream Read Error: the link's connections hold ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("1048576")) << messages[0].toStdString();
    WyrdThread::setHeldLimit(limit);
    for (auto &connection : connections)
        closeAndWait(connection);
    EXPECT_EQ(WyrdThread::totalHeldLength(), 0);
}

// A peer that begins a frame and stops ends the link once the frame's time is up; frames
// that keep coming whole are never timed out, however long the flow lasts.
TEST_F(WyrdLinkLoopbackTest, AFrameLeftIncompleteEndsTheLinkInTime)
{
    const int limit = WyrdThread::frameTimeLimit();
    WyrdThread::setFrameTimeLimit(400);
    qm::Logger::clear();
    const ArchiveValue hello = ArchiveValue::dictionary({{"messageType", "update done"}});
    QJsonArray frames;
    for (int i = 0; i < 60; ++i)
        frames.append(frame(archived(hello)));
    // Frames for longer than the limit, in pieces of one and a half frames 20 ms apart (so a
    // frame is always begun), then half of one.
    const QByteArray whole = WyrdFrameAssembler::frame(archived(hello));
    frames.append(frame(QByteArray(50, 'x'), {}, QStringLiteral("100")));
    Peer peer(QJsonObject{{"frames", frames}, {"chunk", int(whole.size() * 3 / 2)}, {"pieceDelay", 0.02}});
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
    Recorder recorder(*connection);
    connection->open();
    EXPECT_TRUE(waitUntil([&] { return recorder.closed; }, 10000));
    EXPECT_EQ(recorder.deliveries.size(), 60u);
    const QStringList messages = qm::Logger::messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("Stream Read Error: a frame was not completed within 400 ms")))
        << messages.join('\n').toStdString();
    WyrdThread::setFrameTimeLimit(limit);
    closeAndWait(connection);
}

TEST_F(WyrdLinkLoopbackTest, ARefusedConnectionEndsAndReportsItsClose)
{
    // A port that was just free on loopback.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    qm::Logger::clear();
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", port);
    Recorder recorder(*connection);
    connection->open();
    connection->sendObject(ArchiveValue("lost"));
    EXPECT_TRUE(waitUntil([&] { return recorder.closed; }));
    EXPECT_TRUE(recorder.deliveries.empty());
    // Nothing was written: no write failed.
    EXPECT_EQ(qm::Logger::messages(), QStringList());
    closeAndWait(connection);
}

// The peer resets the connection while frames still wait to go out: the failed write is
// logged once, the link ends and tells of its end, and what is sent afterwards goes nowhere.
TEST_F(WyrdLinkLoopbackTest, AFailedWriteLogsOnceAndLaterSendsWriteNothing)
{
    Peer peer(QJsonObject{{"receiveBuffer", 4096}, {"resetWhenTold", true}});
    qm::Logger::clear();
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", peer.port());
    Recorder recorder(*connection);
    connection->open();
    // More than the system buffers for a peer that reads nothing (at most 4 MiB here).
    const ArchiveValue big(QByteArray(1 << 20, 'w'));
    for (int i = 0; i < 12; ++i)
        connection->sendObject(big);
    EXPECT_TRUE(waitUntil([&] { return connection->thread()->unsentLength() > 6 << 20; }));
    peer.tell("reset");
    EXPECT_TRUE(waitUntil([&] { return recorder.closed; }));
    EXPECT_TRUE(waitUntil([&] { return peer.finished(); }));
    QPointer<WyrdThread> thread = connection->thread();
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }));
    connection->sendObject(big);
    connection->sendObject(ArchiveValue("after"));
    QCoreApplication::processEvents();
    const QStringList messages = qm::Logger::messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Stream Write Error: ")) << messages[0].toStdString();
    EXPECT_GT(messages[0].size(), QString("Stream Write Error: ").size());
    closeAndWait(connection);
}

TEST_F(WyrdLinkLoopbackTest, SendingNilIsAProgrammingError)
{
    qm::Logger::clear();
    WyrdConnection connection("127.0.0.1", 9);
    connection.sendObject(ArchiveValue());
    EXPECT_EQ(qm::Logger::messages(), QStringList{"ASSERT FAILED: Cannot send nil object via WyrdConnection"});
}

} // namespace
