// The live code of a long drawing in the application window under Xvfb with real X input,
// after a second window was opened and closed: a box among 1,200 others straight in the
// canvas, in the middle of their order, is given widths of other lengths in the inspector,
// and each time the code pane shows what a fresh generation of the saved drawing writes and
// the canvas the box as the test draws it, as they do once one undo took the width back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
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

class LiveCodeWindowTest : public qmtest::ApplicationWindowTest {};

TEST_F(LiveCodeWindowTest, WidthsOfOtherLengthsInTheMiddleOfALongDrawingShowInTheCodeAsAFreshGenerationWritesThem)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    QMLibrary &library = *document->library();
    auto grey = QMColor::colorWithName(QStringLiteral("Grey"), qm::Color::rgb(0.6, 0.6, 0.6), &library);
    library.addLibraryItem(grey);
    // Small grey boxes in rows below the red one, half of them drawn before it.
    constexpr int kBoxes = 1200;
    for (int i = 0; i < kBoxes; ++i) {
        if (i == kBoxes / 2)
            qmtest::addFilledBox(*canvas, library, QStringLiteral("Target"), qm::Color::rgb(1, 0, 0), {20, -100, 120, 60});
        auto box = QMRectangle::rectangleWithCanvas(canvas.get());
        box->setName(QStringLiteral("Cell %1").arg(i + 1));
        box->setAnchor(qm::Point(20 + (i % 40) * 4, 10 + (i / 40) * 3));
        box->setFrame(qm::Rect(0, 0, 3, 2));
        box->setFill(grey);
        canvas->rootGroup()->addGraphic(box);
    }
    canvas->setSelection({});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("cells.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);
    ASSERT_GT(original.size(), 200000) << "not a long text";

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, saved, &map, &window));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "the canvas shows no red box";
    const double zoom = red.width() / 120.0;
    // The canvas against the picture the test draws of the red box at that width, once the
    // box's width on the screen is that (the tiles render on workers), or after a while.
    const auto expectRedBoxOfWidth = [&](double width, const std::string &what) {
        const QRect box(red.left(), red.top(), int(std::lround(width * zoom)), red.height());
        QElapsedTimer drawing;
        drawing.start();
        QImage shot = session.screenshot();
        while (std::abs(qmtest::redArea(shot, canvasArea.intersected(shot.rect())).width() - box.width()) > 3
               && drawing.elapsed() < 20000) {
            QThread::msleep(300);
            shot = session.screenshot();
        }
        qmtest::expectScreenShowsBoxes(shot, canvasArea, {{box, Qt::red}}, what.c_str());
    };
    expectRedBoxOfWidth(120, "the drawing as opened");
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "the pane never showed the drawing's code";

    session.click(red.center());
    const QRect widthField = waitForPart(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(widthField.isValid()) << "the inspector shows no width field";
    // Saves the drawing and generates it afresh once the file holds another drawing.
    const auto savedText = [&] {
        const QString held = qmtest::generatedMainText(saved);
        session.key(QStringLiteral("ctrl+s"));
        QString fresh;
        QElapsedTimer saving;
        saving.start();
        do {
            QThread::msleep(500);
            fresh = qmtest::generatedMainText(saved);
        } while (fresh == held && saving.elapsed() < 20000);
        return fresh;
    };
    // Each width changes the length of the box's code, so that the text after it moves.
    std::vector<QString> texts{original};
    for (const QString &width : {QStringLiteral("97.5"), QStringLiteral("130.25"), QStringLiteral("64")}) {
        session.click(widthField.center());
        QThread::msleep(300);
        session.key(QStringLiteral("ctrl+a"));
        session.type(width);
        session.key(QStringLiteral("Return"));
        QThread::msleep(800);
        const QString fresh = savedText();
        ASSERT_NE(fresh, texts.back()) << "width " << width.toStdString() << " was not saved";
        EXPECT_NE(fresh.size(), texts.back().size()) << "width " << width.toStdString();
        EXPECT_EQ(codePaneTextOnceItIs(session, map, fresh), fresh) << "width " << width.toStdString();
        expectRedBoxOfWidth(width.toDouble(), "width " + width.toStdString());
        texts.push_back(fresh);
    }
    // The code pane has the keyboard: the undo is the document's.
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    const QString &before = texts[texts.size() - 2];
    EXPECT_EQ(codePaneTextOnceItIs(session, map, before), before) << "one undo step did not take the last width back";
    expectRedBoxOfWidth(130.25, "the width the undo brought back");

    // Everything deleted and brought back: changes of most of the text, too large to edit into
    // the pane line by line.
    session.click(red.center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+a"));
    QThread::msleep(800);
    session.key(QStringLiteral("Delete"));
    // Gone from the canvas, or after a while.
    QElapsedTimer deleting;
    deleting.start();
    while (!qmtest::redArea(session.screenshot(), canvasArea).isEmpty() && deleting.elapsed() < 30000)
        QThread::msleep(300);
    const QString empty = savedText();
    ASSERT_LT(empty.size(), before.size() / 10) << "the drawing was not deleted";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, empty), empty) << "after deleting everything";
    const QRect wide(red.left(), red.top(), int(std::lround(130.25 * zoom)), red.height());
    qmtest::expectScreenShowsBoxes(session.screenshot(), canvasArea, {{wide, Qt::white}}, "everything deleted");
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, before), before) << "the undo did not bring the drawing back";
    expectRedBoxOfWidth(130.25, "the drawing the undo brought back");
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
