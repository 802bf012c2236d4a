// The library pane in the application window under Xvfb with real X input: a double click on
// the empty part of the colour list adds a colour whose row shows its swatch; two colour rows
// dragged onto the gradient list make a gradient of them; one undo takes it away again, and
// the code pane keeps the canvas's code throughout. Deleting the box's colour asks first, then
// takes the colour out of its list and out of the code until undone.
#include <gtest/gtest.h>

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

} // namespace
