// EPS files and Illustrator clipboard data rendered by Ghostscript and imported as PDF.
#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "canvas/render/QMRenderers.h"
#include "common/ExternalTool.h"
#include "graphics/QMGroup.h"
#include "import/ImportTestSupport.h"
#include "import/QMUniformTypes.h"
#include "import/pdf/PDFImportTestSupport.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/QMEPSImporter.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFImporter.h"
#include "platform/Pasteboard.h"

using namespace importtest;

namespace {

// The bounding box gives a page of 140 - 20 = 120 by 110 - 30 = 80 points. Its origin is not 0, 0,
// so an import that forgot to shift the drawing would show it displaced. The colours come from
// both RGB and CMYK operators.
const QByteArray kEPSDrawing = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 20 30 140 110\n"
                               "0 0.5 1 setrgbcolor 20 30 60 40 rectfill\n"
                               "1 0 0 setrgbcolor 4 setlinewidth 30 100 moveto 130 40 lineto stroke\n"
                               "0.2 0.7 0.2 0 setcmykcolor 90 60 30 30 rectfill\n";

// What Ghostscript draws of an EPS cropped to its bounding box: the oracle.
QImage ghostscriptEPS(const QByteArray &eps, int dpi)
{
    // -dEPSCrop makes the page as large as the bounding box instead of the default paper, so the
    // picture lines up with the imported canvas.
    return pdftest::toolRendered(eps, QStringLiteral("gs"),
                                 {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                  QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"),
                                  QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(dpi),
                                  QStringLiteral("-sOutputFile=%out.png"), QStringLiteral("%in")});
}

// The EPS of a program's output: %in and %out name the input file and the output file.
QByteArray toolEPS(const QByteArray &input, const QString &program, const QStringList &arguments)
{
    // The folder disappears with this object, so the result is read into memory before returning.
    // Failures give an empty array, which the caller has to test for.
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in")));
    if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size())
        return {};
    // Closing writes out buffered bytes; the tool could otherwise read a file that is cut short.
    in.close();
    QStringList args = arguments;
    for (QString &a : args)
        a.replace(QStringLiteral("%in"), in.fileName()).replace(QStringLiteral("%out"), dir.filePath(QStringLiteral("out.eps")));
    if (qmtest::runTool(program, args).isNull())
        return {};
    QFile out(dir.filePath(QStringLiteral("out.eps")));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// A DOS EPS binary header (30 bytes) in front of the PostScript.
QByteArray withDOSHeader(const QByteArray &postScript)
{
    // After the four magic bytes come six little-endian 32-bit values and two filler bytes: 4 + 24
    // + 2 = 30. The first value is that same 30, the offset where the PostScript starts, stored as
    // 1e 00 00 00, and the second is its length. The zeros say that no preview picture is
    // attached, and ff ff says that there is no checksum.
    QByteArray header = QByteArray::fromHex("c5d0d3c6");
    auto put = [&header](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char((v >> (8 * i)) & 0xff));
    };
    put(30);
    put(quint32(postScript.size()));
    for (int i = 0; i < 4; ++i)
        put(0);
    header.append("\xff\xff", 2);
    return header + postScript;
}

// Registers the PDF importer next to the EPS one, because Ghostscript's output is a PDF that is
// then imported as such.
class QMEPSImporterTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMPDFImporter::registerImporterClass();
        QMEPSImporter::registerImporterClass();
        QMRenderers::install();
    }
    void TearDown() override
    {
        // The time limit is a static setting that outlives a test, so the short or very long
        // limits used below are set back here.
        QMEPSImporter::setTimeLimit(30000);
        ImportTest::TearDown();
    }
    // Runs an import to its end and returns the delegate. Acceptance by importData only means that
    // the import began; a failure in Ghostscript shows up later in the delegate, which is why
    // finishImports comes before the return.
    std::shared_ptr<RecordingDelegate> import(const QByteArray &data, const QString &type = QMUniformTypes::eps())
    {
        auto delegate = recorder();
        delegate->recordProgress = false;
        EXPECT_TRUE(QMImporter::importData(data, type, *document, nullptr, {}, delegate));
        finishImports();
        return delegate;
    }
    // Ghostscript children of this process still running.
    static int ghostscriptChildren()
    {
        int count = 0;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // Entries that are not processes have no such file, and a process may end between the
            // listing and the open; both are passed over.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = stat.readAll().split(' ');
            // The fields of stat are the process id, the name in parentheses, the state and the
            // parent's id. Splitting at spaces works here since "(gs)" contains none. A child that
            // has ended but was not waited for keeps its entry, so it is counted too.
            if (fields.size() > 3 && fields[1] == "(gs)" && fields[3] == self.toLatin1())
                ++count;
        }
        return count;
    }
};

} // namespace

