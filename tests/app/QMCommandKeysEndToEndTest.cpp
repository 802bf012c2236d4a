// The keys of the zoom and of the commands in the window under Xvfb, typed with real X input:
// each reaches its command (the window's map names the zoom and the step Undo would take back),
// and Ctrl+wheel zooms about the pointer.
#include <utility>

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegion>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/CanvasPlacementTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

class CommandKeysEndToEndTest : public ApplicationWindowTest {
protected:
    // The names of the map's lines that begin with the prefix, once the named line is among
    // them (or the last ones read after 30 s).
    QStringList linesOnceThereIs(const QString &prefix, const QString &expected) const
    {
        const GeometryMap map = mapOnceIt([&](const GeometryMap &m) { return m.contains(expected); });
        return linesOf(map, prefix);
    }
    static QStringList linesOf(const GeometryMap &map, const QString &prefix)
    {
        QStringList names;
        for (const QString &name : map.keys())
            if (name.startsWith(prefix))
                names << name;
        return names;
    }
};

// A canvas larger than any window (so that Zoom to Fit gives 25 %) with a red and a blue box
// near its middle.
void saveTwoBoxes(const QString &path)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(2400, 1800));
    const auto red = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Red"), qm::Color::rgb(1, 0, 0),
                                          qm::Rect(0, 0, 120, 80));
    qmtest::placeInCanvasSpace(*red, qm::Rect(1060, 860, 120, 80));
    const auto blue = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Blue"),
                                           qm::Color::rgb(0, 0, 1), qm::Rect(0, 0, 100, 80));
    // Off the pixel grid, so that Sharpen has something to do.
    qmtest::placeInCanvasSpace(*blue, qm::Rect(1240.3, 860.4, 100, 80));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    desk->setSelectedCanvases(selected);
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

TEST_F(CommandKeysEndToEndTest, EachKeyReachesItsCommandAndControlWheelZoomsAboutThePointer)
{
    const QString file = path(QStringLiteral("keys.qmvd"));
    saveTwoBoxes(file);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1280, 800});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window));
    const QRect canvasView = map.value(QStringLiteral("canvasView"));
    ASSERT_TRUE(canvasView.isValid());

    struct Step {
        const char *keys;
        const char *prefix;         // the map's lines the step changes
        const char *expected;       // the line that shows the command ran
        const char *menu = nullptr; // instead of keys: the menu bar's menu and its items, by "/"
    };
    const Step steps[] = {
        {"ctrl+0", "canvasZoom_", "canvasZoom_25"},
        {"ctrl+1", "canvasZoom_", "canvasZoom_100"},
        {"ctrl+equal", "canvasZoom_", "canvasZoom_200"},
        {"ctrl+minus", "canvasZoom_", "canvasZoom_100"},
        {"ctrl+a", "undoTitle_", "undoTitle_Undo"},
        {"ctrl+g", "undoTitle_", "undoTitle_Undo_Group_Selection"},
        {"shift+h", "undoTitle_", "undoTitle_Undo_Flip_Horizontally"}, // as its menu item and button
        {"ctrl+z", "undoTitle_", "undoTitle_Undo_Group_Selection"},
        {"ctrl+shift+z", "undoTitle_", "undoTitle_Undo_Flip_Horizontally"},
        {"ctrl+shift+g", "undoTitle_", "undoTitle_Undo_Ungroup_Selection"},
        {"ctrl+alt+u", "undoTitle_", "undoTitle_Undo_Boolean_Operation"},
        {"ctrl+z", "undoTitle_", "undoTitle_Undo_Ungroup_Selection"},
        {"shift+v", "undoTitle_", "undoTitle_Undo_Flip_Vertically"},
        {nullptr, "undoTitle_", "undoTitle_Undo_Sharpen", "Object/Sharpen"},
    };
    for (const Step &step : steps) {
        if (step.menu) {
            QStringList path = QString::fromLatin1(step.menu).split(QLatin1Char('/'));
            const QString menu = path.takeFirst();
            choose(session, menu, path);
            ASSERT_FALSE(HasFatalFailure()) << step.menu;
        } else {
            ASSERT_TRUE(session.key(QString::fromLatin1(step.keys))) << step.keys;
        }
        const QStringList lines =
            linesOnceThereIs(QString::fromLatin1(step.prefix), QString::fromLatin1(step.expected));
        EXPECT_TRUE(lines.contains(QString::fromLatin1(step.expected)))
            << (step.menu ? step.menu : step.keys) << ": " << lines.join(' ').toStdString();
    }

    // Ctrl+wheel over the red box at 100 %: one step in, about the pointer, keeps the box's point
    // under the pointer, so the box's corner moves away from the pointer by twice the distance.
    session.mouseMove(canvasView.bottomRight() - QPoint(5, 5));
    QElapsedTimer timer;
    timer.start();
    QRect red = qmtest::waitForColour(session, canvasView.adjusted(2, 2, -2, -2), qRgb(255, 0, 0));
    // Where the box stays: the view may still settle from the steps before, and a box seen
    // off by two pixels puts the zoomed one off by four.
    for (QRect seen; seen != red && timer.elapsed() < 30000;) {
        QThread::msleep(300);
        seen = std::exchange(red, qmtest::colourArea(session.screenshot(), canvasView.adjusted(2, 2, -2, -2), qRgb(255, 0, 0)));
    }
    ASSERT_TRUE(red.width() > 100 && red.height() > 60) << "the red box at 100 %";
    const QPoint pointer = red.topLeft() + QPoint(20, 16);
    ASSERT_TRUE(session.mouseMove(pointer));
    session.keyDown(QStringLiteral("ctrl"));
    session.click(pointer, 4);
    session.keyUp(QStringLiteral("ctrl"));
    EXPECT_TRUE(linesOnceThereIs(QStringLiteral("canvasZoom_"), QStringLiteral("canvasZoom_200"))
                    .contains(QStringLiteral("canvasZoom_200")));
    // Until the zoomed box shows the same in two screenshots: a loaded machine may catch the
    // view between its zoom and its scroll.
    QRect zoomed, before;
    timer.start();
    do {
        QThread::msleep(300);
        before = zoomed;
        zoomed = qmtest::colourArea(session.screenshot(), canvasView.adjusted(2, 2, -2, -2), qRgb(255, 0, 0));
    } while ((zoomed.width() < 200 || zoomed != before) && timer.elapsed() < 30000);
    EXPECT_NEAR(zoomed.width(), 2 * red.width(), 4);
    EXPECT_NEAR(zoomed.left(), pointer.x() - 40, 3);
    EXPECT_NEAR(zoomed.top(), pointer.y() - 32, 3);
    // The screen against the box drawn where a zoom about the pointer puts it.
    const QRect expected(pointer - QPoint(40, 32), 2 * red.size());
    qmtest::expectScreenShowsBoxes(session.screenshot(), QRegion(expected.adjusted(-20, -20, 20, 20)),
                                   {{expected, QColor(255, 0, 0)}}, "the red box zoomed about the pointer");

    // Last, as the view moves to the new canvas.
    choose(session, QStringLiteral("Arrange"), {QStringLiteral("Canvas"), QStringLiteral("New")});
    EXPECT_TRUE(linesOnceThereIs(QStringLiteral("undoTitle_"), QStringLiteral("undoTitle_Undo_New_Canvas"))
                    .contains(QStringLiteral("undoTitle_Undo_New_Canvas")));
}

} // namespace
