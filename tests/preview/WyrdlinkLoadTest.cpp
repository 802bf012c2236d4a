#include <atomic>
#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/PrivateAvahiTestSupport.h"
#include "common/WyrdPeerTestSupport.h"
#include "platform/Logger.h"
#include "preview/QMWyrdlinkServiceProvider.h"
#include "preview/WyrdNetServiceBrowser.h"

namespace {

using Provider = QMWyrdlinkServiceProvider;
using qmtest::waitUntil;

// What reaches standard error through Qt while the test runs, in bytes.
std::atomic<qint64> loggedBytes{0};
QtMessageHandler previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    loggedBytes += message.toUtf8().size() + 1;
    previousHandler(type, context, message);
}

// Many devices announced at once by the real daemon, one in fifty of them silent: every device
// that answers is listed with its own information, the silent ones do not hold back the rest
// behind the few greeting places, and the whole burst leaves a few lines in the log, not a few
// for each device.
TEST(WyrdlinkLoadTest, EveryAnsweringDeviceOfABurstIsListedAndTheLogStaysShort)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const int count = 200;
    const int silentEvery = 50;
    QProcess devices;
    devices.start("python3", {QStringLiteral(QM_SOURCE_DIR "/tests/preview/wyrd_devices.py"), QString::number(count),
                              QString::number(silentEvery)});
    ASSERT_TRUE(waitUntil([&] { return devices.canReadLine() || devices.state() == QProcess::NotRunning; }));
    const QJsonArray ports = QJsonDocument::fromJson(devices.readLine()).array();
    ASSERT_EQ(ports.size(), count) << devices.readAllStandardError().toStdString();

    qmtest::PrivateAvahi avahi;
    std::set<QString> answering;
    for (int i = 0; i < count; ++i) {
        avahi.addStaticService(QString("Device %1").arg(i), quint16(ports[i].toInt()));
        if (i % silentEvery != 0)
            answering.insert(QString("Device %1").arg(i));
    }
    if (const QString why = avahi.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    loggedBytes = 0;
    previousHandler = qInstallMessageHandler(countingHandler);
    Provider::setServiceBrowserFactory([] { return std::make_unique<WyrdNetServiceBrowser>(); });
    Provider::launch();
    EXPECT_TRUE(waitUntil([&] { return Provider::services().size() >= answering.size(); }, 180000))
        << Provider::services().size() << " of " << answering.size();
    std::set<QString> listed;
    for (const WyrdNetService &service : Provider::services()) {
        listed.insert(service.name());
        const auto info = Provider::infoForService(service);
        ASSERT_TRUE(info) << service.name().toStdString();
        EXPECT_EQ(info->value(Provider::kUserAssignedDeviceName), service.name());
    }
    EXPECT_EQ(listed, answering);
    ASSERT_NE(Provider::browser(), nullptr);
    EXPECT_EQ(Provider::browser()->services().size(), std::size_t(count));

    Provider::shutDown();
    Provider::setServiceBrowserFactory(nullptr);
    qInstallMessageHandler(previousHandler);
    const QStringList messages = qm::Logger::messages();
    EXPECT_LE(loggedBytes, 4096) << messages.size() << " lines, the last:\n"
                                 << messages.mid(messages.size() - 20).join('\n').toStdString();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Greeted about once each: the browser's report of every record does not greet all waiting
    // candidates again on fresh connections.
    devices.closeWriteChannel();
    ASSERT_TRUE(devices.waitForFinished(10000));
    const int connections = QJsonDocument::fromJson(devices.readAllStandardOutput()).object().value("connections").toInt();
    EXPECT_GE(connections, int(answering.size()));
    EXPECT_LE(connections, 2 * count) << connections;
}

} // namespace
