/*
 * Checks how an imported PDF hands out the contents of its streams: which filters are undone,
 * which data stays encoded, when a stream counts as having no data, and how large decoded data may
 * grow. Each test writes a PDF in memory whose one page lists the streams as S0, S1 and so on in
 * its resources, parses it back and fetches them by the same index. The table of cases holds both
 * the stored bytes and the expected result, so another filter is covered by adding a row.
 */
#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFParser.h"
#include "import/pdf/QMPDFStream.h"

namespace {

struct PDFStreamCase {
    const char *name;
    std::string dictionary;
    // The bytes as they lie in the file, whether or not they fit the filter that the dictionary
    // names.
    QByteArray stored;
    bool hasData;
    bool isJPEG;
    // What data() must return; empty in the rows where hasData is false.
    QByteArray data;
};

std::vector<PDFStreamCase> pdfStreamCases()
{
    const QByteArray text("BT /F1 12 Tf (Hello) Tj ET");
    // The length takes in the literal's closing zero byte: 4 escaped bytes, 18 characters and 1
    // make 23. It has to change along with the text.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 not really a JPEG", 23);
    QByteArray deflated = PDFTestWriter::deflate(text);
    // Filters in an array are undone from left to right, so the hex row wraps the Flate bytes in
    // hex digits, and its ">" is the end mark of ASCIIHexDecode. The broken row stores plain text
    // under a Flate label, so decoding it fails.
    return {
        {"plain", "<< >>", text, true, false, text},
        {"flate", "<< /Filter /FlateDecode >>", deflated, true, false, text},
        {"hex over flate", "<< /Filter [/ASCIIHexDecode /FlateDecode] >>", deflated.toHex() + ">", true, false, text},
        {"DCT left encoded", "<< /Filter /DCTDecode >>", jpeg, true, true, jpeg},
        {"JPX left encoded", "<< /Filter /JPXDecode >>", jpeg, true, true, jpeg},
        {"CCITT", "<< /Filter /CCITTFaxDecode >>", jpeg, false, false, {}},
        {"JBIG2", "<< /Filter /JBIG2Decode >>", jpeg, false, false, {}},
        {"unknown filter", "<< /Filter /Bogus >>", text, false, false, {}},
        {"broken flate", "<< /Filter /FlateDecode >>", text, false, false, {}},
    };
}

// The streams of the cases under /S in a page's resources, in order.
std::shared_ptr<QMPDFDocument> documentWithStreams(const std::vector<std::pair<std::string, QByteArray>> &streams,
                                                  bool wellFormed = true)
{
    PDFTestWriter w;
    std::string entries;
    // Streams go in before the page because its dictionary needs their numbers: with numbers 5 and
    // 6 the entries read "/S0 5 0 R /S1 6 0 R ".
    for (size_t i = 0; i < streams.size(); ++i)
        entries += "/S" + std::to_string(i) + " " + std::to_string(w.addStream(streams[i].first, streams[i].second)) + " 0 R ";
    w.addPage("<< /MediaBox [0 0 10 10] /Resources << /S << " + entries + ">> >> >>");
    QByteArray pdf = w.write();
    if (wellFormed) {
        EXPECT_TRUE(pdftest::passesQpdfCheck(pdf));
    }
    return QMPDFDocument::documentWithData(pdf);
}

std::shared_ptr<QMPDFStream> pdfStreamAt(const QMPDFDocument &document, size_t index)
{
    return document.pages()[0]->resources().value("S").value(QStringLiteral("S%1").arg(index)).toStream();
}

} // namespace

