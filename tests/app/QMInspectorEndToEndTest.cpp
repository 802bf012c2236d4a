// The inspector in the application window under Xvfb with real X input: a rectangle selected
// on the canvas shows its width in the inspector; a typed width reaches the canvas, the code
// pane and the undo stack; two rectangles of different widths show an empty field, and a
// typed width sets both; a library colour chosen in the fill pop-up reaches the canvas and
// the code pane, and one undo takes it back; an undo of the width of both empties the field
// again. The window opens after a second one was opened and closed. Each step's canvas is
// compared with the boxes drawn by the test.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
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
#include "library/QMLibrary.h"

namespace {

class InspectorWindowTest : public qmtest::ApplicationWindowTest {
protected:
    // Waits until the inspector shows the part; an empty rectangle when it does not.
    QRect waitForInspectorPart(const QString &name) const { return waitForPart(QStringLiteral("inspector_") + name); }
    QRect waitForWidthField() const { return waitForInspectorPart(QStringLiteral("displayWidth")); }
    void setClipboard(const qmtest::XSession &session, const QString &text) const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(session.environment());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        xclip.waitForFinished(20000);
    }
    // The field's text, copied through the clipboard; "sentinel" when the field is empty.
    QString fieldText(const qmtest::XSession &session, const QRect &field) const
    {
        setClipboard(session, QStringLiteral("sentinel"));
        session.click(field.center());
        session.key(QStringLiteral("ctrl+a"));
        session.key(QStringLiteral("ctrl+c"));
        QThread::msleep(300);
        return qmtest::clipboardText(session);
    }
    void typeWidth(const qmtest::XSession &session, const QRect &field, const QString &width) const
    {
        session.click(field.center());
        QThread::msleep(300);
        session.key(QStringLiteral("ctrl+a"));
        session.type(width);
        session.key(QStringLiteral("Return"));
        QThread::msleep(800);
    }
};