// Imports drawings from several producers and compares each canvas with Ghostscript's own picture
// of the same file, in size and in the share of differing pixels.
TEST_F(QMEPSImporterTest, EPSImportsAtItsBoundingBoxAndAgreesWithGhostscript)
{
    const QByteArray eps2write = toolEPS("%!PS\n<< /PageSize [200 120] >> setpagedevice\n"
                                         "0.9 0.5 0 setrgbcolor 30 20 100 60 rectfill\n"
                                         "0 0 0.6 setrgbcolor 50 40 moveto 120 90 lineto 150 30 lineto closepath fill\n"
                                         "showpage\n",
                                         QStringLiteral("gs"),
                                         {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                          QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=eps2write"),
                                          QStringLiteral("-sOutputFile=%out"), QStringLiteral("%in")});
    // Turns a PDF drawn with cairo into EPS through pdftops, so that the PostScript comes from a
    // second program besides Ghostscript.
    const QByteArray fromPDF = toolEPS(pdftest::cairoPDF([](qm::DrawingContext &c) {
                                           c.setFillColor(qm::Color::rgb(0.2, 0.3, 0.9));
                                           c.fillPath(qm::BezierPath::oval({10, 10, 90, 50}));
                                       }),
                                       QStringLiteral("pdftops"), {QStringLiteral("-eps"), QStringLiteral("%in"), QStringLiteral("%out")});
    QFile logo(QStringLiteral("/usr/share/tcltk/tk8.6/images/logo.eps"));
    const QByteArray tkLogo = logo.open(QIODevice::ReadOnly) ? logo.readAll() : QByteArray();
    struct Case {
        const char *name;
        QByteArray eps;
        // A size of zero leaves the exact check out, for files whose bounding box is chosen by the
        // tool that writes them.
        qm::Size size;
        double tolerance = 0.01;
    };
    const std::vector<Case> cases = {
        {"hand-written", kEPSDrawing, {120, 80}},
        {"DOS binary header", withDOSHeader(kEPSDrawing), {120, 80}},
        {"eps2write", eps2write, {}},
        {"pdftops -eps", fromPDF, {}},
        // Its small lettering is set in a font that is not installed, drawn in the system font.
        {"Tk logo", tkLogo, {120, 181}, 0.04},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A missing tool or logo file counts as a failure but does not stop the remaining cases.
        if (c.eps.isEmpty()) {
            ADD_FAILURE() << "no input";
            continue;
        }
        const auto delegate = import(c.eps);
        ASSERT_FALSE(delegate->failure) << delegate->failure->message().toStdString();
        ASSERT_EQ(delegate->finishedCanvases.size(), 1u);
        QMCanvas &canvas = *delegate->finishedCanvases[0];
        // At 72 dpi one pixel equals one point, so the picture's width and height can be compared
        // directly with the canvas size.
        const QImage expected = ghostscriptEPS(c.eps, 72);
        ASSERT_FALSE(expected.isNull());
        if (c.size.width > 0) {
            EXPECT_EQ(canvas.size(), c.size);
        }
        // Ghostscript's bitmap devices crop to the fractional bounding box where there is one,
        // a point less than the whole one.
        EXPECT_NEAR(canvas.width(), expected.width(), 1);
        EXPECT_NEAR(canvas.height(), expected.height(), 1);
        // Cut to the size of the expected picture, as the two may differ by a point and the
        // comparison is made over the same area.
        const QImage ours = pdftest::canvasPicture(canvas, 1).copy(0, 0, expected.width(), expected.height());
        EXPECT_LT(pdftest::differingShare(ours, expected), c.tolerance);
    }
    // One undo step takes the import away.
    const std::size_t count = desk->canvases().size();
    closeEventGroup();
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
    document->undoManager()->undo();
    EXPECT_EQ(desk->canvases().size(), count - 1);
}

