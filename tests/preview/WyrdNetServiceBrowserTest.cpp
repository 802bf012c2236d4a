#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "common/PrivateAvahiTestSupport.h"
#include "common/WyrdPeerTestSupport.h"
#include "platform/Logger.h"
#include "preview/WyrdBrowser.h"
#include "preview/WyrdClient.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdNetServiceBrowser.h"
#include "preview/WyrdObjectDecoder.h"
#include "preview/WyrdThread.h"

namespace {

using qm::ArchiveValue;
using qmtest::destroy;
using qmtest::PrivateAvahi;
using qmtest::privateBusPath;
using qmtest::waitUntil;

struct Lists : WyrdBrowserDelegate {
    std::vector<std::vector<WyrdNetService>> lists;
    void browserDidChangeAvailableServices(WyrdBrowser *, const std::vector<WyrdNetService> &services) override
    {
        lists.push_back(services);
    }
};

struct ClientEvents : WyrdClientDelegate {
    std::vector<ArchiveValue> objects;
    int closed = 0;
    void clientDidReceiveObject(WyrdClient *, const ArchiveValue &object) override { objects.push_back(object); }
    void clientDidClose(WyrdClient *) override { ++closed; }
};

// Reads frames from a socket until one is whole.
std::optional<ArchiveValue> readObject(QTcpSocket &socket)
{
    WyrdFrameAssembler assembler;
    QByteArray payload;
    const bool whole = waitUntil([&] {
        assembler.append(socket.readAll());
        return assembler.takeFrame(&payload) == WyrdFrameAssembler::Result::Frame;
    });
    return whole ? WyrdObjectDecoder::decodeObject(payload) : std::nullopt;
}

TEST(WyrdNetServiceBrowserTest, WithoutADaemonTheSearchLogsOnceAndFindsNothing)
{
    privateBusPath();
    ASSERT_FALSE(QFile::exists(privateBusPath()));
    qm::Logger::clear();
    Lists lists;
    {
        auto browser = WyrdBrowser::browserWithDomain("local.", WyrdNetService::WyrdlinkServiceType, &lists,
                                                      std::make_unique<WyrdNetServiceBrowser>());
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    EXPECT_TRUE(lists.lists.empty());
    const QStringList messages = qm::Logger::messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Failed to browse for net services of type _halvorinwyrdlinkMA._tcp.: "))
        << messages[0].toStdString();

    // A found record's stream finds its address when it opens: without a daemon the connection
    // ends and the client says so.
    qm::Logger::clear();
    ClientEvents events;
    auto client = WyrdClient::clientWithService(
        WyrdNetService("Device", WyrdNetService::WyrdlinkServiceType, "local."), &events);
    ASSERT_TRUE(client->connection());
    client->sendObject(ArchiveValue("lost"));
    EXPECT_TRUE(waitUntil([&] { return events.closed == 1; }));
    EXPECT_TRUE(events.objects.empty());
    ASSERT_EQ(qm::Logger::messages().size(), 1);
    EXPECT_TRUE(qm::Logger::messages()[0].startsWith("Failed to resolve net service: Device._halvorinwyrdlinkMA._tcp.local. ("))
        << qm::Logger::messages()[0].toStdString();
    destroy(client);
}

// A service announced on the local network is found, its address resolved through the daemon,
// and the link reaches the listener behind it; its withdrawal empties the list.
TEST(WyrdNetServiceBrowserTest, FindsResolvesAndConnectsToAnAnnouncedService)
{
    PrivateAvahi avahi;
    if (const QString why = avahi.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(avahi.publish("Wyrd Test Device", listener.serverPort()));

    Lists lists;
    auto browser = WyrdBrowser::browserWithDomain("local.", WyrdNetService::WyrdlinkServiceType, &lists,
                                                  std::make_unique<WyrdNetServiceBrowser>());
    ASSERT_TRUE(waitUntil([&] { return !lists.lists.empty(); }));
    ASSERT_EQ(lists.lists.size(), 1u);
    ASSERT_EQ(browser->services().size(), 1u);
    const WyrdNetService found = browser->services()[0];
    EXPECT_EQ(found.name(), "Wyrd Test Device");
    EXPECT_EQ(found.type(), WyrdNetService::WyrdlinkServiceType);
    EXPECT_EQ(found.domain(), "local.");

    ClientEvents events;
    auto client = WyrdClient::clientWithService(found, &events);
    ASSERT_TRUE(client->connection());
    const ArchiveValue hello = ArchiveValue::dictionary({{"messageType", "hello"}});
    client->sendObject(hello);
    ASSERT_TRUE(waitUntil([&] { return listener.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> device(listener.nextPendingConnection());
    EXPECT_EQ(readObject(*device), hello);
    const ArchiveValue done = ArchiveValue::dictionary({{"messageType", "update done"}});
    device->write(WyrdFrameAssembler::frame(qmtest::archived(done)));
    EXPECT_TRUE(waitUntil([&] { return !events.objects.empty(); }));
    EXPECT_EQ(events.objects, std::vector<ArchiveValue>{done});
    destroy(client);

    avahi.unpublish();
    EXPECT_TRUE(waitUntil([&] { return browser->services().empty(); }));
    EXPECT_EQ(lists.lists.size(), 2u);

    // A record gone before its stream opens: the daemon gives up resolving it and the link ends.
    qm::Logger::clear();
    ClientEvents late;
    auto gone = WyrdClient::clientWithService(found, &late);
    EXPECT_TRUE(waitUntil([&] { return late.closed == 1; }));
    EXPECT_TRUE(qm::Logger::messages().value(0).startsWith("Failed to resolve net service: Wyrd Test Device."))
        << qm::Logger::messages().join('\n').toStdString();
    destroy(gone);

    // Announced again at another port: the record found before reaches the new listener, not
    // the old one, since records carry no address and each stream finds it as it opens.
    QTcpServer moved;
    ASSERT_TRUE(moved.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(avahi.publish("Wyrd Test Device", moved.serverPort()));
    ASSERT_TRUE(waitUntil([&] { return browser->services().size() == 1; }));
    EXPECT_EQ(browser->services()[0], found);
    ClientEvents back;
    auto again = WyrdClient::clientWithService(found, &back);
    again->sendObject(hello);
    ASSERT_TRUE(waitUntil([&] { return moved.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> movedDevice(moved.nextPendingConnection());
    EXPECT_EQ(readObject(*movedDevice), hello);
    EXPECT_FALSE(listener.hasPendingConnections());
    destroy(again);
}

} // namespace
