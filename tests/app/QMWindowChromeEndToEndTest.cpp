// The window's own controls under Xvfb with real X input: a tool button never used looks as it
// does once used, in a window that came back to the front; the device list says that there is
// no device and what to do; the add tab's context menu adds a control desk.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

// The pixels of two pictures of one size more than 3 levels apart in a channel.
int pixelsApart(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            apart += std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3
                     || std::abs(qBlue(p) - qBlue(q)) > 3;
        }
    return apart;
}

class WindowChromeEndToEndTest : public ApplicationWindowTest {
protected:
    GeometryMap mapWith(const QString &part) const
    {
        return mapOnceIt([&part](const GeometryMap &m) { return m.contains(part); });
    }
    GeometryMap mapWithout(const QString &part) const
    {
        return mapOnceIt([&part](const GeometryMap &m) { return !m.contains(part); });
    }
};

TEST_F(WindowChromeEndToEndTest, ToolButtonsDeviceListAndTheAddTabsMenuServeTheUser)
{
    const QString file = path(QStringLiteral("chrome.qmvd"));
    auto document = QMDocument::makeDocument();
    ASSERT_TRUE(document->saveToPath(file, QMDocument::flatType()));
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    quint64 id = 0;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window, &id));

    // Back in front, the star button, not used yet, is drawn as it is once used. A key handled
    // after the window came back shows that it had its turn to repaint.
    [&] {
        ASSERT_TRUE(session.key(QStringLiteral("r")));
        map = mapWith(QStringLiteral("toolOn_rect"));
        ASSERT_TRUE(map.contains(QStringLiteral("toolOn_rect"))) << "R chose no tool; " << stillRunning(window);
        const QRect star = map.value(QStringLiteral("tool_star"));
        ASSERT_TRUE(star.isValid());
        const QImage unused = session.screenshot(star);
        ASSERT_TRUE(session.click(star.center()));
        ASSERT_TRUE(mapWith(QStringLiteral("toolOn_star")).contains(QStringLiteral("toolOn_star")));
        ASSERT_TRUE(session.click(map.value(QStringLiteral("tool_rect")).center()));
        ASSERT_FALSE(mapWithout(QStringLiteral("toolOn_star")).contains(QStringLiteral("toolOn_star")));
        ASSERT_TRUE(session.mouseMove(map.value(QStringLiteral("canvasView")).center()));
        QImage used = session.screenshot(star);
        QElapsedTimer timer;
        timer.start();
        while (pixelsApart(unused, used) != 0 && timer.elapsed() < 30000) {
            QThread::msleep(300);
            used = session.screenshot(star);
        }
        EXPECT_EQ(pixelsApart(unused, used), 0) << "the unused button looked as in a window behind others";
    }();
    session.key(QStringLiteral("Escape"));

    // The device list, with no device to show, says so in words and says what to do.
    [&] {
        map = mapWith(QStringLiteral("wyrdlinkButton"));
        ASSERT_TRUE(session.click(map.value(QStringLiteral("wyrdlinkButton")).center()));
        map = mapOnceIt([](const GeometryMap &m) {
            return m.contains(QStringLiteral("wyrdlinkNoDevice")) && m.contains(QStringLiteral("text_No_Devices"));
        });
        const QRect list = map.value(QStringLiteral("wyrdlinkPopover")), title = map.value(QStringLiteral("text_No_Devices"));
        EXPECT_TRUE(list.contains(title)) << "the list does not say that there is no device";
        QRect hint;
        for (auto part = map.constBegin(); part != map.constEnd(); ++part)
            if (part.key().startsWith(QLatin1String("text_Open_the_preview_app")))
                hint = part.value();
        EXPECT_TRUE(list.contains(hint)) << "the list does not say what to do";
        EXPECT_GT(hint.top(), title.top());
        const QImage shot = session.screenshot();
        EXPECT_FALSE(qmtest::colourArea(shot, title, qRgb(0, 0, 0), 90).isEmpty()) << "the title's words do not show";
        ASSERT_TRUE(session.click(map.value(QStringLiteral("wyrdlinkButton")).center()));
        ASSERT_FALSE(mapWithout(QStringLiteral("wyrdlinkPopover")).contains(QStringLiteral("wyrdlinkPopover")));
    }();
    session.key(QStringLiteral("Escape"));
    session.waitForFocus(id);

    // A right click on the add tab: Add Control Desk ▸ Slider adds a slider's desk, in front.
    map = mapWith(QStringLiteral("addDeskTab"));
    ASSERT_TRUE(session.click(map.value(QStringLiteral("addDeskTab")).center(), 3));
    for (const char *item : {"Add_Control_Desk", "Slider"}) {
        const QString name = QStringLiteral("menuItemTitled_") + QString::fromLatin1(item);
        map = mapWith(name);
        ASSERT_TRUE(map.contains(name)) << "the add tab offers no " << item;
        ASSERT_TRUE(session.click(map.value(name).center()));
    }
    EXPECT_TRUE(mapWith(QStringLiteral("deskTab_1")).contains(QStringLiteral("deskTab_1"))) << "no tab for the new desk";
    ASSERT_TRUE(session.waitForFocus(id));
    const auto saved = savedOnceIt(session, file, [](QMDocument &document) { return document.desks().size() == 2; });
    ASSERT_TRUE(saved) << "no desk was added; " << stillRunning(window);
    EXPECT_EQ(saved->desks().back()->control(), 5);
    EXPECT_FALSE(saved->desks().back()->canvases().empty());
    EXPECT_EQ(stillRunning(window), "");
}

} // namespace
