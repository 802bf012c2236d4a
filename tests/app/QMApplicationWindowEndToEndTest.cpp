// The application window under Xvfb with real X input: a saved document opens in it, the code
// pane shows the code generated from the file, the canvas shows the drawing, the rectangle tool
// drags a rectangle that Ctrl+S saves, and a save through the dialog reopens the same.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "app/QMApplicationMain.h"
#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMGeneratedCode.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;
using qmtest::generatedMainText;
using qmtest::redArea;
using qmtest::waitForGeometryMap;


// The canvas's background in the fixture: pale blue, told apart from the desk and the box.
const qm::Color kCanvasBackground = qm::Color::rgb(0.75, 0.85, 1.0);

QRgb rgbOf(const qm::Color &color)
{
    return qRgb(qRound(color.red * 255), qRound(color.green * 255), qRound(color.blue * 255));
}

bool isNear(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Where the pixels of the colour are inside the area; empty when there are none.
QRect areaOfColor(const QImage &shot, const QRect &area, QRgb color)
{
    QRect found;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isNear(shot.pixel(x, y), color))
                found |= QRect(x, y, 1, 1);
    return found;
}

// Positions that tell a drawn rectangle from its surroundings: its inside away from the edge
// (stroke, selection handles) and a ring around it beyond the handles, within the canvas.
std::vector<QPoint> insideAndAround(const QRect &rectangle, const QRect &canvas)
{
    std::vector<QPoint> positions;
    const QRect inside = rectangle.adjusted(6, 6, -6, -6);
    const QRect ringInner = rectangle.adjusted(-10, -10, 10, 10);
    const QRect ringOuter = rectangle.adjusted(-16, -16, 16, 16);
    for (int y = ringOuter.top(); y <= ringOuter.bottom(); y += 2)
        for (int x = ringOuter.left(); x <= ringOuter.right(); x += 2) {
            const QPoint p(x, y);
            if (inside.contains(p) || (!ringInner.contains(p) && canvas.contains(p)))
                positions.push_back(p);
        }
    return positions;
}

// The positions at which the screenshot differs from the picture.
std::vector<QPoint> differences(const QImage &shot, const QImage &picture, const std::vector<QPoint> &positions)
{
    std::vector<QPoint> differing;
    for (const QPoint &p : positions)
        if (!shot.rect().contains(p) || !isNear(shot.pixel(p), picture.pixel(p)))
            differing.push_back(p);
    return differing;
}


// A saved document: one red 120 × 60 rectangle on a pale blue canvas of 400 × 300.
void saveBoxDocument(const QString &saved)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setSize(qm::Size(400, 300));
    canvas->setBackgroundColor(kCanvasBackground);
    auto red = QMColor::colorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0), document->library());
    document->library()->addLibraryItem(red);
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setName(QStringLiteral("Box"));
    rectangle->setAnchor(qm::Point(20, -100));
    rectangle->setFrame(qm::Rect(0, 0, 120, 60));
    rectangle->setFill(red);
    canvas->rootGroup()->addGraphic(rectangle);
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
}

std::size_t shapeCountOnDisk(const QString &path)
{
    auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
    return document ? document->desks().front()->canvases().front()->rootGroup()->shapes().size() : 0;
}

