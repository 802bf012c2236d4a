// The library pane in the application window under Xvfb with real X input: a double click on
// the empty part of the colour list adds a colour whose row shows its swatch; two colour rows
// dragged onto the gradient list make a gradient of them; one undo takes it away again, and
// the code pane keeps the canvas's code throughout. Deleting the box's colour asks first, then
// takes the colour out of its list and out of the code until undone. Show Usage from a row's
// menu lists the graphics that use the colour and follows the selection to another row.
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using LibrarySidebarWindowTest = qmtest::ApplicationWindowTest;

constexpr int kRow = 24; // the lists' row height

// Row r of a list on the screen.
QRect rowOf(const QRect &list, int row)
{
    return {list.left(), list.top() + row * kRow, list.width(), kRow};
}

TEST_F(LibrarySidebarWindowTest, ColoursAddedByDoubleClickAndDraggedIntoAGradient)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto red = QMColor::colorWithName(QStringLiteral("Box Fill"), qm::Color::rgb(1, 0, 0), document->library());
    document->library()->addLibraryItem(red);
    auto blue = QMColor::colorWithName(QStringLiteral("Sky"), qm::Color::rgb(0, 0, 1), document->library());
    document->library()->addLibraryItem(blue);
    auto box = QMRectangle::rectangleWithCanvas(canvas.get());
    box->setName(QStringLiteral("Box"));
    box->setAnchor(qm::Point(20, -100));
    box->setFrame(qm::Rect(0, 0, 120, 60));
    box->setFill(red);
    canvas->rootGroup()->addGraphic(box);
    const QString saved = path(QStringLiteral("colours.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect colors = map.value(QStringLiteral("colorOutlineView"));
    const QRect gradients = map.value(QStringLiteral("gradientOutlineView"));
    ASSERT_TRUE(colors.height() > 4 * kRow && gradients.height() > kRow) << "the library pane shows no lists";
    // The two colours' swatches, in library order.
    ASSERT_FALSE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), false, 40).isEmpty());
    ASSERT_FALSE(qmtest::waitForColour(session, rowOf(colors, 1), qRgb(0, 0, 255), false, 40).isEmpty());

    // A double click below the rows adds a colour (hue 0, saturation 0.6, brightness 0.8).
    const QPoint empty = rowOf(colors, 3).center();
    session.mouseMove(empty);
    QThread::msleep(200);
    session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                     QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_FALSE(qmtest::waitForColour(session, rowOf(colors, 2), qRgb(204, 82, 82), false, 40).isEmpty()) << "the new colour's row does not show";
    session.key(QStringLiteral("Escape")); // its editor
    QThread::msleep(500);

    // Rows 0 and 1 selected and dragged onto the gradient list: a red-to-blue gradient.
    session.click(rowOf(colors, 0).center());
    QThread::msleep(300);
    session.keyDown(QStringLiteral("ctrl"));
    session.click(rowOf(colors, 1).center());
    session.keyUp(QStringLiteral("ctrl"));
    QThread::msleep(300);
    session.drag(rowOf(colors, 1).center(), gradients.center(), 20);
    const QRect newRow = rowOf(gradients, 0);
    EXPECT_FALSE(qmtest::waitForColour(session, newRow, qRgb(255, 0, 0), false, 40).isEmpty()) << "no gradient row";
    EXPECT_FALSE(qmtest::waitForColour(session, newRow, qRgb(0, 0, 255), false, 40).isEmpty()) << "the gradient does not end in blue";
    session.key(QStringLiteral("Escape"));
    QThread::msleep(500);

    // One undo takes the gradient away; the canvas's code never changed.
    session.click(rowOf(colors, 0).center());
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(qmtest::waitForColour(session, newRow, qRgb(0, 0, 255), true, 40).isEmpty()) << "undo left the gradient";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original);

    // The box's colour deleted from its list: the sheet asks first; Delete takes the colour out
    // of the list and the code (the box keeps its look), and one undo brings both back.
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    ASSERT_FALSE(qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0)).isEmpty()) << "no red box";
    ASSERT_FALSE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), false, 40).isEmpty());
    session.click(rowOf(colors, 0).center());
    QThread::msleep(300);
    session.key(QStringLiteral("Delete"));
    const QRect remove = waitForPart(QStringLiteral("deleteSheetDelete"));
    ASSERT_TRUE(remove.isValid()) << "no sheet asked before deleting a used colour";
    EXPECT_FALSE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), false, 40).isEmpty())
        << "the colour went before the answer";
    session.click(remove.center());
    EXPECT_TRUE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), true, 40).isEmpty()) << "the colour's row stayed";
    const QString without = codePaneTextOnce(session, map, [](const QString &text) {
        return !text.isEmpty() && !text.contains(QLatin1String("boxFill"));
    });
    EXPECT_FALSE(without.contains(QLatin1String("boxFill"))) << without.toStdString();
    EXPECT_FALSE(qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0)).isEmpty()) << "the box lost its look";
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_FALSE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), false, 40).isEmpty())
        << "undo did not bring the colour back";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original);
    window->terminate();
}

