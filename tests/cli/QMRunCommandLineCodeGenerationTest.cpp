// The driver in this process: what the executable's table cannot reach.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>

#include "canvas/render/QMRenderers.h"
#include "common/ExternalTool.h"
#include "cli/QMRunCommandLineCodeGeneration.h"
#include "codegen/core/QMCode.h"
#include "import/ImportTestSupport.h"
#include "import/QMUniformTypes.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/QMEPSImporter.h"
#include "import/pdf/QMPDFImporter.h"
#include "import/psd/PSDTestWriter.h"
#include "import/psd/QMPSDImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/Logger.h"

namespace {

// The number the Objective-C generator is registered under. The command line from complete() names
// no generator, and the exception test shows that such a run uses this one.
constexpr int kIOSObjectiveC = 2;

// Gives each test a small SVG drawing and a full command line for it. Tests vary one part of that
// line, run the driver in this process and read the status, the logged messages and the two output
// files. Importers other than the SVG one, and the real generator, are registered by the tests
// that need them.
class CommandLineDriverTest : public importtest::ImportTest {
protected:
    void SetUp() override
    {
        // Comes first, because the drawing is written with the base fixture's help.
        ImportTest::SetUp();
        QMSVGImporter::registerImporterClass();
        QMRenderers::install();
        // With the echo off, messages are still collected for the checks but not handed to Qt's
        // message handler. The test of refused runs turns it back on for that reason.
        qm::Logger::setEchoEnabled(false);
        qm::Logger::clear();
        write(QStringLiteral("drawing.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\">"
                                             "<rect x=\"10\" y=\"10\" width=\"100\" height=\"50\" fill=\"#336699\"/></svg>");
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse, before the base fixture is torn down.
        QMRenderers::uninstall();
        qm::Logger::setEchoEnabled(true);
        ImportTest::TearDown();
    }

    QString source() const { return path(QStringLiteral("drawing.svg")); }
    QString code() const { return path(QStringLiteral("code.m")); }
    QString preview() const { return path(QStringLiteral("preview.png")); }
    QStringList complete() const
    {
        // The source stands at index 3, after the program, the trigger word and "-s". Tests
        // replace it by that index, so anything inserted before it would break them.
        return {QStringLiteral("quillmark"), QStringLiteral("quorbelvisk"), QStringLiteral("-s"), source(),
                QStringLiteral("-cd"), code(), QStringLiteral("-pd"), preview()};
    }
};

TEST_F(CommandLineDriverTest, WithoutTheTriggerWordAnswersOneAndSaysNothing)
{
    // This test program's own arguments hold no trigger word.
    EXPECT_EQ(QMRunCommandLineCodeGeneration(), 1);
    // Nothing is parsed, so a bad value says nothing either.
    QStringList arguments = complete();
    // Removes the trigger word alone: source and output paths stay valid, so they cannot be the
    // reason for the refusal.
    arguments.removeAll(QStringLiteral("quorbelvisk"));
    arguments << QStringLiteral("-t") << QStringLiteral("nonsense");
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    // A failed run answers 1 as well. The empty log and the absent files are what tell this case
    // from a failure.
    EXPECT_EQ(qm::Logger::messages(), QStringList());
    EXPECT_FALSE(QFile::exists(code()));
    EXPECT_FALSE(QFile::exists(preview()));
}

TEST_F(CommandLineDriverTest, AnExceptionDuringTheRunIsReportedAsError)
{
    // The registry outlives the test, so the maker found there is put back right after the run and
    // before any check.
    const QMCode::Maker kept = QMCode::registeredMaker(kIOSObjectiveC);
    QMCode::registerMaker(kIOSObjectiveC, [](const QMCode::Request &) -> std::shared_ptr<QMCode> {
        // Messages stay on one line whatever the exception says.
        throw std::runtime_error("the generator\nbroke down");
    });
    // The exception must not get out of the driver: it has to come back as a status, or the maker
    // below would not be restored.
    const int status = QMRunCommandLineCodeGeneration(complete());
    QMCode::registerMaker(kIOSObjectiveC, kept);
    EXPECT_EQ(status, 1);
    // The line break inside the exception's text has become a space, and the message stays a
    // single entry.
    EXPECT_EQ(qm::Logger::messages(), QStringList{QStringLiteral("Error: the generator broke down")});
    EXPECT_FALSE(QFile::exists(code()));
    EXPECT_FALSE(QFile::exists(preview()));
}

// A refused run hands its one line alone to the message handler, whatever the import said on
// the way; the handler before the run is back afterwards.
TEST_F(CommandLineDriverTest, ARefusedRunHandsOnItsLineAlone)
{
    // Static because a Qt message handler is a plain function pointer, which a lambda with
    // captures cannot become. It keeps its contents between runs of the test, hence the clear.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { seen << text; });
    // The set-up turned the echo off, and without it no message would reach the handler.
    qm::Logger::setEchoEnabled(true);
    QStringList arguments = complete();
    // The file ends in the middle of a tag, so it is not well-formed XML.
    arguments[3] = write(QStringLiteral("damaged.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    // Copied and cleared before the next warning, so that messages of the run and those after it
    // are judged apart.
    const QStringList refused = seen;
    seen.clear();
    // Reaches the list only if the run has put the test's own handler back in place of whatever it
    // used meanwhile.
    qWarning("after the run");
    qInstallMessageHandler(previous);

    ASSERT_EQ(refused.size(), 1) << qPrintable(refused.join('\n'));
    EXPECT_TRUE(refused.front().startsWith(QLatin1String("Import error: Could not parse SVG file: ")));
    // The log keeps more than the one line handed on, which shows that the other messages were
    // held back and not simply absent.
    EXPECT_GT(qm::Logger::messages().size(), 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("after the run")});
}

// Documents of pages (PDF, Illustrator, EPS) give the code and preview of their first page,
// drawn as poppler draws that page; a damaged PDF ends the run with the importer's message.
TEST_F(CommandLineDriverTest, DocumentsOfPagesGiveTheirFirstPage)
{
    QMRegisterPageImporters();
    QMCodeIOSObjectiveC::install();
    // The second page is a green rectangle, so drawing the wrong page, or both, would show in the
    // comparison.
    const QByteArray postScript = "%!PS-Adobe-3.0\n<< /PageSize [160 100] >> setpagedevice\n"
                                  "0.2 0.4 0.8 setrgbcolor 20 15 80 50 rectfill\n"
                                  "0.9 0.3 0.1 setrgbcolor 4 setlinewidth 10 90 moveto 150 10 lineto stroke\n"
                                  "showpage\n0 1 0 setrgbcolor 0 0 50 50 rectfill showpage\n";
    const QByteArray pdf = pdftest::ghostscriptPDF(postScript);
    ASSERT_FALSE(pdf.isEmpty());
    // The same drawing without a page size or showpage; its bounding box gives the 160 by 100
    // points. One expected picture can therefore serve all three files.
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 160 100\n"
                           "0.2 0.4 0.8 setrgbcolor 20 15 80 50 rectfill\n"
                           "0.9 0.3 0.1 setrgbcolor 4 setlinewidth 10 90 moveto 150 10 lineto stroke\n";
    // At 72 dots per inch a point is a pixel, so the page comes out at 160 by 100.
    const QImage expected = pdftest::popplerRendered(pdf, 72);
    ASSERT_EQ(expected.size(), QSize(160, 100));
    // The .ai file holds the same bytes as the PDF, so nothing but its name makes it an
    // Illustrator document.
    for (const auto &[name, bytes] : {std::pair{"report.pdf", pdf}, std::pair{"drawing.ai", pdf}, std::pair{"logo.eps", eps}}) {
        SCOPED_TRACE(name);
        QStringList arguments = complete();
        arguments[3] = write(QLatin1String(name), bytes);
        // Removes the code left by the row before, which a run that wrote nothing could otherwise
        // pass with.
        QFile::remove(code());
        qm::Logger::clear();
        ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
        QFile file(code());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("UIBezierPath"));
        // Both pictures should be in one pixel format, so that colours are compared and not the
        // way they are stored.
        const QImage drawn = QImage(preview()).convertToFormat(QImage::Format_RGB32);
        // Small differences are allowed, as two renderers need not smooth the edge of the slanted
        // line alike.
        EXPECT_LT(pdftest::differingShare(drawn, expected), 0.01);
    }
    // The pages after the first are never read: the second page's missing font goes unsaid.
    {
        // Written by hand without a cross-reference table, which qpdf rebuilds.
        const QByteArray twoPages =
            "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
            "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 160 100] /Contents 5 0 R >> endobj\n"
            "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 160 100] /Resources << /Font << /F << /Type /Font "
            "/Subtype /TrueType /BaseFont /NoSuchFontAnywhere >> >> >> /Contents 6 0 R >> endobj\n"
            "5 0 obj << /Length 18 >> stream\n0 0 1 rg 10 10 50 50 re f\nendstream endobj\n"
            "6 0 obj << /Length 34 >> stream\nBT /F 12 Tf 10 10 Td (Text) Tj ET\nendstream endobj\n"
            "trailer << /Root 1 0 R >>\n%%EOF\n";
        QStringList arguments = complete();
        arguments[3] = write(QStringLiteral("two.pdf"), twoPages);
        qm::Logger::clear();
        ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
        // The font is named in the resources of the second page alone, so any message about it
        // would mean that this page was read.
        EXPECT_TRUE(qm::Logger::messages().filter(QStringLiteral("NoSuchFontAnywhere")).isEmpty())
            << qPrintable(qm::Logger::messages().join('\n'));
    }
    QStringList arguments = complete();
    // Keeping the first third cuts off the end of the file, where the cross-reference table and
    // trailer normally are.
    arguments[3] = write(QStringLiteral("damaged.pdf"), pdf.left(pdf.size() / 3));
    // The runs before this one succeeded and left their files, which would make the check for
    // absent code fail.
    QFile::remove(code());
    QFile::remove(preview());
    qm::Logger::clear();
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    // The fixed sentence, then qpdf's reason.
    const QStringList lines = qm::Logger::messages().filter(QStringLiteral("Import error: Could not open the file as PDF. "));
    // Other messages may stand beside it, but the sentence has to come exactly once.
    EXPECT_EQ(lines.size(), 1) << qPrintable(qm::Logger::messages().join('\n'));
    EXPECT_FALSE(QFile::exists(code()));
}

// A PDF that qpdf opens only with a password, and one without a page, end the run with one
// line naming the cause; nothing is written.
TEST_F(CommandLineDriverTest, ALockedOrEmptyPDFEndsWithItsCause)
{
    QMRegisterPageImporters();
    QMCodeIOSObjectiveC::install();
    const QString empty = path(QStringLiteral("empty.pdf")), drawn = write(QStringLiteral("drawn.pdf"),
                                                                             pdftest::ghostscriptPDF(
                                                                                 "%!PS\n0 0 1 setrgbcolor 10 10 50 50 "
                                                                                 "rectfill showpage\n"));
    const QString locked = path(QStringLiteral("locked.pdf"));
    // Makes a valid PDF without any page, so the run fails for that reason and not for a damaged
    // file.
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--empty"), empty}).isNull());
    // The first password is the one needed to open the file. As it is not empty, opening without a
    // password fails.
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"),
                                                          QStringLiteral("owner"), QStringLiteral("256"),
                                                          QStringLiteral("--"), drawn, locked})
                     .isNull());
    const std::pair<QString, QString> cases[] = {
        {empty, QStringLiteral("Import error: Document is empty.")},
        {locked, QStringLiteral("Import error: Could not open the file, because it is encrypted and needs a password.")},
    };
    for (const auto &[source, line] : cases) {
        SCOPED_TRACE(source.toStdString());
        QStringList arguments = complete();
        arguments[3] = source;
        qm::Logger::clear();
        EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
        // Looks at the lines that contain "error" and expects just the one with the cause; other
        // messages do not matter here.
        EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("error")), QStringList{line})
            << qPrintable(qm::Logger::messages().join('\n'));
        EXPECT_FALSE(QFile::exists(code()));
        EXPECT_FALSE(QFile::exists(preview()));
    }
}