TEST(PDFStream, DecodesAllButImageCodecs)
{
    std::vector<PDFStreamCase> cases = pdfStreamCases();
    std::vector<std::pair<std::string, QByteArray>> streams;
    for (const PDFStreamCase &c : cases)
        streams.emplace_back(c.dictionary, c.stored);
    // The broken Flate stream is meant to fail qpdf's check.
    auto document = documentWithStreams(streams, false);
    ASSERT_TRUE(document);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::shared_ptr<QMPDFStream> stream = pdfStreamAt(*document, i);
        // A null stream ends the whole test, so the rows after it are not run.
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->isJPEG(), cases[i].isJPEG);
        EXPECT_EQ(stream->hasData(), cases[i].hasData);
        EXPECT_EQ(stream->data(), cases[i].data);
        // string() must be null for encoded images too, although data() returns their bytes.
        EXPECT_EQ(stream->string().isNull(), !cases[i].hasData || cases[i].isJPEG);
        if (cases[i].hasData && !cases[i].isJPEG) {
            EXPECT_EQ(stream->string(), QString::fromLatin1(cases[i].data));
        }
    }
}

TEST(PDFStream, DataIsCopiedOnce)
{
    auto document = documentWithStreams({{"<< /Filter /FlateDecode >>", PDFTestWriter::deflate("0 0 m 5 5 l S")}});
    ASSERT_TRUE(document);
    std::shared_ptr<QMPDFStream> stream = pdfStreamAt(*document, 0);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->isJPEG());
    const char *first = stream->data().constData();
    // Equal addresses, not merely equal bytes, show that the second call returns the first call's
    // buffer instead of decoding again.
    EXPECT_EQ(stream->data().constData(), first);
    EXPECT_EQ(stream->string(), "0 0 m 5 5 l S");
    // Two bridges of the same stream share nothing but the parser's object.
    std::shared_ptr<QMPDFStream> again = QMPDFStream::streamWithUnderlying(stream->underlying());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), stream->data());
    EXPECT_FALSE(QMPDFStream::streamWithUnderlying(QMPDFObjectRef()));
}

TEST(PDFStream, DataPastTheCapIsRefused)
{
    // 4 GB of zeros in about 4 MB of Flate data.
    QByteArray bomb = PDFTestWriter::deflatedZeros(qint64(4) << 30);
    // 3145733 bytes take deflatedZeros through all its steps: two slices compressed, one repeated,
    // 5 bytes left over. The comparison below thus also checks how the slices are joined.
    const qint64 smallSize = (qint64(3) << 20) + 5;
    auto document = documentWithStreams({{"<< /Filter /FlateDecode >>", bomb},
                                         {"<< /Filter /FlateDecode >>", PDFTestWriter::deflatedZeros(smallSize)},
                                         {"<< >>", QByteArray(100, 'x')},
                                         {"<< >>", QByteArray(100, 'x')}},
                                        false); // qpdf's check would inflate all 4 GB
    ASSERT_TRUE(document);
    // Drops what was logged while the document was built, so the error found below comes from
    // reading the big stream.
    qm::Logger::clear();
    std::shared_ptr<QMPDFStream> big = pdfStreamAt(*document, 0);
    EXPECT_FALSE(big->hasData());
    EXPECT_TRUE(big->data().isEmpty());
    EXPECT_TRUE(pdftest::importErrors().contains(QStringLiteral("Cannot read stream data.")));
    // A reader that knows its size sets a smaller cap; the data up to it passes.
    // The same kind of data under the cap decodes whole.
    std::shared_ptr<QMPDFStream> small = pdfStreamAt(*document, 1);
    EXPECT_EQ(small->data(), QByteArray(smallSize, '\0'));
    std::shared_ptr<QMPDFStream> limited = pdfStreamAt(*document, 2);
    // Set before the first read. 100 bytes against a limit of 99 are refused altogether, not cut
    // short; 100 against 100 below pass, so the limit is inclusive.
    limited->setDataLimit(99);
    EXPECT_FALSE(limited->hasData());
    std::shared_ptr<QMPDFStream> exact = pdfStreamAt(*document, 3);
    exact->setDataLimit(100);
    EXPECT_EQ(exact->data().size(), 100);
}
