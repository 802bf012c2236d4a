// Imported test files drawn by the canvas renderer against rsvg-convert drawing the files.
#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/WebFixtureTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/DrawingContext.h"
#include "import/ImportTestSupport.h"
#include "import/svg/QMSVGImporter.h"
#include "import/svg/SVGTestSupport.h"
#include "platform/qt/QtImage.h"

using namespace importtest;

namespace {

// Text is laid out by different engines: ink bounds agree within this many points.
constexpr int kTextInkTolerance = 2;

// Draws one SVG two ways for the tests to compare. ours() imports the bytes into the document,
// takes the finished canvas and renders it; oracle() hands the same bytes to rsvg-convert. Shapes
// are then judged by the share of differing pixels and text by its ink bounds. A null image stands
// for a picture that could not be made, so tests check for it before trusting a comparison.
class SVGRenderOracleTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Both registrations come before any test body runs, since importing and drawing are each
        // reached through what is registered here.
        QMSVGImporter::registerImporterClass();
        QMRenderers::install();
    }

    // The file imported into a new canvas; none when the import made none.
    std::shared_ptr<QMCanvas> imported(const QByteArray &svg)
    {
        // Every call imports into the fixture's one document, so the canvases of a test with many
        // cases are not imported into a fresh document each time.
        auto recording = recorder();
        recording->recordProgress = false;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failure the code goes on and may return null.
        EXPECT_TRUE(QMImporter::importData(svg, QMSVGImporter::mainUTI(), *document, nullptr, {}, recording));
        // The finished canvases are read only after this, since the import may still be under way
        // when importData returns.
        finishImports();
        return recording->finishedCanvases.empty() ? nullptr : recording->finishedCanvases.back();
    }

    // The file imported into a new canvas and drawn at the canvas's size, y down.
    QImage ours(const QByteArray &svg)
    {
        // A failed import gives a null image, not a crash; its size differs from any real picture,
        // so the size checks of the tests report it.
        const std::shared_ptr<QMCanvas> canvas = imported(svg);
        return canvas ? drawn(*canvas) : QImage();
    }

    // Also used directly where a test needs the canvas itself as well as its picture.
    static QImage drawn(QMCanvas &canvas)
    {
        const auto renderer = QMCanvasRenderer::rendererWithCanvas(canvas);
        // Scale 1 makes one pixel one point, so the tolerances in points can be compared with
        // pixel positions as they are.
        const auto bitmap = renderer->bitmapForRect(qm::Rect(0, 0, canvas.width(), canvas.height()), 1,
                                                    QMCanvasRenderer::kContent);
        return bitmap ? qm::toQImage(bitmap->makeImage()) : QImage();
    }

    static QImage oracle(const QByteArray &svg) { return svgtest::rsvgPicture(svg); }

    // Unites the pixels whose alpha is at least 128, so faint antialiased fringes don't widen the
    // bounds. Colour is ignored, so an opaque background would count as ink everywhere. QRect
    // edges are inclusive: ink in columns 10 to 19 gives left 10 and right 19. A picture without
    // ink gives an empty rectangle.
    static QRect inkBounds(const QImage &image)
    {
        // A default QRect is null, and uniting with a null one yields the other, so the first
        // inked pixel sets the bounds.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) >= 128)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

    // Writes the two pictures side by side for looking at a failure, and only when QM_ORACLE_DUMP
    // names a folder. The file name comes from the case alone, so two cases with the same name
    // overwrite each other's pictures.
    static void dump(const QString &name, const QImage &mine, const QImage &theirs)
    {
        const QString folder = qEnvironmentVariable("QM_ORACLE_DUMP");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        mine.save(folder + QLatin1Char('/') + name + QStringLiteral("-ours.png"));
        theirs.save(folder + QLatin1Char('/') + name + QStringLiteral("-oracle.png"));
    }
};

