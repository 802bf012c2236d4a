// Text layers of PDFs made by cairo, Ghostscript, qpdf and pdfTeX against what pdftotext
// reads from the same files, and their ink against pdftoppm's.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "platform/AttributedString.h"
#include "platform/TextLayout.h"

using pdftest::cairoPDF;
using pdftest::popplerRendered;
using pdftest::layersRendered;
using pdftest::ghostscriptPDF;
using pdftest::layersOfKind;

namespace {

struct OracleWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // y down from the page's top
};

QString unescapeXml(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// pdftotext -raw -bbox: the words of each page in content order.
std::vector<std::vector<OracleWord>> pdftotextWords(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    if (!in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size())
        return {};
    in.close();
    QByteArray html = qmtest::runTool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-raw"), QStringLiteral("-bbox"), in.fileName(), QStringLiteral("-")});
    std::vector<std::vector<OracleWord>> pages;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(.*)</word>"));
    for (const QString &line : QString::fromUtf8(html).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page ")))
            pages.emplace_back();
        QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch() && !pages.empty())
            pages.back().push_back({unescapeXml(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                    m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return pages;
}

QString withoutSpaces(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

struct PageAgreement {
    int words = 0, found = 0;
    int layersChecked = 0;
    QStringList missing, misplaced;
};

// Walks the page's pdftotext words through its text layers' text in order, and compares
// each layer's frame with the box of the word it starts with.
PageAgreement comparePage(QMPDFPage &page, const std::vector<OracleWord> &words)
{
    PageAgreement result;
    auto layers = layersOfKind<QMPDFTextLayer>(page.scan());
    QString joined;
    std::map<int, std::shared_ptr<QMPDFTextLayer>> layerStarts;
    for (const auto &layer : layers) {
        const QString &text = layer->text().string();
        if (!text.isEmpty() && !text[0].isSpace())
            layerStarts.emplace(int(joined.size()), layer);
        joined += withoutSpaces(text);
    }
    std::map<int, const OracleWord *> wordStarts;
    int position = 0;
    for (const OracleWord &word : words) {
        // Dot leaders and lone marks are left to the fonts' own encodings, which pdftotext
        // reads from the font programs and the import does not.
        const QString text = withoutSpaces(word.text);
        if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        ++result.words;
        int at = int(joined.indexOf(text, position));
        if (at < 0) {
            result.missing << word.text;
            continue;
        }
        ++result.found;
        wordStarts.emplace(at, &word);
        position = at + int(text.size());
    }
    const double height = page.bounds().height();
    for (const auto &[start, layer] : layerStarts) {
        // Short words recur too often to be sure which layer a search found them in.
        auto w = wordStarts.find(start);
        if (w == wordStarts.end() || w->second->text.size() < 3)
            continue;
        ++result.layersChecked;
        // The frame of the layer's first word: laid out alone, as pdftotext boxes it.
        const QString &text = layer->text().string();
        int wordLength = 0;
        while (wordLength < text.size() && !text[wordLength].isSpace())
            ++wordLength;
        auto head = QMPDFTextLayer::layer();
        head->setTransformation(layer->transformation());
        head->setText(layer->text().prefix(wordLength));
        const qm::Rect frame = head->frame();
        const OracleWord &word = *w->second;
        const double top = height - frame.maxY(), bottom = height - frame.minY();
        // Fonts without widths give words no width.
        const bool overlaps =
            frame.minX() <= word.xMax && frame.maxX() >= word.xMin && top < word.yMax && bottom > word.yMin;
        if (!overlaps || std::abs(frame.minX() - word.xMin) > 1)
            result.misplaced << QStringLiteral("%1 at %2 (%3)").arg(word.text).arg(frame.minX()).arg(word.xMin);
    }
    return result;
}

// Every pageStride-th page of the file agrees; at least minShare of the words are found. The
// document, those pages scanned.
std::shared_ptr<QMPDFDocument> expectAgreement(const QByteArray &pdf, const char *name, double minShare = 1,
                                               size_t pageStride = 1)
{
    std::vector<std::vector<OracleWord>> oracle = pdftotextWords(pdf);
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    EXPECT_TRUE(document && oracle.size() == document->pages().size()) << name;
    if (!document || oracle.size() != document->pages().size())
        return nullptr;
    int words = 0, found = 0, checked = 0;
    for (size_t i = 0; i < oracle.size(); i += pageStride) {
        PageAgreement page = comparePage(*document->pages()[i], oracle[i]);
        words += page.words;
        found += page.found;
        checked += page.layersChecked;
        EXPECT_TRUE(page.misplaced.isEmpty()) << name << " page " << i + 1 << ": "
                                              << page.misplaced.join(QStringLiteral(", ")).toStdString();
        if (minShare >= 1) {
            EXPECT_TRUE(page.missing.isEmpty()) << name << " page " << i + 1 << ": "
                                                << page.missing.join(QStringLiteral(" ")).toStdString();
        }
    }
    EXPECT_GT(words, 0) << name;
    EXPECT_GE(found, minShare * words) << name << ": " << found << " of " << words;
    EXPECT_GT(checked, 0) << name;
    return document;
}

void drawText(qm::DrawingContext &c, const QString &text, const char *fontName, double size, qm::Point topLeft)
{
    qm::TextAttributes attributes;
    attributes.font = *qm::Font::withName(QString::fromLatin1(fontName), size);
    qm::TextLayout(qm::AttributedString(text, attributes)).draw(c, topLeft);
}

struct CairoLine {
    const char *text;
    const char *font;
    double size;
    qm::Point topLeft;
};
const CairoLine kCairoLines[] = {
    {"Hello cairo, AVATAR Wave", "DejaVuSans", 14, {10, 100}},
    {"Liberation Serif: naïve café", "LiberationSerif", 12, {10, 70}},
    {"Bold sans (fi ligature) 1234", "LiberationSans-Bold", 11, {20, 40}},
    // Not Latin: cairo writes a composite font, Identity-H with a ToUnicode map.
    {"Ελληνικά και Русский", "DejaVuSans", 12, {10, 20}},
};

QByteArray cairoTextPDF(const std::vector<CairoLine> &lines)
{
    return cairoPDF(
        [&lines](qm::DrawingContext &c) {
            for (const CairoLine &line : lines)
                drawText(c, QString::fromUtf8(line.text), line.font, line.size, line.topLeft);
        },
        {320, 110});
}

QByteArray qpdfTextPDF()
{
    PDFTestWriter w;
    const QByteArray toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                 "2 beginbfrange <01> <03> [<0051> <0075> <006D>] <04> <05> <0061> endbfrange\n"
                                 "endcmap end end\n";
    int cmap = w.addStream("<< >>", toUnicode);
    const std::string resources =
        "<< /Font << /MR << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /MacRomanEncoding >> "
        "/WA << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >> "
        "/DF << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding << /BaseEncoding /WinAnsiEncoding "
        "/Differences [65 /B /A 200 /eacute /f_i] >> >> "
        "/BR << /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode " +
        std::to_string(cmap) + " 0 R >> >> >>";
    QByteArray content = "BT /MR 14 Tf 20 90 Td (Caf\x8E na\x95ve) Tj ET\n"
                         "BT /WA 14 Tf 20 70 Td (\x93quoted\x94 \x80uro) Tj ET\n"
                         "BT /DF 14 Tf 20 50 Td (AB \xC8 \xC9ne) Tj ET\n"
                         "BT /BR 14 Tf 20 30 Td <0102030405> Tj ET\n";
    return pdftest::pdfWithContent(w, content, resources, "[0 0 320 120]");
}

// The bounding box of the pixels darker than mid grey, in pixels; null when there are none.
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

TEST(PDFTextOracle, CairoPagesHoldPdftotextWords)
{
    expectAgreement(cairoTextPDF({std::begin(kCairoLines), std::end(kCairoLines)}), "cairo");
}

TEST(PDFTextOracle, GhostscriptPagesHoldPdftotextWords)
{
    QByteArray pdf = ghostscriptPDF("%!PS\n"
                                    "/Times-Roman findfont 14 scalefont setfont 20 90 moveto (Hello from PostScript) show\n"
                                    "/Helvetica-Bold findfont 12 scalefont setfont 20 65 moveto (AVATAR kerning Wave) show\n"
                                    "/Courier findfont 10 scalefont setfont 20 40 moveto (mono spaced words) show\n"
                                    "showpage\n",
                                    {QStringLiteral("-dDEVICEWIDTHPOINTS=320"), QStringLiteral("-dDEVICEHEIGHTPOINTS=120"),
                                     QStringLiteral("-dFIXEDMEDIA")});
    ASSERT_FALSE(pdf.isEmpty());
    std::shared_ptr<QMPDFDocument> document = expectAgreement(pdf, "ghostscript");
    ASSERT_TRUE(document);
    for (const QMPDFIssue &issue : document->pages()[0]->issues())
        EXPECT_NE(issue.type(), QMPDFIssue::missingFont()) << issue.message().toStdString();
}

TEST(PDFTextOracle, QpdfEncodingsHoldPdftotextWords)
{
    expectAgreement(qpdfTextPDF(), "qpdf");
}

TEST(PDFTextOracle, NettleManualHoldsPdftotextWords)
{
    QByteArray gz = qmtest::runTool(QStringLiteral("gzip"),
                                    {QStringLiteral("-dc"), QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz")});
    if (gz.isEmpty())
        GTEST_SKIP() << "nettle-dev's manual is not installed";
    // Words in the fonts without a ToUnicode map (math italics and symbols) cannot match. Every
    // third page keeps the suite's time down (contents, prose, code, tables and the index are
    // among them); every page agrees as well, and bench_import_pdf scans them all.
    std::shared_ptr<QMPDFDocument> document = expectAgreement(gz, "nettle manual", 0.97, 3);
    ASSERT_TRUE(document);
    QStringList missing;
    for (const QMPDFIssue &issue : document->collectIssues()) {
        if (issue.type() != QMPDFIssue::missingFont())
            continue;
        EXPECT_FALSE(missing.contains(issue.label())) << "one issue per font";
        EXPECT_FALSE(qm::Font::withName(issue.label(), 12)) << issue.label().toStdString() << " is installed";
        missing << issue.label();
        // One issue names every scanned page the font is on.
        if (issue.label() == QLatin1String("CMR10")) {
            EXPECT_GT(issue.pages().size(), 30u);
        }
    }
    EXPECT_FALSE(missing.isEmpty());
    // The body font is missing unless a package of TeX fonts brings it (fonts-lyx does).
    if (!qm::Font::withName(QStringLiteral("CMR10"), 12)) {
        EXPECT_TRUE(missing.contains(QStringLiteral("CMR10")));
    }
}

TEST(PDFTextOracle, CairoInkAgreesWithPoppler)
{
    const int dpi = 144;
    const double tolerance = 2 * dpi / 72.0;
    for (const CairoLine &line : kCairoLines) {
        const QByteArray pdf = cairoTextPDF({line});
        const QRect ours = inkBounds(layersRendered(pdf, dpi)), poppler = inkBounds(popplerRendered(pdf, dpi));
        ASSERT_FALSE(poppler.isNull()) << line.text;
        EXPECT_NEAR(ours.left(), poppler.left(), tolerance) << line.text;
        EXPECT_NEAR(ours.top(), poppler.top(), tolerance) << line.text;
        EXPECT_NEAR(ours.right(), poppler.right(), tolerance) << line.text;
        EXPECT_NEAR(ours.bottom(), poppler.bottom(), tolerance) << line.text;
    }
}
