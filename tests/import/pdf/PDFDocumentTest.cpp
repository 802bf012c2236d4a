/*
 * Builds one small PDF from a table of page dictionaries, reads it back through QMPDFDocument and
 * compares boxes, rotation, resources and information strings with the same table. The table is
 * both the source of the pages and the list of expected results, so row order is page order.
 * Further tests pass that PDF through qpdf to get rearranged and encrypted copies, which have to
 * read the same, and then feed in damaged or endless input. The last test takes an installed
 * manual and uses the output of qpdf and pdfinfo as the expected values.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// A row holds the dictionary that is written and the values expected back. The rectangles are
// origin and size, while the PDF arrays are two corners: [36 36 576 756] becomes {36, 36, 540,
// 720}.
struct PDFBoxCase {
    const char *name;
    std::string page;   // the page dictionary
    qm::Rect media;     // absolute, as read
    qm::Rect crop;
    // Clockwise and already brought into 0, 90, 180 or 270, because expectBoxCases divides it by
    // 90 to pick a rectangle. In the rows below, -90 reads as 270, 450 as 90, and 45, not a
    // quarter turn, as 0.
    int rotation;
};

// The Pages node gives a 200 × 100 media box, a crop box, a rotation and resources to pages
// that lack their own.
std::vector<PDFBoxCase> pdfBoxCases()
{
    // Crop boxes are cut to the media box: [-10 50 50 150] on a 100 × 100 page leaves {0, 50, 50,
    // 50}. The inherited crop box is cut as well, so 10..190 × 10..90 on media 10..110 × 20..220
    // gives {10, 20, 100, 70}. An unusable media box falls back to 612 × 792, not to the inherited
    // one, and a crop box that is malformed or misses the page becomes the media box. A new row
    // also changes the unions checked in the first test.
    return {
        {"crop inside letter", "<< /MediaBox [0 0 612 792] /CropBox [36 36 576 756] /Rotate 0 >>",
         {0, 0, 612, 792}, {36, 36, 540, 720}, 0},
        {"reversed corners", "<< /MediaBox [612 792 0 0] /CropBox [576 756 36 36] /Rotate 0 >>",
         {0, 0, 612, 792}, {36, 36, 540, 720}, 0},
        {"inherited boxes and rotation", "<< >>", {0, 0, 200, 100}, {10, 10, 180, 80}, 90},
        {"crop outside media", "<< /MediaBox [0 0 100 100] /CropBox [200 200 300 300] /Rotate 0 >>",
         {0, 0, 100, 100}, {0, 0, 100, 100}, 0},
        {"crop over the edge", "<< /MediaBox [0 0 100 100] /CropBox [-10 50 50 150] /Rotate 0 >>",
         {0, 0, 100, 100}, {0, 50, 50, 50}, 0},
        // A null entry is no entry: the Pages node's crop box applies.
        {"null crop box", "<< /MediaBox [10 20 110 220] /CropBox null /Rotate -90 >>",
         {10, 20, 100, 200}, {10, 20, 100, 70}, 270},
        {"malformed media box", "<< /MediaBox [0 0 (a) 5] /CropBox [0 0 5] /Rotate 450 >>",
         {0, 0, 612, 792}, {0, 0, 612, 792}, 90},
        {"empty media box", "<< /MediaBox [0 0 0 50] /Rotate 45 >>", {0, 0, 612, 792}, {10, 10, 180, 80}, 0},
    };
}

QByteArray pdfWithBoxCases()
{
    // The entries set on the Pages node are what pages inherit. No row has resources of its own,
    // so the font can be reached through the parent alone.
    PDFTestWriter w;
    int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    w.setPagesEntry("/MediaBox", "[0 0 200 100]");
    w.setPagesEntry("/CropBox", "[10 10 190 90]");
    w.setPagesEntry("/Rotate", "90");
    w.setPagesEntry("/Resources", "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
    // The doubled backslashes leave octal escapes for the PDF reader to resolve. The creator
    // starts like a date without being one, and the producer is a name object instead of a string.
    w.setInfo("<< /Title <FEFF00410042> /Author (AB) /Subject () /Keywords (Caf\\351 \\200) "
              "/Creator (D: drive) /Producer /NameProducer /CreationDate (D:20140101120000Z) "
              "/ModDate (D:2014 not a date) >>");
    for (const PDFBoxCase &c : pdfBoxCases())
        w.addPage(c.page);
    return w.write();
}

// Shared by the tests that expect the pages of pdfWithBoxCases. A failed ASSERT in here leaves
// this helper and not the calling test, which carries on with its next line.
void expectBoxCases(const QMPDFDocument &document)
{
    std::vector<PDFBoxCase> cases = pdfBoxCases();
    ASSERT_EQ(document.pages().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QMPDFPage &page = *document.pages()[i];
        EXPECT_EQ(page.number(), i + 1);
        pdftest::expectRect(page.rectForBox(QMPDFPage::MediaBox), cases[i].media);
        pdftest::expectRect(page.rectForBox(QMPDFPage::CropBox), cases[i].crop);
        // The page's own coordinates: the crop box at the origin, turned clockwise as shown.
        const double w = cases[i].crop.width(), h = cases[i].crop.height();
        // The media box seen from the crop box's corner, so its origin can be negative. Media {0,
        // 0, 200, 100} with crop {10, 10, 180, 80} gives {-10, -10, 200, 100}.
        const qm::Rect m = cases[i].media.offsetBy(-cases[i].crop.minX(), -cases[i].crop.minY());
        const bool across = cases[i].rotation % 180 != 0;
        pdftest::expectRect(page.bounds(), {0, 0, across ? h : w, across ? w : h});
        // The media box after 0, 90, 180 and 270 degrees clockwise, with the turned crop box kept
        // at the origin. A quarter turn takes (x, y) to (y, w - x), so {-10, -10, 200, 100} with w
        // = 180 becomes {-10, -10, 100, 200}.
        const qm::Rect turned[] = {m,
                                   {m.minY(), w - m.maxX(), m.height(), m.width()},
                                   {w - m.maxX(), h - m.maxY(), m.width(), m.height()},
                                   {h - m.maxY(), m.minX(), m.height(), m.width()}};
        pdftest::expectRect(page.frame(), turned[cases[i].rotation / 90]);
        EXPECT_EQ(page.rotation(), cases[i].rotation);
        // Every page reaches the font, its own or the Pages node's.
        EXPECT_EQ(page.resources().value("Font").value("F1").value("BaseFont").toString(), "Helvetica");
    }
}

} // namespace

TEST(PDFDocument, BoxesAreNormalisedClippedAndInherited)
{
    QByteArray pdf = pdfWithBoxCases();
    // Checked first, so that a fixture qpdf rejects is not mistaken for a fault of the reader.
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    auto document = QMPDFDocument::documentWithData(pdf);
    ASSERT_TRUE(document);
    expectBoxCases(*document);
    EXPECT_EQ(document->versionString(), "1.7");
    // Unions of the turned pages: the letter page turned across is the widest.
    pdftest::expectRect(document->bounds(), {0, 0, 792, 720});
    // The left edge comes from the page turned by 270: its crop height 70 less the media top 200
    // is -130. The bottom, -50, comes from the page whose crop box starts halfway up. The far
    // edges are 792 and 782, hence 922 × 832.
    pdftest::expectRect(document->frame(), {-130, -50, 922, 832});
}

TEST(PDFDocument, InformationStringsAndDates)
{
    auto document = QMPDFDocument::documentWithData(pdfWithBoxCases());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), "AB");          // UTF-16 with its byte-order mark
    EXPECT_EQ(document->author(), "AB");         // plain bytes
    // An empty string in the file reads as a null QString, the same as a missing entry does for
    // the manual's title further down.
    EXPECT_TRUE(document->subject().isNull());   // empty
    EXPECT_EQ(document->keywords(), QStringLiteral("Café •")); // PDFDocEncoding
    EXPECT_EQ(document->creator(), "D: drive");  // not a date, so kept as text
    EXPECT_EQ(document->producer(), "NameProducer");
    EXPECT_EQ(document->creationDate(), QDateTime(QDate(2014, 1, 1), QTime(12, 0), QTimeZone::utc()));
    // A malformed date still has to give a QDateTime, one that reports itself invalid.
    EXPECT_FALSE(document->modificationDate().isValid());
}

TEST(PDFDocument, CopiesWrittenOtherwiseReadTheSame)
{
    QByteArray pdf = pdfWithBoxCases();
    // The same document with object streams, then linearized and encrypted by the qpdf command.
    struct Copy {
        const char *name;
        QByteArray bytes;
        // Also decides the copying check below: the encrypted rows are the ones written with
        // --extract=n.
        bool encrypted;
    };
    // Replacing /StdCF by /XyzCF keeps the length at six bytes, so the byte offsets in the
    // cross-reference data still hold. A name of another length would break the copy for a reason
    // that has nothing to do with crypt filters.
    std::vector<Copy> copies{
        {"object streams", pdftest::qpdfCopy(pdf, {"--object-streams=generate"}), false},
        {"linearized", pdftest::qpdfCopy(pdf, {"--linearize"}), false},
        {"encrypted without user password",
         pdftest::qpdfCopy(pdf, {"--encrypt", "", "owner", "256", "--extract=n", "--"}), true},
        // The crypt filter under a name of its own (the key does not depend on it).
        {"AES under a named crypt filter",
         pdftest::qpdfCopy(pdf, {"--encrypt", "", "owner", "128", "--use-aes=y", "--extract=n", "--"})
             .replace("/StdCF", "/XyzCF"),
         true},
        {"AES-256 under a named crypt filter, metadata in the clear",
         pdftest::qpdfCopy(pdf, {"--encrypt", "", "owner", "256", "--cleartext-metadata", "--extract=n", "--"})
             .replace("/StdCF", "/XyzCF"),
         true},
        {"RC4 of revision 4 under a named crypt filter",
         pdftest::qpdfCopy(pdf, {"--allow-weak-crypto", "--encrypt", "", "owner", "128", "--force-V4", "--extract=n", "--"})
             .replace("/StdCF", "/XyzCF"),
         true},
    };
    for (const Copy &copy : copies) {
        SCOPED_TRACE(copy.name);
        ASSERT_FALSE(copy.bytes.isEmpty());
        EXPECT_TRUE(pdftest::passesQpdfCheck(copy.bytes));
        auto document = QMPDFDocument::documentWithData(copy.bytes);
        ASSERT_TRUE(document);
        expectBoxCases(*document);
        EXPECT_EQ(document->title(), "AB");
        EXPECT_EQ(document->isEncrypted(), copy.encrypted);
        // No password has been given at this point, so the reader must have opened the encrypted
        // copies by itself.
        EXPECT_TRUE(document->isUnlocked());
        EXPECT_EQ(document->allowsCopying(), !copy.encrypted);
        // The qpdf options restrict extraction and leave printing alone, so this holds for
        // encrypted and plain copies alike.
        EXPECT_TRUE(document->allowsPrinting());
    }
}

TEST(PDFDocument, UserPasswordLocksUntilGiven)
{
    // qpdf takes the user password first and the owner password second.
    QByteArray locked = pdftest::qpdfCopy(pdfWithBoxCases(), {"--encrypt", "secret", "owner", "256", "--"});
    ASSERT_FALSE(locked.isEmpty());
    EXPECT_TRUE(pdftest::passesQpdfCheck(locked, "secret"));
    auto document = QMPDFDocument::documentWithData(locked);
    // A locked file still gives a document object, since the caller needs one to pass the password
    // to. Until then it has no pages and null bounds.
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isEncrypted());
    EXPECT_FALSE(document->isUnlocked());
    EXPECT_TRUE(document->pages().empty());
    EXPECT_TRUE(document->bounds().isNull());
    // A wrong password must leave the document fit for another attempt, because the next line
    // unlocks the same object.
    EXPECT_FALSE(document->unlockWithPassword("wrong"));
    EXPECT_TRUE(document->unlockWithPassword("secret"));
    // The pages must now appear in the existing object, without loading the data again.
    expectBoxCases(*document);
}

TEST(PDFDocument, UnreadableInputGivesNoDocument)
{
    QByteArray pdf = pdfWithBoxCases();
    EXPECT_FALSE(QMPDFDocument::documentWithData({}));
    EXPECT_FALSE(QMPDFDocument::documentWithData("not a PDF at all"));
    // Repeatable bytes without a random generator: the values run 0, 138, 25 and so on, staying
    // below 251.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    EXPECT_FALSE(QMPDFDocument::documentWithData(garbage));
    EXPECT_FALSE(QMPDFDocument::documentWithFile(QStringLiteral("/nonexistent/file.pdf")));
    // This device has no end, so a reader that first collects the whole file would not return.
    EXPECT_FALSE(QMPDFDocument::documentWithFile(QStringLiteral("/dev/zero")));
    // Truncated anywhere: a document or none, never a crash, and never more pages.
    for (qsizetype length : {qsizetype(9), pdf.size() / 3, pdf.size() / 2, pdf.size() - 40}) {
        // The lengths run from nine bytes, about a header line, to a file that lacks just its last
        // 40 bytes.
        auto document = QMPDFDocument::documentWithData(pdf.left(length));
        if (document) {
            EXPECT_LE(document->pages().size(), pdfBoxCases().size());
        }
    }
}

namespace {

QString nettleManualPath()
{
    // Static, so the unpacked manual stays for later calls and the directory is removed when the
    // program ends.
    static QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("nettle.pdf"));
    if (!QFile::exists(path)) {
        QByteArray pdf = qmtest::runTool(QStringLiteral("zcat"), {QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz")});
        QFile file(path);
        // The emptiness test comes first, so a failed unpacking creates no file that the exists()
        // check would later take for a finished one. The empty path returned makes the test skip.
        if (pdf.isEmpty() || !file.open(QIODevice::WriteOnly))
            return {};
        file.write(pdf);
    }
    return path;
}

} // namespace

TEST(PDFDocument, NettleManualAgreesWithPopplerAndQpdf)
{
    QString path = nettleManualPath();
    if (path.isEmpty() || !qmtest::hasTool("pdfinfo") || !qmtest::hasTool("qpdf"))
        GTEST_SKIP() << "needs nettle-dev's manual, pdfinfo and qpdf";
    auto document = QMPDFDocument::documentWithFile(path);
    ASSERT_TRUE(document);

    QByteArray json = qmtest::runTool("qpdf", {"--json", path});
    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray qpdf = root.value("qpdf").toArray();
    EXPECT_EQ(document->versionString(), qpdf.at(0).toObject().value("pdfversion").toString());
    // The second element maps keys such as "obj:12 0 R" to objects. The trailer's /Info value is
    // the bare reference, so the prefix is added to look it up.
    QJsonObject objects = qpdf.at(1).toObject();
    QString infoRef = objects.value("trailer").toObject().value("value").toObject().value("/Info").toString();
    QJsonObject info = objects.value("obj:" + infoRef).toObject().value("value").toObject();
    auto qpdfText = [&info](const char *key) { return info.value(key).toString().mid(2); }; // "u:" prefix
    EXPECT_EQ(document->creator(), qpdfText("/Creator"));
    EXPECT_EQ(document->producer(), qpdfText("/Producer"));
    EXPECT_TRUE(document->title().isNull());
    EXPECT_EQ(document->pages().size(), size_t(root.value("pages").toArray().size()));

    // The last page asked for lies far beyond the end, so boxes are listed for the whole manual
    // without knowing its length.
    QString pdfinfo = QString::fromUtf8(qmtest::runTool("pdfinfo", {"-f", "1", "-l", "100000", "-box", path}));
    QRegularExpression pageCount(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(document->pages().size(), size_t(pageCount.match(pdfinfo).captured(1).toInt()));
    // Tied to one edition of the manual, as are the creation date and the box count below.
    EXPECT_EQ(document->pages().size(), 111u);
    // QDateTime compares instants, so this passes for 18:13:56 UTC and for 20:13:56 at two hours
    // east. The offset itself is not tested.
    EXPECT_EQ(document->creationDate(),
              QDateTime(QDate(2022, 5, 20), QTime(18, 13, 56), QTimeZone::utc()).toTimeZone(QTimeZone(7200)));
    QRegularExpression box(QStringLiteral("^Page\\s+(\\d+) (MediaBox|CropBox):\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)$"),
                           QRegularExpression::MultilineOption);
    int compared = 0;
    for (auto it = box.globalMatch(pdfinfo); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        int number = m.captured(1).toInt();
        ASSERT_GE(number, 1);
        ASSERT_LE(size_t(number), document->pages().size());
        QMPDFPage::Box kind = m.captured(2) == "MediaBox" ? QMPDFPage::MediaBox : QMPDFPage::CropBox;
        // pdfinfo prints two opposite corners, not an origin and a size.
        qm::Rect expected = qm::Rect::fromPoints({m.captured(3).toDouble(), m.captured(4).toDouble()},
                                                 {m.captured(5).toDouble(), m.captured(6).toDouble()});
        SCOPED_TRACE(m.captured(0).toStdString());
        // pdfinfo rounds to two decimals, so a correct value can differ by half a hundredth.
        pdftest::expectRect(document->pages()[size_t(number - 1)]->rectForBox(kind), expected, 0.005);
        ++compared;
    }
    // Without this count, a pattern that matched nothing would let the loop pass unnoticed.
    EXPECT_EQ(compared, 2 * 111);
}