// The rows the open usage list shows, top to bottom, by what they name.
QStringList usageRows(const qmtest::GeometryMap &map)
{
    std::vector<std::pair<int, QString>> rows;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.key().startsWith(QLatin1String("usageRow_")))
            rows.emplace_back(it.value().top(), it.key().mid(9));
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (const auto &row : rows)
        names << row.second;
    return names;
}

TEST_F(LibrarySidebarWindowTest, ShowUsageListsTheGraphicsAndFollowsTheSelectedRow)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    desk->setName(QStringLiteral("Screens"));
    canvas->setName(QStringLiteral("Home"));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                         qm::Rect(20, -100, 120, 60));
    auto disc = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Disc"), qm::Color::rgb(0, 0, 1),
                                     qm::Rect(200, -100, 60, 60));
    auto tile = QMRectangle::rectangleWithCanvas(canvas.get());
    tile->setName(QStringLiteral("Tile"));
    tile->setAnchor(qm::Point(300, -100));
    tile->setFrame(qm::Rect(0, 0, 40, 40));
    tile->setFill(disc->fill());
    canvas->rootGroup()->addGraphic(tile);
    const QString saved = path(QStringLiteral("usage.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect colors = map.value(QStringLiteral("colorOutlineView"));
    ASSERT_TRUE(colors.height() > 3 * kRow) << "the library pane shows no colour list";
    ASSERT_FALSE(qmtest::waitForColour(session, rowOf(colors, 0), qRgb(255, 0, 0), false, 40).isEmpty());

    // Show Usage from the red row's menu.
    session.click(rowOf(colors, 0).center(), 3);
    map = mapOnceIt([](const qmtest::GeometryMap &m) { return m.contains(QStringLiteral("menuItem_showUsage:")); });
    ASSERT_TRUE(map.contains(QStringLiteral("menuItem_showUsage:"))) << "the row's menu offers no Show Usage";
    session.click(map.value(QStringLiteral("menuItem_showUsage:")).center());
    const QStringList boxRows{"Tabs", "Screens", "Canvases", "Home", "Shapes", "Box"};
    map = mapOnceIt([&boxRows](const qmtest::GeometryMap &m) { return usageRows(m) == boxRows; });
    ASSERT_TRUE(map.contains(QStringLiteral("usagePopover"))) << "no usage list opened";
    EXPECT_EQ(usageRows(map), boxRows);
    // The pictures: the item's beside the sentence above the rows, each shape's in its row (the
    // canvas's shows every box). The popover's border is 13 points wide around what it shows.
    const auto sentence = [](const qmtest::GeometryMap &m) {
        const QRect content = m.value(QStringLiteral("usagePopover")).adjusted(13, 13, -13, -13);
        return QRect(content.left(), content.top(), content.width(), m.value(QStringLiteral("usageRow_Tabs")).top() - content.top());
    };
    // Centred on the row, as far as the screen's top edge lets it.
    const auto besideRow = [&colors](const QRect &popover, int row) {
        return std::abs(popover.top() - std::max(0, rowOf(colors, row).center().y() - popover.height() / 2)) <= 3;
    };
    EXPECT_TRUE(besideRow(map.value(QStringLiteral("usagePopover")), 0)) << map.value(QStringLiteral("usagePopover")).top();
    EXPECT_FALSE(qmtest::waitForColour(session, sentence(map), qRgb(255, 0, 0), false, 40).isEmpty()) << "no red colour";
    EXPECT_TRUE(qmtest::colourArea(session.screenshot(), sentence(map), qRgb(0, 0, 255), 40).isEmpty());
    EXPECT_FALSE(qmtest::waitForColour(session, map.value(QStringLiteral("usageRow_Box")), qRgb(255, 0, 0), false, 40).isEmpty())
        << "the box's row shows no red box";

    // A click on the blue row: the list stays and shows where the blue colour is used.
    session.click(rowOf(colors, 1).center());
    const QStringList discRows{"Tabs", "Screens", "Canvases", "Home", "Shapes", "Disc", "Tile"};
    map = mapOnceIt([&discRows](const qmtest::GeometryMap &m) { return usageRows(m) == discRows; });
    EXPECT_EQ(usageRows(map), discRows) << "the list did not follow the selection";
    EXPECT_TRUE(besideRow(map.value(QStringLiteral("usagePopover")), 1))
        << "the list did not move to the blue row: " << map.value(QStringLiteral("usagePopover")).top();
    EXPECT_FALSE(qmtest::waitForColour(session, sentence(map), qRgb(0, 0, 255), false, 40).isEmpty()) << "no blue colour";
    EXPECT_TRUE(qmtest::waitForColour(session, sentence(map), qRgb(255, 0, 0), true, 40).isEmpty()) << "the red one stayed";
    for (const char *shape : {"usageRow_Disc", "usageRow_Tile"})
        EXPECT_FALSE(qmtest::waitForColour(session, map.value(QLatin1String(shape)), qRgb(0, 0, 255), false, 40).isEmpty())
            << shape;

    // Escape closes it.
    session.key(QStringLiteral("Escape"));
    map = mapOnceIt([](const qmtest::GeometryMap &m) { return !m.contains(QStringLiteral("usagePopover")); });
    EXPECT_FALSE(map.contains(QStringLiteral("usagePopover")));

    // The gear in the colours' title row offers the same commands for the selected row, below it.
    session.click(rowOf(colors, 0).center());
    map = mapOnceIt([](const qmtest::GeometryMap &m) { return m.contains(QStringLiteral("colorUsageButton")); });
    const QRect gear = map.value(QStringLiteral("colorUsageButton"));
    ASSERT_TRUE(gear.isValid()) << "no command button over the colours";
    session.click(gear.center());
    map = mapOnceIt([](const qmtest::GeometryMap &m) { return m.contains(QStringLiteral("menuItem_showUsage:")); });
    ASSERT_TRUE(map.contains(QStringLiteral("menuItem_showUsage:"))) << "the gear opened no menu";
    EXPECT_GE(map.value(QStringLiteral("menuItem_showUsage:")).top(), gear.bottom() - 2) << "the menu is not below the gear";
    session.click(map.value(QStringLiteral("menuItem_showUsage:")).center());
    map = mapOnceIt([&boxRows](const qmtest::GeometryMap &m) { return usageRows(m) == boxRows; });
    EXPECT_EQ(usageRows(map), boxRows) << "the gear's Show Usage did not list the red colour's shapes";
    window->terminate();
}

} // namespace
