// The promise of the SVG target: its document draws what the canvas shows. Each fixture's
// document passes xmllint and is rendered by rsvg-convert and by headless Chromium (all
// fixtures in one page); each picture is compared with the canvas renderer's bitmap.
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include "SvgRenderFixturesTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "platform/qt/QtImage.h"

namespace {

// Works in two passes over the fixture list. The first builds each fixture, keeps its reference
// bitmap, writes the generated resources to a numbered folder and has rsvg-convert draw them; a
// single Chromium run then covers the folders together, and the second pass compares. The picture
// vectors share the fixture's index, so entry i of each must belong to fixture i. A missing tool
// drops its own check, and the test is skipped only when both renderers are absent.
class QMCodeSVGRenderTest : public SvgRenderFixtureTest {};

TEST_F(QMCodeSVGRenderTest, DocumentsDrawWhatTheCanvasShows)
{
    const bool haveXmllint = qmtest::hasTool(QStringLiteral("xmllint"));
    const bool haveRsvg = qmtest::hasTool(QStringLiteral("rsvg-convert"));
    const bool haveChromium = qmtest::hasTool(QStringLiteral("chromium"));
    if (!haveRsvg && !haveChromium)
        GTEST_SKIP() << "neither rsvg-convert nor chromium is installed";
    QTemporaryDir dir;
    const std::vector<Fixture> all = fixtures();
    std::vector<QImage> ours;
    std::vector<QImage> rsvg;
    for (std::size_t i = 0; i < all.size(); ++i) {
        startFixture();
        all[i].build(*this);
        // A fixture with its own ours function supplies the reference picture itself; the others
        // take it from render.
        const QImage picture = all[i].ours ? all[i].ours(*this) : render(1, QMCanvasRenderer::kContent);
        ours.push_back(picture.convertToFormat(QImage::Format_ARGB32));
        auto code = generated();
        // The index in the name is the link to Chromium's result, because renderInChromium later
        // receives just the parent directory and the number of fixtures.
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        const QString document = documentOf(*code);
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty())
            QFile::copy(folder + QStringLiteral("/canvas.svg"), dump + QLatin1Char('/') + all[i].name + QStringLiteral(".svg"));
        QString errors;
        if (haveXmllint) {
            EXPECT_TRUE(isWellFormed(document, &errors)) << all[i].name << ": " << errors.toStdString();
        }
        if (haveRsvg) {
            const QString png = folder + QStringLiteral("/rsvg.png");
            qmtest::runTool(QStringLiteral("rsvg-convert"),
                            {QStringLiteral("-o"), png, folder + QStringLiteral("/canvas.svg")}, {}, &errors);
            // An entry is added even when the conversion failed and the image is null, so that
            // later fixtures keep their index.
            rsvg.push_back(QImage(png).convertToFormat(QImage::Format_ARGB32));
            EXPECT_FALSE(rsvg.back().isNull()) << all[i].name << ": " << errors.toStdString();
        }
    }
    std::vector<QImage> chromium;
    if (haveChromium) {
        QString errors;
        chromium = renderInChromium(dir.path(), int(all.size()), &errors);
        EXPECT_EQ(chromium.size(), all.size()) << errors.toStdString();
    } else {
        std::cout << "[ SKIPPED  ] Chromium comparison: chromium is not installed\n";
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        // The vector is empty when rsvg-convert is absent, so the bound check skips the comparison
        // instead of reading past the end.
        if (i < rsvg.size()) {
            dumpForInspection(name + QStringLiteral("-rsvg"), ours[i], rsvg[i]);
            const ImageDifference d = compareImages(ours[i], rsvg[i], all[i].tolerance);
            EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in rsvg-convert: " << d.describe().toStdString();
        }
        if (i < chromium.size()) {
            dumpForInspection(name + QStringLiteral("-chromium"), ours[i], chromium[i]);
            const ImageDifference d = compareImages(ours[i], chromium[i], all[i].tolerance);
            EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in Chromium: " << d.describe().toStdString();
        }
    }
}

} // namespace