TEST_F(ApplicationWindowTest, OpensASavedDocumentShowsItsCodeAndCanvasAndSavesThroughTheDialog)
{
    const QString saved = path(QStringLiteral("box.qmvd"));
    saveBoxDocument(saved);
    ASSERT_FALSE(HasFatalFailure());
    const QString expected = generatedMainText(saved);
    ASSERT_TRUE(expected.contains(QLatin1String("120")) || expected.contains(QLatin1String("60"))) << expected.toStdString();

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {saved}, windowEnvironment());
    ASSERT_TRUE(window);
    GeometryMap map = waitForGeometryMap(mapPath());
    ASSERT_FALSE(map.isEmpty()) << "no geometry map; the window said: "
                                << window->readAllStandardError().toStdString();
    const quint64 id = session.waitForWindow(QStringLiteral("box.qmvd"));
    ASSERT_NE(id, 0u);
    session.focus(id);
    QThread::msleep(1000);

    EXPECT_EQ(codePaneTextOnceItIs(session, map, expected), expected);

    // The canvas shows the rectangle, 2:1 as drawn, and nothing red outside the canvas view.
    // The canvas draws its tiles on workers: give them a moment.
    QThread::msleep(3000);
    const QImage shot = session.screenshot();
    if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT"))
        shot.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT"));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect box = redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_FALSE(box.isEmpty()) << "no red rectangle on the canvas";
    EXPECT_NEAR(double(box.width()) / box.height(), 2.0, 0.1) << box.width() << "x" << box.height();
    // The library pane shows no red but the colour list's swatch of the fill colour and the object
    // browser's thumbnail of the rectangle.
    QImage withoutRedParts = shot;
    {
        QPainter painter(&withoutRedParts);
        for (const char *part : {"colorOutlineView", "objectBrowser"})
            painter.fillRect(map.value(QLatin1String(part)), Qt::white);
    }
    const QRect library = map.value(QStringLiteral("libraryPane"));
    EXPECT_TRUE(redArea(withoutRedParts, library.intersected(shot.rect())).isEmpty());

    // The rectangle tool drags a rectangle of 80 × 40 pixels up and to the right on the empty
    // part of the canvas, away from the box and the canvas's edges (both snap).
    const double zoom = box.width() / 120.0;
    const QRect canvasOnScreen = areaOfColor(shot, canvasArea, rgbOf(kCanvasBackground)) | box;
    ASSERT_GT(canvasOnScreen.width(), 200) << "the canvas's background is not on the screen";
    const QSize drag(80, 40);
    QRect dragArea;
    for (int y = canvasOnScreen.top() + 30 + drag.height(); y < canvasOnScreen.bottom() - 30 && dragArea.isNull(); y += 10)
        for (int x = canvasOnScreen.left() + 30; x < canvasOnScreen.right() - 30 - drag.width(); x += 10) {
            const QRect candidate(QPoint(x, y - drag.height()), drag);
            if (canvasOnScreen.adjusted(30, 30, -30, -30).contains(candidate)
                && !box.adjusted(-30, -30, 30, 30).intersects(candidate)) {
                dragArea = candidate;
                break;
            }
        }
    ASSERT_FALSE(dragArea.isNull()) << "no room on the canvas beside the box";
    const QRect rectTool = map.value(QStringLiteral("tool_rect"));
    ASSERT_TRUE(rectTool.isValid());
    ASSERT_TRUE(session.click(rectTool.center()));
    QThread::msleep(300);
    ASSERT_TRUE(session.drag(dragArea.bottomLeft(), dragArea.topRight()));
    QThread::msleep(1500);
    QImage withDrawn = session.screenshot();
    session.key(QStringLiteral("ctrl+s"));
    QElapsedTimer saving;
    saving.start();
    std::shared_ptr<QMDocument> drawn;
    while (saving.elapsed() < 20000) {
        drawn = QMDocument::makeDocumentWithContentsOfPath(saved, QMDocument::flatType());
        if (drawn && drawn->desks().front()->canvases().front()->rootGroup()->shapes().size() == 2)
            break;
        QThread::msleep(300);
    }
    ASSERT_TRUE(drawn);
    const auto shapes = drawn->desks().front()->canvases().front()->rootGroup()->shapes();
    ASSERT_EQ(shapes.size(), 2u) << "the dragged rectangle was not saved";
    const auto *dragged = dynamic_cast<QMRectangle *>(shapes.back().get());
    ASSERT_TRUE(dragged);
    EXPECT_NEAR(dragged->rectInCanvasSpace().width(), drag.width() / zoom, 2);
    EXPECT_NEAR(dragged->rectInCanvasSpace().height(), drag.height() / zoom, 2);

    // The screen against a picture of what should be there: the box, the canvas's background
    // and the new rectangle in the fill it was given, compared inside the rectangle and around it.
    const auto *fill = dynamic_cast<const QMColor *>(dragged->fill().get());
    ASSERT_TRUE(fill) << "the new rectangle's fill is no colour";
    QImage picture(withDrawn.size(), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        painter.fillRect(canvasOnScreen, QColor(rgbOf(kCanvasBackground)));
        painter.fillRect(box, Qt::red);
    }
    const QImage withoutRectangle = picture;
    QPainter(&picture).fillRect(dragArea, QColor(rgbOf(fill->nsColor())));
    const std::vector<QPoint> positions = insideAndAround(dragArea, canvasOnScreen);
    ASSERT_GT(positions.size(), 500u);
    if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT")) {
        withDrawn.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral(".drawn.png"));
        picture.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral(".expected.png"));
    }
    // The canvas draws its tiles on workers, which a loaded machine delays: look again for a while.
    const auto screenOnceItShows = [&session, &positions](const QImage &expectedPicture) {
        QElapsedTimer waiting;
        waiting.start();
        QImage screen = session.screenshot();
        while (!differences(screen, expectedPicture, positions).empty() && waiting.elapsed() < 20000) {
            QThread::msleep(500);
            screen = session.screenshot();
        }
        return screen;
    };
    withDrawn = screenOnceItShows(picture);
    const std::vector<QPoint> differing = differences(withDrawn, picture, positions);
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << positions.size() << " positions differ, first at "
                                   << differing.front().x() << "," << differing.front().y();
    // Drawn where the drag was, not merely somewhere: without it the picture does not match.
    EXPECT_FALSE(differences(withDrawn, withoutRectangle, positions).empty());
    const QString withRectangle = generatedMainText(saved);
    EXPECT_NE(withRectangle, expected);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, withRectangle), withRectangle);
    // Ctrl+A in the pane selected its text, not the graphics: one Ctrl+Z takes the rectangle
    // off the pane again.
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(500);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, expected), expected);
    EXPECT_TRUE(differences(screenOnceItShows(withoutRectangle), withoutRectangle, positions).empty())
        << "the undone rectangle is still on the canvas";
    session.key(QStringLiteral("ctrl+shift+z"));
    QThread::msleep(500);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, withRectangle), withRectangle);

    // Save As through the dialog, then start again on the new file.
    const QString copy = path(QStringLiteral("copy.qmvd"));
    session.key(QStringLiteral("ctrl+shift+s"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Save$"), copy)) << "no save dialog";
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(copy) && timer.elapsed() < 20000)
        QThread::msleep(200);
    ASSERT_TRUE(QFile::exists(copy)) << "the save dialog wrote no file";
    window->terminate();
    window->waitForFinished(10000);

    QFile::remove(mapPath());
    QProcess *again = session.start(QStringLiteral(QM_PROGRAM), {copy}, windowEnvironment());
    ASSERT_TRUE(again);
    map = waitForGeometryMap(mapPath());
    ASSERT_FALSE(map.isEmpty());
    const quint64 reopened = session.waitForWindow(QStringLiteral("copy.qmvd"));
    ASSERT_NE(reopened, 0u);
    session.focus(reopened);
    QThread::msleep(1000);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, generatedMainText(copy)), generatedMainText(copy));
    EXPECT_EQ(generatedMainText(copy), withRectangle);
}

