/*
 * Tests WyrdClient over a real local connection to a scripted peer that sends prepared frames. The
 * client turns each frame into an object or an invalid-object report for its delegate, and reports
 * the end of the connection once. Deliveries come through the event loop, so the tests wait on the
 * delegate's records. The delegate is held by plain pointer, which makes the order of destroying
 * client and delegate part of what is tested.
 */
#include <QJsonArray>
#include <QPointer>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/WyrdPeerTestSupport.h"
#include "platform/Logger.h"
#include "preview/WyrdClient.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdThread.h"

namespace {

using qmtest::destroy;
using qm::ArchiveValue;

// Implements all three calls, keeping the objects themselves but only counting the others, so
// repeated reports are noticed.
struct DelegateRecorder : WyrdClientDelegate {
    std::vector<ArchiveValue> objects;
    int invalid = 0;
    int closed = 0;
    void clientDidReceiveObject(WyrdClient *, const ArchiveValue &object) override { objects.push_back(object); }
    void clientDidReceiveInvalidObject(WyrdClient *) override { ++invalid; }
    void clientDidClose(WyrdClient *) override { ++closed; }
};

// Only the required call.
struct ObjectsOnly : WyrdClientDelegate {
    std::vector<ArchiveValue> objects;
    void clientDidReceiveObject(WyrdClient *, const ArchiveValue &object) override { objects.push_back(object); }
};

// Gives the address and port directly, so connecting needs no lookup on the network.
WyrdNetService peerService(quint16 port)
{
    return WyrdNetService("Device", "_halvorinwyrdlinkMA._tcp.", "local.", "127.0.0.1", port);
}

class WyrdClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
    }
};

TEST_F(WyrdClientTest, DeliversEachObjectOnceAndTellsOfTheEnd)
{
    const ArchiveValue done = ArchiveValue::dictionary({{"messageType", "update done"}});
    // The undecodable frame sits between two good ones, so the test also shows that the client
    // carries on reading after it.
    const QJsonArray frames{qmtest::frame(qmtest::archived(done)), qmtest::frame("junk"),
                            qmtest::frame(qmtest::archived("unknown stylebook"))};
    {
        // The peer closes once it has read what we sent.
        const ArchiveValue hello = ArchiveValue::dictionary({{"messageType", "hello"}});
        // The peer has to be told the length of the whole frame, not just of the archive inside; a
        // larger number would keep it waiting for bytes that never come.
        const int helloLength = int(WyrdFrameAssembler::frame(qmtest::archived(hello)).size());
        qmtest::WyrdPeer peer(QJsonObject{{"frames", frames}, {"expect", helloLength}, {"hold", false}});
        DelegateRecorder delegate;
        auto client = WyrdClient::clientWithService(peerService(peer.port()), &delegate);
        ASSERT_TRUE(client->connection());
        client->sendObject(hello);
        EXPECT_TRUE(qmtest::waitUntil([&] { return delegate.closed == 1; }));
        EXPECT_EQ(delegate.objects, (std::vector<ArchiveValue>{done, ArchiveValue("unknown stylebook")}));
        EXPECT_EQ(delegate.invalid, 1);
        EXPECT_EQ(peer.received(), WyrdFrameAssembler::frame(qmtest::archived(hello)));
        destroy(client);
        // Destroying a client whose connection has already ended must not report the end a second
        // time.
        EXPECT_EQ(delegate.closed, 1);
    }
    {
        // The same frames again for a delegate without the optional calls: the junk frame falls to
        // the inherited default and must not stop the object after it.
        qmtest::WyrdPeer peer(QJsonObject{{"frames", frames}});
        ObjectsOnly delegate;
        auto client = WyrdClient::clientWithService(peerService(peer.port()), &delegate);
        EXPECT_TRUE(qmtest::waitUntil([&] { return delegate.objects.size() == 2; }));
        destroy(client);
    }
}

// The delegate is gone with the client: deliveries still queued must not reach it.
TEST_F(WyrdClientTest, DestroyingAClientWhileFramesArriveIsClean)
{
    // Many small frames sent in chunks of 700, so that chunk and frame boundaries do not coincide
    // and deliveries are likely to be still under way when the first object arrives.
    QJsonArray frames;
    for (int i = 0; i < 300; ++i)
        frames.append(qmtest::frame(qmtest::archived(ArchiveValue::array({i, "x"}))));
    qmtest::WyrdPeer peer(QJsonObject{{"frames", frames}, {"chunk", 700}});
    auto delegate = std::make_unique<DelegateRecorder>();
    auto client = WyrdClient::clientWithService(peerService(peer.port()), delegate.get());
    EXPECT_TRUE(qmtest::waitUntil([&] { return !delegate->objects.empty(); }));
    // The client goes before its delegate, because it keeps a plain pointer to it.
    destroy(client);
    delegate.reset();   // a delivery after this point would touch freed memory
    // Runs whatever was queued before the destruction; a delivery that was not cancelled would
    // surface here.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

TEST_F(WyrdClientTest, AServiceWithoutStreamsGivesAClientWithoutConnection)
{
    // The whole log is compared below, so it has to start empty.
    qm::Logger::clear();
    DelegateRecorder delegate;
    WyrdClient client(WyrdNetService("Device", "", "local."), &delegate);
    EXPECT_EQ(client.connection(), nullptr);
    // Sending without a connection does nothing and adds no log line, since the failure to get
    // streams remains the single message.
    client.sendObject(ArchiveValue("ignored"));
    EXPECT_EQ(qm::Logger::messages(),
              QStringList{"Failed to get input stream and output stream for net service: Device.local."});
}

} // namespace
