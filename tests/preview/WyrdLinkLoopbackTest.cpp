#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdReceivedObject.h"
#include "preview/WyrdThread.h"

namespace {

using qm::ArchiveValue;

bool waitUntil(const std::function<bool()> &done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The Python peer on loopback, with the plan it follows.
class Peer {
public:
    explicit Peer(const QJsonObject &plan)
    {
        QFile file(m_dir.filePath("plan.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(plan).toJson());
        file.close();
        m_process.start("python3", {QStringLiteral(QM_SOURCE_DIR "/tests/preview/wyrd_peer.py"),
                                    file.fileName(), m_dir.filePath("out.bin")});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }));
        m_port = m_process.readLine().trimmed().toUShort();
        EXPECT_NE(m_port, 0) << m_process.readAllStandardError().toStdString();
    }
    ~Peer()
    {
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    quint16 port() const { return m_port; }
    bool finished() { return m_process.state() == QProcess::NotRunning; }
    bool sawClose() { return m_process.readAllStandardOutput().contains("closed"); }
    QByteArray received()
    {
        QFile file(m_dir.filePath("out.bin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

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

QJsonObject frame(const QByteArray &payload, const QByteArray &reserved = {}, const QString &length = {})
{
    QJsonObject f{{"payload", QString::fromLatin1(payload.toHex())}};
    if (!reserved.isEmpty())
        f["reserved"] = QString::fromLatin1(reserved.toHex());
    if (!length.isEmpty())
        f["length"] = length;
    return f;
}

QByteArray archived(const ArchiveValue &value)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(value);
}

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
        if (c.linkCloses)
            EXPECT_TRUE(waitUntil([&] { return peer.finished(); }));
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

// A connection destroyed while frames still arrive gets nothing afterwards and leaves no thread.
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
    closeAndWait(connection);
    const std::size_t delivered = recorder.deliveries.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.deliveries.size(), delivered);
    EXPECT_LT(delivered, 200u);
}

TEST_F(WyrdLinkLoopbackTest, ARefusedConnectionEndsAndReportsItsClose)
{
    // A port that was just free on loopback.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    auto connection = std::make_unique<WyrdConnection>("127.0.0.1", port);
    Recorder recorder(*connection);
    connection->open();
    connection->sendObject(ArchiveValue("lost"));
    EXPECT_TRUE(waitUntil([&] { return recorder.closed; }));
    EXPECT_TRUE(recorder.deliveries.empty());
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