// Closing and quitting with a change not saved, answered from the keyboard as a user would:
// Escape cancels, D does not save, Return saves.
TEST_F(ApplicationWindowTest, ClosingOrQuittingWithUnsavedChangesAsksAndFollowsTheAnswer)
{
    const QString saved = path(QStringLiteral("asked.qmvd"));
    saveBoxDocument(saved);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();

    // Starts the window on the file and drags a rectangle across the box's centre.
    const auto launchAndDraw = [&]() -> QProcess * {
        GeometryMap map;
        QProcess *window = launchWindow(session, saved, &map);
        if (!window)
            return nullptr;
        // The canvas draws once the file is read and its tiles are rendered: wait for the box.
        QRect box;
        QElapsedTimer shown;
        shown.start();
        while (box.isEmpty() && shown.elapsed() < 30000) {
            QThread::msleep(500);
            box = redArea(session.screenshot(), map.value(QStringLiteral("canvasView")));
        }
        if (box.isEmpty() || !session.click(map.value(QStringLiteral("tool_rect")).center()))
            return nullptr;
        QThread::msleep(300);
        session.drag(box.center(), box.center() + QPoint(30, -15));
        QThread::msleep(500);
        return window;
    };
    const auto answer = [&](const QString &command, const QString &key) {
        // Without a window manager nothing takes the focus back when an alert closes.
        session.focus(session.waitForWindow(QStringLiteral("asked.qmvd")));
        session.key(command);
        const quint64 alert = session.waitForWindow(QStringLiteral("^Unsaved Changes$"));
        if (!alert)
            return false;
        session.focus(alert);
        return session.key(key);
    };
    // Ended by itself, not by a crash.
    const auto ends = [](QProcess *window) {
        const bool ended = window->waitForFinished(20000) && window->exitStatus() == QProcess::NormalExit;
        if (window->exitCode() != 0)
            std::fprintf(stderr, "the window ended with %d: %s\n", window->exitCode(),
                         window->readAllStandardError().right(3000).constData());
        return ended;
    };

    QProcess *window = launchAndDraw();
    ASSERT_TRUE(window) << "the window did not show the box";
    ASSERT_TRUE(answer(QStringLiteral("ctrl+w"), QStringLiteral("Escape"))) << "no question on closing";
    QThread::msleep(1000);
    EXPECT_EQ(window->state(), QProcess::Running) << "Cancel keeps the window";
    EXPECT_NE(session.waitForWindow(QStringLiteral("asked.qmvd"), 2000), 0u);
    ASSERT_TRUE(answer(QStringLiteral("ctrl+w"), QStringLiteral("d")));
    EXPECT_TRUE(ends(window)) << "Don't Save closes the last window, which ends the program";
    EXPECT_EQ(shapeCountOnDisk(saved), 1u);

    window = launchAndDraw();
    ASSERT_TRUE(window);
    ASSERT_TRUE(answer(QStringLiteral("ctrl+q"), QStringLiteral("Return"))) << "no question on quitting";
    EXPECT_TRUE(ends(window));
    EXPECT_EQ(shapeCountOnDisk(saved), 2u) << "Save wrote the rectangle";
}

