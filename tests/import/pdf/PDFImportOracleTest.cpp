// Whole files imported into canvases, drawn by the canvas renderer, against poppler and
// Ghostscript drawing the same files; the nettle manual as a large real document.
#include <algorithm>
#include <utility>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "canvas/render/QMRenderers.h"
#include "common/ExternalTool.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "import/ImportTestSupport.h"
#include "import/pdf/PDFImportTestSupport.h"
#include "import/pdf/PDFOracleFixtures.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFImporter.h"
#include "import/pdf/QMPDFPage.h"
#include "import/QMUniformTypes.h"

using namespace importtest;
using pdftest::canvasPicture;
using pdftest::differingShare;

namespace {

// Converted graphics draw a little differently from the page (shapes recognised and
// rounded to a 0.05 grid, text laid out again), so the share allowed is above the scan's.
constexpr double kImportTolerance = 0.01;

class PDFImportOracleTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMPDFImporter::registerImporterClass();
        QMRenderers::install();
    }
    // The canvas takes the size of the page's media box and keeps the page's coordinates, whose
    // origin is the crop box's corner: the crop box, which the oracles draw, is the part of the
    // canvas from the origin with the crop box's size.
    static qm::Rect cropBoxOnCanvas(const QByteArray &pdf, const QMCanvas &canvas, std::size_t page = 0)
    {
        const auto document = QMPDFDocument::documentWithData(pdf);
        EXPECT_TRUE(document && page < document->pages().size());
        if (!document || page >= document->pages().size())
            return {};
        EXPECT_EQ(canvas.size(), document->pages()[page]->frame().size);
        return document->pages()[page]->bounds();
    }
    // The canvases of the file's pages; the subjects of the issues reported go to the list.
    std::vector<std::shared_ptr<QMCanvas>> importPages(const QByteArray &pdf, QStringList *issues = nullptr)
    {
        auto delegate = recorder();
        delegate->recordProgress = false;
        EXPECT_TRUE(QMImporter::importData(pdf, QMUniformTypes::pdf(), *document, nullptr, {}, delegate));
        finishImports();
        EXPECT_FALSE(delegate->failure) << (delegate->failure ? delegate->failure->message().toStdString() : "");
        for (const QMImportIssue &issue : delegate->lastIssues)
            if (issues)
                *issues << issue.subject();
        return delegate->finishedCanvases;
    }
};

} // namespace

