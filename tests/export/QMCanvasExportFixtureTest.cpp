/*
 * Exports three prepared canvases to PNG, TIFF, GIF, PDF and SVG, then measures the files with
 * command line tools or compares their pixels with a reference drawing. SetUp builds the canvases;
 * a test picks an exporter, exportFile saves its single file into the test's folder, and tool or
 * compareImages judges the result. References come from the canvas renderer, from another
 * program's drawing of an exported file, or from a canvas resized by hand. The tests rely on the
 * exact positions, sizes and colours chosen in SetUp, so a change there shifts the expected
 * numbers below.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "ExportTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "graphics/QMFrame.h"
#include "graphics/QMSymbol.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"

namespace {

// A document of three canvases exported through every single-file kind and checked with
// tools that read the files on their own: "Badge" (y up, a background image, text, a symbol,
// a width bound to a variable), "Banner" (flipped) and "Card" (a symbol frame over all of it).
class CanvasExportFixtureTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        red = color(1, 0, 0);
        blue = color(0, 0, 1);
        green = color(0, 0.6, 0.2);
        ink = color(0, 0, 0);

        // Card comes first because Badge's symbol needs its provider ID further down.
        card = addCanvas(QStringLiteral("Card"), qm::Size(30, 20));
        auto frame = QMFrame::frameWithCanvas(card.get());
        frame->setFrame(qm::Rect(0, 0, 30, 20));
        card->rootGroup()->addGraphic(frame);
        // A bar that keeps its margins as the frame grows, and a corner mark that keeps its size.
        auto bar = on(*card, qm::Rect(4, 4, 22, 6), green);
        // With both side margins fixed at 4, the width has to take up the growth: 22 in a frame 30
        // wide becomes 52 in one 60 wide.
        bar->setFlexibleMinX(false);
        bar->setFlexibleMaxX(false);
        auto mark = on(*card, qm::Rect(24, 14, 4, 4), red);
        // Left and bottom margins give way while the right and top ones hold, so the mark stays 2
        // points from the right edge (30 - 28) and 2 from the top (20 - 18).
        mark->setFlexibleMinX(true);
        mark->setFlexibleMaxX(false);
        mark->setFlexibleMinY(true);
        mark->setFlexibleMaxY(false);
        commit();

        canvas->setName(QStringLiteral("Badge"));
        setCanvasSize(40, 30);
        QImage pattern(4, 4, QImage::Format_ARGB32);
        // Green falls by row from 200 to 110 and blue rises by column from 0 to 120, so no two of
        // the 16 pixels are alike and a mirrored or shifted tile shows up in a comparison. Red
        // stays at 200, so the pattern can't pass for the pure red square in the corner checks.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pattern.setPixel(x, y, qRgba(200, 200 - 30 * y, 40 * x, 255));
        canvas->setBackgroundImage(qm::imageFromQImage(pattern));
        canvas->setUseBackgroundImage(true);
        canvas->setBackgroundOffsetX(30);
        canvas->setBackgroundOffsetY(2);
        on(*canvas, qm::Rect(0, 0, 8, 8), red);     // at the origin, bottom left
        on(*canvas, qm::Rect(32, 22, 8, 8), blue);  // top right
        auto width = document->library()->addVariableWithName(QStringLiteral("barWidth"), QMVariableKindNumber);
        width->setUsage(QMLibraryItemUsageOrdinary);
        // The rectangle bound below is made 4 wide while the variable holds 14, so a drawing that
        // ignored the binding would come out visibly narrower.
        width->setDoubleValue(14);
        on(*canvas, qm::Rect(10, 2, 4, 4), green)->useVariable(std::static_pointer_cast<QMVariable>(width),
                                                                QStringLiteral("displayWidth"));
        auto text = on(*canvas, qm::Rect(2, 10, 30, 12), document->library()->nullItem());
        text->setText(QStringLiteral("Qm"));
        text->setFontColor(ink);
        text->setFontSize(9);
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        // Half of Card's 30 by 20, so the symbol exercises the layout at a size other than the one
        // Card was drawn at.
        symbol->setFrame(qm::Rect(20, 8, 15, 10));
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(card->symbolProviderID());
        commit();

        banner = addCanvas(QStringLiteral("Banner"), qm::Size(24, 16));
        banner->setOriginType(2);
        // The negative y values below only fit a flipped canvas. A fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(banner->isFlipped());
        // Without a background the area around the squares stays transparent, which the TIFF, GIF
        // and clear PNG checks depend on.
        banner->setIsBackgroundExported(false);
        commit();
        // The model stays y up from the origin, here the top left corner; compiled drawing
        // measures downwards from it.
        on(*banner, qm::Rect(0, -6, 6, 6), red);    // at the origin, top left
        // Covers x 18 to 24 and y -16 to -10, that is 10 to 16 points below the top edge of a
        // canvas 24 by 16.
        on(*banner, qm::Rect(18, -16, 6, 6), blue); // bottom right
        commit();
    }

    std::shared_ptr<QMRectangle> on(QMCanvas &c, const qm::Rect &frame, const QMLibraryItemPtr &fill)
    {
        // Anchored at their origin, as the tools make them.
        auto rect = QMRectangle::rectangleWithCanvas(&c);
        // The caller's frame is in canvas coordinates. Its origin moves into the anchor and the
        // rectangle's own frame starts at zero: (24, 14, 4, 4) becomes anchor (24, 14) with frame
        // (0, 0, 4, 4).
        rect->setAnchor(frame.origin);
        rect->setFrame(qm::Rect(qm::Point(), frame.size));
        rect->setFill(fill);
        c.rootGroup()->addGraphic(rect);
        // Covers only what is set here; SetUp commits again after giving the returned rectangles
        // more properties.
        commit();
        return rect;
    }

    // The single file an exporter writes for the canvas, saved into the test's folder.
    QString exportFile(const QMCanvasExporterInterface &e, QMCanvas &c)
    {
        RecordingExporterDelegate delegate;
        // The renderer gets all three canvases whichever one is exported, since Badge draws Card
        // through its symbol.
        const QMExportResources files = e.resourcesForCanvas(c, *exportRenderer({canvas.get(), banner.get(), card.get()}),
                                                             &delegate);
        // The streamed message is evaluated only when the check fails, so front() isn't called on
        // an empty list.
        EXPECT_TRUE(delegate.problems.empty()) << delegate.problems.front().toStdString();
        EXPECT_EQ(files.size(), 1u);
        // The size check above doesn't stop the function, so an empty result has to leave before
        // begin() is read. The caller then gets a null path and its own checks fail.
        if (files.empty())
            return {};
        writeAll(files);
        return folder.filePath(files.begin()->first);
    }
    static QString tool(const QString &program, const QStringList &arguments)
    {
        QString errors;
        const QByteArray out = qmtest::runTool(program, arguments, {}, &errors);
        // A null result means the tool failed, while empty but non-null output counts as success.
        // The failure is recorded without ending the test, which goes on with an empty string.
        EXPECT_FALSE(out.isNull()) << program.toStdString() << ": " << errors.toStdString();
        return QString::fromUtf8(out);
    }
    // identify's width and height, and the colours of the top-left and bottom-left pixels.
    static QString identify(const QString &path)
    {
        return tool(QStringLiteral("/usr/bin/identify"), {"-format", "%w %h", path});
    }
    // Coordinates are in pixels of the exported file with y counted from the top, whichever way
    // the canvas itself is oriented.
    static QString pixelAt(const QString &path, int x, int y)
    {
        return tool(QStringLiteral("/usr/bin/convert"),
                    {path, "-format", QStringLiteral("%[pixel:p{%1,%2}]").arg(x).arg(y), "info:"});
    }
    QImage oracle(QMCanvas &c, double scale)
    {
        // Follows the canvas's own background switch, so that a comparison with an export shows
        // differences in drawing and not a background present on one side only.
        return render(scale, c.isBackgroundExported() ? 3 : QMCanvasRenderer::kContent, std::nullopt, &c);
    }

    QMLibraryItemPtr red, blue, green, ink;
    std::shared_ptr<QMCanvas> card, banner;
};

} // namespace

TEST_F(CanvasExportFixtureTest, BitmapsHaveTheirSizesAndTheOriginInTheRightCorner)
{
    // With two arguments the number is a scale. A third argument of 1 makes it the width in pixels
    // and 2 the height: 100 wide on a canvas 40 by 30 is scale 2.5 and gives 75 high, while 45
    // high is scale 1.5 and gives 60 wide.
    const struct {
        std::shared_ptr<QMCanvasExporter> exporter;
        QMCanvas *target;
        const char *size;
    } cases[] = {
        {exporter<QMCanvasExporterPNG>("", 1), canvas.get(), "40 30"},
        {exporter<QMCanvasExporterPNG>("@2x", 2), canvas.get(), "80 60"},
        {exporter<QMCanvasExporterPNG>("@3x", 3), canvas.get(), "120 90"},
        {exporter<QMCanvasExporterPNG>("-w", 100, 1), canvas.get(), "100 75"},
        {exporter<QMCanvasExporterPNG>("-h", 45, 2), canvas.get(), "60 45"},
        {exporter<QMCanvasExporterTIFF>("", 2), canvas.get(), "80 60"},
        {exporter<QMCanvasExporterGIF>("", 1), canvas.get(), "40 30"},
        {exporter<QMCanvasExporterPNG>("", 1), banner.get(), "24 16"},
        {exporter<QMCanvasExporterPNG>("@3x", 3), banner.get(), "72 48"},
        {exporter<QMCanvasExporterTIFF>("", 1), banner.get(), "24 16"},
        {exporter<QMCanvasExporterGIF>("@2x", 2), banner.get(), "48 32"},
    };
    for (const auto &c : cases) {
        const QString path = exportFile(*c.exporter, *c.target);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(identify(path), QString::fromLatin1(c.size));
        const QStringList size = QString::fromLatin1(c.size).split(' ');
        // The height locates the last pixel row: "80 60" puts the bottom left pixel at (0, 59).
        const int h = size[1].toInt();
        // The red square sits at the canvas origin: bottom left y up, top left when flipped.
        const bool flipped = c.target->isFlipped();
        const QString topLeft = pixelAt(path, 0, 0), bottomLeft = pixelAt(path, 0, h - 1);
        EXPECT_TRUE((flipped ? topLeft : bottomLeft).startsWith(QStringLiteral("srgb")));
        // The closing parenthesis is left out of the pattern so that both srgb(255,0,0) and
        // srgba(255,0,0,1) match.
        EXPECT_TRUE((flipped ? topLeft : bottomLeft).contains(QStringLiteral("(255,0,0"))) << (flipped ? topLeft : bottomLeft).toStdString();
        // The opposite corner must not be red, or a canvas filled with red would pass as well.
        EXPECT_FALSE((flipped ? bottomLeft : topLeft).contains(QStringLiteral("(255,0,0")));
    }
}

TEST_F(CanvasExportFixtureTest, PngPixelsAreTheCanvasRenderersAndTheSvgExportsAtTheSameScale)
{
    const QString svgPath = [&] {
        const QMExportResources svg = run(*exporter<QMCanvasExporterSVG>("", 1), canvas.get());
        EXPECT_EQ(svg.size(), 1u);
        writeAll(svg);
        return folder.filePath(svg.begin()->first);
    }();
    EXPECT_FALSE(qmtest::runTool("xmllint", {"--noout", svgPath}).isNull());
    for (QMCanvas *c : {canvas.get(), banner.get()}) {
        for (const double scale : {1.0, 2.0, 3.0}) {
            const QString label = QStringLiteral("%1-%2").arg(c->name()).arg(scale);
            SCOPED_TRACE(label.toStdString());
            // The scale goes into the suffix, so each export of a canvas gets a file name of its
            // own.
            const QImage png(exportFile(*exporter<QMCanvasExporterPNG>(QStringLiteral("-%1").arg(scale), scale), *c));
            const QImage expected = oracle(*c, scale);
            dumpForInspection(label, png, expected);
            // Text goes through the compiled drawing's own text layer.
            const ImageDifference difference = compareImages(png, expected, 64);
            EXPECT_LE(difference.outsideShare, 0.02) << difference.describe().toStdString();
        }
    }
    // rsvg-convert draws the SVG export; the background (not in the SVG) is left out of the PNG.
    canvas->setIsBackgroundExported(false);
    commit();
    for (const double scale : {1.0, 3.0}) {
        const QImage png(exportFile(*exporter<QMCanvasExporterPNG>(QStringLiteral("-bare%1").arg(scale), scale), *canvas));
        const QString out = folder.filePath(QStringLiteral("rsvg-%1.png").arg(scale));
        // The zoom matches the PNG's scale: at 3 the 40 by 30 drawing comes out as 120 by 90 on
        // both sides, and the images can be compared pixel by pixel.
        ASSERT_FALSE(qmtest::runTool("rsvg-convert", {"-z", QString::number(scale), "-o", out, svgPath}).isNull());
        const QImage drawn = QImage(out).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        dumpForInspection(QStringLiteral("rsvg-%1").arg(scale), png, drawn);
        const ImageDifference difference = compareImages(png, drawn, 64);
        // Twice the share allowed above, as a separate program rasterises the edges and the text
        // here.
        EXPECT_LE(difference.outsideShare, 0.04) << scale << ": " << difference.describe().toStdString();
    }
}

TEST_F(CanvasExportFixtureTest, TiffIsEightBitRgbaWithAssociatedAlpha)
{
    const QString info = tool("tiffinfo", {exportFile(*exporter<QMCanvasExporterTIFF>("", 1), *banner)});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Bits/Sample: 8\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Samples/Pixel: 4"))) << info.toStdString();
    // Associated alpha means that the colour samples are already multiplied by alpha. Four samples
    // per pixel alone wouldn't tell this from unmultiplied colour.
    EXPECT_TRUE(info.contains(QStringLiteral("Extra Samples: 1<assoc-alpha>"))) << info.toStdString();
}

TEST_F(CanvasExportFixtureTest, GifDithersTransparency)
{
    // Half-transparent blue over nothing: about half of its pixels are opaque in the GIF.
    on(*banner, qm::Rect(0, -16, 12, 8), color(0, 0, 1, 0.5));
    const QString path = exportFile(*exporter<QMCanvasExporterGIF>("", 2), *banner);
    const QString info = tool("gifsicle", {"--info", path});
    EXPECT_TRUE(info.contains(QStringLiteral("1 image"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("transparent"))) << info.toStdString();
    const QString png = folder.filePath(QStringLiteral("gif.png"));
    ASSERT_FALSE(qmtest::runTool("/usr/bin/convert", {path, png}).isNull());
    const QImage decoded = QImage(png).convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, total = 0;
    // At scale 2 the half-transparent block covers x 0 to 24 and y 16 to 32. The sample keeps 2
    // pixels away from its left, right and top edges and so holds 20 by 14, or 280 pixels.
    for (int y = 18; y < 32; ++y)
        for (int x = 2; x < 22; ++x, ++total)
            opaque += qAlpha(decoded.pixel(x, y)) == 255;
    // Of 280 pixels, more than 112 and fewer than 168 must be opaque. Plain thresholding would
    // give none or all of them and miss one of the two bounds.
    EXPECT_GT(opaque, total * 4 / 10);
    EXPECT_LT(opaque, total * 6 / 10);
    // The red square covers pixels 0 to 12 in both directions. The point (40, 2) below lies over
    // the blue square's columns but well above it, as that square starts at row 20.
    EXPECT_EQ(qAlpha(decoded.pixel(1, 1)), 255) << "the opaque square stays whole";
    EXPECT_EQ(qAlpha(decoded.pixel(40, 2)), 0) << "nothing stays transparent";
}

TEST_F(CanvasExportFixtureTest, PdfCarriesTitleAuthorAndCreatorAndDrawsLikeTheBitmap)
{
    const QString path = exportFile(*exporter<QMCanvasExporterPDF>("", 1), *canvas);
    EXPECT_TRUE(path.endsWith(QStringLiteral("badge.pdf")));
    EXPECT_FALSE(qmtest::runTool("qpdf", {"--check", path}).isNull());
    const QString info = tool("pdfinfo", {path});
    const QString passwd = tool("getent", {"passwd", QString::number(getuid())}).trimmed();
    // Field 4, counted from 0, holds the user's details, and the full name is the part before the
    // first comma: "Test User,Room 1" gives "Test User".
    const QString fullName = passwd.section(':', 4, 4).section(',', 0, 0).trimmed();
    // The (?m) option lets ^ and $ match at each line of the output; without it they would only
    // match at the ends of the whole text.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("(?m)^Title: +Badge$")))) << info.toStdString();
    // A user without a full name (as a fresh account has) gets no Author entry at all.
    if (fullName.isEmpty())
        EXPECT_FALSE(info.contains(QRegularExpression(QStringLiteral("(?m)^Author:")))) << info.toStdString();
    else
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("(?m)^Author: +%1$").arg(QRegularExpression::escape(fullName)))))
            << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("(?m)^Creator: +Quillmark \\d+\\.\\d+$")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("40 x 30 pts"))) << info.toStdString();

    const QString stem = folder.filePath(QStringLiteral("page"));
    // A PDF has 72 points to the inch, so 144 dpi gives 2 pixels per point and the page becomes 80
    // by 60, the size of the PNG at scale 2. The singlefile option leaves the page number out of
    // the name, which the load below relies on.
    ASSERT_FALSE(qmtest::runTool("pdftoppm", {"-r", "144", "-png", "-singlefile", path, stem}).isNull());
    const QImage page(stem + QStringLiteral(".png"));
    const QImage bitmap(exportFile(*exporter<QMCanvasExporterPNG>("@2x", 2), *canvas));
    dumpForInspection(QStringLiteral("pdf"), page, bitmap);
    const ImageDifference difference = compareImages(page, bitmap, 64);
    EXPECT_LE(difference.outsideShare, 0.04) << difference.describe().toStdString();
}

TEST_F(CanvasExportFixtureTest, ASymbolFrameCanvasIsLaidOutAtTheExportSize)
{
    const QImage twice(exportFile(*exporter<QMCanvasExporterPNG>("@2x", 2), *card));
    ASSERT_EQ(twice.size(), QSize(60, 40));
    // Has to be drawn before the frame and the canvas are resized below, since it shows the old
    // layout enlarged.
    const QImage magnified = oracle(*card, 2);
    // The oracle: the frame resized as its handle does it, the canvas grown with it, at 1×.
    auto frame = std::dynamic_pointer_cast<QMFrame>(card->rootGroup()->frames().front());
    ASSERT_TRUE(frame);
    card->lockAutoresizing();
    const QMGraphicContext resizing = frame->autoresizingContext();
    const qm::Point anchor = resizing.anchorPoint();
    // Taking the anchor off both coordinates puts the resized frame back at the canvas origin,
    // where it fills the 60 by 40 canvas set below.
    frame->setXYWidthHeight(-anchor.x, -anchor.y, 60, 40, 0, resizing);
    card->unlockAutoresizing();
    setCanvasSize(60, 40, card.get());
    const QImage resized = oracle(*card, 1);
    dumpForInspection(QStringLiteral("symbol-frame"), twice, resized);
    const ImageDifference difference = compareImages(twice, resized, 40);
    // The same share serves as the upper limit here and the lower limit below. Magnified, the mark
    // covers 64 pixels and not 16, so at least 48 of the 2400 pixels, 2 percent, differ from the
    // laid-out drawing.
    EXPECT_LE(difference.outsideShare, 0.01) << difference.describe().toStdString();
    // Laid out, not magnified: the corner mark keeps its 4 points.
    EXPECT_GT(compareImages(twice, magnified, 40).outsideShare, 0.01);
}

TEST_F(CanvasExportFixtureTest, CanvasDataOfEachType)
{
    // Puts the bytes into the test's folder and returns the path, because the tools read files and
    // not memory.
    const auto save = [this](const QByteArray &data, const QString &name) {
        writeAll({{name, data}});
        return folder.filePath(name);
    };
    // An opaque canvas gives a PNG without alpha; a transparent one keeps it.
    EXPECT_EQ(tool("/usr/bin/identify", {"-format", "%[channels] %w %h",
                                          save(QMCanvasExporterPDF::dataOfCanvas(*canvas, QMCanvasExporterPDF::kPNG, 2),
                                               "opaque.png")}),
              QStringLiteral("srgb 80 60"));
    EXPECT_EQ(tool("/usr/bin/identify", {"-format", "%[channels]",
                                          save(QMCanvasExporterPDF::dataOfCanvas(*banner, QMCanvasExporterPDF::kPNG, 1),
                                               "clear.png")}),
              QStringLiteral("srgba"));
    EXPECT_EQ(identify(save(QMCanvasExporterPDF::dataOfCanvas(*banner, QMCanvasExporterPDF::kTIFF, 1), "clear.tiff")),
              QStringLiteral("24 16"));
    const QByteArray eps = QMCanvasExporterPDF::dataOfCanvas(*canvas, QMCanvasExporterPDF::kEPS, 1);
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe")) << eps.left(40).toStdString();
    EXPECT_TRUE(eps.contains("%%Title: Badge"));
    // Emptied first so that the message found below must come from this call. Type 4 isn't
    // implemented and gives empty data with a logged assertion.
    qm::Logger::clear();
    EXPECT_TRUE(QMCanvasExporterPDF::dataOfCanvas(*canvas, 4, 1).isEmpty());
    EXPECT_TRUE(qm::Logger::messages().contains(QStringLiteral("ASSERT FAILED: export type not implemented")));
}
