/*
 * Lets tests play the far end of the live-preview link: a Python child process acts as the device,
 * and a fake browser takes the place of service discovery. WyrdDevice writes commands as JSON
 * lines to the child and gathers its report lines in one growing list that the queries scan.
 * LaunchedProvider installs the fake browser and launches the provider; a test can then announce
 * the device's service through find and wait with waitForMessages.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/WyrdPeerTestSupport.h"
#include "preview/QMWyrdlinkServiceProvider.h"
#include "preview/WyrdServiceBrowser.h"

// A companion device on loopback for the tests (wyrd_device.py): it takes any number of
// connections, prints each frame it receives decoded by plistlib, and sends what it is told.
namespace qmtest {

class WyrdDevice {
public:
    // One report line of the child; an empty event marks it as a message.
    struct Record {
        int conn = 0;
        QJsonValue message;   // undefined for an event
        QString event;        // "open", "closed", "undecodable"
    };

    WyrdDevice()
    {
        m_process.start("python3", {QStringLiteral(QM_SOURCE_DIR "/tests/preview/wyrd_device.py")});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        // The first line printed is the port. The wait also ends when the child exits, so a script
        // that fails at once does not use up the time-out.
        EXPECT_TRUE(waitUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }));
        // Text that is no port number gives 0, which the next check reports with the child's error
        // output.
        m_port = m_process.readLine().trimmed().toUShort();
        EXPECT_NE(m_port, 0) << m_process.readAllStandardError().toStdString();
    }
    ~WyrdDevice()
    {
        m_process.write("{\"quit\": true}\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    quint16 port() const { return m_port; }
    WyrdNetService service(const QString &name) const
    {
        return WyrdNetService(name, QMWyrdlinkServiceProvider::kServiceType, QMWyrdlinkServiceProvider::kDomain,
                              "127.0.0.1", m_port);
    }

    // Everything printed so far, in order.
    const std::vector<Record> &records()
    {
        // Takes only whole lines already buffered and does not wait, so the event loop must run
        // between calls for new output to show.
        while (m_process.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
            Record record;
            record.conn = line.value("conn").toInt();
            if (line.contains("message"))
                record.message = line.value("message");
            else if (line.contains("undecodable"))
                record.event = QStringLiteral("undecodable");
            else
                record.event = line.value("event").toString();
            m_records.push_back(record);
        }
        return m_records;
    }
    std::vector<QJsonValue> messages(int conn = 0)
    {
        std::vector<QJsonValue> result;
        // A conn of 0 selects the messages of all connections.
        for (const Record &r : records())
            if (r.event.isEmpty() && (conn == 0 || r.conn == conn))
                result.push_back(r.message);
        return result;
    }
    int count(const QString &event)
    {
        int n = 0;
        for (const Record &r : records())
            n += r.event == event;
        return n;
    }
    bool isOpen(int conn)
    {
        // The last open or closed event wins; a connection with neither counts as not open.
        bool open = false;
        for (const Record &r : records())
            if (r.conn == conn && (r.event == "open" || r.event == "closed"))
                open = r.event == "open";
        return open;
    }
    // n counts from the device's start, not from this call: after two messages, waiting for one
    // more takes n = 3.
    bool waitForMessages(std::size_t n, int conn = 0)
    {
        return waitUntil([&] { return messages(conn).size() >= n; });
    }
    // The message's "messageType", or the string it is.
    static QString typeOf(const QJsonValue &message)
    {
        return message.isString() ? message.toString() : message.toObject().value("messageType").toString();
    }

    void send(int conn, const QJsonValue &value) { command(QJsonObject{{"conn", conn}, {"send", value}}); }
    void close(int conn) { command(QJsonObject{{"conn", conn}, {"close", true}}); }

private:
    void command(const QJsonObject &object)
    {
        // Compact JSON has no line breaks, so the newline ends exactly one command.
        m_process.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        m_process.waitForBytesWritten(5000);
    }

    QProcess m_process;
    quint16 m_port = 0;
    std::vector<Record> m_records;
};

// A service browser the test tells what is found and lost.
class FakeServiceBrowser : public WyrdServiceBrowser {
public:
    // The browser made last, so a test can reach one that the factory created.
    static FakeServiceBrowser *&current()
    {
        static FakeServiceBrowser *browser = nullptr;
        return browser;
    }
    FakeServiceBrowser() { current() = this; }
    ~FakeServiceBrowser() override
    {
        // A newer browser may have registered itself meanwhile, and its entry must stay.
        if (current() == this)
            current() = nullptr;
    }
    void searchForServicesOfType(const QString &type, const QString &domain, WyrdServiceBrowserDelegate *delegate) override
    {
        searchedType = type;
        searchedDomain = domain;
        m_delegate = delegate;
    }
    // Needs an earlier search, which sets the delegate.
    void find(const WyrdNetService &service) { m_delegate->netServiceBrowserDidFindService(service, false); }
    void remove(const WyrdNetService &service) { m_delegate->netServiceBrowserDidRemoveService(service, false); }

    QString searchedType;
    QString searchedDomain;

private:
    WyrdServiceBrowserDelegate *m_delegate = nullptr;
};

// Launches the provider over a fake browser; shuts it down again at the end of the scope.
struct LaunchedProvider {
    LaunchedProvider()
    {
        // Installed before launch, so that a browser the launch asks for is the fake.
        QMWyrdlinkServiceProvider::setServiceBrowserFactory([] { return std::make_unique<FakeServiceBrowser>(); });
        QMWyrdlinkServiceProvider::launch();
    }
    ~LaunchedProvider()
    {
        QMWyrdlinkServiceProvider::shutDown();
        QMWyrdlinkServiceProvider::setServiceBrowserFactory(nullptr);
        // Gives events still queued after the shutdown a few rounds to run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    FakeServiceBrowser &browser() const { return *FakeServiceBrowser::current(); }
};

} // namespace qmtest
