// Files imported through File ▸ Import in the application window under Xvfb with real X input:
// a PDF, a layered Photoshop file (groups, a layer mask, opacity, blend modes, a hidden layer) and
// an SVG of transformed shapes each become a canvas whose picture on the screen is what the format's own reader draws
// of the file (pdftoppm, psd-tools, rsvg-convert), and Undo takes the canvas away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

namespace {

// The file as the oracle draws it at one pixel a point, over white; null when it cannot.
QImage oraclePicture(const QString &file, const QString &folder)
{
    const QString png = folder + QStringLiteral("/oracle.png");
    QFile::remove(png);
    const QString suffix = QFileInfo(file).suffix();
    QByteArray said;
    if (suffix == QLatin1String("pdf"))
        said = qmtest::runTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), file, png.chopped(4)});
    else if (suffix == QLatin1String("psd"))
        said = qmtest::runTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys\nfrom psd_tools import PSDImage\n"
                                               "PSDImage.open(sys.argv[1]).composite(force=True).convert('RGB')"
                                               ".save(sys.argv[2])\n"),
                                file, png});
    else if (suffix == QLatin1String("svg"))
        said = qmtest::runTool(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, file});
    if (said.isNull())
        return {};
    const QImage drawn(png);
    if (drawn.isNull())
        return {};
    QImage picture(drawn.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, drawn);
    return picture;
}

bool channelsWithin(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pixels of the picture the screen must match: all but its outermost ones (the view draws
// the canvas's frame there) and, for antialiased vector art, those beside an edge, where two
// renderers may cover a pixel in different shares.
std::vector<QPoint> comparedPixels(const QImage &picture, bool antialiased)
{
    std::vector<QPoint> pixels;
    for (int y = 1; y < picture.height() - 1; ++y)
        for (int x = 1; x < picture.width() - 1; ++x) {
            bool flat = true;
            for (int dy = -1; dy <= 1 && antialiased && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx)
                    flat = channelsWithin(picture.pixel(x + dx, y + dy), picture.pixel(x, y), 4);
            if (flat)
                pixels.emplace_back(x, y);
        }
    return pixels;
}

// Where in the area the picture shows with the fewest of the pixels more than the tolerance
// apart, and how many are; none when no place comes within `allowed`.
struct PictureMatch {
    QPoint place;
    int apart = 0;
};
std::optional<PictureMatch> findPicture(const QImage &shot, const QRect &area, const QImage &picture,
                                        const std::vector<QPoint> &pixels, int tolerance, int allowed)
{
    // A sparse sample first rules most places out cheaply.
    std::vector<QPoint> sample;
    const size_t step = std::max<size_t>(1, pixels.size() / 200);
    for (size_t i = 0; i < pixels.size(); i += step)
        sample.push_back(pixels[i]);
    // Pixels unlike the background first: they tell places apart soonest.
    const QRgb background = picture.pixel(1, 1);
    std::stable_partition(sample.begin(), sample.end(),
                          [&](const QPoint &p) { return !channelsWithin(picture.pixel(p), background, tolerance); });
    const int sampleAllowed = int(sample.size()) / 20;
    std::optional<PictureMatch> best;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y + picture.height() - 1 <= inside.bottom(); ++y)
        for (int x = inside.left(); x + picture.width() - 1 <= inside.right(); ++x) {
            int apart = 0;
            for (const QPoint &p : sample)
                if (!channelsWithin(shot.pixel(x + p.x(), y + p.y()), picture.pixel(p), tolerance) && ++apart > sampleAllowed)
                    break;
            if (apart > sampleAllowed)
                continue;
            apart = 0;
            for (const QPoint &p : pixels)
                if (!channelsWithin(shot.pixel(x + p.x(), y + p.y()), picture.pixel(p), tolerance) && ++apart > allowed)
                    break;
            if (apart <= allowed && (!best || apart < best->apart))
                best = PictureMatch{QPoint(x, y), apart};
        }
    return best;
}

struct ImportCase {
    const char *file;
    // Vector art: pixels beside an edge are not compared.
    bool antialiased;
    // Levels a channel may differ by, and pixels in a thousand that may differ more.
    int tolerance;
    int allowedPerMille;
};

class FileImportWindowTest : public qmtest::ApplicationWindowTest {};

TEST_F(FileImportWindowTest, ImportedFilesShowAsTheirFormatsOwnReadersDrawThemAndUndoRemovesThem)
{
    const ImportCase cases[] = {
        // Two squares in DeviceCMYK: the colours poppler shows, side by side.
        {"pdf/cmyk.pdf", true, 16, 5},
        // Pixel layers in groups, a layer mask, opacity, blend modes and a hidden layer.
        {"psd/gimp-groups-masks.psd", false, 8, 0},
        // A shape layer whose layer mask fades it from left to right.
        {"psd/shape-gradient-mask.psd", false, 8, 0},
        // A translucent pass-through group whose multiplying and screening shapes overlap.
        {"psd/pass-through-blend.psd", false, 8, 0},
        // Shapes translated, scaled, rotated, skewed, mirrored, by matrices and nested groups.
        {"svg/transforms.svg", true, 16, 5},
    };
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

    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QFileInfo(QString::fromLatin1(c.file)).fileName());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_TEST_DATA "/") + QString::fromLatin1(c.file), file));
        const QImage picture = oraclePicture(file, path(QString()));
        ASSERT_FALSE(picture.isNull()) << "the oracle could not draw the file";
        const std::vector<QPoint> pixels = comparedPixels(picture, c.antialiased);
        ASSERT_GT(pixels.size(), size_t(picture.width() * picture.height() / 2));
        const int allowed = int(pixels.size()) * c.allowedPerMille / 1000;
        const auto shows = [&](int within) {
            return findPicture(session.screenshot(), canvasArea, picture, pixels, c.tolerance, within);
        };
        // Nothing like the file's picture shows before the import.
        ASSERT_FALSE(shows(int(pixels.size()) / 10));

        session.focus(windowId);
        session.key(QStringLiteral("ctrl+shift+i"));
        ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Import$"), file)) << "no import dialog";
        std::optional<PictureMatch> match;
        QElapsedTimer timer;
        timer.start();
        while (!match && timer.elapsed() < 60000) {
            QThread::msleep(500);
            match = shows(allowed);
        }
        ASSERT_TRUE(match) << "the imported canvas does not show the oracle's picture; the window said: "
                           << window->readAllStandardError().toStdString();

        session.focus(windowId);
        session.key(QStringLiteral("ctrl+z"));
        timer.restart();
        while (match && timer.elapsed() < 30000) {
            QThread::msleep(500);
            match = shows(int(pixels.size()) / 10);
        }
        EXPECT_FALSE(match) << "the imported canvas stayed after Undo";
    }
    EXPECT_EQ(window->state(), QProcess::Running);
}

} // namespace
