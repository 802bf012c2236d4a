// The device list of the window program under Xvfb, its devices found through Avahi as on a
// user's machine: with no daemon the list says there is no device; with a daemon of the test's
// own, a device on loopback announced by avahi-publish answers the hello, is listed, and Connect
// pressed with real X input sends it the whole document.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "app/WindowEndToEndTestSupport.h"
#include "common/PrivateAvahiTestSupport.h"
#include "common/WyrdDeviceTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "preview/devices/WyrdlinkTestSupport.h"

namespace {

using qmtest::GeometryMap;
using qmtest::readGeometryMap;
using qmtest::WyrdDevice;

const QString kBrowseFailure = QStringLiteral("Failed to browse for net services of type _halvorinwyrdlinkMA._tcp.");

class WyrdlinkEndToEndTest : public qmtest::ApplicationWindowTest {
protected:
    // Two desks of two canvases, each with a rectangle; its canvases' identifiers as the saved
    // file has them.
    QStringList saveDocument(const QString &file) const
    {
        auto document = QMDocument::makeDocument();
        document->desks().front()->canvases().front()->setName(QStringLiteral("Badge"));
        qmtest::WyrdlinkDocument::addCanvas(*document->desks().front(), QStringLiteral("Banner"), qm::Size(60, 20), true);
        auto second = document->addNewDesk();
        second->canvases().front()->setName(QStringLiteral("Tile Back"));
        qmtest::WyrdlinkDocument::addCanvas(*second, QStringLiteral("Tile"), qm::Size(10, 12), false);
        for (const auto &canvas : document->allCanvases())
            if (canvas->rootGroup()->isEmpty())
                canvas->rootGroup()->addGraphic(QMRectangle::rectangleWithCanvas(canvas.get()));
        EXPECT_TRUE(document->saveToPath(file, QMDocument::flatType()));
        QStringList identifiers;
        if (const auto saved = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType()))
            for (const auto &canvas : saved->allCanvases())
                identifiers << canvas->identifier();
        identifiers.sort();
        return identifiers;
    }

    // The window on the document, its parts in the map, once its toolbar shows the device list's button.
    QProcess *launch(qmtest::XSession &session, const QString &file) const
    {
        GeometryMap map;
        QProcess *window = launchWindow(session, file, &map);
        if (window && !mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("wyrdlinkButton")); })
                           .contains(QStringLiteral("wyrdlinkButton")))
            return nullptr;
        return window;
    }
    bool clickPart(const qmtest::XSession &session, const QString &part) const
    {
        const GeometryMap map = mapOnceIt([&](const GeometryMap &m) { return m.contains(part); });
        return map.contains(part) && session.click(map.value(part).center());
    }
};

QStringList sortedKeys(const QJsonValue &dictionary)
{
    QStringList keys = dictionary.toObject().keys();
    keys.sort();
    return keys;
}

// No daemon to ask, with no system bus or with one: the list opens on the no-device view, the
// failed search is logged once, and the window goes on answering; opened again, the list does
// not search again.
TEST_F(WyrdlinkEndToEndTest, WithoutAvahiTheListShowsNoDeviceAndLogsOnce)
{
    const QString file = path(QStringLiteral("devices.qmvd"));
    saveDocument(file);
    for (const bool withBus : {false, true}) {
        SCOPED_TRACE(withBus ? "a system bus without Avahi" : "no system bus");
        qmtest::PrivateAvahi bus;
        if (!withBus)
            ASSERT_FALSE(QFile::exists(qmtest::privateBusPath()));
        else if (const QString why = bus.startBus(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qmtest::XSession session({1400, 1000});
        ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
        QProcess *window = launch(session, file);
        ASSERT_TRUE(window);
        QByteArray log;
        const auto failures = [&] {
            log += window->readAllStandardError();
            return QString::fromUtf8(log).count(kBrowseFailure);
        };
        EXPECT_EQ(failures(), 0);

        for (int opening = 0; opening < 2; ++opening) {
            ASSERT_TRUE(clickPart(session, QStringLiteral("wyrdlinkButton")));
            const GeometryMap open = mapOnceIt([](const GeometryMap &m) {
                return m.contains(QStringLiteral("wyrdlinkPopover")) && m.contains(QStringLiteral("wyrdlinkNoDevice"));
            });
            EXPECT_TRUE(open.contains(QStringLiteral("wyrdlinkNoDevice"))) << "opening " << opening;
            EXPECT_TRUE(open.value(QStringLiteral("wyrdlinkPopover")).contains(open.value(QStringLiteral("wyrdlinkNoDevice"))));
            EXPECT_TRUE(qmtest::waitUntil([&] { return failures() >= 1; })) << log.toStdString();
            // A click elsewhere closes the list, and so does the button that opened it.
            ASSERT_TRUE(clickPart(session, opening == 0 ? QStringLiteral("codeView") : QStringLiteral("wyrdlinkButton")));
            EXPECT_FALSE(mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("wyrdlinkPopover")); })
                             .contains(QStringLiteral("wyrdlinkPopover")));
            // It stays closed: the button's press does not open it again.
            QThread::msleep(1000);
            EXPECT_FALSE(readGeometryMap(mapPath()).contains(QStringLiteral("wyrdlinkPopover"))) << "opening " << opening;
        }
        EXPECT_EQ(failures(), 1) << log.toStdString();
        EXPECT_EQ(window->state(), QProcess::Running);
    }
}

