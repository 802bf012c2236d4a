/*
 * Drives a QMWyrdlinkDevice against a WyrdDevice peer and checks its flow control: one update is
 * on its way at a time, and while its answer is outstanding just the newest further update is held
 * back. The peer's "update done" releases the held update or leaves the device idle. Other tests
 * cover how closing, disconnecting and reconnecting reset that state, and where the device's
 * information comes from. Deliveries arrive through the Qt event loop, so the tests poll with
 * waitUntil before they check a result.
 */
#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/WyrdDeviceTestSupport.h"
#include "platform/Logger.h"
#include "preview/QMWyrdlinkDevice.h"

namespace {

using qm::ArchiveValue;
using qmtest::waitUntil;
using qmtest::WyrdDevice;

// Counts the calls, so a test can tell one report of a lost connection from none or several.
struct DisconnectRecorder : QMWyrdlinkDeviceDelegate {
    int disconnects = 0;
    void deviceDidDisconnect(QMWyrdlinkDevice *) override { ++disconnects; }
};

// The serial number tells the updates apart, which shows which of them was sent, held or dropped.
ArchiveValue update(int serial)
{
    return ArchiveValue::dictionary({{"messageType", "update"}, {"serial", serial}});
}

// The JSON form in which the peer reports a received update(serial); the two must stay in step.
QJsonValue updateJson(int serial)
{
    return QJsonObject{{"messageType", "update"}, {"serial", serial}};
}

class WyrdlinkDeviceTest : public testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running. The log is cleared because it is
    // shared by the whole process and a test below searches it for a message.
    void SetUp() override
    {
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        qm::Logger::clear();
    }
    // Lets late deliveries arrive, if any would.
    static void settle()
    {
        // Bounded by 30 rounds of at most 10 ms each, since there is no condition to wait for when
        // nothing is expected to happen.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(WyrdlinkDeviceTest, OnlyTheNewestHeldBackObjectFollowsTheAnswer)
{
    struct Case {
        const char *name;
        std::vector<QString> answers;   // before the last "update done"
        bool logsUnknownStylebook;
    };
    // None of these answers may release the held update; they differ only in whether the missing
    // stylebook is logged.
    const Case cases[] = {
        {"update done", {}, false},
        {"unknown stylebook, then update done", {"unknown stylebook"}, true},
        {"an answer of another kind is ignored", {"something else"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::Logger::clear();
        WyrdDevice peer;
        QMWyrdlinkDevice device(peer.service("Ada"), nullptr);
        EXPECT_FALSE(device.isConnected());
        device.connect();
        EXPECT_TRUE(device.isConnected());
        // The first update goes out at once, the second is held, and the third replaces the
        // second, so serial 2 never reaches the peer.
        device.sendObject(update(1));
        device.sendObject(update(2));
        device.sendObject(update(3));
        EXPECT_TRUE(device.isWaitingForClientToRespond());
        ASSERT_TRUE(device.waitingObject());
        EXPECT_EQ(*device.waitingObject(), update(3));
        ASSERT_TRUE(peer.waitForMessages(1));
        // The number passed to the peer selects the connection, counted from 1 in the order of
        // opening.
        for (const QString &answer : c.answers)
            peer.send(1, answer);
        const auto logged = [] { return qm::Logger::messages().contains("There is no Stylebook with this name on the device."); };
        if (c.logsUnknownStylebook) {
            EXPECT_TRUE(waitUntil(logged));
        }
        // Gives an unwanted message or log line time to show up; without it the checks for absence
        // could pass too early.
        settle();
        EXPECT_EQ(logged(), c.logsUnknownStylebook);
        EXPECT_EQ(peer.messages(), std::vector<QJsonValue>{updateJson(1)});
        EXPECT_TRUE(device.isWaitingForClientToRespond());
        // Finishes update 1, which sends the held update 3 at once. The device therefore still
        // waits, now for the answer to 3, with nothing held any more.
        peer.send(1, "update done");
        ASSERT_TRUE(peer.waitForMessages(2));
        settle();
        EXPECT_EQ(peer.messages(), (std::vector<QJsonValue>{updateJson(1), updateJson(3)}));
        EXPECT_TRUE(device.isWaitingForClientToRespond());
        EXPECT_FALSE(device.waitingObject());
        // With nothing held back, this answer makes the device idle, so update 4 below goes out
        // directly.
        peer.send(1, "update done");
        EXPECT_TRUE(waitUntil([&] { return !device.isWaitingForClientToRespond(); }));
        device.sendObject(update(4));
        ASSERT_TRUE(peer.waitForMessages(3));
        EXPECT_EQ(peer.messages().back(), updateJson(4));
    }
}

TEST_F(WyrdlinkDeviceTest, TheEndOfTheConnectionLeavesTheDeviceDisconnectedAndIdle)
{
    WyrdDevice peer;
    DisconnectRecorder delegate;
    QMWyrdlinkDevice device(peer.service("Ada"), &delegate);
    device.connect();
    device.sendObject(update(1));
    device.sendObject(update(2));
    ASSERT_TRUE(peer.waitForMessages(1));
    // At this point update 1 is unanswered and update 2 is held; the close must discard both.
    peer.close(1);
    ASSERT_TRUE(waitUntil([&] { return !device.isConnected(); }));
    EXPECT_EQ(delegate.disconnects, 1);
    EXPECT_FALSE(device.isWaitingForClientToRespond());
    EXPECT_FALSE(device.waitingObject());
    // Connected again, the next update goes out at once.
    device.connect();
    device.sendObject(update(3));
    ASSERT_TRUE(peer.waitForMessages(2));
    // The second connection carries update 3 alone: the held update 2 was not replayed after
    // reconnecting.
    EXPECT_EQ(peer.messages(2), std::vector<QJsonValue>{updateJson(3)});
}

TEST_F(WyrdlinkDeviceTest, ConnectingAndDisconnectingForgetWhatWasInFlight)
{
    WyrdDevice peer;
    DisconnectRecorder delegate;
    QMWyrdlinkDevice device(peer.service("Ada"), &delegate);
    // The first pass connects again over a live connection, so connect() itself has to reset the
    // state; the second pass resets it through disconnect() first.
    for (const bool viaDisconnect : {false, true}) {
        SCOPED_TRACE(viaDisconnect ? "disconnect, connect" : "connect again");
        device.connect();
        device.sendObject(update(1));
        device.sendObject(update(2));
        if (viaDisconnect) {
            device.disconnect();
            EXPECT_FALSE(device.isConnected());
            EXPECT_FALSE(device.isWaitingForClientToRespond());
            EXPECT_FALSE(device.waitingObject());
        }
        device.connect();
        EXPECT_FALSE(device.isWaitingForClientToRespond());
        EXPECT_FALSE(device.waitingObject());
        device.disconnect();
    }
    settle();
    // Disconnecting by request is no lost connection.
    EXPECT_EQ(delegate.disconnects, 0);
    // Each connection that was replaced or disconnected must also end on the peer's side, or the
    // two counts would stay apart.
    EXPECT_TRUE(waitUntil([&] { return peer.count("closed") == peer.count("open"); }));
}

TEST_F(WyrdlinkDeviceTest, TheDeviceReadsItsInformationFromTheProvider)
{
    // The device itself is never connected here. The provider greets the same service, keeps the
    // peer's answer, and device.info() then finds it there.
    qmtest::LaunchedProvider launched;
    WyrdDevice peer;
    QMWyrdlinkDevice device(peer.service("Ada"), nullptr);
    EXPECT_FALSE(device.info());
    launched.browser().find(peer.service("Ada"));
    ASSERT_TRUE(peer.waitForMessages(1));
    peer.send(1, QJsonObject{{"userAssignedDeviceName", "Ada"}});
    ASSERT_TRUE(waitUntil([&] { return device.info().has_value(); }));
    EXPECT_EQ(device.info()->value("userAssignedDeviceName"), "Ada");
}

} // namespace