// Compares each whole test file on its own, pixel by pixel, and reports all files that differ in
// one run, as the last check is not fatal.
TEST_F(SVGRenderOracleTest, EachFamilyDrawsAsRsvgDrawsIt)
{
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is missing";
    // Files are found by listing the folder, so a new SVG there is tested without a change here.
    // The assertion below keeps a wrong or empty data folder from passing as a test with nothing
    // to compare.
    const QStringList files = QDir(QStringLiteral(QM_TEST_DATA "/svg")).entryList({QStringLiteral("*.svg")});
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        // Text is left out because its glyph edges differ between layout engines;
        // TextInkBoundsAgree covers this file by bounds.
        if (name == QLatin1String("text.svg"))
            continue;
        const QByteArray svg = svgtest::testFile(name);
        const QImage theirs = oracle(svg);
        const QImage mine = ours(svg);
        // The null check must come before the sizes: two null images have equal sizes and would
        // pass the next line.
        ASSERT_FALSE(theirs.isNull()) << qPrintable(name);
        // Pixels can only be matched one to one when both pictures have the same size, so a
        // mismatch ends the test here.
        ASSERT_EQ(mine.size(), theirs.size()) << qPrintable(name);
        dump(QFileInfo(name).baseName(), mine, theirs);
        EXPECT_LE(svgtest::offShare(mine, theirs), svgtest::kOffShare) << qPrintable(name);
    }
}

