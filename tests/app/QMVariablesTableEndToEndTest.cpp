// The library pane's variables table in the application window under Xvfb with real X input:
// dragging a variable's number box up widens the box bound to it, and deleting the variable with
// the delete key asks first in a sheet; Delete removes it, and the canvas, the code pane and
// undo follow.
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
#include "library/QMVariable.h"

namespace {

using VariablesTableWindowTest = qmtest::ApplicationWindowTest;

// The red box's width on the screen once it differs from `from` by more than 3 (or, with
// `equal`, once it is within 3 of it); the last width seen after 30 s.
int redWidthOnce(const qmtest::XSession &session, const QRect &area, int from, bool equal)
{
    QElapsedTimer timer;
    timer.start();
    int width = 0;
    do {
        const QImage shot = session.screenshot();
        width = qmtest::redArea(shot, area.intersected(shot.rect())).width();
        if ((std::abs(width - from) <= 3) == equal)
            break;
        QThread::msleep(300);
    } while (timer.elapsed() < 30000);
    return width;
}

bool mapHasOnce(const QString &mapPath, const QString &part, bool present)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (qmtest::readGeometryMap(mapPath).contains(part) == present)
            return true;
        QThread::msleep(300);
    } while (timer.elapsed() < 30000);
    return false;
}

TEST_F(VariablesTableWindowTest, ANumberBoxDragsItsValueAndDeletingTheUsedVariableAsksFirst)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    const auto addBox = [&](const QString &name, const qm::Color &colour, double bottom, double height) {
        auto fill = QMColor::colorWithName(name + QStringLiteral(" Fill"), colour, document->library());
        document->library()->addLibraryItem(fill);
        auto box = QMRectangle::rectangleWithCanvas(canvas.get());
        box->setName(name);
        box->setAnchor({30, bottom});
        box->setFrame(qm::Rect(0, 0, 100, height));
        box->setFill(fill);
        canvas->rootGroup()->addGraphic(box);
        return box;
    };
    // On the 240 × 120 canvas (y up from its top edge): the reference 10 to 45 points below the
    // top, the bound box 55 to 110; both 100 wide, 30 from the left edge.
    addBox(QStringLiteral("Ref"), qm::Color::rgb(0, 0, 1), -45, 35);
    auto box = addBox(QStringLiteral("Box"), qm::Color::rgb(1, 0, 0), -110, 55);
    auto spread = QMVariable::variableWithName(QStringLiteral("Spread"), QMVariableKindNumber, document->library());
    document->library()->addLibraryItem(spread);
    spread->setDoubleValue(120);
    box->useVariable(spread, QStringLiteral("displayWidth"));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("spread.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);
    ASSERT_TRUE(original.contains(QLatin1String("spread"))) << original.toStdString();

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect field = waitForPart(QStringLiteral("variableValue0_1"));
    ASSERT_TRUE(field.isValid()) << "the variables table shows no number box";
    const QRect blue = qmtest::waitForColour(session, canvasArea, qRgb(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty());
    const double zoom = blue.width() / 100.0;
    const int bound = redWidthOnce(session, canvasArea, int(std::lround(120 * zoom)), true);
    ASSERT_NEAR(bound, 120 * zoom, 3) << "the box does not follow its variable";

    // Dragging the box up raises the value: the bound box widens; one undo narrows it again.
    session.mouseMove(field.center());
    QThread::msleep(300);
    session.mouseDown();
    for (int step = 1; step <= 10; ++step) {
        session.mouseMove(field.center() - QPoint(0, 3 * step));
        QThread::msleep(80);
    }
    session.mouseUp();
    const int wider = redWidthOnce(session, canvasArea, bound, false);
    EXPECT_GT(wider, bound + 3) << "dragging the number box changed nothing";
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_NEAR(redWidthOnce(session, canvasArea, bound, true), bound, 3) << "undo did not restore the value";

    // The delete key on the selected row opens the sheet; Delete removes the variable.
    const QRect row = waitForPart(QStringLiteral("variableRow0"));
    session.click(row.topLeft() + QPoint(20, row.height() / 2));
    QThread::msleep(500);
    session.key(QStringLiteral("Delete"));
    const QRect remove = waitForPart(QStringLiteral("deleteSheetDelete"));
    ASSERT_TRUE(remove.isValid()) << "no sheet asked before deleting a used variable";
    EXPECT_TRUE(map.contains(QStringLiteral("variableConnection0")) ||
                mapHasOnce(mapPath(), QStringLiteral("variableConnection0"), true))
        << "the variable went before the sheet was answered";
    session.click(remove.center());
    EXPECT_TRUE(mapHasOnce(mapPath(), QStringLiteral("variableConnection0"), false)) << "the row stayed";
    EXPECT_TRUE(mapHasOnce(mapPath(), QStringLiteral("deleteSheetDelete"), false)) << "the sheet stayed";
    // The box keeps a width of its own: the screen shows both boxes as the test draws them, the
    // red one 45 points below the blue one.
    const QImage shot = qmtest::screenshotOnceRed(session, canvasArea);
    const QRect red = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_GT(red.width(), 10);
    const QPoint below = blue.topLeft() + QPoint(0, int(std::lround(45 * zoom)));
    qmtest::expectScreenShowsBoxes(
        shot, QRegion(canvasArea),
        {{blue, QColor(0, 0, 255)}, {QRect(below, QSize(red.width(), int(std::lround(55 * zoom)))), QColor(255, 0, 0)}},
        "after the delete");
    const QString without = codePaneTextOnce(session, map, [](const QString &text) {
        return !text.isEmpty() && !text.contains(QLatin1String("spread"));
    });
    EXPECT_FALSE(without.contains(QLatin1String("spread"))) << without.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(mapHasOnce(mapPath(), QStringLiteral("variableConnection0"), true)) << "undo did not bring it back";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "undo did not bring the binding back";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
