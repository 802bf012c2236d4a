/*
 * Tests the update a controller builds from a document and the way its device list follows the
 * service provider. The first tests read the update dictionary directly in memory; a later one
 * sends it over a real connection and reads it back as the JSON the Python peer reports. The
 * remaining tests follow devices as services come and go, through connecting, disconnecting and a
 * refresh put off until the document stops changing. Tests that need the peer are skipped without
 * python3.
 */
#include <gtest/gtest.h>

#include "bytecode/INKBytecode.h"
#include "common/ExternalTool.h"
#include "library/QMGradient.h"
#include "library/QMShadow.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "preview/devices/WyrdlinkTestSupport.h"

namespace {

using qm::ArchiveValue;
using qmtest::waitUntil;
using qmtest::WyrdDevice;

// Searches the pairs in order and returns the first value whose key matches, or a static default
// value when none does, so a miss can be chained into another lookup. The result is a reference
// and may point into the dictionary passed in; with a temporary update it must be used within the
// same expression, as the tests here do.
const ArchiveValue &valueFor(const ArchiveValue &dictionary, const QString &key)
{
    static const ArchiveValue none;
    for (const auto &[k, v] : dictionary.toDictionary())
        if (k.toString() == key)
            return v;
    return none;
}

// Keeps the stored order, so comparing the result with a list checks the order of the keys and not
// just their presence.
QStringList keysOf(const ArchiveValue &dictionary)
{
    QStringList keys;
    for (const auto &pair : dictionary.toDictionary())
        keys << pair.first.toString();
    return keys;
}

// The expected transport form of a colour. The "type" entry is what tells it apart from a gradient
// or a shadow, which carry the same key with another value.
ArchiveValue colorDictionary(double r, double g, double b, double a)
{
    return ArchiveValue::dictionary({{"alpha", a}, {"blue", b}, {"green", g}, {"red", r}, {"type", "color"}});
}

// GoogleTest builds a new fixture for each test, so changes a test makes to the document or its
// selection do not reach the next one. Controllers are locals of the test bodies and are therefore
// gone before the document they point to.
class WyrdlinkControllerTest : public testing::Test {
protected:
    qmtest::WyrdlinkDocument f;
};

// Checks the key list first, then each per-canvas table against the document, then the library
// items in their transport form.
TEST_F(WyrdlinkControllerTest, TheUpdateHoldsTheWholeStylebook)
{
    QMWyrdlinkController controller(f.document.get());
    const ArchiveValue update = controller.fullWyrdlinkDictionary();
    EXPECT_EQ(keysOf(update), (QStringList{"messageType", "stylebookIdentifier", "canvasBytecodes", "canvasFlipStatuses",
                                           "canvasParameters", "canvasSizes", "selectedCanvasIdentifier",
                                           "stylebookLibraryItems"}));
    EXPECT_EQ(valueFor(update, "messageType"), ArchiveValue("update"));
    EXPECT_EQ(valueFor(update, "stylebookIdentifier"), ArchiveValue(f.document->stylebookIdentifier()));

    const auto canvases = f.document->allCanvases();
    ASSERT_GE(canvases.size(), 3u);
    QStringList identifiers;
    for (const auto &canvas : canvases)
        identifiers << canvas->identifier();
    // The four tables are keyed by canvas identifier and must list every canvas in the document's
    // own order, including those without parameters or a flip.
    for (const char *key : {"canvasBytecodes", "canvasFlipStatuses", "canvasParameters", "canvasSizes"})
        EXPECT_EQ(keysOf(valueFor(update, key)), identifiers) << key;
    // Compares the bytes in the update with what the canvas compiles to. The check for emptiness
    // matters because two empty results would also be equal.
    for (const auto &canvas : canvases) {
        SCOPED_TRACE(canvas->identifier().toStdString());
        const auto bytecode = valueFor(valueFor(update, "canvasBytecodes"), canvas->identifier()).toObjectOfClass<INKBytecode>();
        const auto compiled = std::dynamic_pointer_cast<INKBytecode>(canvas->symbolBytecode());
        ASSERT_TRUE(bytecode && compiled);
        EXPECT_EQ(bytecode->data(), compiled->data());
        EXPECT_FALSE(bytecode->data().isEmpty());
    }
    struct CanvasCase {
        std::shared_ptr<QMCanvas> canvas;
        bool flipped;
        qm::Size size;
        QStringList parameters;
    };
    // The three canvases differ in what they exercise: badge has two parameters whose order
    // counts, upside is the only flipped one, and tile has neither. A canvas without parameters
    // still gets an entry, an empty list.
    for (const CanvasCase &c : {CanvasCase{f.badge, false, {40, 30}, {"turn", "spot"}},
                                CanvasCase{f.upside, true, {60, 20}, {}}, CanvasCase{f.tile, false, {10, 12}, {}}}) {
        const QString id = c.canvas->identifier();
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(valueFor(valueFor(update, "canvasFlipStatuses"), id), ArchiveValue(c.flipped));
        EXPECT_EQ(valueFor(valueFor(update, "canvasSizes"), id), ArchiveValue(c.size));
        EXPECT_EQ(valueFor(valueFor(update, "canvasParameters"), id), ArchiveValue::strings(c.parameters));
    }

    // Only items of the Stylebook (usage 4), in their transport form.
    const ArchiveValue items = valueFor(update, "stylebookLibraryItems");
    // Four items are expected, in this order. The document also has a paper item, which must not
    // appear.
    EXPECT_EQ(keysOf(items), (QStringList{f.ink->identifier(), f.sea->identifier(), f.dusk->identifier(), f.drop->identifier()}));
    const ArchiveValue ink = colorDictionary(0.1, 0.2, 0.3, 0.9);
    EXPECT_EQ(valueFor(items, f.ink->identifier()), ink);
    // Colours and locations are parallel lists: the stop at 0.25 belongs to the second colour, and
    // the ink colour stands at both ends. Each colour is written out in full inside the gradient,
    // not as a reference to the ink item.
    EXPECT_EQ(valueFor(items, f.dusk->identifier()),
              ArchiveValue::dictionary({{"colors", ArchiveValue::array({ink, colorDictionary(0, 0.4, 0.8, 1), ink})},
                                        {"locations", ArchiveValue::array({0.0, 0.25, 1.0})},
                                        {"type", "gradient"}}));
    // Blur radius and offset are taken from the shadow itself, so this compares the transport form
    // with the model. The last check pins the radius to 4, which keeps the comparison from resting
    // on the model alone.
    const auto shadow = std::dynamic_pointer_cast<QMShadow>(f.drop)->nsShadow();
    EXPECT_EQ(valueFor(items, f.drop->identifier()),
              ArchiveValue::dictionary({{"blurRadius", shadow.blurRadius},
                                        {"color", colorDictionary(0.1, 0.2, 0.3, 0.9)},
                                        {"offset", ArchiveValue(shadow.offset)},
                                        {"type", "shadow"}}));
    EXPECT_EQ(shadow.blurRadius, 4);
}

// Zero and two selected canvases both give null; just one gives that canvas's identifier.
TEST_F(WyrdlinkControllerTest, TheSelectedCanvasIsNamedOnlyWhenItIsTheOnlyOne)
{
    QMWyrdlinkController controller(f.document.get());
    const auto desk = f.document->desks().front();
    f.document->setSelectedDesk(desk);
    struct Case {
        const char *name;
        QMDesk::CanvasSet selection;
        ArchiveValue expected;
    };
    const Case cases[] = {
        {"none", {}, ArchiveValue::null()},
        {"one", {f.upside}, ArchiveValue(f.upside->identifier())},
        {"two", {f.badge, f.upside}, ArchiveValue::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desk->setSelectedCanvases(c.selection);
        EXPECT_EQ(valueFor(controller.fullWyrdlinkDictionary(), "selectedCanvasIdentifier"), c.expected);
    }
}

// A number variable stands for the library items that cannot be sent: the function answers with an
// empty result, which the caller has to check before using it.
TEST_F(WyrdlinkControllerTest, OtherItemsHaveNoTransportForm)
{
    auto variable = f.document->library()->addVariableWithName(QStringLiteral("size"), QMVariableKindNumber);
    EXPECT_FALSE(QMWyrdlinkController::wyrdlinkTransportRepresentationForLibraryItem(*variable));
}

// The update as the device reads it: plistlib on the far side of a real connection.
TEST_F(WyrdlinkControllerTest, TheDeviceReadsTheUpdateItWasSent)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    f.document->desks().front()->setSelectedCanvases({f.badge});
    f.document->setSelectedDesk(f.document->desks().front());
    qmtest::LaunchedProvider launched;
    WyrdDevice peer;
    ASSERT_TRUE(qmtest::verifyService(launched.browser(), peer, "Ada", QJsonObject{{"userAssignedDeviceName", "Ada"}}));
    QMWyrdlinkController controller(f.document.get());
    // The service was verified before this controller existed, so the list is filled by an
    // explicit refresh. In the next test the controller comes first and follows the provider by
    // itself.
    controller.refreshDevicesFromAvailableServices();
    ASSERT_EQ(controller.devices().size(), 1u);
    controller.connectDevice(controller.devices().front().get());
    // Two messages are expected: the hello from the greeting that verified the service, then the
    // update that connecting sends.
    ASSERT_TRUE(waitUntil([&] { return peer.messages().size() == 2; }));
    const QJsonObject update = peer.messages().back().toObject();
    EXPECT_EQ(update.value("messageType"), "update");
    EXPECT_EQ(update.value("stylebookIdentifier"), f.document->stylebookIdentifier());
    EXPECT_EQ(update.value("selectedCanvasIdentifier"), f.badge->identifier());
    const QString badge = f.badge->identifier();
    const auto compiled = std::dynamic_pointer_cast<INKBytecode>(f.badge->symbolBytecode());
    // The peer reports what JSON cannot express in a tagged form: an archived object as its
    // "$class" with the data in hexadecimal, a size as a "$size" string such as "{40, 30}".
    EXPECT_EQ(update.value("canvasBytecodes").toObject().value(badge).toObject(),
              (QJsonObject{{"$class", "INKBytecode"}, {"data", QString::fromLatin1(compiled->data().toHex())}}));
    EXPECT_EQ(update.value("canvasSizes").toObject().value(badge).toObject(), (QJsonObject{{"$size", "{40, 30}"}}));
    EXPECT_EQ(update.value("canvasFlipStatuses").toObject().value(f.upside->identifier()), true);
    EXPECT_EQ(update.value("canvasParameters").toObject().value(badge), (QJsonArray{"turn", "spot"}));
    EXPECT_EQ(update.value("canvasParameters").toObject().value(f.tile->identifier()), QJsonArray());
    const QJsonObject items = update.value("stylebookLibraryItems").toObject();
    EXPECT_EQ(items.value(f.dusk->identifier()).toObject().value("locations"), (QJsonArray{0, 0.25, 1}));
    const auto drop = std::dynamic_pointer_cast<QMShadow>(f.drop)->nsShadow().offset;
    // A shadow's offset travels as a size, so it comes back under "$size" with width before
    // height.
    EXPECT_EQ(items.value(f.drop->identifier()).toObject().value("offset"),
              (QJsonObject{{"$size", QStringLiteral("{%1, %2}").arg(drop.width).arg(drop.height)}}));
    EXPECT_FALSE(items.contains(f.paper->identifier()));
}

// The list follows the provider; nothing connects, and so nothing is sent, until the user asks.
TEST_F(WyrdlinkControllerTest, DevicesConnectOnlyWhenTheUserAsks)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    qmtest::LaunchedProvider launched;
    WyrdDevice peer;
    QMWyrdlinkController controller(f.document.get());
    ASSERT_TRUE(qmtest::verifyService(launched.browser(), peer, "Ada", QJsonObject{{"userAssignedDeviceName", "Ada"}}));
    // One listed device stays disconnected.
    ASSERT_EQ(controller.devices().size(), 1u);
    // Keeps a shared reference to the device beyond its removal. The later comparison with the new
    // device is then between two living objects, not with an address that could have been used
    // again.
    const auto first = controller.devices().front();
    EXPECT_FALSE(first->isConnected());
    // The same record keeps its device.
    EXPECT_EQ(controller.deviceForService(peer.service("Ada")), first);
    // It goes, and a service of the same name comes back: a new device, not connected either.
    launched.browser().remove(peer.service("Ada"));
    // The controller has already dropped the device when remove returns; no events need to be
    // processed in between.
    EXPECT_TRUE(controller.devices().empty());
    ASSERT_TRUE(qmtest::verifyService(launched.browser(), peer, "Ada", QJsonObject{{"userAssignedDeviceName", "Ada"}}));
    ASSERT_EQ(controller.devices().size(), 1u);
    EXPECT_NE(controller.devices().front(), first);
    EXPECT_FALSE(controller.devices().front()->isConnected());
    // Gives an unwanted connection or update time to show itself: 20 rounds of event handling,
    // each limited to 10 milliseconds. After that the peer may have seen nothing but hellos.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (const QJsonValue &message : peer.messages())
        EXPECT_EQ(WyrdDevice::typeOf(message), "hello");

