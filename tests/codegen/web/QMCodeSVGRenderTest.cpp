// The promise of the SVG target: its document draws what the canvas shows. Each fixture's
// document passes xmllint and is rendered by rsvg-convert and by headless Chromium (all
// fixtures in one page); each picture is compared with the canvas renderer's bitmap.
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include "WebFixtureTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "library/QMFont.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

class QMCodeSVGRenderTest;

struct Fixture {
    const char *name;
    int tolerance;   // per channel
    double share;    // of the pixels allowed beyond it (antialiasing, filters)
    std::function<void(QMCodeSVGRenderTest &)> build;
    // The canvas renderer's picture to compare with; the test canvas's when none.
    std::function<QImage(QMCodeSVGRenderTest &)> ours = nullptr;
};

class QMCodeSVGRenderTest : public WebFixtureTest {
protected:
    static std::vector<Fixture> fixtures();
};

std::vector<Fixture> QMCodeSVGRenderTest::fixtures()
{
    using T = QMCodeSVGRenderTest;
    return {
        {"shapes", 40, 0.03, [](T &t) { t.shapes(); }},
        {"shapes-unflipped", 40, 0.03,
         [](T &t) {
             // The same picture as on a top-left origin: everything up by the canvas height.
             t.bottomLeftOrigin();
             t.shapes(kHeight);
         }},
        {"group-moved-origin", 40, 0.03, [](T &t) { t.movedOriginGroup(); }},
        {"group-transformed", 40, 0.03, [](T &t) { t.transformedGroup(); }},
        {"group-unflipped", 40, 0.03,
         [](T &t) {
             t.bottomLeftOrigin();
             t.transformedGroup(kHeight);
         }},
        {"group-clip", 40, 0.03, [](T &t) { t.clippedGroup(); }},
        {"group-clip-unpainted-rectangle", 40, 0.01, [](T &t) { t.nestedViewport(); }},
        {"gradients", 40, 0.04,
         [](T &t) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto angle = t.rect(Rect(2, -38, 30, 36), g);
             angle->setFillGradientType(0);
             angle->setFillGradientAngle(30);
             auto two = t.rect(Rect(34, -38, 30, 36), g);
             two->setFillGradientType(2);
             two->setFillGradientStartCenter(Point(-10, 10));
             two->setFillGradientEndCenter(Point(12, -8));
             auto inside = t.rect(Rect(66, -38, 32, 36), g);
             inside->setFillGradientType(1);
             inside->setFillGradientStartCenter(Point(4, 2));
             inside->setFillGradientStartRadius(3);
             inside->setFillGradientEndCenter(Point(0, 0));
             inside->setFillGradientEndRadius(16);
             auto reversed = t.rect(Rect(2, -78, 46, 36), g);
             reversed->setFillGradientType(1);
             reversed->setFillGradientStartRadius(18);
             reversed->setFillGradientEndCenter(Point(3, 0));
             reversed->setFillGradientEndRadius(4);
             t.commit();
         }},
        {"gradient-equal-radii", 40, 0.05,
         [](T &t) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto equal = t.rect(Rect(10, -70, 80, 60), g);
             equal->setFillGradientType(1);
             equal->setFillGradientStartCenter(Point(0, 0));
             equal->setFillGradientEndCenter(Point(0, 0));
             equal->setFillGradientStartRadius(20);
             equal->setFillGradientEndRadius(20);
             t.commit();
         }},
        {"gradient-focal-outside", 40, 0.25,
         [](T &t) {
             // SVG moves such a focal point into the circle (with a warning); the canvas draws
             // the cone, so only the bulk of the picture agrees.
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto outside = t.rect(Rect(10, -70, 80, 60), g);
             outside->setFillGradientType(1);
             outside->setFillGradientStartCenter(Point(-20, 0));
             outside->setFillGradientStartRadius(2);
             outside->setFillGradientEndCenter(Point(10, 0));
             outside->setFillGradientEndRadius(25);
             t.commit();
         }},
        {"symbols-nested", 40, 0.03, [](T &t) { t.nestedSymbols(); },
         [](T &t) {
             // Symbols draw through compiled bytecode, which the canvas renderer does not
             // have here: the flattened copy stands for what the canvas shows.
             auto clone = QMCanvasClone::cloneOfCanvas(*t.canvas, nullptr, {}, true, t.document.get());
             if (!clone)
                 return QImage();
             clone->document()->beginChanges();
             clone->document()->endChanges();
             return t.render(1, QMCanvasRenderer::kContent, std::nullopt, clone->canvas());
         }},
        {"patterns", 40, 0.03, [](T &t) { t.patterns(); }},
        {"images-2x", 40, 0.03,
         [](T &t) {
             QImage one(10, 10, QImage::Format_ARGB32);
             one.fill(QColor(0, 160, 0));
             QImage two(20, 20, QImage::Format_ARGB32);
             two.fill(QColor(0, 160, 0));
             auto shape = t.rect(Rect(10, -70, 80, 60), t.image({{one, 1}, {two, 2}}));
             shape->setFillPatternType(1);
             t.commit();
         }},
        {"shadows", 40, 0.12, [](T &t) { t.shadows(); }},
        {"text", 60, 0.06,
         [](T &t) {
             const auto font = QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                      QStringLiteral("DejaVuSans"), 1);
             // A character beyond the basic plane that the font itself has: emoji come from
             // whichever colour font each engine falls back to.
             const QString texts[] = {QStringLiteral("office fit"), QStringLiteral("cafe\u0301 \u00e9t\u00e9"),
                                      QStringLiteral("bold \U0001D400")};
             for (int alignment = 0; alignment < 3; ++alignment) {
                 auto box = t.rect(Rect(4, -4 - (alignment + 1) * 24, 92, 24), t.none());
                 box->setFont(font);
                 box->setFontSize(11);
                 box->setFontColor(t.color(0, 0, 0));
                 box->setHorizontalAlignment(alignment);
                 box->setText(texts[alignment] + QStringLiteral("\nline two"));
             }
             t.commit();
         }},
    };
}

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
        clear();
        topLeftOrigin();
        canvas->setOrigin(Point(0, kHeight));
        commit();
        all[i].build(*this);
        const QImage picture = all[i].ours ? all[i].ours(*this) : render(1, QMCanvasRenderer::kContent);
        ours.push_back(picture.convertToFormat(QImage::Format_ARGB32));
        auto code = generated();
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        const QString document = documentOf(*code);
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty())
            QFile::copy(folder + QStringLiteral("/canvas.svg"), dump + QLatin1Char('/') + all[i].name + QStringLiteral(".svg"));
        QString errors;
        if (haveXmllint)
            EXPECT_TRUE(isWellFormed(document, &errors)) << all[i].name << ": " << errors.toStdString();
        if (haveRsvg) {
            const QString png = folder + QStringLiteral("/rsvg.png");
            qmtest::runTool(QStringLiteral("rsvg-convert"),
                            {QStringLiteral("-o"), png, folder + QStringLiteral("/canvas.svg")}, {}, &errors);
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
