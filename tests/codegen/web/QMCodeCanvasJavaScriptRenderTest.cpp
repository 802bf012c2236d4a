// The promise of the canvas script: its page draws what the canvas shows. Each fixture's script
// passes node --check; headless Chromium loads every page (all fixtures in one sheet, each page
// reporting its script errors to it) and each picture is compared with the canvas renderer's
// bitmap.
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include "CanvasScriptTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "graphics/QMFrame.h"
#include "library/QMFont.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// Declared ahead because the function types in ScriptFixture name the class before it is defined.
class QMCodeCanvasJavaScriptRenderTest;

// One row of the comparison: build fills the cleared canvas, the script is generated from it, and
// the two pictures are held to tolerance and share.
struct ScriptFixture {
    const char *name;
    int tolerance;   // per channel
    // A fraction from 0 to 1: 0.03 lets 3 pixels in 100 differ by more than the tolerance.
    double share;    // of the pixels allowed beyond it (antialiasing, blur)
    // The test object is passed in, since the list is made in a static function that has no
    // instance to capture.
    std::function<void(QMCodeCanvasJavaScriptRenderTest &)> build;
    // Replaces the usual rendering of the canvas when the reference picture must come from
    // elsewhere. Empty means the usual one.
    std::function<QImage(QMCodeCanvasJavaScriptRenderTest &)> ours = nullptr;
    int resolutionBehavior = 0;
};

class QMCodeCanvasJavaScriptRenderTest : public CanvasScriptTest {
protected:
    // A member and not a free function, so that the lambdas inside it may use the protected
    // builders of the base fixtures.
    static std::vector<ScriptFixture> fixtures();
};

std::vector<ScriptFixture> QMCodeCanvasJavaScriptRenderTest::fixtures()
{
    using T = QMCodeCanvasJavaScriptRenderTest;
    // The position in this list is also the number of the fixture's page folder and of its
    // pictures. Fields left out at the end of a row take the defaults of the struct.
    return {
        {"shapes", 40, 0.03, [](T &t) { t.shapes(); }},
        {"shapes-unflipped", 40, 0.03,
         [](T &t) {
             // The test loop sets the top-left origin again before each fixture, so this change
             // does not reach the next one.
             t.bottomLeftOrigin();
             t.shapes(kHeight);
         }},
        {"shapes-retina", 40, 0.03, [](T &t) { t.shapes(); }, nullptr, 1},
        {"group-transformed", 40, 0.03, [](T &t) { t.transformedGroup(); }},
        {"group-moved-origin", 40, 0.03, [](T &t) { t.movedOriginGroup(); }},
        {"group-blend", 40, 0.03,
         [](T &t) {
             // The blue rectangle stays outside the group, so the blend acts between the group and
             // what is already on the page. The two overlap at x 30 to 70 and y -60 to -30, and
             // each also has a part of its own.
             t.rect(Rect(10, -60, 60, 40), t.color(0, 0, 1));
             auto group = t.namedGroup(QStringLiteral("Cut"));
             t.rect(Rect(30, -70, 40, 40), t.color(1, 0, 0), group.get());
             group->setBlendMode(23);
             t.commit();
         }},
        {"group-clip", 40, 0.03, [](T &t) { t.clippedGroup(); }},
        {"group-clip-even-odd", 40, 0.03, [](T &t) { t.evenOddClippedGroup(); }},
        {"image-even-odd", 40, 0.03,
         [](T &t) {
             // A single image drawn through its shape's outline, hole and all.
             QImage green(80, 80, QImage::Format_ARGB32);
             green.fill(QColor(0, 160, 0));
             auto holed = t.holedSquare();
             holed->setStrokeColor(t.none());
             holed->setFill(t.image({{green, 1}}));
             holed->setFillPatternType(0);
             t.commit();
         }},
        {"gradients", 40, 0.04,
         [](T &t) {
             // One gradient serves all four rectangles; they differ in type, angle, centres and
             // radii.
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
             // Centres are offsets from the middle of the shape. The start circle lies about 4.5
             // from the end centre, and 4.5 + 3 is below 16, so it is wholly inside the end
             // circle.
             inside->setFillGradientStartCenter(Point(4, 2));
             inside->setFillGradientStartRadius(3);
             inside->setFillGradientEndCenter(Point(0, 0));
             inside->setFillGradientEndRadius(16);
             auto vertical = t.rect(Rect(2, -78, 46, 36), g);
             vertical->setFillGradientType(0);
             vertical->setFillGradientAngle(90);
             t.commit();
         }},
        {"patterns", 40, 0.03, [](T &t) { t.patterns(); }},
        {"shadows", 40, 0.12, [](T &t) { t.shadows(); }},
        {"text", 60, 0.06,
         [](T &t) {
             const auto font = QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                      QStringLiteral("DejaVuSans"), 1);
             for (int alignment = 0; alignment < 3; ++alignment) {
                 // The three boxes stack without a gap: their lower edges are at -28, -52 and -76,
                 // each 24 high.
                 auto box = t.rect(Rect(4, -4 - (alignment + 1) * 24, 92, 24), t.none());
                 box->setFont(font);
                 box->setFontSize(11);
                 box->setFontColor(t.color(0, 0, 0));
                 box->setHorizontalAlignment(alignment);
                 box->setText(QStringLiteral("office fit\nline two"));
             }
             t.commit();
         }},
        {"frame-clip", 40, 0.03,
         [](T &t) {
             auto group = t.namedGroup(QStringLiteral("Framed"));
             auto frame = QMFrame::frameWithCanvas(t.canvas.get());
             frame->setName(QStringLiteral("Window"));
             frame->setAnchor(Point(20, -10));
             // Relative to the anchor this covers x 20 to 80 and y -60 to -10. The green rectangle
             // fills the whole canvas, so what shows is exactly this window.
             frame->setFrame(Rect(0, -50, 60, 50));
             group->addGraphic(frame);
             t.rect(Rect(0, -80, 100, 80), t.color(0, 0.6, 0), group.get());
             group->setClip(frame);
             t.commit();
         }},
        {"gradients-in-frame", 40, 0.04, [](T &t) { t.gradientsInFrame(); }},
        {"gradient-stops-outside", 40, 0.01, [](T &t) { t.gradientStopsOutside(); }},
        {"gradient-stops-sharing-the-start", 40, 0.01, [](T &t) { t.gradientStopsSharingTheStart(); }},
        {"symbols-nested", 40, 0.03, [](T &t) { t.nestedSymbols(); },
         [](T &t) {
             // The script is written from a copy whose symbols became their content, so the
             // reference picture is rendered from such a copy too.
             auto clone = QMCanvasClone::cloneOfCanvas(*t.canvas, nullptr, {}, true, t.document.get());
             // A null picture keeps the list in step with the fixtures, and the fault then appears
             // in the comparison.
             if (!clone)
                 return QImage();
             clone->document()->beginChanges();
             clone->document()->endChanges();
             return t.render(1, QMCanvasRenderer::kContent, std::nullopt, clone->canvas());
         }},
    };
}