TEST_F(InspectorWindowTest, TypedWidthsReachCanvasCodeAndUndoAndSetEverySelectedRectangle)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 120, 60));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Bar"), qm::Color::rgb(0, 0, 1), qm::Rect(20, -10, 70, 30));
    // A library colour nothing uses yet, unlike any grey or hue of the menu's palettes, and
    // the fill box open.
    const qm::Color mauve = qm::Color::rgb(195 / 255.0, 70 / 255.0, 130 / 255.0);
    document->library()->addLibraryItem(QMColor::colorWithName(QStringLiteral("Mauve"), mauve, document->library()));
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("fill")});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("boxes.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, saved, &map, &window));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    // A loaded machine may take a while to show the canvas.
    QImage shot;
    QRect red, blue;
    QElapsedTimer shown;
    shown.start();
    while ((red.isEmpty() || blue.isEmpty()) && shown.elapsed() < 30000) {
        QThread::msleep(1000);
        shot = session.screenshot();
        red = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
        blue = qmtest::colourArea(shot, canvasArea.intersected(shot.rect()), qRgb(0, 0, 255));
    }
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    const double zoom = red.width() / 120.0;

    // Select the red box on the canvas: its width shows in the inspector.
    session.click(red.center());
    const QRect widthField = waitForWidthField();
    ASSERT_TRUE(widthField.isValid()) << "the inspector shows no width field";
    EXPECT_EQ(fieldText(session, widthField), QStringLiteral("120"));

    // A typed width: the canvas, the code pane and the undo stack follow.
    typeWidth(session, widthField, QStringLiteral("200"));
    QThread::msleep(2000);
    shot = session.screenshot();
    const QRect wider = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    EXPECT_NEAR(wider.width(), 200 * zoom, 3) << "the canvas did not follow";
    EXPECT_NEAR(wider.height(), red.height(), 2);
    const auto boxOfWidth = [&](const QRect &at, double width) {
        return QRect(at.left(), at.top(), int(std::lround(width * zoom)), at.height());
    };
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{boxOfWidth(red, 200), Qt::red}, {blue, Qt::blue}},
                                   "the box 200 wide");
    const QString widened =
        codePaneTextOnce(session, map, [](const QString &text) { return text.contains(QLatin1String("200")); });
    EXPECT_NE(widened, original);
    EXPECT_TRUE(widened.contains(QLatin1String("200"))) << widened.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo step did not take the width back";

    // The fill pop-up offers the library's colours with their swatches: choosing the mauve one
    // colours the box on the canvas and in the code; one undo takes it back.
    const QRect fillPopUp = waitForInspectorPart(QStringLiteral("fill__VAR"));
    ASSERT_TRUE(fillPopUp.isValid()) << "the inspector shows no fill pop-up";
    session.click(fillPopUp.center());
    QThread::msleep(1500);
    shot = session.screenshot();
    const QRgb mauvePixel = qRgb(195, 70, 130);
    const QRect inspectorArea = map.value(QStringLiteral("inspectorPane")).intersected(shot.rect());
    // Within 8 levels: the palettes of the fill menu hold hues and greys near it.
    const QRect swatch = qmtest::colourArea(shot, inspectorArea, mauvePixel, 8);
    ASSERT_FALSE(swatch.isEmpty()) << "the open menu shows no mauve swatch";
    EXPECT_LE(swatch.width(), 24) << "more than the menu's swatch is mauve";
    session.click(swatch.center());
    QThread::msleep(2000);
    shot = session.screenshot();
    const QRect mauveBox = qmtest::colourArea(shot, canvasArea.intersected(shot.rect()), mauvePixel);
    EXPECT_NEAR(mauveBox.width(), red.width(), 3) << "the canvas did not follow the chosen fill";
    EXPECT_TRUE(qmtest::redArea(shot, canvasArea.intersected(shot.rect())).isEmpty());
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{red, QColor(mauvePixel)}, {blue, Qt::blue}}, "the mauve box");
    const QString filled = codePaneTextOnce(
        session, map, [](const QString &text) { return text.contains(QLatin1String("mauve"), Qt::CaseInsensitive); });
    EXPECT_NE(filled, original);
    EXPECT_TRUE(filled.contains(QLatin1String("mauve"), Qt::CaseInsensitive)) << filled.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo step did not take the fill back";
    shot = session.screenshot();
    EXPECT_NEAR(qmtest::redArea(shot, canvasArea.intersected(shot.rect())).width(), red.width(), 3);

    // Both boxes, of different widths: the field is empty, and a typed width sets both.
    // Select All with the canvas focused takes both.
    session.click(red.center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+a"));
    QThread::msleep(800);
    const QRect bothField = waitForWidthField();
    ASSERT_TRUE(bothField.isValid());
    EXPECT_EQ(fieldText(session, bothField), QStringLiteral("sentinel")) << "the field was not empty";
    typeWidth(session, bothField, QStringLiteral("90"));
    session.key(QStringLiteral("ctrl+s"));
    QElapsedTimer timer;
    timer.start();
    std::vector<double> widths;
    while (timer.elapsed() < 20000) {
        widths.clear();
        if (auto reopened = QMDocument::makeDocumentWithContentsOfPath(saved, QMDocument::flatType())) {
            for (const auto &shape : reopened->desks().front()->canvases().front()->rootGroup()->shapes())
                if (const auto *box = dynamic_cast<QMRectangle *>(shape.get()))
                    widths.push_back(box->width());
        }
        if (widths == std::vector<double>{90, 90})
            break;
        QThread::msleep(300);
    }
    EXPECT_EQ(widths, (std::vector<double>{90, 90}));
    shot = session.screenshot();
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{boxOfWidth(red, 90), Qt::red}, {boxOfWidth(blue, 90), Qt::blue}},
                                   "both boxes 90 wide");

    // The field of both hears the boxes change: one undo gives them their widths back, and the
    // field is empty again. The undo is the document's, from the code pane, not the field's own.
    session.click(map.value(QStringLiteral("codeView")).center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(1500);
    shot = session.screenshot();
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{red, Qt::red}, {blue, Qt::blue}}, "both widths undone");
    EXPECT_EQ(fieldText(session, bothField), QStringLiteral("sentinel")) << "the field kept the width undone";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