TEST_F(QMEPSImporterTest, WhatGhostscriptCannotRenderFails)
{
    // Three seconds keep the endless loop short, and the same figure has to appear in the message
    // of the first case.
    QMEPSImporter::setTimeLimit(3000);
    const QString refused = QStringLiteral("Could not open the file as EPS. ");
    const QString failed = refused + QStringLiteral("Ghostscript could not run the PostScript program (status 1).");
    const struct {
        QByteArray input;
        QString message;
    } cases[] = {
        {"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n{} loop\n",
         refused + "Ghostscript passed its limit of 3 s, 384 MB of memory or 64 MB of output."},
        {"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n0 0 moveto (unbalanced lineto\n", failed},
        {"not PostScript at all", failed},
        {withDOSHeader(kEPSDrawing).left(40), refused + "The file holds no PostScript."},
        {"", refused + "The file holds no PostScript."},
        {" \n\r\n\t", refused + "The file holds no PostScript."},
    };
    const std::size_t canvases = desk->canvases().size();
    for (const auto &[input, message] : cases) {
        SCOPED_TRACE(input.left(60).toStdString());
        const auto delegate = import(input);
        ASSERT_TRUE(delegate->failure);
        EXPECT_EQ(delegate->failure->message(), message);
        // A failed import must not leave a half-made canvas on the desk.
        EXPECT_EQ(desk->canvases().size(), canvases);
        EXPECT_EQ(ghostscriptChildren(), 0);
    }
}