// The device answers the hello the list's first opening sends through the address Avahi
// resolves, shows with its name, and Connect sends it the update of every canvas; after an
// edit, connecting again sends the new state.
TEST_F(WyrdlinkEndToEndTest, AnAnnouncedDeviceIsListedAndConnectSendsItTheDocument)
{
    qmtest::PrivateAvahi avahi;
    if (const QString why = avahi.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    WyrdDevice device;
    ASSERT_TRUE(avahi.publish(QStringLiteral("Wyrd Test Device"), device.port()));
    const QString file = path(QStringLiteral("devices.qmvd"));
    const QStringList canvases = saveDocument(file);
    ASSERT_EQ(canvases.size(), 4);
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = launch(session, file);
    ASSERT_TRUE(window);

    // Nothing is browsed before the list first opens.
    EXPECT_FALSE(qmtest::waitUntil([&] { return device.count(QStringLiteral("open")) > 0; }, 1000));
    ASSERT_TRUE(clickPart(session, QStringLiteral("wyrdlinkButton")));
    ASSERT_TRUE(device.waitForMessages(1)) << window->readAllStandardError().toStdString();
    EXPECT_EQ(WyrdDevice::typeOf(device.messages().front()), "hello");
    // The connection of the last message the device received.
    const auto lastConnection = [&device] {
        int conn = 0;
        for (const auto &record : device.records())
            if (record.event.isEmpty())
                conn = record.conn;
        return conn;
    };
    const int greeted = lastConnection();
    device.send(greeted, QJsonObject{{"userAssignedDeviceName", "Ada's phone"}, {"modelCode", "iPhone7,2"}});
    const QString connect = QStringLiteral("wyrdlinkConnect_Ada's_phone");
    ASSERT_TRUE(mapOnceIt([&](const GeometryMap &m) { return m.contains(connect); }).contains(connect))
        << window->readAllStandardError().toStdString();
    EXPECT_FALSE(readGeometryMap(mapPath()).contains(QStringLiteral("wyrdlinkNoDevice")));

    // Only Connect sends the document, on a connection of its own.
    EXPECT_EQ(device.messages().size(), 1u);
    ASSERT_TRUE(clickPart(session, connect));
    ASSERT_TRUE(device.waitForMessages(2)) << window->readAllStandardError().toStdString();
    const QJsonObject update = device.messages().back().toObject();
    EXPECT_EQ(update.value("messageType"), "update");
    for (const char *key : {"canvasBytecodes", "canvasFlipStatuses", "canvasParameters", "canvasSizes"})
        EXPECT_EQ(sortedKeys(update.value(key)), canvases) << key;
    EXPECT_NE(lastConnection(), greeted);
    const QString disconnect = QStringLiteral("wyrdlinkDisconnect_Ada's_phone");
    EXPECT_TRUE(mapOnceIt([&](const GeometryMap &m) { return m.contains(disconnect); }).contains(disconnect));

    // A desk added in the window (with its canvas; the click closes the list) reaches the device
    // once it is connected again.
    ASSERT_TRUE(clickPart(session, QStringLiteral("addDeskTab")));
    const GeometryMap edited = mapOnceIt([](const GeometryMap &m) {
        return m.contains(QStringLiteral("deskTab_2")) && !m.contains(QStringLiteral("wyrdlinkPopover"));
    });
    ASSERT_TRUE(edited.contains(QStringLiteral("deskTab_2")));
    ASSERT_FALSE(edited.contains(QStringLiteral("wyrdlinkPopover")));
    ASSERT_TRUE(clickPart(session, QStringLiteral("wyrdlinkButton")));
    ASSERT_TRUE(clickPart(session, disconnect));
    ASSERT_TRUE(mapOnceIt([&](const GeometryMap &m) { return m.contains(connect); }).contains(connect));
    ASSERT_TRUE(clickPart(session, connect));
    ASSERT_TRUE(device.waitForMessages(3)) << window->readAllStandardError().toStdString();
    const QJsonObject later = device.messages().back().toObject();
    EXPECT_EQ(later.value("messageType"), "update");
    const QStringList now = sortedKeys(later.value("canvasSizes"));
    EXPECT_EQ(now.size(), canvases.size() + 1) << now.join(' ').toStdString();
    for (const QString &canvas : canvases)
        EXPECT_TRUE(now.contains(canvas)) << canvas.toStdString();
    for (const char *key : {"canvasBytecodes", "canvasFlipStatuses", "canvasParameters"})
        EXPECT_EQ(sortedKeys(later.value(key)), now) << key;
}

} // namespace