// A Quillmark document, flat or a package, is no drawing: the run names that as the cause.
TEST_F(CommandLineDriverTest, AQuillmarkDocumentIsRefusedAsNoDrawing)
{
    QMCodeIOSObjectiveC::install();
    // Holds no more than the opening bytes of a property list, so the refusal cannot depend on
    // reading a complete document.
    const QString flat = write(QStringLiteral("saved.qmvd"), "bplist00");
    // An empty folder with its suffix in capitals: folders must be recognised as well as files,
    // and the case of the suffix must not matter. The message repeats the name as it was given.
    const QString package = path(QStringLiteral("Package.QMVD"));
    ASSERT_TRUE(QDir().mkpath(package));
    for (const QString &source : {flat, package}) {
        SCOPED_TRACE(source.toStdString());
        QStringList arguments = complete();
        arguments[3] = source;
        qm::Logger::clear();
        EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
        EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("error")),
                  QStringList{QStringLiteral("Import error: Cannot import %1: the command line imports drawings, "
                                             "not Quillmark documents")
                                  .arg(QFileInfo(source).fileName())});
        EXPECT_FALSE(QFile::exists(code()));
        EXPECT_FALSE(QFile::exists(preview()));
    }
}

// A 12,000-point square page is more pixels than one bitmap holds: the preview is drawn at the
// scale that fits (10,000 pixels a side), and the run succeeds.
TEST_F(CommandLineDriverTest, APageTooLargeForOneBitmapIsPreviewedSmaller)
{
    QMRegisterPageImporters();
    QMCodeIOSObjectiveC::install();
    // The left half is yellow and the right half blue, so a preview that was cut off instead of
    // scaled down would show in the colours.
    const QByteArray pdf = pdftest::ghostscriptPDF("%!PS\n<< /PageSize [12000 12000] >> setpagedevice "
                                                   "1 0.8 0 setrgbcolor 0 0 6000 12000 rectfill "
                                                   "0.2 0.4 0.6 setrgbcolor 6000 0 6000 12000 rectfill showpage\n");
    ASSERT_FALSE(pdf.isEmpty());
    QStringList arguments = complete();
    arguments[3] = write(QStringLiteral("poster.pdf"), pdf);
    ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
    // 10,000 pixels for 12,000 points give 0.8333.
    EXPECT_TRUE(qm::Logger::messages().join('\n').contains(QStringLiteral("Preview drawn at scale 0.8333")));
    // 400 MB decoded: above Qt's default limit for reading images.
    const int limit = QImageReader::allocationLimit();
    // The limit is counted in megabytes and holds for the whole process. It is set back straight
    // after reading, before an assertion could leave the test early.
    QImageReader::setAllocationLimit(512);
    const QImage drawn(preview());
    QImageReader::setAllocationLimit(limit);
    ASSERT_FALSE(drawn.isNull());
    // A few pixels either way are allowed for the rounding of the scale.
    EXPECT_NEAR(drawn.width(), 10000, 10);
    EXPECT_NEAR(drawn.height(), 10000, 10);
    // The whole page, smaller: each half its rectangle.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 4, drawn.height() / 2).name(), QStringLiteral("#ffcc00"));
    EXPECT_EQ(drawn.pixelColor(drawn.width() * 3 / 4, drawn.height() / 2).name(), QStringLiteral("#336699"));
}