// The window keeps its zoom and scroll position for the file: zoomed in and scrolled with the
// keyboard and the wheel, closed and opened again, its canvas looks as it did.
TEST_F(ApplicationWindowTest, ReopeningAFileShowsItsCanvasAsItWasLeft)
{
    const QString saved = path(QStringLiteral("kept.qmvd"));
    saveBoxDocument(saved);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();

    // The canvas view's picture with the pointer parked on the empty library pane.
    QPoint parking;
    const auto launch = [&](QRect *canvas) -> QProcess * {
        GeometryMap map;
        QProcess *window = launchWindow(session, saved, &map);
        if (!window)
            return nullptr;
        *canvas = map.value(QStringLiteral("canvasView"));
        parking = map.value(QStringLiteral("libraryPane")).center();
        QThread::msleep(2000);
        return window;
    };
    const auto canvasPicture = [&](const QRect &canvas) {
        session.mouseMove(parking);
        QThread::msleep(1500);
        return session.screenshot(canvas);
    };
    const auto differingShare = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size() || a.isNull())
            return 1.0;
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += !isNear(a.pixel(x, y), b.pixel(x, y));
        return double(differing) / (a.width() * a.height());
    };

    QRect canvas;
    QProcess *window = launch(&canvas);
    ASSERT_TRUE(window);
    const QImage opened = canvasPicture(canvas);
    session.key(QStringLiteral("ctrl+plus"));
    session.mouseMove(canvas.center());
    for (int step = 0; step < 3; ++step)
        session.xdotool({QStringLiteral("click"), QStringLiteral("5")});
    const QImage left = canvasPicture(canvas);
    ASSERT_GT(differingShare(opened, left), 0.05) << "zooming and scrolling changed nothing";
    session.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(window->waitForFinished(20000)) << "closing a window without changes asked something";

    QRect again;
    ASSERT_TRUE(launch(&again));
    ASSERT_EQ(again, canvas);
    const QImage reopened = canvasPicture(again);
    if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT")) {
        left.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral(".left.png"));
        reopened.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QStringLiteral(".reopened.png"));
    }
    EXPECT_LT(differingShare(left, reopened), 0.002);
}

} // namespace
