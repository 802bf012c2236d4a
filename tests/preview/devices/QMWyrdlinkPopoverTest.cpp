/*
 * Tests the device popover from its calculations up to real clicks. The plain tests cover static
 * functions: the popover's size from the measured names, the type behind a model code, the nearest
 * predefined colour and the picture put together from both. The fixture tests then open the
 * popover with a fake service browser and a loopback peer, and check that the rows, the
 * connections and the toolbar button stay in step. Discovery starts with the first toggle, so the
 * fake browser must be installed before it and can be fetched only after it.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "artwork/QMWyrdlinkIcons.h"
#include "common/ExternalTool.h"
#include "platform/qt/QtImage.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "preview/devices/QMWyrdlinkDataSource.h"
#include "preview/devices/QMWyrdlinkTableRowView.h"
#include "preview/devices/QMWyrdlinkViewController.h"
#include "preview/devices/WyrdlinkTestSupport.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMPopover.h"

namespace {

using Icons = QMWyrdlinkIcons;
using Info = QMWyrdlinkServiceProvider::DeviceInfo;
using qmtest::waitUntil;
using qmtest::WyrdDevice;

TEST(WyrdlinkPopoverSizeTest, FollowsTheDevicesAndTheirWidestName)
{
    struct Case {
        const char *name;
        std::vector<double> widths;
        QSize expected;
    };
    const Case cases[] = {
        {"no device", {}, {160, 210}},
        {"three, widest 120", {80, 120, 100.5}, {285, 138}},
        {"one without a name", {0}, {165, 60}},
        {"five", {10, 10, 10, 10, 10}, {175, 216}},
        {"six scroll", {10, 10, 10, 10, 10, 10}, {175, 216}},
        {"a fraction rounds up", {100.25}, {266, 60}},
        {"exactly 150", {150}, {315, 60}},
        {"wider than 150", {40, 151.5}, {315, 99}},
        {"far wider", {900}, {315, 60}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMWyrdlinkController::popOverSizeForNameWidths(c.widths), c.expected) << c.name;
}

// The bounds for the short name are loose because the exact width depends on the font of the
// machine running the test. An empty name must measure exactly 0.
TEST(WyrdlinkPopoverSizeTest, NamesAreMeasuredOnOneLine)
{
    EXPECT_EQ(QMWyrdlinkController::measureDeviceName(QString()), 0);
    const double one = QMWyrdlinkController::measureDeviceName(QStringLiteral("iPhone"));
    EXPECT_GT(one, 10);
    EXPECT_LT(one, 60);
    // A long name is not wrapped at the box's 150 points: it widens the popover to its cap.
    const QString longName = QStringLiteral("The phone of somebody with a long name");
    // Doubling the text has to double the width, within one point. A wrapped text would stop
    // growing at the width of its box.
    EXPECT_NEAR(QMWyrdlinkController::measureDeviceName(longName + longName),
                2 * QMWyrdlinkController::measureDeviceName(longName), 1);
    EXPECT_GT(QMWyrdlinkController::measureDeviceName(longName), 150);
}

// The number after the comma can decide the type: "iPad2,4" and "iPad2,5" are different devices.
// The match is case-sensitive, and a code that is not known gives an empty string, which callers
// have to handle.
TEST(WyrdlinkDataSourceTest, ModelCodesNameTheirType)
{
    const std::pair<const char *, const char *> cases[] = {
        {"i386", "iPhone Simulator"}, {"x86_64", "iPad Simulator"}, {"iPhone1,2", "iPhone"},
        {"iPhone3,3", "iPhone4"},     {"iPhone5,4", "iPhone5C"},     {"iPhone7,1", "iPhone6Plus"},
        {"iPhone7,2", "iPhone6"},     {"iPad2,4", "iPad2"},          {"iPad2,5", "iPadMini1"},
        {"iPad4,3", "iPadAir"},       {"iPad5,4", "iPadAir2"},       {"iPad4,9", "iPadMini3"},
        {"iPhone8,1", nullptr},       {"", nullptr},                 {"ipad2,4", nullptr},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(QMWyrdlinkDataSource::deviceTypeName(QString::fromLatin1(code)),
                  name ? QString::fromLatin1(name) : QString())
            << code;
}

TEST(WyrdlinkDataSourceTest, ColourValuesNameTheNearestDeviceColour)
{
    // A colour code is an index into this list, and the picture functions take the same codes, so
    // the order is part of the contract: 0 is white, 1 black, 2 silver, 3 gold, 4 blue, 5 green, 6
    // yellow, 7 red and 8 dark silver.
    EXPECT_EQ(QMWyrdlinkDataSource::predefinedColors(),
              (std::vector<qm::Color>{Icons::whiteDeviceColor(), Icons::blackDeviceColor(), Icons::silverDeviceColor(),
                                      Icons::goldDeviceColor(), Icons::blueDeviceColor(), Icons::greenDeviceColor(),
                                      Icons::yellowDeviceColor(), Icons::redDeviceColor(),
                                      Icons::darkSilverDeviceColor()}));
    const std::pair<const char *, int> cases[] = {
        {"white", 0},    {"Black", 1},      {"#3b3b3c", 8},   // only a body code reads it as black
        {"00ff00", 5},   {"xx0000ffffx", 4}, {"#ffb618", 3},   // eight digits, "x" trimmed; near gold
        {"", 1},         {"not a colour", 1},                  // transparent black
    };
    for (const auto &[value, code] : cases)
        EXPECT_EQ(QMWyrdlinkDataSource::colorCodeOfDeviceColor(QString::fromLatin1(value)), code) << value;
    // Each device colour is its own nearest; a grey halfway between white and black goes to the later.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(QMWyrdlinkDataSource::findColorIndexInPredefinedColor(QMWyrdlinkDataSource::predefinedColors()[i]), i);
    const double half = Icons::whiteDeviceColor().red / 2;
    EXPECT_EQ(QMWyrdlinkDataSource::findColorIndexInPredefinedColor(qm::Color::rgb(half, half, half)), 1);
}

// The expected pictures are drawn by the icon functions themselves, so what is tested is the
// choice of function and colour codes, not the drawing.
TEST(WyrdlinkDataSourceTest, EachDeviceGetsThePictureOfItsModelInItsColours)
{
    struct Case {
        const char *name;
        std::optional<Info> info;
        qm::Image expected;
    };
    // The first colour code is the frame, the second the body. A black or dark silver body (1 or
    // 8) gets a black frame, and the other bodies here get dark silver: "gold" is nearest to the
    // yellow device colour, hence (8, 6). The 5C takes its frame from the enclosure colour
    // instead, so green with a blue enclosure gives (4, 5). The same "#3b3b3c" is 1 as a body but
    // 8 as an enclosure. An unknown or absent model falls back to the iPhone 4 picture.
    const Case cases[] = {
        {"no information", std::nullopt, Icons::imageOfIPhoneOutlineWithFrameColorCode(8)},
        {"iPad simulator", Info{{"modelCode", "x86_64"}, {"deviceColorCode", "white"}},
         Icons::imageOfIPadAir2IconWithFrameColorCode(8, 0)},
        {"unknown model", Info{{"modelCode", "iPhone8,1"}, {"deviceColorCode", "gold"}},
         Icons::imageOfIPhone4IconWithFrameColorCode(8, 6)},
        {"no model or colour", Info{{"userAssignedDeviceName", "Ada"}}, Icons::imageOfIPhone4IconWithFrameColorCode(1, 1)},
        {"white iPad 2", Info{{"modelCode", "iPad2,4"}, {"deviceColorCode", "white"}}, Icons::imageOfIPad234IconWhite()},
        {"black iPad 2", Info{{"modelCode", "iPad2,4"}, {"deviceColorCode", "black"}},
         Icons::imageOfIPad234IconWithFrameColorCode(1, 1)},
        {"white iPad", Info{{"modelCode", "iPad1,1"}, {"deviceColorCode", "#ffffff"}}, Icons::imageOfIPadWhiteIcon()},
        {"space grey iPhone 6", Info{{"modelCode", "iPhone7,2"}, {"deviceColorCode", "#3b3b3c"}},
         Icons::imageOfIPhone6IconWithFrameColorCode(1, 1)},
        {"dark silver body, black frame", Info{{"modelCode", "iPhone6,1"}, {"deviceColorCode", "#75777a"}},
         Icons::imageOfIPhone5SIconWithFrameColorCode(1, 8)},
        {"iPhone 5C keeps its enclosure", Info{{"modelCode", "iPhone5,3"}, {"deviceColorCode", "#3b3b3c"},
                                               {"deviceEnclosureColorCode", "#3b3b3c"}},
         Icons::imageOfIPhone5IconWithFrameColorCode(8, 1)},
        {"iPhone 5C in colour", Info{{"modelCode", "iPhone5,4"}, {"deviceColorCode", "00ff00"},
                                     {"deviceEnclosureColorCode", "0000ffff"}},
         Icons::imageOfIPhone5IconWithFrameColorCode(4, 5)},
        // HTML silver is a grey nearer the white device than the bluish silver one.
        {"iPad mini 3", Info{{"modelCode", "iPad4,8"}, {"deviceColorCode", "silver"}},
         Icons::imageOfIPadMini3IconWithFrameColorCode(8, 0)},
        {"iPad mini 2", Info{{"modelCode", "iPad4,5"}, {"deviceColorCode", "#cccece"}},
         Icons::imageOfIPadMiniIconWithFrameColorCode(8, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = qm::toQImage(QMWyrdlinkDataSource::deviceImageForDeviceDescription(c.info));
        // Two null images compare equal, so a failed drawing on both sides would otherwise pass.
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image == qm::toQImage(c.expected));
    }
}

// The popover over a controller whose devices answer from a loopback device.
class WyrdlinkPopoverTest : public testing::Test {
protected:
    // The browser factory goes in first because the provider asks it for a browser when it
    // launches. The button is made checkable so that its checked state can show whether a device
    // is connected.
    void SetUp() override
    {
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        QMWyrdlinkServiceProvider::setServiceBrowserFactory([] { return std::make_unique<qmtest::FakeServiceBrowser>(); });
        button = std::make_unique<QPushButton>(QStringLiteral("Devices"));
        button->setCheckable(true);
        button->resize(40, 30);
        button->show();
        controller = std::make_unique<QMWyrdlinkController>(f.document.get());
        controller->setToolbarButton(button.get());
    }
    // The controller goes first, as it holds a plain pointer to the button. The provider is shut
    // down before its factory is taken away, and the last rounds of events let pending work finish
    // before the next test. This also runs after a skip in SetUp, when both pointers are still
    // empty.
    void TearDown() override
    {
        controller.reset();
        button.reset();
        QMWyrdlinkServiceProvider::shutDown();
        QMWyrdlinkServiceProvider::setServiceBrowserFactory(nullptr);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Collects the row views that are showing, in row order. A row counts only if neither it nor
    // its parent is hidden, since the table can have hidden views among its children. findChildren
    // promises no row order, so the rows are sorted by the "tag" property of their buttons, which
    // holds the row's number.
    std::vector<QMWyrdlinkTableRowView *> rows() const
    {
        std::vector<QMWyrdlinkTableRowView *> shown;
        for (auto *row : controller->viewController()->findChildren<QMWyrdlinkTableRowView *>())
            if (!row->isHidden() && !row->parentWidget()->isHidden())
                shown.push_back(row);
        std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->button()->property("tag").toInt() < b->button()->property("tag").toInt(); });
        return shown;
    }

    // Declared before the button and the controller, so it is destroyed after them; the controller
    // keeps a pointer to this document.
    qmtest::WyrdlinkDocument f;
    std::unique_ptr<QPushButton> button;
    std::unique_ptr<QMWyrdlinkController> controller;
};

// Creating the controller must not launch the provider or build the popover; both wait for the
// first toggle.
TEST_F(WyrdlinkPopoverTest, TheFirstToggleStartsDiscoveryAndShowsTheNoDeviceView)
{
    EXPECT_FALSE(QMWyrdlinkServiceProvider::isLaunched());
    EXPECT_EQ(controller->popover(), nullptr);
    controller->toggleWyrdlinkPopover(button.get());
    EXPECT_TRUE(QMWyrdlinkServiceProvider::isLaunched());
    ASSERT_TRUE(controller->popover());
    ASSERT_TRUE(waitUntil([&] { return controller->popover()->isShown(); }));
    EXPECT_EQ(controller->popover()->contentSize(), QSize(160, 210));
    EXPECT_TRUE(controller->viewController()->deviceListView()->isHidden());
    EXPECT_FALSE(controller->viewController()->noDeviceView()->isHidden());
    EXPECT_FALSE(controller->viewController()->outlineView()->pixmap().isNull());
    // The button's checked state follows connections, not the popover: it stays off here although
    // the popover is open.
    EXPECT_FALSE(button->isChecked());
    // Toggled again, it closes.
    controller->toggleWyrdlinkPopover(button.get());
    EXPECT_FALSE(controller->popover()->isShown());
}

TEST_F(WyrdlinkPopoverTest, RowsShowEachDeviceAndConnectOnTheUsersClick)
{
    controller->toggleWyrdlinkPopover(button.get());
    ASSERT_TRUE(waitUntil([&] { return controller->popover()->isShown(); }));
    WyrdDevice peer;
    // The current fake browser exists only once the toggle above has launched the provider, so it
    // cannot be fetched earlier.
    auto &browser = *qmtest::FakeServiceBrowser::current();
    const QString longName = QStringLiteral("The phone of somebody with a long name");
    ASSERT_TRUE(qmtest::verifyService(browser, peer, "Ada",
                                      QJsonObject{{"userAssignedDeviceName", "Ada"}, {"modelCode", "iPhone7,2"},
                                                  {"deviceColorCode", "#3b3b3c"}}));
    ASSERT_TRUE(qmtest::verifyService(browser, peer, "Bo",
                                      QJsonObject{{"userAssignedDeviceName", longName}, {"modelCode", "iPad2,4"},
                                                  {"deviceColorCode", "white"}}));
    ASSERT_EQ(controller->devices().size(), 2u);
    // The long name is counted as 150, so the width is 165 + 150 = 315; two rows give 21 + 2 × 39
    // = 99. The popover was already open with no devices, so this also shows that it resizes in
    // place.
    EXPECT_EQ(controller->popover()->contentSize(), QSize(315, 99));
    EXPECT_FALSE(controller->viewController()->deviceListView()->isHidden());
    EXPECT_TRUE(controller->viewController()->noDeviceView()->isHidden());
    auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    // A device's name is grey while it is disconnected and green while it is connected.
    const QColor grey = QMControlDrawing::qColor(qm::Color::white(0.2));
    const QColor green = QMControlDrawing::qColor(Icons::connectedColor());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i]->button()->text(), "Connect");
        EXPECT_FALSE(shown[i]->button()->isChecked());
        EXPECT_EQ(shown[i]->label()->palette().color(QPalette::WindowText), grey);
        EXPECT_EQ(shown[i]->parentWidget()->height(), 39);
    }
    EXPECT_EQ(shown[0]->label()->text(), "Ada");
    EXPECT_EQ(shown[1]->label()->text(), longName);
    // Image comparison takes the pixel format into account, and a label's pixmap need not keep the
    // one it was made from, so it is converted first. The expected picture is drawn at the row's
    // own pixel ratio, or its dimensions could differ on a high-density screen.
    EXPECT_TRUE(shown[1]->imageView()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                qm::toQImage(Icons::imageOfIPad234IconWhite(shown[1]->devicePixelRatioF())));
    // Separators between rows, not under the last.
    EXPECT_TRUE(static_cast<QMAuxiliaryTableRowView *>(shown[0]->parentWidget())->drawsRowSeparators());
    EXPECT_FALSE(static_cast<QMAuxiliaryTableRowView *>(shown[1]->parentWidget())->drawsRowSeparators());
    // Counts the greetings received so far, so that the next message can be recognised as the
    // result of the click.
    const std::size_t hellos = peer.messages().size();
    EXPECT_FALSE(controller->devices()[1]->isConnected());

    // A click connects just the device of its own row, and does so before mouseClick returns. Only
    // the peer's report of the update has to be waited for.
    QTest::mouseClick(shown[1]->button(), Qt::LeftButton);
    EXPECT_TRUE(controller->devices()[1]->isConnected());
    EXPECT_FALSE(controller->devices()[0]->isConnected());
    ASSERT_TRUE(peer.waitForMessages(hellos + 1));
    EXPECT_EQ(WyrdDevice::typeOf(peer.messages().back()), "update");
    EXPECT_TRUE(button->isChecked());
    // Fetches the rows again, since the change of state may have replaced the views collected
    // before.
    shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->button()->text(), "Disconnect");
    EXPECT_TRUE(shown[1]->button()->isChecked());
    EXPECT_EQ(shown[1]->label()->palette().color(QPalette::WindowText), green);
    EXPECT_EQ(shown[0]->button()->text(), "Connect");

    // The same button now disconnects. With no connected device left, the toolbar button goes back
    // to unchecked.
    QTest::mouseClick(shown[1]->button(), Qt::LeftButton);
    EXPECT_FALSE(controller->devices()[1]->isConnected());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(rows()[1]->button()->text(), "Connect");
}

// A name from the network that looks like markup is shown as the characters it is.
TEST_F(WyrdlinkPopoverTest, NamesThatLookLikeMarkupAreShownAsText)
{
    controller->toggleWyrdlinkPopover(button.get());
    ASSERT_TRUE(waitUntil([&] { return controller->popover()->isShown(); }));
    WyrdDevice peer;
    const QString name = QStringLiteral("<b>Ada</b> &amp; <img src=\"x\">");
    // The service itself has a plain name; the markup is in the name the device reports, and that
    // is the one the row shows.
    ASSERT_TRUE(qmtest::verifyService(*qmtest::FakeServiceBrowser::current(), peer, "Ada",
                                      QJsonObject{{"userAssignedDeviceName", name}, {"modelCode", "iPhone7,2"}}));
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 1u);
    QLabel *label = shown[0]->label();
    // This alone would not settle it, because a label returns the text it was given even when it
    // draws it as markup. The width check below tells the two apart.
    EXPECT_EQ(label->text(), name);
    // Markup would draw "Ada & " and a picture, far narrower than the characters themselves.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(name));
}

} // namespace
