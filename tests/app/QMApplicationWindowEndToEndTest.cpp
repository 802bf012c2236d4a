// The application window under Xvfb with real X input: a saved document opens in it, the code
// pane shows the code generated from the file, the canvas shows the drawing, the rectangle tool
// drags a rectangle that Ctrl+S saves, and a save through the dialog reopens the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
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

TEST_F(ApplicationWindowTest, OpensASavedDocumentShowsItsCodeAndCanvasAndSavesThroughTheDialog)
{
    // A saved document: one red 120 × 60 rectangle on the first canvas.
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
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
    const QString saved = path(QStringLiteral("box.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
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

    EXPECT_EQ(codePaneText(session, map), expected);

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
    const QRect library = map.value(QStringLiteral("libraryPane"));
    EXPECT_TRUE(redArea(shot, library.intersected(shot.rect())).isEmpty());

    // The rectangle tool drags a rectangle of 30 × 15 from the box's centre up and to the right
    // (inside the canvas, away from the box's edges, which snap); Ctrl+S saves it, and the pane
    // shows the code of what was saved.
    const double zoom = box.width() / 120.0;
    const QRect rectTool = map.value(QStringLiteral("tool_rect"));
    ASSERT_TRUE(rectTool.isValid());
    ASSERT_TRUE(session.click(rectTool.center()));
    QThread::msleep(300);
    const QPoint from = box.center();
    ASSERT_TRUE(session.drag(from, from + QPoint(qRound(30 * zoom), -qRound(15 * zoom))));
    QThread::msleep(500);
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
    EXPECT_NEAR(dragged->rectInCanvasSpace().width(), 30, 2);
    EXPECT_NEAR(dragged->rectInCanvasSpace().height(), 15, 2);
    const QString withRectangle = generatedMainText(saved);
    EXPECT_NE(withRectangle, expected);
    EXPECT_EQ(codePaneText(session, map), withRectangle);
    // Ctrl+A in the pane selected its text, not the graphics: one Ctrl+Z takes the rectangle
    // off the pane again.
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(500);
    EXPECT_EQ(codePaneText(session, map), expected);
    session.key(QStringLiteral("ctrl+shift+z"));
    QThread::msleep(500);
    EXPECT_EQ(codePaneText(session, map), withRectangle);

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
    EXPECT_EQ(codePaneText(session, map), generatedMainText(copy));
    EXPECT_EQ(generatedMainText(copy), withRectangle);
}

} // namespace
