// The colour editor in the application window under Xvfb with real X input: the fill well of a
// selected rectangle opens it, a click in the picker's ramp recolours the canvas and the code
// pane, Escape closes it and one undo brings the colour back; the canvas is compared with the
// box the test draws in each colour.
#include <cstdlib>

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
#include "platform/UserDefaults.h"

namespace {

// Polls screenshots until the area shows the colour; an empty rectangle when it never does.
using ColorEditorWindowTest = qmtest::ApplicationWindowTest;

TEST_F(ColorEditorWindowTest, TheFillWellOpensTheEditorWhosePickerRecoloursCanvasAndCodeUndoneInOneStep)
{
    // The open box is the document's own; the defaults it also sets stay in memory.
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    QMLibrary &library = *document->library();
    auto fill = QMColor::colorWithName(QStringLiteral("Box Fill"), qm::Color::rgb(1, 0, 0), &library);
    library.addLibraryItem(fill);
    auto box = QMRectangle::rectangleWithCanvas(canvas.get());
    box->setName(QStringLiteral("Box"));
    box->setAnchor({40, -120});
    box->setFrame(qm::Rect(0, 0, 140, 80));
    box->setFill(fill);
    canvas->rootGroup()->addGraphic(box);
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    document->setVisibleInspectorBoxes(QMDocument::StringSet{QStringLiteral("fill")});
    const QString saved = path(QStringLiteral("fill.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const quint64 windowId = session.waitForWindow(QStringLiteral("fill\\.qmvd"));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "the canvas shows no red box";

    // Selecting the box shows its fill in the inspector's well; a click opens the colour editor.
    session.click(red.center());
    const QString wellName = QStringLiteral("inspector_fill__VARWell");
    const QRect well = qmtest::waitForGeometryMap(mapPath(), {wellName}).value(wellName);
    ASSERT_FALSE(well.isEmpty()) << "the inspector shows no fill well";
    ASSERT_FALSE(qmtest::waitForColour(session, well, qRgb(255, 0, 0)).isEmpty()) << "the well does not show the fill";
    session.click(well.center());
    const quint64 editor = session.waitForWindow(QStringLiteral("^Color Editor$"));
    ASSERT_NE(editor, 0u) << "no colour editor opened";
    QThread::msleep(1000);
    const QRect popover = session.windowGeometry(editor);
    ASSERT_TRUE(popover.isValid());

    // The ramp's centre: half saturation and half brightness of the fill's red hue. The ramp's
    // top left sits at the popover's border (13) plus the basic panel's place (10, 68).
    const QPoint rampCentre = popover.topLeft() + QPoint(13 + 10 + 90, 13 + 68 + 90);
    session.click(rampCentre);
    const QRgb picked = qRgb(128, 64, 64);
    // Looked for where the box is: the open editor's ramp, over the canvas, shows the colour
    // too, and the canvas's tiles repaint one at a time.
    QRect recoloured;
    QElapsedTimer repaint;
    repaint.start();
    do {
        recoloured = qmtest::waitForColour(session, red.adjusted(-6, -6, 6, 6), picked);
    } while (std::abs(recoloured.width() - red.width()) > 3 && repaint.elapsed() < 30000 && (QThread::msleep(300), true));
    EXPECT_NEAR(recoloured.width(), red.width(), 3) << "the canvas did not take the picked colour";
    QImage shot = session.screenshot();
    EXPECT_TRUE(qmtest::redArea(shot, canvasArea.intersected(shot.rect())).isEmpty()) << "red is still on the canvas";
    // The canvas beside the open editor, against the box the test draws in the picked colour.
    const QRegion beside = QRegion(canvasArea).subtracted(popover.adjusted(-20, -20, 20, 20));
    qmtest::expectScreenShowsBoxes(shot, beside, {{red, QColor(picked)}}, "the picked colour");

    // Escape closes the editor; the code pane shows the new colour, and one undo takes it back.
    session.key(QStringLiteral("Escape"));
    QThread::msleep(800);
    QByteArray visible;
    session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Color Editor$")},
                    &visible);
    EXPECT_TRUE(visible.trimmed().isEmpty()) << "Escape did not close the colour editor";
    const auto namesTheFill = [](const QString &code) {
        return code.contains(QLatin1String("Box Fill")) || code.contains(QLatin1String("boxFill"));
    };
    const QString recolouredCode = codePaneTextOnce(session, map, namesTheFill);
    EXPECT_NE(recolouredCode, original);
    EXPECT_TRUE(namesTheFill(recolouredCode)) << recolouredCode.toStdString();
    // Undo goes to the document window; the canvas is not clicked, which would change the selection.
    session.focus(windowId);
    QThread::msleep(500);
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_FALSE(qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0)).isEmpty()) << "one undo did not bring red back";
    qmtest::expectScreenShowsBoxes(session.screenshot(), canvasArea, {{red, Qt::red}}, "red again");
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo did not take the code back";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