// Small drawings that once came out plainly wrong, each within 1 % of pixels of the oracle.
TEST_F(SVGRenderOracleTest, SmallDrawingsDrawAsRsvgDrawsThem)
{
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is missing";
    // In a picture of 200 by 100, which has 20,000 pixels, this lets 200 differ.
    constexpr double kFixtureOffShare = 0.01;
    // Each case isolates one rule. For "symbols fitted to their use", a 20 by 10 viewBox in a use
    // of 100 by 80 at (80, 10) scales by 5, the smaller of 5 and 8, and sits at the bottom: 100 by
    // 50, from y 40 to 90. For "em and ex lengths", 150% of 20 is 30, so 2em by 1em is 60 by 30,
    // and the circle's radius of 1.5em is 30.
    const struct {
        // Shown when a check fails and, with hyphens for blanks, the name of the dumped pictures,
        // so it should be unique and fit for a file name.
        const char *name;
        // A complete document, fed unchanged to both sides. In "switch follows the user's
        // language" the rectangle drawn depends on the language of the run, so that case checks
        // that both sides choose alike, not which one they choose. In "colours with an alpha",
        // #0a08 is short for #00aa0088, an alpha of 136 out of 255.
        QByteArray svg;
    } cases[] = {
        {"one-stop gradient",
         svgtest::document(QStringLiteral(
             "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"blue\"/></linearGradient>"
             "<rect x=\"20\" y=\"20\" width=\"160\" height=\"60\" fill=\"url(#g)\"/>"))},
        {"stop without colour",
         svgtest::document(QStringLiteral(
             "<linearGradient id=\"g\"><stop offset=\"0\"/><stop offset=\"1\" stop-color=\"yellow\"/></linearGradient>"
             "<rect x=\"20\" y=\"20\" width=\"160\" height=\"60\" fill=\"url(#g)\"/>"))},
        {"clip paths without outline",
         svgtest::document(QStringLiteral(
             "<clipPath id=\"c\"/><clipPath id=\"d\"><rect width=\"0\" height=\"50\"/></clipPath>"
             "<rect x=\"10\" y=\"10\" width=\"50\" height=\"80\" fill=\"red\" clip-path=\"url(#c)\"/>"
             "<g clip-path=\"url(#d)\"><rect x=\"70\" y=\"10\" width=\"50\" height=\"80\" fill=\"red\"/></g>"
             "<rect x=\"130\" y=\"10\" width=\"50\" height=\"80\" fill=\"blue\" clip-path=\"url(#none)\"/>"))},
        {"even-odd clip child",
         svgtest::document(QStringLiteral(
             "<clipPath id=\"c\"><path clip-rule=\"evenodd\" d=\"M20 10 H180 V90 H20 Z M60 30 H140 V70 H60 Z\"/>"
             "</clipPath><rect width=\"200\" height=\"100\" fill=\"green\" clip-path=\"url(#c)\"/>"))},
        {"use of a use",
         svgtest::document(QStringLiteral(
             "<defs><rect id=\"r\" width=\"60\" height=\"40\" fill=\"blue\"/>"
             "<use id=\"u1\" xlink:href=\"#r\" x=\"10\" y=\"10\"/></defs>"
             "<use xlink:href=\"#u1\" x=\"100\" y=\"40\"/><use xlink:href=\"#u1\"/>"))},
        {"quoted references",
         svgtest::document(QStringLiteral(
             "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
             "</linearGradient><clipPath id=\"c\"><circle cx=\"100\" cy=\"50\" r=\"45\"/></clipPath>"
             "<rect x=\"10\" y=\"10\" width=\"180\" height=\"80\" fill=\"url('#g')\" clip-path='url( \"#c\" )'/>"))},
        {"trailing lone move-to",
         svgtest::document(QStringLiteral(
             "<path d=\"M 20 50 L 180 50 M 100 10\" stroke=\"black\" stroke-width=\"6\" fill=\"none\"/>"
             "<path d=\"M 20 90 L 180 90 L 100 65 Z M 100 5\" fill=\"green\"/>"))},
        {"lone move-to closed",
         svgtest::document(QStringLiteral(
             "<path d=\"M 10 10 L 50 10 M 180 30 Z\" stroke=\"black\" stroke-width=\"6\" fill=\"none\"/>"
             "<path d=\"M 20 90 L 180 90 L 100 65 Z M 100 5 Z M 190 95 Z\" fill=\"green\"/>"))},
        {"family without weight",
         svgtest::document(QStringLiteral(
             "<text x=\"20\" y=\"80\" font-family=\"DejaVu Sans\" font-size=\"72\">H</text>"
             "<text x=\"120\" y=\"80\" font-family=\"DejaVu Sans\" font-size=\"72\">o</text>"))},
        {"currentColor from the inherited colour",
         svgtest::document(QStringLiteral(
             "<linearGradient id=\"g\" color=\"lime\"><stop offset=\"0\" stop-color=\"currentColor\"/>"
             "<stop offset=\"1\" stop-color=\"currentColor\" color=\"navy\"/></linearGradient>"
             "<g color=\"#0080ff\"><rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"currentColor\"/>"
             "<g style=\"color: red\"><rect x=\"70\" y=\"10\" width=\"50\" height=\"50\" fill=\"none\" "
             "stroke=\"currentColor\" stroke-width=\"6\"/></g></g>"
             "<path d=\"M130 10h50v30h-50z\" fill=\"currentColor\"/>"
             "<rect x=\"10\" y=\"70\" width=\"180\" height=\"25\" fill=\"url(#g)\"/>"))},
        {"symbols fitted to their use",
         svgtest::document(QStringLiteral(
             "<symbol id=\"s\" viewBox=\"0 0 512 512\"><rect width=\"512\" height=\"512\" fill=\"#c00000\"/>"
             "<circle cx=\"256\" cy=\"256\" r=\"200\" fill=\"yellow\"/></symbol>"
             "<symbol id=\"w\" viewBox=\"0 0 20 10\" preserveAspectRatio=\"xMaxYMax meet\">"
             "<rect width=\"20\" height=\"10\" fill=\"green\"/></symbol>"
             "<use xlink:href=\"#s\" x=\"20\" y=\"20\" width=\"48\" height=\"48\"/>"
             "<use xlink:href=\"#w\" x=\"80\" y=\"10\" width=\"100\" height=\"80\"/>"
             "<use xlink:href=\"#s\" x=\"150\"/>"))},
        {"em and ex lengths",
         svgtest::document(QStringLiteral(
             "<rect x=\"10\" y=\"10\" width=\"5em\" height=\"2ex\" fill=\"#0a0\"/>"
             "<g font-size=\"20\"><rect x=\"10\" y=\"40\" width=\"2em\" height=\"1em\" font-size=\"150%\" "
             "fill=\"#00a\"/><circle cx=\"150\" cy=\"50\" r=\"1.5em\" fill=\"#a00\" stroke=\"black\" "
             "stroke-width=\"0.25em\"/></g>"))},
        {"shapes of negative size draw nothing",
         svgtest::document(QStringLiteral(
             "<rect width=\"200\" height=\"100\" fill=\"#ffd000\"/>"
             "<rect x=\"10\" y=\"90\" width=\"50\" height=\"-70\" fill=\"red\"/>"
             "<rect x=\"120\" y=\"10\" width=\"-50\" height=\"70\" fill=\"blue\"/>"
             "<circle cx=\"160\" cy=\"50\" r=\"-30\" fill=\"green\"/>"
             "<image x=\"130\" y=\"95\" width=\"60\" height=\"-80\" xlink:href=\"data:image/png;base64,"
             "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==\"/>"))},
        {"what is not displayed, hidden, or only referred to draws nothing",
         svgtest::document(QStringLiteral(
             "<g display=\"none\"><rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"red\"/></g>"
             "<rect x=\"70\" y=\"10\" width=\"50\" height=\"50\" fill=\"red\" style=\"display: none\"/>"
             "<g visibility=\"hidden\"><rect x=\"130\" y=\"10\" width=\"50\" height=\"30\" fill=\"red\"/>"
             "<rect x=\"130\" y=\"50\" width=\"50\" height=\"30\" fill=\"blue\" visibility=\"visible\"/></g>"
             "<mask id=\"m\"><rect width=\"200\" height=\"100\" fill=\"white\"/></mask>"
             "<pattern id=\"p\" width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\" fill=\"red\"/></pattern>"
             "<marker id=\"k\"><rect width=\"200\" height=\"100\" fill=\"red\"/></marker>"
             "<svg display=\"none\"><symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
             "fill=\"green\"/></symbol></svg><use xlink:href=\"#s\" x=\"10\" y=\"70\" width=\"20\" height=\"20\"/>"
             "<text x=\"40\" y=\"90\" font-family=\"DejaVu Sans\" font-size=\"20\">A<tspan visibility=\"hidden\">B"
             "</tspan>C</text>"))},
        {"colours with an alpha",
         svgtest::document(QStringLiteral(
             "<rect width=\"200\" height=\"100\" fill=\"#ffd000\"/>"
             "<rect x=\"10\" y=\"10\" width=\"50\" height=\"80\" fill=\"rgba(255, 0, 0, 0.5)\"/>"
             "<rect x=\"70\" y=\"10\" width=\"50\" height=\"80\" fill=\"#0000ff80\"/>"
             "<rect x=\"135\" y=\"15\" width=\"50\" height=\"70\" fill=\"none\" stroke=\"#0a08\" "
             "stroke-width=\"10\"/>"))},
        {"switch draws its first child whose conditions hold",
         svgtest::document(QStringLiteral(
             "<switch><rect width=\"60\" height=\"40\" fill=\"red\" requiredExtensions=\"urn:x\"/>"
             "<rect width=\"60\" height=\"40\" fill=\"red\" requiredFeatures=\"urn:unknown\"/>"
             "<rect width=\"60\" height=\"40\" fill=\"red\" systemLanguage=\"\"/>"
             "<rect width=\"60\" height=\"40\" fill=\"red\" requiredFeatures="
             "\"http://www.w3.org/TR/SVG11/feature#Shape http://www.w3.org/TR/SVG11/feature#Font\"/>"
             "<rect x=\"10\" y=\"10\" width=\"60\" height=\"40\" fill=\"green\" requiredExtensions=\" \" "
             "requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape\"/>"
             "<rect width=\"200\" height=\"100\" fill=\"red\"/></switch>"
             "<switch transform=\"translate(100 0)\"><desc>none</desc><rect width=\"90\" height=\"90\" fill=\"red\"/>"
             "</switch>"
             "<switch><g systemLanguage=\"xx, de_DE\"><rect y=\"60\" width=\"90\" height=\"30\" fill=\"red\"/></g>"
             "text<!-- comment --><g><circle cx=\"40\" cy=\"75\" r=\"15\" fill=\"blue\"/></g></switch>"))},
        {"switch follows the user's language",
         svgtest::document(QStringLiteral(
             "<switch><rect x=\"10\" y=\"10\" width=\"50\" height=\"80\" fill=\"#0a0\" systemLanguage=\"fr, de-AT\"/>"
             "<rect x=\"75\" y=\"10\" width=\"50\" height=\"80\" fill=\"#00a\" systemLanguage=\"EN-gb\"/>"
             "<rect x=\"140\" y=\"10\" width=\"50\" height=\"80\" fill=\"#a00\"/></switch>"))},
        {"rectangles with two corner radii",
         svgtest::document(QStringLiteral(
             "<rect x=\"5\" y=\"5\" width=\"60\" height=\"40\" rx=\"30\" ry=\"8\" fill=\"#0a0\"/>"
             "<rect x=\"70\" y=\"15\" width=\"60\" height=\"20\" ry=\"15\" fill=\"#00a\"/>"
             "<rect x=\"135\" y=\"5\" width=\"60\" height=\"40\" rx=\"80\" ry=\"6\" fill=\"#a00\"/>"
             "<rect x=\"5\" y=\"55\" width=\"40\" height=\"40\" rx=\"0\" ry=\"20\" fill=\"#aa0\"/>"
             "<rect x=\"50\" y=\"55\" width=\"40\" height=\"40\" rx=\"-5\" ry=\"12\" fill=\"#0aa\"/>"
             "<rect x=\"50\" y=\"55\" width=\"30\" height=\"40\" rx=\"6\" transform=\"translate(50 0) scale(1.2 1)\" "
             "fill=\"#a0a\"/>"
             "<rect x=\"150\" y=\"60\" width=\"40\" height=\"16\" rx=\"10%\" fill=\"#555\"/>"))},
        {"entity with a prefixed attribute",
         QByteArrayLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY R \"<use xlink:href='#a' x='100'/>\">\n]>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"200\" height=\"100\"><rect id=\"a\" x=\"10\" y=\"10\" width=\"80\" height=\"80\" "
                           "fill=\"purple\"/>&R;</svg>")},
    };
    for (const auto &c : cases) {
        const QImage theirs = oracle(c.svg);
        const QImage mine = ours(c.svg);
        // Without the oracle's picture there is nothing to compare with, so this ends the test,
        // while a fault on our side only fails its own case.
        ASSERT_FALSE(theirs.isNull()) << c.name;
        EXPECT_EQ(mine.size(), theirs.size()) << c.name;
        // A wrong size is already reported above; skipping the pixel comparison lets the other
        // cases still run.
        if (mine.size() != theirs.size())
            continue;
        // "use of a use" becomes use-of-a-use-ours.png and use-of-a-use-oracle.png.
        dump(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')), mine, theirs);
        EXPECT_LE(svgtest::offShare(mine, theirs), kFixtureOffShare) << c.name;
    }
}