// Whatever a run does, its files and Ghostscript's own scratch files go with it; a program that
// goes on after its first page, or grows its memory without end, ends within its limits.
TEST_F(QMEPSImporterTest, ARunLeavesNoFileAndEndsWithinItsLimits)
{
    QMEPSImporter::setTimeLimit(3000);
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    // Points temporary files at a folder that belongs to this test alone, so anything found in it
    // after a run was left by that run.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QByteArray header = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n";
    const struct {
        const char *name;
        QByteArray program;
        bool renders;
    } cases[] = {
        {"a drawing", kEPSDrawing, true},
        {"a hundred thousand pages", header + "1 1 100000 { pop 0 0 moveto 50 50 lineto stroke showpage } for\n", true},
        {"an endless loop", header + "{ } loop\n", false},
        {"strings without end", header + "{ 1000000 string } loop\n", false},
    };
    // Calls the converter directly, without an import around it. The hundred thousand pages still
    // give a PDF, but with one page; the endless programs give no value.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QByteArray> pdf = QMEPSImporter::renderPDF(c.program);
        // Far above the limit of 3 s, so a slow machine passes while a run that ignores its limits
        // does not.
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_EQ(pdf.has_value(), c.renders);
        if (pdf) {
            const auto document = QMPDFDocument::documentWithData(*pdf);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->pages().size(), 1u);
        }
        // Hidden entries are listed as well, because scratch files may have names that begin with
        // a dot.
        EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(ghostscriptChildren(), 0);
    }
    // A null value means that the variable was not set at all, which differs from set but empty,
    // so it is removed instead of being set to nothing.
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// A program killed outright leaves its run's folder behind: a later program removes it, and
// only it (not a live program's, not someone else's name).
TEST_F(QMEPSImporterTest, FoldersOfEndedRunsAreRemoved)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QProcess probe; // the id of a process that has ended
    // The shell prints its own id and exits. After waitForFinished it has been collected, so the
    // id belongs to no running process unless the system hands it out again.
    probe.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(probe.waitForFinished());
    const QString endedPid = QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    QDir folder(temporary.path());
    const QString stale = QStringLiteral("Quillmark-%1-Ab12Cd").arg(endedPid);
    const QString live = QStringLiteral("Quillmark-%1-Ab12Cd").arg(QCoreApplication::applicationPid());
    // Only the first name may go. The second carries the id of this running program, the third has
    // no id, and the fourth has an id but another prefix.
    for (const QString &name : {stale, live, QStringLiteral("Quillmark-Ab12Cd"), QStringLiteral("Other-1-Ab12Cd")}) {
        // Each folder gets a subfolder and a file, so removing the stale one only works if its
        // contents are deleted too.
        ASSERT_TRUE(folder.mkpath(name + QStringLiteral("/gs_1")));
        QFile file(folder.filePath(name + QStringLiteral("/in.eps")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QMEPSImporter::removeFoldersOfEndedRuns();
    QStringList left = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected{live, QStringLiteral("Other-1-Ab12Cd"), QStringLiteral("Quillmark-Ab12Cd")};
    expected.sort();
    EXPECT_EQ(left, expected);
    // The template for new runs carries this program's id in the same place as the names above; a
    // later cleanup relies on it to tell whose folder it is.
    EXPECT_TRUE(QMEPSImporter::temporaryFolderTemplate().startsWith(
        temporary.path() + QStringLiteral("/Quillmark-%1-").arg(QCoreApplication::applicationPid())));
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// Under -dSAFER a file outside Ghostscript's folder reads nothing: only the blue square shows.
TEST_F(QMEPSImporterTest, AFileOutsideTheFolderReadsNothing)
{
    // The file operator raises an error, which stopped catches, so the red square is skipped and
    // the program goes on to the blue one. Had the read succeeded, both squares would be drawn and
    // the count would be 2.
    const auto delegate = import("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 20\n"
                                 "{ (/etc/passwd) (r) file 10 string readstring pop pop "
                                 "1 0 0 setrgbcolor 20 0 20 20 rectfill } stopped pop\n"
                                 "0 0 1 setrgbcolor 0 0 20 20 rectfill\n");
    ASSERT_FALSE(delegate->failure);
    ASSERT_EQ(delegate->finishedCanvases.size(), 1u);
    EXPECT_EQ(delegate->finishedCanvases[0]->rootGroup()->shapesAndGroups().size(), 1u);
}

TEST_F(QMEPSImporterTest, CancelKillsGhostscript)
{
    // Ten minutes, so that the time limit cannot be what ends the loop during the test; only the
    // cancel can.
    QMEPSImporter::setTimeLimit(600000);
    auto delegate = recorder();
    delegate->recordProgress = false;
    // Not before the run, not after the first look: Cancel comes while Ghostscript runs.
    delegate->cancelAnswers = {false, false, true};
    ASSERT_TRUE(QMImporter::importData("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n{} loop\n",
                                       QMUniformTypes::eps(), *document, nullptr, {}, delegate));
    finishImports();
    const auto outcome = delegate->outcome();
    // The cancel is the entry before the last one, as one more is recorded after it.
    EXPECT_EQ(outcome[outcome.size() - 2], "didCancel");
    EXPECT_EQ(ghostscriptChildren(), 0);
}

// Checks that the clipboard type leads to this importer, then pastes the drawing through an
// in-memory pasteboard, which leaves the system clipboard alone.
TEST_F(QMEPSImporterTest, IllustratorClipboardDataPastesThroughThisImporter)
{
    EXPECT_EQ(QMImporter::importerSubclassForUTI(QMUniformTypes::illustratorClipboard())->name, QMEPSImporter::className());
    EXPECT_EQ(QMUniformTypes::typeForMimeType(QStringLiteral("application/postscript")), QMUniformTypes::eps());
    qm::MemoryPasteboard pasteboard;
    // The type is declared before its data is set, in the order a real copy would use.
    pasteboard.declareTypes({QMUniformTypes::illustratorClipboard()});
    pasteboard.setData(kEPSDrawing, QMUniformTypes::illustratorClipboard());
    auto delegate = recorder();
    delegate->recordProgress = false;
    ASSERT_TRUE(QMImporter::importPasteboard(pasteboard, *document, canvas, {50, 50}, delegate));
    finishImports();
    EXPECT_FALSE(delegate->failure);
    // Pasted into the selected canvas: the drawing lands there, as one group.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
}
