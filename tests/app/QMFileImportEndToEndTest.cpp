// Photoshop import in the application window under Xvfb with real X input: a layered file
// (groups, a layer mask, opacity, blend modes, a hidden layer) imported through File ▸ Import
// becomes a canvas whose picture on the screen is psd-tools' composite of the file, and Undo
// takes the canvas away again.
#include <gtest/gtest.h>

#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

namespace {

// Where the picture shows whole inside the area: the place where the fewest of its pixels are
// more than the tolerance apart, looked for where its top-left pixel's colour is; none when no
// place comes within `allowed` pixels.
struct PictureMatch {
    QPoint place;
    int apart = 0;
};
std::optional<PictureMatch> findPicture(const QImage &shot, const QRect &area, const QImage &picture, int tolerance,
                                        int allowed)
{
    const auto near = [tolerance](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    std::optional<PictureMatch> best;
    const QRect inside = area.intersected(shot.rect());
    const QRgb corner = picture.pixel(0, 0);
    for (int y = inside.top(); y + picture.height() - 1 <= inside.bottom(); ++y)
        for (int x = inside.left(); x + picture.width() - 1 <= inside.right(); ++x) {
            if (!near(shot.pixel(x, y), corner))
                continue;
            int apart = 0;
            for (int py = 0; py < picture.height() && apart <= allowed; ++py)
                for (int px = 0; px < picture.width() && apart <= allowed; ++px)
                    apart += !near(shot.pixel(x + px, y + py), picture.pixel(px, py));
            if (apart <= allowed && (!best || apart < best->apart))
                best = PictureMatch{QPoint(x, y), apart};
        }
    return best;
}

class PhotoshopImportWindowTest : public qmtest::ApplicationWindowTest {};

TEST_F(PhotoshopImportWindowTest, ImportedLayersShowAsPsdToolsCompositesThemAndUndoRemovesThem)
{
    const QString fixture = QStringLiteral(QM_SOURCE_DIR "/tests/data/psd/gimp-groups-masks.psd");
    const QString psd = path(QStringLiteral("layers.psd"));
    ASSERT_TRUE(QFile::copy(fixture, psd));
    // psd-tools draws the file on its own: pixel layers, groups, the mask, opacity and blend modes.
    const QString composite = path(QStringLiteral("composite.png"));
    const QByteArray said = qmtest::runTool(
        "/usr/bin/python3",
        {"-c", "import sys\nfrom psd_tools import PSDImage\n"
               "PSDImage.open(sys.argv[1]).composite(force=True).convert('RGB').save(sys.argv[2])\n",
         psd, composite});
    ASSERT_FALSE(said.isNull()) << "psd-tools could not draw the file";
    const QImage whole = QImage(composite).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(whole.size(), QSize(32, 24));
    // The view draws the canvas's frame over its outermost pixels.
    const QImage picture = whole.copy(whole.rect().adjusted(1, 1, -1, -1));

    auto document = QMDocument::makeDocument();
    document->desks().front()->canvases().front()->setName(QStringLiteral("Start"));
    const QString saved = path(QStringLiteral("start.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window) << "no window";
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    ASSERT_FALSE(canvasArea.isEmpty());
    const quint64 windowId = session.waitForWindow(QStringLiteral("^start.qmvd"));
    // Nothing like the file's picture shows before the import.
    ASSERT_FALSE(findPicture(session.screenshot(), canvasArea, picture, 8, picture.width() * picture.height() / 4));

    session.key(QStringLiteral("ctrl+shift+i"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Import$"), psd)) << "no import dialog";
    std::optional<PictureMatch> match;
    QElapsedTimer timer;
    timer.start();
    while (!match && timer.elapsed() < 60000) {
        QThread::msleep(500);
        // Every pixel within 8 levels of the composite.
        match = findPicture(session.screenshot(), canvasArea, picture, 8, 0);
    }
    ASSERT_TRUE(match) << "the imported canvas does not show psd-tools' composite; the window said: "
                       << window->readAllStandardError().toStdString();

    // Undo takes the imported canvas away.
    session.focus(windowId);
    session.key(QStringLiteral("ctrl+z"));
    timer.restart();
    while (match && timer.elapsed() < 30000) {
        QThread::msleep(500);
        match = findPicture(session.screenshot(), canvasArea, picture, 8, picture.width() * picture.height() / 4);
    }
    EXPECT_FALSE(match) << "the imported canvas stayed after Undo";
}

} // namespace