// A Photoshop document imports into a canvas of its own size, as the window opens it.
TEST_F(CommandLineDriverTest, APhotoshopDocumentTakesItsOwnSize)
{
    QMPSDImporter::registerImporterClass();
    QMCodeIOSObjectiveC::install();
    PSDDocument doc;
    // Higher than wide, and unlike the fixture's 240 by 120 drawing, so a canvas of some other
    // size cannot pass by chance.
    doc.width = 100, doc.height = 200;
    PSDLayer layer;
    layer.bottom = 200, layer.right = 100;
    // The channels are transparency (-1), red, green and blue, each an uncompressed plane of 100 ×
    // 200 = 20,000 bytes after a two-byte marker. With 255 in transparency and red and 0
    // elsewhere, the layer is opaque red.
    for (int id : {-1, 0, 1, 2})
        layer.channels.push_back({id, PSDBytes().u16(0).raw(QByteArray(100 * 200, char(id == 0 || id == -1 ? 255 : 0))).b});
    doc.layers = {layer};
    QStringList arguments = complete();
    arguments[3] = write(QStringLiteral("tall.psd"), psdDocument(doc));
    ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
    const QImage drawn(preview());
    EXPECT_EQ(drawn.size(), QSize(100, 200));
    // A point near the lower edge, which shows that the layer fills the full height and not just
    // the upper part.
    EXPECT_EQ(drawn.pixelColor(50, 190).name(), QStringLiteral("#ff0000"));
}