    // Connect sends the update; a device that closes its end is shown disconnected again.
    controller.connectDevice(controller.devices().front().get());
    // The device counts as connected as soon as connectDevice returns, before the peer has
    // reported the update.
    EXPECT_EQ(controller.connectedDevices().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return WyrdDevice::typeOf(peer.messages().back()) == "update"; }));
    // The last record is the update, so its connection number is that of the link just opened and
    // not of an earlier greeting. Closing that one from the peer's side is what the controller has
    // to notice.
    const int conn = peer.records().back().conn;
    peer.close(conn);
    ASSERT_TRUE(waitUntil([&] { return controller.connectedDevices().empty(); }));
    // Losing the connection must also end the wait for an answer to the update, since none can
    // come any more.
    EXPECT_FALSE(controller.devices().front()->isWaitingForClientToRespond());
}

// While the document is between beginChanges and endChanges, a change of the services only sets a
// flag; the list is rebuilt after the change has ended.
TEST_F(WyrdlinkControllerTest, ARebuildDuringAChangeWaitsForItsEnd)
{
    qmtest::LaunchedProvider launched;
    QMWyrdlinkController controller(f.document.get());
    f.document->beginChanges();
    // Sets the provider's list directly, so this test needs neither a peer nor python3.
    QMWyrdlinkServiceProvider::setServices({WyrdNetService("Ada", QMWyrdlinkServiceProvider::kServiceType, "local")});
    EXPECT_TRUE(controller.devices().empty());
    EXPECT_TRUE(controller.shouldRefreshDevicesAsSoonAsDocumentFinishesChanging());
    f.document->endChanges();
    // The refresh is waited for, as it need not happen inside endChanges. Once the device is
    // listed the flag must be down again.
    EXPECT_TRUE(waitUntil([&] { return controller.devices().size() == 1; }));
    EXPECT_FALSE(controller.shouldRefreshDevicesAsSoonAsDocumentFinishesChanging());
}

} // namespace