namespace {

// The pages of both oracle suites, and those drawn for the import alone.
std::vector<pdftest::OracleFixture> importFixtures()
{
    std::vector<pdftest::OracleFixture> fixtures;
    for (auto family : {pdftest::cairoPathPages, pdftest::handWrittenPages, pdftest::ghostscriptColourPages,
                        pdftest::paintPages})
        for (pdftest::OracleFixture &fixture : family())
            fixtures.push_back(std::move(fixture));
    const qm::Gradient ramp{{qm::Color::rgb(1, 0.8, 0), qm::Color::rgb(0.1, 0.2, 0.9)}, {0, 1}};
    fixtures.push_back({"shapes the import recognises", pdftest::cairoPDF([](qm::DrawingContext &c) {
                            c.setFillColor(qm::Color::rgb(0.1, 0.6, 0.2));
                            c.fillRect({10, 10, 40, 30});
                            c.setFillColor(qm::Color::rgb(0.9, 0.2, 0.1, 0.6));
                            c.fillPath(qm::BezierPath::oval({30, 20, 60, 45}));
                            c.setStrokeColor(qm::Color::rgb(0, 0, 0.7));
                            c.setLineWidth(3);
                            c.strokePath(qm::BezierPath::roundedRect({70, 10, 40, 30}, 6, 6));
                        })});
    fixtures.push_back({"gradient in an oval clip", pdftest::cairoPDF([&](qm::DrawingContext &c) {
                            c.saveGState();
                            c.clipToPath(qm::BezierPath::oval({10, 5, 100, 70}));
                            c.drawLinearGradient(ramp, {10, 0}, {110, 0}, qm::GradientDrawsBeyondBothEnds);
                            c.restoreGState();
                            c.setFillColor(qm::Color::rgb(0, 0, 0));
                            c.fillRect({0, 0, 10, 10});
                        })});
    PDFTestWriter w;
    fixtures.push_back({"clip and stroke by qpdf's writer",
                        pdftest::pdfWithContent(w, "q 10 10 100 60 re W n 0 0.5 0 rg 0 0 120 80 re f Q "
                                                   "1 0 0 RG 4 w 10 70 m 110 5 l S",
                                                "<< >>", "[0 0 120 80]")});
    // Pages drawing XObjects, named /A, /B, … in order.
    struct XObjectPage {
        const char *name;
        std::vector<std::pair<std::string, QByteArray>> xobjects; // dictionary, data
        QByteArray content;
        std::string resources; // besides the XObjects
    };
    const std::string image = "<< /Type /XObject /Subtype /Image ";
    const std::vector<XObjectPage> xobjectPages = {
        // PDF smooths an enlarged image only when it says Interpolate.
        {"enlarged images without smoothing",
         {{image + "/Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF FFFF00>] >>",
           QByteArray(1, char(0b00011011))},
          {image + "/Width 8 /Height 2 /ImageMask true /Decode [1 0] >>", QByteArray::fromHex("aaf0")}},
         "q 100 0 0 60 10 10 cm /A Do Q 0 0.5 0 rg q 80 0 0 40 115 30 cm /B Do Q", ""},
        // Turned a quarter and an eighth: the pictures keep their place on the flipped canvas.
        {"turned images",
         {{image + "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
           QByteArray::fromHex("ff000000ff000000ffffff0000ffffff00ff")}},
         "q 0 60 -90 0 100 10 cm /A Do Q q 28.28 28.28 -28.28 28.28 150 20 cm /A Do Q", ""},
        {"a translucent image",
         {{image + "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>", QByteArray::fromHex("ff0000ffff00")}},
         "0 0 1 rg 0 0 200 100 re f /Half gs q 180 0 0 80 10 10 cm /A Do Q", "/ExtGState << /Half << /ca 0.5 >> >>"},
        // Lab samples span L's 0 to 100 and the space's a and b ranges.
        {"a Lab image",
         {{image + "/Width 3 /Height 1 /BitsPerComponent 8 "
                   "/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] >>",
           QByteArray::fromHex("80c8b4c8642846807f")}},
         "q 180 0 0 80 10 10 cm /A Do Q", ""},
        // A form draws no further than its box, which its matrix scales with its content.
        {"a form clipped to its box",
         {{"<< /Type /XObject /Subtype /Form /BBox [0 0 150 150] /Matrix [0.5 0 0 0.5 20 10] /Resources << >> >>",
           "1 0 0 rg 0 0 300 300 re f 0 0 1 rg 50 50 50 50 re f"}},
         "/A Do", ""},
    };
    for (const XObjectPage &page : xobjectPages) {
        PDFTestWriter writer;
        std::string names;
        char name = 'A';
        for (const auto &[dictionary, data] : page.xobjects)
            names += std::string(" /") + name++ + " " + std::to_string(writer.addStream(dictionary, data)) + " 0 R";
        fixtures.push_back({page.name, pdftest::pdfWithContent(writer, page.content,
                                                               "<< " + page.resources + " /XObject <<" + names + " >> >>",
                                                               "[0 0 200 100]")});
    }
    // A picture of four coloured quarters, placed turned, mirrored and both.
    QByteArray quarters;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            quarters += y < 15 ? (x < 20 ? QByteArray("\xd0\x20\x20", 3) : QByteArray("\x20\x40\xd0", 3))
                               : (x < 20 ? QByteArray("\x20\xa0\x30", 3) : QByteArray("\xf0\xd0\x10", 3));
    for (const auto &[name, placement] : std::vector<std::pair<const char *, const char *>>{
             {"a picture turned by an eighth", "50 50 -30 30 60 5 cm"},
             {"a mirrored picture", "-50 0 0 30 60 5 cm"},
             {"a picture turned upside down", "-50 0 0 -30 110 90 cm"},
             {"a picture mirrored and turned", "0 40 60 0 70 20 cm"}}) {
        PDFTestWriter w;
        const int image = w.addStream("<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
                                      "/BitsPerComponent 8 /Interpolate true >>",
                                      quarters);
        fixtures.push_back({name, pdftest::pdfWithContent(w, QByteArray("q ") + placement + " /Im Do Q",
                                                          "<< /XObject << /Im " + std::to_string(image) + " 0 R >> >>",
                                                          "[0 0 140 100]")});
    }
    PDFTestWriter dots;
    fixtures.push_back({"dots of zero-length lines with round caps",
                        pdftest::pdfWithContent(dots, "1 J 12 w 0 0 0.7 RG 30 30 m 30 30 l S 60 40 m h S "
                                                      "q 0.8 0 0 RG 2 0 0 2 0 0 cm 45 15 m 45 15 l S Q",
                                                "<< >>", "[0 0 120 80]")});
    PDFTestWriter dashedFromAnotherCorner;
    fixtures.push_back({"a dashed rectangle drawn from another corner",
                        pdftest::pdfWithContent(dashedFromAnotherCorner,
                                                "[12 6] 0 d 2 w 0 0 0.7 RG 110 10 m 110 70 l 10 70 l 10 10 l h S",
                                                "<< >>", "[0 0 120 80]")});
    PDFTestWriter negative;
    fixtures.push_back({"a negative line width, stroked at its magnitude",
                        pdftest::pdfWithContent(negative, "0 0 1 RG -4 w 10 10 m 110 70 l S", "<< >>", "[0 0 120 80]")});
    return fixtures;
}

} // namespace

