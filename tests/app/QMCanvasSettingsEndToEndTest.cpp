// The canvas's settings in the inspector of the application window, under Xvfb with real X
// input: with a canvas selected, its symbol, code export, slicing, background, grid and guides
// sections show their controls, not their names; with the image check box on, the slicing
// picture for left and right insets draws the two cap lines on the canvas (the screen is
// compared with the blue canvas the test draws, cut where the lines go) and puts the insets
// into the Stylebook's code; one undo takes the slicing back.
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

// Pixels of the column band [x - 3, x + 3] and the rows that differ between the two shots.
int changedPixelsNear(const QImage &before, const QImage &after, int x, int top, int bottom)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int dx = -3; dx <= 3; ++dx)
            count += before.pixel(x + dx, y) != after.pixel(x + dx, y);
    return count;
}

TEST_F(CanvasSettingsWindowTest, SlicingAndImageMethodFollowTheInspectorOnCanvasAndInCode)
{
    auto document = QMDocument::makeDocument();
    // A target whose Stylebook wraps images with cap insets.
    document->setOperatingSystem(2);
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setSize({200, 100});
    // A blue canvas, so the reddish cap lines show against it.
    canvas->setBackgroundColor(qm::Color::rgb(0, 0, 1));
    document->setVisibleInspectorBoxes(
        QSet<QString>{QStringLiteral("codeExport"), QStringLiteral("background"), QStringLiteral("guides")});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("sliced.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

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
    const QRect blue = qmtest::waitForColour(session, canvasArea, qRgb(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty()) << "the canvas never showed";
    const double zoom = blue.width() / 200.0;

    // The canvas sections show their controls, not their names.
    const QRect imageBox = waitForPart(QStringLiteral("inspector_usage_2"));
    ASSERT_TRUE(imageBox.isValid()) << "no image check box in the inspector";
    for (const char *part : {"inspector_isAvailableAsSymbol", "inspector_usage_1", "inspector_scissorsMode", "inspector_gridColor",
                             "inspector_backgroundColor", "inspector_isColumnsLayoutMagnetEnabled",
                             "inspector_isRowsLayoutMagnetEnabled"})
        EXPECT_TRUE(waitForPart(QString::fromLatin1(part)).isValid()) << part;
    const qmtest::GeometryMap shown = qmtest::readGeometryMap(mapPath());
    for (const char *section : {"QMCanvasSymbolInspector", "QMCodeExportInspector", "QMCanvasScissorsInspector",
                                "QMCanvasGridInspector", "QMCanvasBackgroundInspector", "QMCanvasColumnGuidesInspector",
                                "QMCanvasRowGuidesInspector"})
        EXPECT_FALSE(shown.contains(QStringLiteral("inspectorPlaceholder_") + QString::fromLatin1(section))) << section;

    // The image check box, then the second slicing picture (left and right insets): the cap
    // lines 10 points inside the canvas's left and right edges run on past its edges and end
    // in scissors below it, and nothing else changes.
    const int left = blue.left() + int(std::lround(10 * zoom)), right = blue.left() + int(std::lround(190 * zoom));
    const int below = blue.bottom() + 3, belowEnd = blue.bottom() + 22;
    const QImage before = session.screenshot();
    session.click(imageBox.topLeft() + QPoint(8, imageBox.height() / 2));
    QThread::msleep(500);
    const QRect slicing = waitForPart(QStringLiteral("inspector_scissorsMode"));
    ASSERT_TRUE(slicing.isValid());
    QImage shot = before;
    const auto linesShown = [&] {
        return changedPixelsNear(before, shot, left, below, belowEnd) > 10 && changedPixelsNear(before, shot, right, below, belowEnd) > 10;
    };
    QElapsedTimer timer;
    timer.start();
    do {
        // Clicked again only while the segments still wait for the image method to enable them.
        session.click(QPoint(slicing.left() + 2 + 30 + 15, slicing.center().y()));
        QElapsedTimer drawn;
        drawn.start();
        do {
            QThread::msleep(300);
            shot = session.screenshot();
        } while (!linesShown() && drawn.elapsed() < 4000);
    } while (!linesShown() && timer.elapsed() < 20000);
    EXPECT_GT(changedPixelsNear(before, shot, left, below, belowEnd), 10) << "no left cap line";
    EXPECT_GT(changedPixelsNear(before, shot, right, below, belowEnd), 10) << "no right cap line";
    EXPECT_EQ(changedPixelsNear(before, shot, (left + right) / 2, below, belowEnd), 0) << "a mark between the lines";
    // The canvas itself stays the blue box the test draws (below the origin marker's arrows).
    const QRect inside = blue.adjusted(2, 24, -2, -2);
    qmtest::expectScreenShowsBoxes(shot, canvasArea, {{inside, Qt::blue}}, "the blue canvas");

    // The Stylebook's code makes the canvas an image with left and right insets of 10.
    const qmtest::GeometryMap tabs = qmtest::readGeometryMap(mapPath());
    const QRect firstDesk = tabs.value(QStringLiteral("deskTab_0"));
    ASSERT_TRUE(firstDesk.isValid());
    session.click(QPoint(firstDesk.left() - 100, firstDesk.center().y()));
    // The Stylebook inspects the document: the canvas's check boxes leave the map.
    qmtest::GeometryMap stylebookMap;
    timer.restart();
    do {
        QThread::msleep(200);
        stylebookMap = qmtest::readGeometryMap(mapPath());
    } while (stylebookMap.contains(QStringLiteral("inspector_usage_2")) && timer.elapsed() < 20000);
    ASSERT_FALSE(stylebookMap.contains(QStringLiteral("inspector_usage_2"))) << "the Stylebook did not open";
    const QString sliced = codePaneTextOnce(session, stylebookMap, [](const QString &text) { return text.contains(QLatin1String("CapInsets")); });
    EXPECT_TRUE(sliced.contains(QLatin1String("resizableImageWithCapInsets: UIEdgeInsetsMake(0, 10, 0, 10)"))) << sliced.toStdString();

    // One undo takes the slicing back: the insets leave the code, the image method stays.
    session.key(QStringLiteral("ctrl+z"));
    const QString unsliced = codePaneTextOnce(session, stylebookMap, [](const QString &text) {
        return !text.trimmed().isEmpty() && !text.contains(QLatin1String("CapInsets"));
    });
    EXPECT_FALSE(unsliced.contains(QLatin1String("CapInsets"))) << unsliced.toStdString();
    EXPECT_TRUE(unsliced.contains(QLatin1String("imageOf"))) << unsliced.toStdString();
}

} // namespace
