// The image fill's section in the application window, under Xvfb with real X input: a rectangle
// filled once with a green picture is selected on the canvas; its image fill section shows its
// placement and offset fields, not its name; an X offset typed there moves the picture on the
// canvas (compared with the boxes the test draws) and the code pane shows the code of the same
// document edited through the model; one undo puts the picture and the code back.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "platform/qt/QtImage.h"

namespace {

using FillPatternWindowTest = qmtest::ApplicationWindowTest;

QRect greenArea(const QImage &shot, const QRect &area)
{
    return qmtest::colourArea(shot, area.intersected(shot.rect()), qRgb(0, 255, 0));
}

TEST_F(FillPatternWindowTest, TypedImageOffsetMovesThePictureOnCanvasAndInCode)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    QMLibrary *library = document->library();
    QImage pixels(50, 40, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(0, 255, 0));
    auto picture = QMImage::imageWithName(QStringLiteral("Lawn"), library);
    picture->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 1));
    library->addLibraryItem(picture);
    auto frame = QMRectangle::rectangleWithCanvas(canvas.get());
    frame->setName(QStringLiteral("Frame"));
    frame->setAnchor({20, -100});
    frame->setFrame(qm::Rect(0, 0, 150, 70));
    frame->setFill(picture);
    frame->setFillPatternType(0);
    canvas->rootGroup()->addGraphic(frame);
    // A blue bar measures the zoom.
    auto blueFill = QMColor::colorWithName(QStringLiteral("Bar Fill"), qm::Color::rgb(0, 0, 1), library);
    library->addLibraryItem(blueFill);
    auto bar = QMRectangle::rectangleWithCanvas(canvas.get());
    bar->setName(QStringLiteral("Bar"));
    bar->setAnchor({20, -10});
    bar->setFrame(qm::Rect(0, 0, 70, 30));
    bar->setFill(blueFill);
    canvas->rootGroup()->addGraphic(bar);
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("fill")});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("lawn.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);
    // The oracle: the same document with the offset set through the model.
    frame->setDisplayFillPatternOffsetX(40);
    const QString movedPath = path(QStringLiteral("moved.qmvd"));
    ASSERT_TRUE(document->saveToPath(movedPath, QMDocument::flatType()));
    const QString moved = qmtest::generatedMainText(movedPath);
    ASSERT_NE(moved, original);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    ASSERT_FALSE(qmtest::waitForColour(session, canvasArea, qRgb(0, 0, 255)).isEmpty()) << "the canvas never showed";
    QImage shot = session.screenshot();
    const QRect green = greenArea(shot, canvasArea);
    const QRect blue = qmtest::colourArea(shot, canvasArea.intersected(shot.rect()), qRgb(0, 0, 255));
    ASSERT_FALSE(green.isEmpty()) << "no picture on the canvas";
    const double zoom = blue.width() / 70.0;
    EXPECT_NEAR(green.width(), 50 * zoom, 3);

    // Selecting the rectangle shows the image fill section's controls, not section names.
    session.click(green.center());
    const QRect offsetX = waitForPart(QStringLiteral("inspector_displayFillPatternOffsetX"));
    ASSERT_TRUE(offsetX.isValid()) << "the inspector shows no image offset";
    EXPECT_TRUE(waitForPart(QStringLiteral("inspector_fillPatternType")).isValid());
    const qmtest::GeometryMap shown = qmtest::readGeometryMap(mapPath());
    // Sections whose controls are built elsewhere may still show their names; none of these.
    const QStringList builtElsewhere = {QStringLiteral("QMIdentityInspector"), QStringLiteral("QMCornersInspector")};
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (!it.key().startsWith(QStringLiteral("inspectorPlaceholder_")))
            continue;
        const QString section = it.key().mid(int(qstrlen("inspectorPlaceholder_")));
        EXPECT_TRUE(builtElsewhere.contains(section)) << "placeholder: " << section.toStdString();
    }

    // Typed 40: the picture moves 40 points right, the bar stays.
    session.click(offsetX.center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("40"));
    session.key(QStringLiteral("Return"));
    const QRect target = green.translated(int(std::lround(40 * zoom)), 0);
    QElapsedTimer timer;
    timer.start();
    QRect now;
    do {
        QThread::msleep(300);
        shot = session.screenshot();
        now = greenArea(shot, canvasArea);
    } while (std::abs(now.left() - target.left()) > 2 && timer.elapsed() < 20000);
    EXPECT_NEAR(now.left(), target.left(), 2) << "the picture did not move";
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{target, Qt::green}, {blue, Qt::blue}}, "the moved picture");
    EXPECT_EQ(codePaneTextOnceItIs(session, map, moved), moved) << "the code pane did not follow";

    // One undo takes the offset back, on the canvas and in the code.
    session.key(QStringLiteral("ctrl+z"));
    timer.restart();
    do {
        QThread::msleep(300);
        shot = session.screenshot();
        now = greenArea(shot, canvasArea);
    } while (std::abs(now.left() - green.left()) > 2 && timer.elapsed() < 20000);
    EXPECT_NEAR(now.left(), green.left(), 2) << "one undo did not move the picture back";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo did not take the code back";
}

} // namespace