// Every page of the oracle suites imports into a canvas that draws as poppler draws the page, at
// 1x and 2x.
TEST_F(PDFImportOracleTest, EveryOraclePageImportsAsTheOracleDrawsIt)
{
    for (const pdftest::OracleFixture &fixture : importFixtures()) {
        SCOPED_TRACE(fixture.name);
        ASSERT_FALSE(fixture.pdf.isEmpty());
        const auto canvases = importPages(fixture.pdf);
        ASSERT_EQ(canvases.size(), 1u);
        const qm::Rect crop = cropBoxOnCanvas(fixture.pdf, *canvases[0]);
        for (int dpi : fixture.resolutions) {
            SCOPED_TRACE(dpi);
            const QImage expected = pdftest::oracleRendered(fixture, dpi);
            ASSERT_FALSE(expected.isNull());
            const QImage ours = canvasPicture(*canvases[0], dpi / 72.0, crop);
            EXPECT_LT(differingShare(ours, expected), kImportTolerance);
        }
    }
}

// One file of many pages, some of them turned: every page becomes a canvas of its own, turned
// and drawn as poppler shows the page. Page 6 (dashes under a scale) stays unturned: its drawing
// runs past the page's right edge, which turned lies left of or below the canvas, and the canvas
// then moves with what lies outside it.
TEST_F(PDFImportOracleTest, EveryPageOfAFileWithTurnedPagesImports)
{
    std::vector<pdftest::OracleFixture> fixtures = pdftest::handWrittenPages();
    for (pdftest::OracleFixture &fixture : pdftest::cairoPathPages())
        fixtures.push_back(std::move(fixture));
    QTemporaryDir folder;
    QStringList pages;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const QString file = folder.filePath(QStringLiteral("page%1.pdf").arg(i));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(fixtures[i].pdf);
        pages << file;
    }
    const QString joined = folder.filePath(QStringLiteral("joined.pdf"));
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("qpdf"), QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")}
                                                           + pages + QStringList{QStringLiteral("--"), joined})
                     .isNull());
    QFile joinedFile(joined);
    ASSERT_TRUE(joinedFile.open(QIODevice::ReadOnly));
    const QByteArray turned = pdftest::qpdfCopy(
        joinedFile.readAll(), {QStringLiteral("--rotate=+90:2"), QStringLiteral("--rotate=180:4"),
                               QStringLiteral("--rotate=-90:7-z")});
    ASSERT_TRUE(pdftest::passesQpdfCheck(turned));

    const auto canvases = importPages(turned);
    ASSERT_EQ(canvases.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(fixtures[i].name);
        const qm::Rect crop = cropBoxOnCanvas(turned, *canvases[i], i);
        for (int dpi : {72, 144}) {
            SCOPED_TRACE(dpi);
            const QImage expected = pdftest::popplerRendered(turned, dpi, int(i) + 1);
            ASSERT_FALSE(expected.isNull());
            EXPECT_LT(differingShare(canvasPicture(*canvases[i], dpi / 72.0, crop), expected), kImportTolerance);
        }
    }
}