// Where text lands: its ink bounds agree with the oracle's, and text on a missing path is not
// drawn. (The oracle places characters by the first value of x and y lists alone.)
TEST_F(SVGRenderOracleTest, TextPlacementAgreesWithRsvg)
{
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is missing";
    // A named font, so that both engines are asked for the same one; generic families may resolve
    // differently on each side.
    const QString font = QStringLiteral("font-family=\"DejaVu Sans\" font-size=\"30\"");
    // The first three cases should leave no ink, the others should. For the percentages, in a
    // document 100 high, y="40%" puts the A on a baseline at 40 and dy="30%" moves the b down by
    // 30, to 70.
    const struct {
        const char *name;
        QString content;
    } cases[] = {
        {"textPath without href", QStringLiteral("<defs><path id=\"p\" d=\"M 20 80 L 180 80\"/></defs>"
                                                 "<text %1><textPath>Hidden</textPath></text>").arg(font)},
        {"textPath to a shape that is not a path",
         QStringLiteral("<defs><rect id=\"r\" x=\"20\" y=\"20\" width=\"160\" height=\"60\"/></defs>"
                        "<text x=\"20\" y=\"60\" %1><textPath xlink:href=\"#r\">Hidden</textPath></text>").arg(font)},
        {"textPath to nothing", QStringLiteral("<text %1><textPath xlink:href=\"#nothing\">Hidden</textPath></text>")
                                    .arg(font)},
        {"y and dy as percentages of the height",
         QStringLiteral("<text x=\"20\" y=\"40%\" %1>A<tspan dy=\"30%\">b</tspan></text>").arg(font)},
        {"end anchor of a chunk of runs",
         QStringLiteral("<text x=\"180\" y=\"60\" text-anchor=\"end\" %1>Ab<tspan fill=\"red\">cd</tspan></text>")
             .arg(font)},
        {"middle anchor of a chunk of runs",
         QStringLiteral("<text x=\"100\" y=\"60\" text-anchor=\"middle\" %1>A<tspan fill=\"red\">bcd</tspan></text>")
             .arg(font)},
    };
    for (const auto &c : cases) {
        // Names the case in every failure below, which the edge checks don't do themselves.
        SCOPED_TRACE(c.name);
        const QByteArray svg = svgtest::document(c.content);
        const QImage mineImage = ours(svg), theirsImage = oracle(svg);
        dump(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')), mineImage, theirsImage);
        const QRect mine = inkBounds(mineImage), theirs = inkBounds(theirsImage);
        // This is the whole check for the "Hidden" texts: the oracle draws nothing, so any ink of
        // ours fails here.
        EXPECT_EQ(mine.isEmpty(), theirs.isEmpty());
        // An empty rectangle has no meaningful edges, so there is nothing more to measure.
        if (mine.isEmpty() || theirs.isEmpty())
            continue;
        // Each edge is checked by itself: for a left edge at 20 in the oracle, 18 to 22 passes. A
        // text that is shifted, too wide or too tall shows in different edges.
        EXPECT_LE(std::abs(mine.left() - theirs.left()), kTextInkTolerance);
        EXPECT_LE(std::abs(mine.right() - theirs.right()), kTextInkTolerance);
        EXPECT_LE(std::abs(mine.top() - theirs.top()), kTextInkTolerance);
        EXPECT_LE(std::abs(mine.bottom() - theirs.bottom()), kTextInkTolerance);
    }
}

// Symbols hide what lies outside the viewport their use gives them, unless their overflow is
// visible, as Chromium draws them (rsvg-convert 2.54 clips only the visible one).
TEST_F(SVGRenderOracleTest, SymbolsAreClippedToTheirViewportAsChromiumDrawsThem)
{
    if (!qmtest::hasTool("chromium"))
        GTEST_SKIP() << "chromium is missing";
    // The symbol "s" scales by 3 into its 30 by 30 viewport at (5, 5). Its circle, centred on the
    // viewBox corner, comes out at (35, 35) with radius 24, and only the upper left quarter
    // remains. The same circle in "v" overflows its viewport uncut. "n" has no viewBox, and its
    // 300 by 300 rectangle is cut to 30 by 20 at (55, 10). The document takes the web fixtures'
    // size, so that both pictures can match in size.
    const QByteArray svg = svgtest::document(
        QStringLiteral("<symbol id=\"s\" viewBox=\"0 0 10 10\"><circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"navy\"/></symbol>"
                       "<symbol id=\"n\"><rect x=\"-20\" y=\"-20\" width=\"300\" height=\"300\" fill=\"orange\"/></symbol>"
                       "<symbol id=\"v\" viewBox=\"0 0 10 10\" overflow=\"visible\"><circle cx=\"10\" cy=\"10\" r=\"8\" "
                       "fill=\"green\"/></symbol>"
                       "<use xlink:href=\"#v\" x=\"10\" y=\"40\" width=\"30\" height=\"30\"/>"
                       "<use xlink:href=\"#s\" x=\"5\" y=\"5\" width=\"30\" height=\"30\"/>"
                       "<g transform=\"translate(50 0)\"><use xlink:href=\"#n\" x=\"5\" y=\"10\" width=\"30\" height=\"20\"/></g>"),
        QStringLiteral("width=\"%1\" height=\"%2\"").arg(webfixtures::kWidth).arg(webfixtures::kHeight));
    // The folder is deleted with this object, so it has to outlive the Chromium run.
    const QTemporaryDir dir;
    // Pictures are found by folder number: f0/canvas.svg is the first, and the count passed to
    // renderInChromium says how many there are.
    QDir().mkpath(dir.filePath(QStringLiteral("f0")));
    QFile file(dir.filePath(QStringLiteral("f0/canvas.svg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg);
    // Closing flushes the buffered bytes; Chromium is another process and would otherwise read an
    // incomplete file.
    file.close();
    QString errors;
    const std::vector<QImage> chromium = renderInChromium(dir.path(), 1, &errors);
    // Checked before chromium[0] is touched, and the collected error text tells why a picture is
    // lacking.
    ASSERT_EQ(chromium.size(), 1u) << errors.toStdString();
    const QImage mine = ours(svg);
    dump(QStringLiteral("symbols-clipped-to-their-viewport"), mine, chromium[0]);
    // Fatal, as the share of differing pixels below needs two pictures of one size.
    ASSERT_EQ(mine.size(), chromium[0].size());
    EXPECT_LE(svgtest::offShare(mine, chromium[0]), 0.01);
}

// The SVG generated from imported text, drawn by Chromium, puts the text where the canvas does,
// also for a centred chunk that ends in a blank (which Chromium lets hang in preserved space).
TEST_F(SVGRenderOracleTest, GeneratedDocumentOfImportedTextDrawsItWhereTheCanvasDoes)
{
    if (!qmtest::hasTool("chromium"))
        GTEST_SKIP() << "chromium is missing";
    // Done here and not in SetUp, as only this test generates code; it comes before codeForCanvas
    // is called.
    QMCodeSVG::install();
    const QString font = QStringLiteral("font-family=\"DejaVu Sans\" font-size=\"14\"");
    // Two chunks on baselines 30 and 65, the first ending in a blank. If one side counted that
    // blank and the other did not, the centred chunk would move by half the blank's width and the
    // end-anchored one by all of it.
    const QString cases[] = {
        QStringLiteral("<text text-anchor=\"middle\" %1><tspan x=\"50\" y=\"30\">Ab </tspan>"
                       "<tspan x=\"50\" y=\"65\">Cd</tspan></text>").arg(font),
        QStringLiteral("<text text-anchor=\"end\" %1><tspan x=\"90\" y=\"30\">Ab </tspan>"
                       "<tspan x=\"90\" y=\"65\">Cd</tspan></text>").arg(font),
    };
    const QTemporaryDir dir;
    // Hides the fixture's method of the same name, so the pictures are made through imported() and
    // drawn(). The canvas is needed anyway, for the code generated from it.
    std::vector<QImage> ours;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::shared_ptr<QMCanvas> canvas = imported(
            svgtest::document(cases[i], QStringLiteral("width=\"%1\" height=\"%2\"").arg(webfixtures::kWidth).arg(webfixtures::kHeight)));
        ASSERT_TRUE(canvas);
        ours.push_back(drawn(*canvas));
        auto code = QMCodeSVG::codeForCanvas(canvas, {}, document->sharedLibrary());
        ASSERT_TRUE(code);
        // Has to run before the resources are read, as the generated document is looked up among
        // them below.
        code->generate();
        const auto main = code->resources().find(code->mainResource());
        ASSERT_NE(main, code->resources().end());
        // Case i is written to folder f0 or f1, so its index also finds its picture in both ours
        // and chromium.
        QDir().mkpath(dir.filePath(QStringLiteral("f%1").arg(i)));
        // Closed by its destructor at the end of each pass, so all files are complete before
        // Chromium starts after the loop.
        QFile file(dir.filePath(QStringLiteral("f%1/canvas.svg").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(std::get<QString>(main->second).toUtf8());
    }
    QString errors;
    // One run draws all cases, which spares starting the browser for each.
    const std::vector<QImage> chromium = renderInChromium(dir.path(), int(std::size(cases)), &errors);
    ASSERT_EQ(chromium.size(), std::size(cases)) << errors.toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].toStdString());
        dump(QStringLiteral("generated-text-%1").arg(i), ours[i], chromium[i]);
        // Line by line: each chunk's ink.
        for (const int top : {0, webfixtures::kHeight / 2}) {
            // The upper and lower half each hold one chunk, provided half the height lies between
            // the two lines of text. Bounds over the whole picture would show only the outermost
            // edges and could hide one chunk that is shifted.
            const QRect band(0, top, webfixtures::kWidth, webfixtures::kHeight / 2);
            // copy() moves the band to the origin; since the band starts at x 0, left and right
            // keep their meaning.
            const QRect mine = inkBounds(ours[i].copy(band)), theirs = inkBounds(chromium[i].copy(band));
            // Two bands without ink would agree with each other, so ours must have some.
            ASSERT_FALSE(mine.isEmpty());
            // Only the horizontal edges are measured, as the anchor and the blank affect nothing
            // else.
            EXPECT_LE(std::abs(mine.left() - theirs.left()), kTextInkTolerance) << top;
            EXPECT_LE(std::abs(mine.right() - theirs.right()), kTextInkTolerance) << top;
        }
    }
}

// Cuts text.svg into its top-level elements by searching the text, wraps each in the file's own
// root tag again, and compares the ink bounds. Drawn together, a misplaced element could hide
// within the bounds of the others.
TEST_F(SVGRenderOracleTest, TextInkBoundsAgree)
{
    if (!qmtest::hasTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is missing";
    const QByteArray file = svgtest::testFile(QStringLiteral("text.svg"));
    // Each text element alone, so that each one's bounds count.
    QString text = QString::fromUtf8(file);
    // The first ">" has to end the svg tag itself, so the file must not have an XML declaration or
    // a comment before it.
    const qsizetype open = text.indexOf(QLatin1Char('>')) + 1;
    const QString root = text.left(open);
    QStringList elements;
    // Each pass takes one element and moves past its closing tag; the blank space between elements
    // is skipped by searching for the next "<".
    for (qsizetype at = open;;) {
        qsizetype start = text.indexOf(QLatin1Char('<'), at);
        if (start < 0 || text.mid(start, 6) == QLatin1String("</svg>"))
            break;
        // Whatever does not begin with "<g" is taken for a text element. The file may therefore
        // hold only groups and texts at its top level, each with a closing tag, and no group
        // inside another, since the cut is made at the first "</g>".
        const bool group = text.mid(start, 2) == QLatin1String("<g");
        const QString closing = group ? QStringLiteral("</g>") : QStringLiteral("</text>");
        const qsizetype end = text.indexOf(closing, start) + closing.size();
        elements << text.mid(start, end - start);
        at = end;
    }
    // Guards the cutting above: a search that stops early or swallows an element gives another
    // count. Adding an element to text.svg means changing this number.
    ASSERT_EQ(elements.size(), 6);
    for (const QString &element : elements) {
        // The root tag is reused so that size and inherited attributes stay those of the file.
        const QByteArray svg = (root + element + QStringLiteral("</svg>")).toUtf8();
        // The import maps the generic family to the font the original platform names for it
        // ("serif" is Times, drawn by its substitute); the oracle is given that font too, so
        // that layout is compared rather than fontconfig's default choice.
        const QByteArray named = QByteArray(svg).replace("font-family=\"serif\"", "font-family=\"Times\"");
        // The import gets the element as written and only the oracle gets the replaced family; for
        // elements without "serif" both get the same bytes.
        const QRect mine = inkBounds(ours(svg)), theirs = inkBounds(oracle(named));
        // Every element of the file is meant to be visible, so an oracle without ink ends the test
        // instead of giving edges that mean nothing.
        ASSERT_FALSE(theirs.isEmpty()) << qPrintable(element);
        // As with the placement cases, all four edges count, so a wrong font size shows as well as
        // a wrong position.
        EXPECT_LE(std::abs(mine.left() - theirs.left()), kTextInkTolerance) << qPrintable(element);
        EXPECT_LE(std::abs(mine.right() - theirs.right()), kTextInkTolerance) << qPrintable(element);
        EXPECT_LE(std::abs(mine.top() - theirs.top()), kTextInkTolerance) << qPrintable(element);
        EXPECT_LE(std::abs(mine.bottom() - theirs.bottom()), kTextInkTolerance) << qPrintable(element);
    }
}

} // namespace