// The canvas's white background makes every preview pixel opaque: the file carries no alpha
// channel, and a translucent fill shows composited over the white, as the canvas draws it.
TEST_F(CommandLineDriverTest, AnOpaquePreviewIsWrittenWithoutAlpha)
{
    QMCodeIOSObjectiveC::install();
    QStringList arguments = complete();
    // Both rectangles have the same fill, and the second is half transparent, so the second colour
    // in the result comes from blending with the white.
    arguments[3] = write(QStringLiteral("translucent.svg"),
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\">"
                         "<rect x=\"10\" y=\"10\" width=\"100\" height=\"50\" fill=\"#336699\"/>"
                         "<rect x=\"120\" y=\"10\" width=\"100\" height=\"50\" fill=\"#336699\" fill-opacity=\"0.5\"/></svg>");
    ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
    QImageReader reader(preview());
    // Asked before the picture is read, so it describes the file and not a converted image.
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);
    const QImage drawn = reader.read();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_FALSE(drawn.hasAlphaChannel());
    // Each rectangle covers whole pixels: two colours of 5,000 pixels each on the white.
    std::map<QRgb, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ++counts[drawn.pixel(x, y)];
    // Half of 336699 over white would be 153, 178.5 and 204; the expected 152, 178 and 203 lie
    // just below, from whole-number blending. White gets the remaining 28,800 - 10,000 = 18,800
    // pixels. Comparing the whole map also rules out any further colour, such as a blurred edge.
    const std::map<QRgb, int> expected = {
        {qRgb(0x33, 0x66, 0x99), 5000}, {qRgb(152, 178, 203), 5000}, {qRgb(255, 255, 255), 240 * 120 - 10000}};
    EXPECT_EQ(counts, expected);
}