namespace {

// pdftotext -raw's words of every page of the file, spaces taken out (pages end at form feeds).
std::vector<QStringList> pdftotextRawWordsByPage(const QString &file)
{
    const QString text = QString::fromUtf8(
        qmtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")}));
    std::vector<QStringList> pages;
    for (const QString &page : text.split(QLatin1Char('\f')))
        pages.push_back(page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
    return pages;
}

// Letters and digits alone, accents taken apart and dropped: readers compose accented letters
// and draw dot leaders differently.
QString lettersAndDigits(const QString &text)
{
    QString kept;
    for (QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.isLetterOrNumber())
            kept += c;
    return kept;
}

// The share of the words of two letters or digits or more that the text holds.
double shareOfWordsHeld(const QStringList &words, const QString &text)
{
    const QString haystack = lettersAndDigits(text);
    int count = 0, held = 0;
    for (const QString &word : words) {
        const QString needle = lettersAndDigits(word);
        if (needle.size() < 2)
            continue;
        ++count;
        held += haystack.contains(needle) ? 1 : 0;
    }
    return count == 0 ? 1 : double(held) / double(count);
}

// Graphics of a group and the groups in it, in drawing order.
void collectGraphics(const QMGroup &group, std::vector<QMGraphic *> &graphics)
{
    for (const auto &graphic : group.shapesAndGroups()) {
        graphics.push_back(graphic.get());
        if (auto *inner = dynamic_cast<const QMGroup *>(graphic.get()))
            collectGraphics(*inner, graphics);
    }
}

} // namespace

// The nettle manual of pdfTeX: every page becomes a letter-size canvas whose text rectangles hold
// pdftotext's words of the page. Drawn without those rectangles, a sample of the pages (the title,
// the contents, prose with code, the index and every tenth page) agrees with Ghostscript's page
// without text; drawing and comparing all of them would cost minutes under the sanitizers.
TEST_F(PDFImportOracleTest, TheNettleManualImportsPageByPage)
{
    const QByteArray manual = qmtest::runTool(QStringLiteral("gzip"),
                                              {QStringLiteral("-dc"), QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz")});
    if (manual.isEmpty())
        GTEST_SKIP() << "nettle-dev's manual is not installed";
    const QString file = write(QStringLiteral("nettle.pdf"), manual);
    const auto canvases = importPages(manual);
    ASSERT_EQ(canvases.size(), 111u);

    const std::vector<QStringList> words = pdftotextRawWordsByPage(file);
    ASSERT_GE(words.size(), canvases.size());
    // Every page without text, in one run of Ghostscript.
    QTemporaryDir rendered;
    const QStringList arguments{QStringLiteral("-q"),
                                QStringLiteral("-dSAFER"),
                                QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"),
                                QStringLiteral("-dFILTERTEXT"),
                                QStringLiteral("-sDEVICE=png16m"),
                                QStringLiteral("-r72"),
                                QStringLiteral("-sOutputFile=") + rendered.filePath(QStringLiteral("%03d.png")),
                                file};
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("gs"), arguments).isNull());
    for (std::size_t index = 0; index < canvases.size(); ++index) {
        const int number = int(index) + 1;
        SCOPED_TRACE(number);
        QMCanvas &page = *canvases[index];
        EXPECT_EQ(page.size(), qm::Size(612, 792));
        std::vector<QMGraphic *> graphics, labels;
        collectGraphics(*page.rootGroup(), graphics);
        QString text;
        for (QMGraphic *graphic : graphics) {
            auto *path = dynamic_cast<QMPathGraphic *>(graphic);
            if (path && !path->text().isEmpty()) {
                text += path->text();
                labels.push_back(graphic);
            }
        }
        // Words in the fonts without a ToUnicode map (math italics and symbols) cannot match.
        EXPECT_GT(shareOfWordsHeld(words[index], text), 0.97);

        if (number != 3 && number != 40 && number != 111 && number % 10 != 1)
            continue;
        for (QMGraphic *label : labels)
            label->setIsHidden(true);
        const QImage expected = QImage(rendered.filePath(QStringLiteral("%1.png").arg(number, 3, 10, QLatin1Char('0'))))
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        EXPECT_LT(differingShare(canvasPicture(page, 1), expected), kImportTolerance);
    }
}

namespace {

QByteArray repro(const char *name)
{
    QFile file(QStringLiteral(QM_SOURCE_DIR "/tests/data/pdf/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages whose picture other readers agree on and the import once got wrong, each with the
// pixels (72 dpi, y down) that must come out within 16 per channel of poppler's.
struct ReaderCase {
    const char *name;
    QByteArray pdf;
    std::vector<QPoint> pixels;
    // Hairlines: the dark pixels of the page, as many as poppler's within a fifth.
    bool countsDarkPixels = false;
    QString reported; // a warning the import must give
    // Text lines: the rows poppler inks, each within a row of one the import inks, and back.
    bool comparesInkRows = false;
    // Shapes: what poppler paints the import paints, and what poppler leaves white stays white.
    bool comparesPaintedArea = false;
    // The share of all pixels within 16 per channel of poppler's must reach this.
    double agreeingShare = 0;
};

std::vector<ReaderCase> readerCases()
{
    std::vector<QPoint> axis;
    for (int x = 5; x < 200; x += 15)
        axis.push_back({x, 50});
    std::vector<ReaderCase> cases = {
        {"CMYK fills", repro("cmyk.pdf"), {{50, 50}, {150, 50}}, false, {}},
        {"exponent 1.3", repro("grad_1.3.pdf"), axis, false, {}},
        {"a hidden layer", repro("oc.pdf"), {{50, 50}, {150, 50}}, false, {}},
        {"hairline", repro("hair.pdf"), {}, true, {}},
    };
    const std::string shaded = "0 0 200 100 re W n /S sh";
    auto page = [](PDFTestWriter &w, const QByteArray &content, const std::string &resources,
                   const std::string &extra = {}) {
        int stream = w.addStream("<< >>", content);
        w.addPage("<< /MediaBox [0 0 200 100] " + extra + " /Resources " + resources + " /Contents " +
                  std::to_string(stream) + " 0 R >>");
        return w.write();
    };
    const std::string redBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    {
        PDFTestWriter w;
        cases.push_back({"stitching with a reversed half",
                         page(w, shaded.c_str(),
                              "<< /Shading << /S << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 190 0] "
                              "/Extend [true true] /Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] "
                              "/Encode [1 0 0 1] /Functions [" + redBlue + " " + redBlue + "] >> >> >> >>"),
                         axis, false, {}});
    }
    {
        PDFTestWriter w;
        cases.push_back({"the shading's Domain [0 2]",
                         page(w, shaded.c_str(),
                              "<< /Shading << /S << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 190 0] "
                              "/Domain [0 2] /Extend [true true] /Function << /FunctionType 2 /Domain [0 2] "
                              "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>"),
                         axis, false, {}});
    }
    // Red, green and blue corners: every reader blends them across the triangle alone.
    const std::string meshDictionary = "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                       "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] >>";
    const QByteArray triangle("\0\x0a\x0a\xff\0\0" "\0\xbe\x0a\0\xff\0" "\0\x64\x5a\0\0\xff", 18);
    {
        PDFTestWriter w;
        int mesh = w.addStream(meshDictionary, triangle);
        cases.push_back({"a mesh", page(w, "/M sh", "<< /Shading << /M " + std::to_string(mesh) + " 0 R >> >>"),
                         {{100, 63}}, false, QStringLiteral("Gradient Types"), false, true, 0.97});
    }
    {
        PDFTestWriter w;
        int mesh = w.addStream(meshDictionary, triangle);
        int pattern = w.add("<< /PatternType 2 /Shading " + std::to_string(mesh) + " 0 R >>");
        cases.push_back({"a mesh filling the page and stroked",
                         page(w, "/Pattern cs /P scn 0 0 1 RG 4 w 20 20 160 60 re B",
                              "<< /Pattern << /P " + std::to_string(pattern) + " 0 R >> >>"),
                         {{100, 63}, {20, 50}, {180, 50}}, false, {}, false, true, 0.97});
    }
    {
        // One patch whose lower edge bulges below its corners.
        PDFTestWriter w;
        int patch = w.addStream("<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] >>",
                                QByteArray("\0" "\x14\x14" "\x46\x00" "\x82\x00" "\xb4\x14" "\xb4\x28" "\xb4\x3c"
                                           "\xb4\x50" "\x82\x50" "\x46\x50" "\x14\x50" "\x14\x3c" "\x14\x28"
                                           "\xc0\x40\x40" "\x40\xc0\x40" "\x40\x40\xc0" "\xc0\xc0\x40",
                                           37));
        cases.push_back({"a patch mesh", page(w, "/M sh", "<< /Shading << /M " + std::to_string(patch) + " 0 R >> >>"),
                         {{100, 50}}, false, {}, false, true, 0.97});
    }
    {
        // Two patches, the second on the first's upper edge and taking its two corner colours.
        PDFTestWriter w;
        int patches = w.addStream(
            "<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 255 0 255 0 1 0 1 0 1] >>",
            QByteArray("\0" "\x14\x0a" "\x14\x17" "\x14\x25" "\x14\x32" "\x2f\x32" "\x49\x32" "\x64\x32"
                       "\x64\x25" "\x64\x17" "\x64\x0a" "\x49\x0a" "\x2f\x0a"
                       "\xff\0\0" "\0\xff\0" "\0\0\xff" "\xff\xff\0"
                       "\x01" "\x64\x3f" "\x64\x4d" "\x64\x5a" "\x49\x5a" "\x2f\x5a" "\x14\x5a" "\x14\x4d"
                       "\x14\x3f" "\x40\x40\x40" "\xff\0\xff",
                       60));
        cases.push_back({"patches sharing an edge",
                         page(w, "/M sh", "<< /Shading << /M " + std::to_string(patches) + " 0 R >> >>"), {}, false,
                         {}, false, true, 0.97});
    }
    {
        // A lattice of four vertices whose values go through a red-to-blue function.
        PDFTestWriter w;
        int lattice = w.addStream("<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                  "/VerticesPerRow 2 /Decode [0 255 0 255 0 1] /Function " + redBlue + " >>",
                                  QByteArray("\x0a\x0a\0" "\xbe\x0a\xff" "\x0a\x5a\xff" "\xbe\x5a\0", 12));
        cases.push_back({"a lattice through a function",
                         page(w, "/M sh", "<< /Shading << /M " + std::to_string(lattice) + " 0 R >> >>"), {}, false,
                         {}, false, true, 0.97});
    }
    // Cells of blue half stripes, coloured and uncoloured, over a rectangle.
    const auto tiling = [&](const std::string &content, const std::string &pattern, const char *cell) {
        PDFTestWriter w;
        int p = w.addStream(pattern, cell);
        return page(w, content.c_str(),
                    "<< /ColorSpace << /U [/Pattern /DeviceRGB] >> /Pattern << /P " + std::to_string(p) + " 0 R >> >>");
    };
    cases.push_back({"a tiling pattern of shapes",
                     tiling("/Pattern cs /P scn 20 20 160 60 re f",
                            "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                            "/Resources << >> >>",
                            "0 0 1 rg 0 0 5 10 re f"),
                     {}, false, {}, false, false, 0.9});
    cases.push_back({"an uncoloured tiling pattern past its cell",
                     tiling("/U cs 1 0 0 /P scn 20 20 160 60 re f",
                            "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                            "/Resources << >> >>",
                            "0 0 6 10 re f 4 4 20 2 re f"),
                     {}, false, {}, false, false, 0.9});
    // Cells of eleven shapes each, more in all than a page may make graphics.
    std::string crowded = "0 0 1 rg";
    for (int i = 0; i < 11; ++i)
        crowded += " 0 0 2 2 re f";
    cases.push_back({"a tiling pattern of more shapes than a page holds",
                     tiling("/Pattern cs /P scn 0 0 200 100 re f",
                            "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 2 2] /XStep 2 /YStep 2 "
                            "/Resources << >> >>",
                            crowded.c_str()),
                     {{100, 50}}, false, QStringLiteral("Tiling Patterns"), false, false, 0.9});
    {
        // Groups off by default, hidden directly, through a membership dictionary and on a form.
        PDFTestWriter w;
        int off = w.add("<< /Type /OCG /Name (Off) >>"), on = w.add("<< /Type /OCG /Name (On) >>");
        int other = w.add("<< /Type /OCG /Name (Base off) >>");
        const std::string ref = [](int n) { return std::to_string(n) + " 0 R"; }(off);
        const std::string onRef = std::to_string(on) + " 0 R", otherRef = std::to_string(other) + " 0 R";
        w.setCatalogEntry("/OCProperties", "<< /OCGs [" + ref + " " + onRef + " " + otherRef +
                                               "] /D << /BaseState /OFF /ON [" + onRef + "] >> >>");
        int allOn = w.add("<< /Type /OCMD /OCGs [" + onRef + " " + ref + "] /P /AllOn >>");
        int anyOn = w.add("<< /Type /OCMD /OCGs [" + onRef + " " + ref + "] >>");
        int form = w.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /OC " + ref + " >>",
                               "0 1 0 rg 150 60 40 30 re f");
        const std::string resources = "<< /Properties << /Off " + ref + " /On " + onRef + " /All " +
                                      std::to_string(allOn) + " 0 R /Any " + std::to_string(anyOn) +
                                      " 0 R /Base " + otherRef + " >> /XObject << /F " + std::to_string(form) +
                                      " 0 R >> >>";
        cases.push_back({"optional content off by default",
                         page(w,
                              "0 0 1 rg /OC /Off BDC 10 10 30 30 re f EMC /OC /On BDC 50 10 30 30 re f EMC "
                              "/OC /All BDC 90 10 30 30 re f EMC /OC /Any BDC 130 10 30 30 re f EMC "
                              "/OC /Base BDC 10 60 30 30 re f EMC /F Do",
                              resources),
                         {{25, 75}, {65, 75}, {105, 75}, {145, 75}, {25, 25}, {170, 25}}, false, {}});
    }
    {
        PDFTestWriter w;
        cases.push_back({"lines moved by T*, ' and \"",
                         page(w, "BT /F 12 Tf 20 TL 10 80 Td (Line one) Tj T* (Line two) Tj (Line three) ' 0 0 (Four) \" ET",
                              "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {}, false, {}, true});
    }
    {
        // Text as a clip (render mode 7) clips by its glyphs, not by the box of a text graphic.
        PDFTestWriter w;
        cases.push_back({"text as a clip",
                         page(w, "q BT /F 60 Tf 7 Tr 10 25 Td (HELLO) Tj ET 0 0 0 rg 0 0 200 100 re f Q",
                              "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {{5, 50}, {100, 10}}, true, {}});
    }
    {
        // Text graphics fill their glyphs: text drawn by its stroke alone still shows.
        PDFTestWriter w;
        cases.push_back({"text stroked alone",
                         page(w, "BT /F 50 Tf 1 Tr 0 0 0 RG 2 w 10 30 Td (Stroke) Tj ET",
                              "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {}, true, {}});
    }
    {
        PDFTestWriter w;
        cases.push_back({"text raised by Ts",
                         page(w, "BT /F 24 Tf 8 Ts 10 40 Td (Rise) Tj ET",
                              "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {}, false, {}, true});
    }
    {
        PDFTestWriter w;
        cases.push_back({"a text object that begins with '",
                         page(w, "BT /F 12 Tf 20 TL 10 80 Td (Line one) ' (Line two) ' ET",
                              "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {}, false, {}, true});
    }
    for (const auto &[name, content] : std::vector<std::pair<const char *, const char *>>{
             {"text outlined only", "BT /F 40 Tf 1 Tr 0 G 1.5 w 10 30 Td (HOLE) Tj ET"},
             {"text filled and outlined", "BT /F 40 Tf 2 Tr 1 1 0.6 rg 0 G 1.5 w 10 30 Td (HOLE) Tj ET"},
             {"outlined text under a scale", "q 2 0 0 2 0 0 cm BT /F 20 Tf 1 Tr 0 G 0.75 w 5 15 Td (HOLE) Tj ET Q"}}) {
        PDFTestWriter w;
        cases.push_back({name,
                         page(w, content, "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"),
                         {}, true, {}, true});
    }
    {
        // Thinner than a pixel: readers still draw one.
        PDFTestWriter w;
        cases.push_back({"a 0.03-point line", page(w, "0.03 w 10 50.5 m 190 50.5 l S", "<< >>"), {}, true, {}});
    }
    {
        // Turned a quarter clockwise, as readers show it.
        PDFTestWriter w;
        cases.push_back({"a turned page", page(w, "1 0 0 rg 10 10 60 30 re f 0 0 1 rg 150 60 40 30 re f", "<< >>",
                                               "/Rotate 90"),
                         {{25, 40}, {25, 140}, {85, 25}, {50, 100}, {75, 175}}, false, {}});
    }
    return cases;
}

std::vector<int> inkRows(const QImage &image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// Each row of one list within a row of one of the other.
bool rowsNear(const std::vector<int> &rows, const std::vector<int> &others)
{
    return std::all_of(rows.begin(), rows.end(), [&](int y) {
        return std::any_of(others.begin(), others.end(), [y](int o) { return std::abs(o - y) <= 1; });
    });
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

} // namespace

// Each page imports into a canvas that shows, at the pixels that tell, what poppler shows.
TEST_F(PDFImportOracleTest, PagesOtherReadersAgreeOnImportAsTheyDrawThem)
{
    for (const ReaderCase &c : readerCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.pdf.isEmpty());
        QStringList issues;
        const auto canvases = importPages(c.pdf, &issues);
        ASSERT_EQ(canvases.size(), 1u);
        const QImage ours = canvasPicture(*canvases[0], 1, cropBoxOnCanvas(c.pdf, *canvases[0]));
        const QImage expected = pdftest::popplerRendered(c.pdf, 72);
        ASSERT_EQ(ours.size(), expected.size());
        for (const QPoint &p : c.pixels) {
            const QRgb a = ours.pixel(p), b = expected.pixel(p);
            EXPECT_LE(std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}),
                      16)
                << p.x() << "," << p.y() << ": " << QColor(a).name().toStdString() << " against "
                << QColor(b).name().toStdString();
        }
        if (c.countsDarkPixels) {
            const int mine = darkPixels(ours), theirs = darkPixels(expected);
            EXPECT_GT(theirs, 100);
            EXPECT_NEAR(mine, theirs, theirs / 5);
        }
        if (!c.reported.isEmpty()) {
            EXPECT_TRUE(issues.contains(c.reported)) << issues.join(QLatin1Char(',')).toStdString();
        }
        if (c.comparesPaintedArea) {
            auto painted = [](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 240; };
            int theirs = 0, both = 0, white = 0, bothWhite = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const bool mine = painted(ours.pixel(x, y));
                    if (painted(expected.pixel(x, y))) {
                        ++theirs;
                        both += mine ? 1 : 0;
                    } else {
                        ++white;
                        bothWhite += mine ? 0 : 1;
                    }
                }
            EXPECT_GT(theirs, 0);
            EXPECT_GT(both, theirs * 0.95) << both << " of " << theirs << " painted";
            EXPECT_GT(bothWhite, white * 0.97) << bothWhite << " of " << white << " left white";
        }
        if (c.agreeingShare > 0) {
            int agreeing = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb a = ours.pixel(x, y), b = expected.pixel(x, y);
                    agreeing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))}) <= 16 ? 1 : 0;
                }
            EXPECT_GE(agreeing, c.agreeingShare * expected.width() * expected.height())
                << agreeing << " of " << expected.width() * expected.height() << " pixels agree";
        }
        if (c.comparesInkRows) {
            const std::vector<int> mine = inkRows(ours), theirs = inkRows(expected);
            EXPECT_FALSE(theirs.empty());
            EXPECT_TRUE(rowsNear(mine, theirs) && rowsNear(theirs, mine))
                << ::testing::PrintToString(mine) << " against " << ::testing::PrintToString(theirs);
        }
    }
}

// The text of a TJ whose displacements separate words comes out with its spaces.
TEST_F(PDFImportOracleTest, WordGapsOfTJImportAsSpaces)
{
    const auto canvases = importPages(repro("tj.pdf"));
    ASSERT_EQ(canvases.size(), 1u);
    std::vector<QMGraphic *> graphics;
    collectGraphics(*canvases[0]->rootGroup(), graphics);
    QStringList texts;
    for (QMGraphic *graphic : graphics)
        if (auto *path = dynamic_cast<QMPathGraphic *>(graphic); path && !path->text().isEmpty())
            texts << path->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Hello World again")});
}
