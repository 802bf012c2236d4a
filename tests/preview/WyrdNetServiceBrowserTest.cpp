#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

using qmtest::destroy;
using qm::ArchiveValue;
using qmtest::waitUntil;

// Avahi's clients reach the daemon over the D-Bus system bus, whose address libdbus reads once
// per process: every test here uses one private bus path, where a daemon listens only while
// a test runs one. Nothing of the machine's own bus or daemon is touched.
QString privateBusPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString socket = dir.filePath("system_bus");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket.toLocal8Bit());
        qputenv("AVAHI_COMPAT_NOWARN", "1");
        return socket;
    }();
    return path;
}

QString findProgram(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : onPath;
}

// A D-Bus system bus on the private path and an Avahi daemon on it, the daemon in network and
// mount namespaces of its own (only a loopback interface; its pid file on a private /run), so
// its multicast never leaves this process's tests and parallel runs do not meet.
class PrivateAvahi {
public:
    ~PrivateAvahi()
    {
        for (QProcess *process : {&m_publisher, &m_avahi, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished(10000);
            }
        }
        QFile::remove(privateBusPath());
    }

    // Empty when both run, else why not.
    QString start()
    {
        if (::geteuid() != 0)
            return "a private avahi-daemon needs root";
        for (const char *tool : {"dbus-daemon", "avahi-daemon", "avahi-publish", "unshare", "ip", "mount"})
            if (findProgram(tool).isEmpty())
                return QString("%1 is missing").arg(tool);
        const QString bus = privateBusPath();
        QFile::remove(bus);
        write("bus.conf", QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
)").arg(bus));
        m_bus.setProcessChannelMode(QProcess::MergedChannels);
        m_bus.start(findProgram("dbus-daemon"), {"--config-file=" + m_dir.filePath("bus.conf"), "--nofork", "--print-address"});
        if (!waitUntil([&] { return QFile::exists(bus) || m_bus.state() == QProcess::NotRunning; }, 20000)
            || m_bus.state() == QProcess::NotRunning)
            return "dbus-daemon did not start: " + QString::fromUtf8(m_bus.readAll());
        write("avahi-daemon.conf", "[server]\nhost-name=wyrdtest\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                   "[wide-area]\nenable-wide-area=no\n"
                                   "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        m_avahi.setProcessChannelMode(QProcess::MergedChannels);
        m_avahi.start(findProgram("unshare"),
                      {"--mount", "--net", "sh", "-c",
                       "ip link set lo up && mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && exec \"$0\" -f \"$1\" "
                       "--no-drop-root --no-chroot --no-rlimits",
                       findProgram("avahi-daemon"), m_dir.filePath("avahi-daemon.conf")});
        QByteArray log;
        waitUntil([&] {
            log += m_avahi.readAll();
            return log.contains("Server startup complete") || m_avahi.state() == QProcess::NotRunning;
        });
        if (!log.contains("Server startup complete"))
            return "avahi-daemon did not start: " + QString::fromUtf8(log);
        return {};
    }

    // Announces a service of the link's type on the daemon (the type without its final dot,
    // as avahi-publish takes it).
    bool publish(const QString &name, quint16 port)
    {
        m_publisher.setProcessChannelMode(QProcess::MergedChannels);
        m_publisher.start(findProgram("avahi-publish"), {"-s", name, "_halvorinwyrdlinkMA._tcp", QString::number(port)});
        QByteArray log;
        const bool ok = waitUntil([&] {
            log += m_publisher.readAll();
            return log.contains("Established") || m_publisher.state() == QProcess::NotRunning;
        });
        EXPECT_TRUE(log.contains("Established")) << log.toStdString();
        return ok && log.contains("Established");
    }
    void unpublish()
    {
        m_publisher.terminate();
        m_publisher.waitForFinished(10000);
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_avahi;
    QProcess m_publisher;
};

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
}

} // namespace
