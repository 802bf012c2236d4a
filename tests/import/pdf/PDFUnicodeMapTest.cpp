/*
 * Decodes byte strings through a CMap, or through a plain text encoding where no usable CMap
 * exists, and compares the text and the logged errors with fixed expectations. The first tests
 * build CMap source from a code-space range and mapping blocks and pass it as a string. The last
 * one writes a whole PDF instead, since one CMap can use another only through object references.
 * The log is shared state, so the tests that compare it clear it before creating the map.
 */
#include <QStringList>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFUnicodeMap.h"

using pdftest::importErrors;

namespace {

// Wraps one code-space range and the mapping blocks in the fixed CMap frame. The range decides how
// many bytes make one code: <00> <FF> reads single bytes, <0000> <FFFF> reads pairs. Both texts go
// into a single arg() call, so a percent sign in the first is not taken for a placeholder of the
// second.
QString cmapText(const char *space, const char *blocks)
{
    return QStringLiteral("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                          "/CMapName /Test def\n1 begincodespacerange\n%1\nendcodespacerange\n%2\n"
                          "endcmap CMapName currentdict /CMap defineresource pop end end\n")
        .arg(QLatin1String(space), QLatin1String(blocks));
}

// Keeps a refused decode (no value) apart from a successful one that gave an empty string, which a
// plain value_or of an empty string would merge.
QString decoded(const QMPDFUnicodeMap &map, const QByteArray &bytes)
{
    std::optional<QString> text = map.stringFromData(bytes);
    return text ? *text : QStringLiteral("<none>");
}

} // namespace

TEST(PDFUnicodeMap, ParsesAndDecodes)
{
    struct Case {
        const char *name;
        const char *space;
        const char *blocks;
        QByteArray bytes;
        QString text;
        // The complete list of logged errors in order, so an empty list asserts that nothing was
        // reported.
        QStringList errors;
    } cases[] = {
        {"bfchar, unmapped code dropped", "<00> <FF>", "2 beginbfchar\n<03> <0020>\n<24> <0041>\nendbfchar",
         QByteArray("\x03\x24\x25"), QStringLiteral(" A"), {}},
        {"bfrange with a string", "<00> <FF>", "1 beginbfrange\n<20> <22> <0041>\nendbfrange",
         QByteArray("\x20\x21\x22\x23"), QStringLiteral("ABC"), {}},
        {"array destination, then a plain entry", "<00> <FF>",
         "2 beginbfrange\n<10> <11> [<0058> <0059>]\n<12> <12> <005A>\nendbfrange", QByteArray("\x10\x11\x12"),
         QStringLiteral("XYZ"), {}},
        {"the last byte wraps without carry", "<00> <FF>", "1 beginbfrange\n<01> <02> <00FF>\nendbfrange",
         QByteArray("\x01\x02"), QString(QChar(0xFF)) + QChar(0), {}},
        {"decreasing range skipped, the next read", "<00> <FF>",
         "2 beginbfrange\n<30> <2F> <0041>\n<40> <40> <0042>\nendbfrange", QByteArray("\x30\x40"),
         QStringLiteral("B"), {QStringLiteral("CMap contains decreasing range of characters.")}},
        {"two-byte codes, odd trailing byte ignored", "<0000> <FFFF>",
         "2 beginbfchar\n<0041> <0061>\n<0042> <0062>\nendbfchar", QByteArray("\x00\x41\x00\x42\x00", 5),
         QStringLiteral("ab"), {}},
        {"a two-byte token keeps two-byte codes", "<0000> <00FF>", "1 beginbfchar\n<0041> <0061>\nendbfchar",
         QByteArray("\x00\x41", 2), QStringLiteral("a"), {}},
        {"duplicate source keeps the second", "<00> <FF>", "2 beginbfchar\n<41> <0061>\n<41> <0062>\nendbfchar",
         QByteArray("A"), QStringLiteral("b"), {QStringLiteral("CMap contains duplicated source code-point: 65")}},
        {"a destination of odd length adds nothing", "<00> <FF>", "2 beginbfchar\n<41> <006100>\n<42> <0062>\nendbfchar",
         QByteArray("AB"), QStringLiteral("b"), {}},
        {"surrogate pair destination", "<00> <FF>", "1 beginbfchar\n<41> <D83DDE00>\nendbfchar", QByteArray("A"),
         QString::fromUcs4(U"\U0001F600"), {}},
        {"range of four billion codes skipped", "<00000000> <FFFFFFFF>",
         "2 beginbfrange\n<00000000> <FFFFFFFF> <0041>\n<00000001> <00000001> <0042>\nendbfrange",
         QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8), QStringLiteral("B"),
         {QStringLiteral("CMap range of 4.29497e+09 characters skipped.")}},
        {"eight-byte code space", "<0000000000000000> <FFFFFFFFFFFFFFFF>",
         "1 beginbfchar\n<FFFFFFFFFFFFFFFF> <0041>\nendbfchar", QByteArray(8, '\xFF'), QStringLiteral("A"), {}},
        {"a map that mapped nothing decodes nothing", "<00> <FF>", "", QByteArray("A"), QStringLiteral("<none>"), {}},
        {"a block without its end keyword runs to the end", "<00> <FF>", "1 beginbfchar\n<41> <0061>",
         QByteArray("A"), QStringLiteral("a"), {}},
    };
    // Traced for the wrapping range <01> <02> <00FF>: code 01 gives U+00FF, and code 02 gives
    // U+0000 rather than U+0100, because only the last destination byte counts up. The largest
    // range spans FFFFFFFF + 1 = 4294967296 codes, one more than 32 bits can hold, hence the
    // message's rounded 4.29497e+09.
    for (const Case &c : cases) {
        qm::Logger::clear();
        auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(QMPDFTextEncoding::MacRoman, cmapText(c.space, c.blocks));
        EXPECT_EQ(decoded(*map, c.bytes), c.text) << c.name;
        EXPECT_EQ(importErrors(), c.errors) << c.name;
    }
}