// The code of a CMYK page holds the colours poppler shows, within 16 per channel.
TEST_F(CommandLineDriverTest, CMYKColoursInTheCodeAreThoseReadersShow)
{
    QMRegisterPageImporters();
    QMCodeIOSObjectiveC::install();
    QFile repro(QStringLiteral(QM_SOURCE_DIR "/tests/data/pdf/cmyk.pdf"));
    ASSERT_TRUE(repro.open(QIODevice::ReadOnly));
    const QByteArray pdf = repro.readAll();
    QStringList arguments = complete();
    arguments[3] = write(QStringLiteral("cmyk.pdf"), pdf);
    ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
    QFile file(code());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<std::array<double, 3>> colours;
    const QRegularExpression colour(QStringLiteral("colorWithRed: ([0-9.]+) green: ([0-9.]+) blue: ([0-9.]+)"));
    for (auto it = colour.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The code writes each channel from 0 to 1, while the picture has 0 to 255.
        colours.push_back({m.captured(1).toDouble() * 255, m.captured(2).toDouble() * 255, m.captured(3).toDouble() * 255});
    }
    const QImage expected = pdftest::popplerRendered(pdf, 72);
    ASSERT_EQ(expected.size(), QSize(200, 100));
    // One point in each half of the 200 by 100 page.
    for (const QPoint &p : {QPoint(50, 50), QPoint(150, 50)}) {
        const QRgb shown = expected.pixel(p);
        // The code does not say where a colour ends up on the page, so any of its colours may
        // match, but all three channels have to agree within the same one.
        const bool found = std::any_of(colours.begin(), colours.end(), [shown](const std::array<double, 3> &c) {
            return std::abs(c[0] - qRed(shown)) <= 16 && std::abs(c[1] - qGreen(shown)) <= 16 &&
                   std::abs(c[2] - qBlue(shown)) <= 16;
        });
        EXPECT_TRUE(found) << QColor(shown).name().toStdString() << " in\n" << text.toStdString();
    }
}

} // namespace

// The executable hands a source to the program of page documents by its type alone: the types
// it names are exactly those the page importers take, before any other importer.
TEST_F(CommandLineDriverTest, PageDocumentTypesAreThoseThePageImportersTake)
{
    // The fixture registers just the SVG importer, so the page importers have to be added before
    // the registry is asked.
    QMRegisterPageImporters();
    // Types of other importers and a general data type are in the list too, so a function that
    // said yes too often would fail as well.
    for (const QString &type :
         {QMUniformTypes::pdf(), QMUniformTypes::illustrator(), QMUniformTypes::eps(), QMUniformTypes::illustratorClipboard(),
          QStringLiteral("com.adobe.postscript"), QStringLiteral("public.svg-image"), QStringLiteral("public.png"),
          QStringLiteral("com.adobe.photoshop-image"), QStringLiteral("public.data")}) {
        SCOPED_TRACE(qPrintable(type));
        // Null when no importer takes the type, which then counts as not being a page document.
        const QMImporter::Class *importer = QMImporter::importerSubclassForUTI(type);
        const bool byRegistry = importer && (importer->name == QMPDFImporter::className()
                                             || importer->name == QMEPSImporter::className());
        // Compared with the registry rather than a fixed answer: if a page importer takes on one
        // of these types, or another importer gets ahead of it, the two disagree and the test
        // fails.
        EXPECT_EQ(QMIsPageDocumentType(type), byRegistry);
    }
}
