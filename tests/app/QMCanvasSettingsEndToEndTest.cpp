// The canvas's settings in the inspector of the application window, under Xvfb with real X
// input: with a canvas selected, its symbol, code export, slicing and grid sections show their
// controls, not their names; the image check box adds the image method to the code pane; the
// slicing picture for left and right insets draws the two cap lines on the canvas (the screen
// is compared with the red canvas the test draws, cut where the lines go) and puts the insets
// into the code; one undo takes the slicing back.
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

namespace {

using CanvasSettingsWindowTest = qmtest::ApplicationWindowTest;

// Pixels of the column band [x - 3, x + 3] inside the area that are not red.
int nonRedPixelsNear(const QImage &shot, const QRect &area, int x)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int dx = -3; dx <= 3; ++dx) {
            const QRgb p = shot.pixel(x + dx, y);
            count += !(qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60);
        }
    return count;
}

TEST_F(CanvasSettingsWindowTest, SlicingAndImageMethodFollowTheInspectorOnCanvasAndInCode)
{
    auto document = QMDocument::makeDocument();
    // A target whose image methods honour cap insets.
    document->setOperatingSystem(2);
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setSize({200, 100});
    // A red canvas, so the cap lines show against it.
    canvas->setBackgroundColor(qm::Color::rgb(1, 0, 0));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("sliced.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {saved}, windowEnvironment());
    ASSERT_TRUE(window);
    const qmtest::GeometryMap map = qmtest::waitForGeometryMap(mapPath());
    ASSERT_FALSE(map.isEmpty()) << window->readAllStandardError().toStdString();
    const quint64 id = session.waitForWindow(QStringLiteral("sliced.qmvd"));
    ASSERT_NE(id, 0u);
    session.focus(id);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    QImage shot = qmtest::screenshotOnceRed(session, canvasArea);
    const QRect red = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_FALSE(red.isEmpty()) << "the canvas never showed";
    const double zoom = red.width() / 200.0;

    // The four canvas sections show their controls, not their names.
    const QRect imageBox = waitForPart(QStringLiteral("inspector_usage_2"));
    ASSERT_TRUE(imageBox.isValid()) << "no image check box in the inspector";
    for (const char *part : {"inspector_isAvailableAsSymbol", "inspector_usage_1", "inspector_scissorsMode", "inspector_gridColor"})
        EXPECT_TRUE(waitForPart(QString::fromLatin1(part)).isValid()) << part;
    const qmtest::GeometryMap shown = qmtest::readGeometryMap(mapPath());
    for (const char *section : {"QMCanvasSymbolInspector", "QMCodeExportInspector", "QMCanvasScissorsInspector", "QMCanvasGridInspector"})
        EXPECT_FALSE(shown.contains(QStringLiteral("inspectorPlaceholder_") + QString::fromLatin1(section))) << section;

    // The image check box: the code pane gains the canvas's image method.
    session.click(imageBox.topLeft() + QPoint(8, imageBox.height() / 2));
    const QString withImage = codePaneTextOnce(session, map, [](const QString &text) { return text.contains(QLatin1String("imageOf")); });
    EXPECT_TRUE(withImage.contains(QLatin1String("imageOf"))) << withImage.toStdString();

    // The second slicing picture (left and right insets): two cap lines 10 points inside the
    // canvas's left and right edges, and the insets in the code.
    const QRect slicing = waitForPart(QStringLiteral("inspector_scissorsMode"));
    ASSERT_TRUE(slicing.isValid());
    const QImage before = session.screenshot();
    session.click(QPoint(slicing.left() + 2 + 30 + 15, slicing.center().y()));
    const QString sliced = codePaneTextOnce(session, map, [](const QString &text) { return text.contains(QLatin1String("CapInsets")); });
    EXPECT_TRUE(sliced.contains(QLatin1String("resizableImageWithCapInsets"))) << sliced.toStdString();
    const int left = red.left() + int(std::lround(10 * zoom)), right = red.left() + int(std::lround(190 * zoom));
    const QRect inside = red.adjusted(2, 2, -2, -2);
    QElapsedTimer timer;
    timer.start();
    do {
        QThread::msleep(300);
        shot = session.screenshot();
    } while ((nonRedPixelsNear(shot, inside, left) == 0 || nonRedPixelsNear(shot, inside, right) == 0) && timer.elapsed() < 20000);
    EXPECT_EQ(nonRedPixelsNear(before, inside, left), 0) << "a line before the slicing was set";
    EXPECT_GT(nonRedPixelsNear(shot, inside, left), 10) << "no left cap line";
    EXPECT_GT(nonRedPixelsNear(shot, inside, right), 10) << "no right cap line";
    // Elsewhere the canvas stays the red box: the test's picture cut at the two lines.
    const int top = inside.top(), height = inside.height();
    qmtest::expectScreenShowsBoxes(shot, canvasArea,
                                   {{QRect(inside.left(), top, left - 4 - inside.left(), height), Qt::red},
                                    {QRect(left + 4, top, right - 4 - (left + 4), height), Qt::red},
                                    {QRect(right + 4, top, inside.right() - (right + 4), height), Qt::red}},
                                   "the red canvas between its cap lines");

    // One undo takes the slicing back: the lines go and the code loses the insets.
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_EQ(codePaneTextOnceItIs(session, map, withImage), withImage) << "one undo did not take the slicing back";
    timer.restart();
    do {
        QThread::msleep(300);
        shot = session.screenshot();
    } while (nonRedPixelsNear(shot, inside, left) != 0 && timer.elapsed() < 20000);
    EXPECT_EQ(nonRedPixelsNear(shot, inside, left), 0);
    EXPECT_NE(withImage, original);
}

} // namespace