// Without a code space the bfchar entry is dropped as well: 41 stays "A" instead of becoming "b".
// Byte 9D has no character in Windows Latin 1 and passes through as U+009D.
TEST(PDFUnicodeMap, WithoutCodeSpaceFallsBackToTheEncoding)
{
    qm::Logger::clear();
    auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(QMPDFTextEncoding::WindowsLatin1,
                                                       QStringLiteral("1 beginbfchar <41> <0062> endbfchar"));
    EXPECT_FALSE(map->map().has_value());
    EXPECT_EQ(map->characterSize(), 0);
    EXPECT_EQ(importErrors(), QStringList{QStringLiteral("Failed to load CMap, code-space range was not found")});
    EXPECT_EQ(decoded(*map, QByteArray("A\x80\x93\x9D")), QStringLiteral("A€“") + QChar(0x9D));
}

// UTF-16 input is refused as a whole when its length is odd or a surrogate stands alone (D83D
// here). The leading FF FE is a byte order mark that overrides the big-endian default, so 41 00
// reads as "A". Byte arrays that hold zeros carry an explicit length, as the literal would
// otherwise end at the first zero.
TEST(PDFUnicodeMap, Encodings)
{
    struct Case {
        QMPDFTextEncoding encoding;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QMPDFTextEncoding::MacRoman, QByteArray("Caf\x8E \xD0 \xDB \xF0"), QStringLiteral("Café – € ")+QChar(0xF8FF)},
        {QMPDFTextEncoding::WindowsLatin1, QByteArray("Caf\xE9 \x96 \x80"), QStringLiteral("Café – €")},
        {QMPDFTextEncoding::UTF16BigEndian, QByteArray("\x00\x41\x00\xE9", 4), QStringLiteral("Aé")},
        {QMPDFTextEncoding::UTF16BigEndian, QByteArray("\xFF\xFE\x41\x00", 4), QStringLiteral("A")},
        {QMPDFTextEncoding::UTF16BigEndian, QByteArray("\x00\x41\x00", 3), QStringLiteral("<none>")},
        {QMPDFTextEncoding::UTF16BigEndian, QByteArray("\xD8\x3D", 2), QStringLiteral("<none>")},
    };
    for (const Case &c : cases) {
        std::optional<QString> text = QMPDFUnicodeMap::stringFromData(c.bytes, c.encoding);
        EXPECT_EQ(text.value_or(QStringLiteral("<none>")), c.text) << c.bytes.toHex().constData();
    }
    // A map made without arguments decodes 8E as "é", the same as MacRoman above.
    EXPECT_EQ(decoded(*QMPDFUnicodeMap::unicodeMap(), QByteArray("\x8E")), QStringLiteral("é"));
}

TEST(PDFUnicodeMap, UseCMapChainsEndAndCyclesStop)
{
    // A used CMap's mappings come first; a CMap using itself, and a chain deeper than the
    // limit, end without recursing further.
    PDFTestWriter w;
    const QByteArray base = cmapText("<00> <FF>", "1 beginbfchar <41> <0061> endbfchar").toLatin1();
    const QByteArray own = cmapText("<00> <FF>", "1 beginbfchar <42> <0062> endbfchar").toLatin1();
    int used = w.addStream("<< >>", base);
    int user = w.addStream("<< /UseCMap " + std::to_string(used) + " 0 R >>", own);
    // The number is reserved first because the stream's own dictionary has to name it.
    int self = w.reserve();
    w.setStream(self, "<< /UseCMap " + std::to_string(self) + " 0 R >>", own);
    int chain = w.addStream("<< >>", base);
    // Each pass wraps the previous stream, so afterwards chain is the outermost CMap and the base
    // lies 12 /UseCMap steps below it.
    for (int i = 0; i < 12; ++i)
        chain = w.addStream("<< /UseCMap " + std::to_string(chain) + " 0 R >>", own);
    // The font entries point straight at the CMap streams; the dictionary only serves as a place
    // to reach them by name.
    w.addPage("<< /MediaBox [0 0 10 10] /Resources << /Font << /U " + std::to_string(user) + " 0 R /S " +
              std::to_string(self) + " 0 R /C " + std::to_string(chain) + " 0 R >> >> >>");
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(w.write());
    ASSERT_TRUE(document);
    const QMPDFObject &fonts = document->pages()[0]->resources().value(QStringLiteral("Font"));
    // Decodes 41 42. Only the base maps 41 and only own maps 42, so a missing "a" in the result
    // shows that the base was not reached.
    auto decode = [&](const char *name) {
        auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(QMPDFTextEncoding::MacRoman,
                                                           fonts.value(QString::fromLatin1(name)).toStream());
        return decoded(*map, QByteArray("AB"));
    };
    EXPECT_EQ(decode("U"), QStringLiteral("ab"));
    EXPECT_EQ(decode("S"), QStringLiteral("b"));
    EXPECT_EQ(decode("C"), QStringLiteral("b")); // the base lies past the depth limit
}