// Works in two passes. The first builds every fixture, renders the reference, writes its page and
// asks node about the syntax. The second loads all pages in one Chromium run and compares picture
// by picture, which avoids a browser start per fixture.
TEST_F(QMCodeCanvasJavaScriptRenderTest, PagesDrawWhatTheCanvasShows)
{
    const bool haveNode = qmtest::hasTool(QStringLiteral("node"));
    const bool haveChromium = qmtest::hasTool(QStringLiteral("chromium"));
    // One of the tools is enough to run a part of the test; it is skipped only without both.
    if (!haveNode && !haveChromium)
        GTEST_SKIP() << "neither node nor chromium is installed";
    QTemporaryDir dir;
    const std::vector<ScriptFixture> all = fixtures();
    std::vector<QImage> ours;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // All fixtures share one canvas, so its graphics, direction and origin are reset before
        // each build. Without this the unflipped fixture would change those after it.
        clear();
        topLeftOrigin();
        canvas->setOrigin(Point(0, kHeight));
        commit();
        all[i].build(*this);
        const QImage picture = all[i].ours ? all[i].ours(*this) : render(1, QMCanvasRenderer::kContent);
        // A common pixel format for the reference pictures, whatever the renderer returned.
        ours.push_back(picture.convertToFormat(QImage::Format_ARGB32));
        auto code = script(all[i].resolutionBehavior);
        ASSERT_TRUE(code) << all[i].name;
        // Chromium's helper gets just the parent directory and the number of pages, so the folders
        // are numbered from 0 without gaps.
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        // A script error stops the drawing and may leave a page that looks right: it is reported.
        QFile file(folder + QStringLiteral("/index.html"));
        // Overwrites the index.html that writeResources has just put there, so this step must stay
        // after it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pageReportingScriptErrors(pageText(*code), QString::fromLatin1(all[i].name)).toUtf8());
        file.close();
        // With the variable set, the scripts are kept for reading. QFile::copy does not replace an
        // existing file, so an old dump has to be removed first.
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty())
            QFile::copy(folder + QStringLiteral("/scripts/canvas.js"), dump + QLatin1Char('/') + all[i].name + QStringLiteral(".js"));
        QString errors;
        if (haveNode) {
            // An expectation and not an assertion: the remaining fixtures are still built when one
            // script is refused.
            EXPECT_TRUE(nodeAcceptsScript(scriptText(*code), &errors)) << all[i].name << ": " << errors.toStdString();
        }
    }
    // The syntax checks above have run by now, so this leaves the test with their result instead
    // of marking it skipped.
    if (!haveChromium) {
        std::cout << "[ SKIPPED  ] Chromium comparison: chromium is not installed\n";
        return;
    }
    QString errors;
    QStringList scriptErrors;
    const std::vector<QImage> chromium =
        renderInChromium(dir.path(), int(all.size()), &errors, QStringLiteral("index.html"), &scriptErrors);
    // An assertion, because the loop below indexes both lists with the same number.
    ASSERT_EQ(chromium.size(), all.size()) << errors.toStdString();
    // Fails on an error from any page, even when its picture matches.
    EXPECT_EQ(scriptErrors, QStringList());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        dumpForInspection(name + QStringLiteral("-canvasjs"), ours[i], chromium[i]);
        const ImageDifference d = compareImages(ours[i], chromium[i], all[i].tolerance);
        // Equal to the share still passes.
        EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in Chromium: " << d.describe().toStdString();
    }
}

} // namespace
