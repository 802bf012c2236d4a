/*
 * Turns the bytes of a PDF string into Unicode text. The factories parse a CMap's text once: hex
 * tokens are picked out, paired into codes and destinations, and kept as a map with the number of
 * bytes per code. Decoding then tries its sources in a fixed order: a usable CMap first, then the
 * text of glyph names given as differences, then the base encoding. Differences can be set after
 * construction, but they count just when the CMap gave no map. A CMap stream may inherit mappings
 * from another one, and its own entries replace the inherited ones.
 */
#include "import/pdf/QMPDFUnicodeMap.h"

#include <set>


#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// The upper halves of Mac Roman and Windows-1252; the lower halves are ASCII. The five
// bytes Windows-1252 leaves undefined stay the C1 controls, as browsers decode them.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};
// Holds the values for 0x80 to 0x9F; from 0xA0 up a Windows-1252 byte is its own code point, so no
// table is needed.
constexpr char16_t kWindowsLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Fails on an odd number of bytes or an unpaired surrogate rather than giving partial text, so a
// caller can tell bad data from an empty string.
std::optional<QString> decodeUtf16(const QByteArray &data, bool bigEndian)
{
    if (data.size() % 2)
        return std::nullopt;
    QString text(data.size() / 2, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint8 first = quint8(data[2 * i]), second = quint8(data[2 * i + 1]);
        units[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    // Surrogates come in pairs, high before low.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid pair is stepped over whole, so its low half is not checked again; whatever else
        // falls in the surrogate range is unpaired.
        if (QChar::isHighSurrogate(units[i]) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else if (QChar::isSurrogate(units[i]))
            return std::nullopt;
    }
    return text;
}

// UTF-16 big-endian text of CMap destinations; none when not valid.
std::optional<QString> utf16Destination(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    return decodeUtf16(bytes, true);
}

// The text between the first begin keyword from `from` and the first end keyword after it.
std::optional<QStringView> cmapSection(QStringView text, QLatin1StringView begin, QLatin1StringView end)
{
    // The search starts at the beginning of the text, so the first section alone is used.
    qsizetype start = text.indexOf(begin);
    if (start < 0)
        return std::nullopt;
    start += begin.size();
    qsizetype stop = text.indexOf(end, start);
    if (stop < 0)
        return std::nullopt;
    return text.mid(start, stop - start);
}

} // namespace

// State of one parse. The budget is shared by the whole chain of used CMaps, so nested CMaps
// cannot multiply the number of mappings.
struct QMPDFUnicodeMap::Parse {
    quint64 budget = kMaxMappings;

    // Adds low + offset → destination with offset added to its last byte (no carry).
    void add(Map &map, quint64 code, QByteArray destination, quint64 offset)
    {
        if (destination.isEmpty() || !budget)
            return;
        // Spent before decoding, so destinations that turn out invalid also count.
        --budget;
        // The conversion to char keeps the low eight bits: 00 41 with offset 2 gives 00 43, and 00
        // FF with offset 1 gives 00 00.
        destination[destination.size() - 1] = char(quint8(destination.back()) + quint8(offset & 0xFF));
        if (std::optional<QString> text = utf16Destination(destination))
            map[code] = *text;
    }

    // Reads tokens in pairs, code then destination: <01> <0041> maps 1 to "A". A last code without
    // a destination adds nothing.
    Map simpleMappings(QStringView block)
    {
        Map result;
        std::optional<quint64> code;
        enumerateHexesInString(block, [&](int index, const QByteArray &bytes, bool) {
            if (index % 2 == 0) {
                code = integerAtAddress(bytes.constData(), int(bytes.size()));
                return;
            }
            // Logged but not refused: the later destination replaces the earlier one if it
            // decodes.
            if (result.count(*code))
                QMPDFLogImportError(QStringLiteral("CMap contains duplicated source code-point: %1")
                                        .arg(QMPDFDescribeNumber(double(*code))));
            add(result, *code, bytes, 0);
        });
        return result;
    }

    // Runs a small state machine over the tokens, since a range's destination is either one string
    // to count up from or a bracketed list. <20> <22> <0041> maps 0x20, 0x21 and 0x22 to "A", "B"
    // and "C"; <05> <06> [<0058> <0059>] maps 5 to "X" and 6 to "Y".
    Map rangedMappings(QStringView block)
    {
        enum class State { Low, High, Destination, ArrayDestination };
        Map result;
        State state = State::Low;
        quint64 low = 0, count = 0, arrayIndex = 0;
        enumerateHexesInString(block, [&](int, const QByteArray &bytes, bool inBrackets) {
            quint64 code = integerAtAddress(bytes.constData(), int(bytes.size()));
            switch (state) {
            case State::ArrayDestination:
                if (inBrackets) {
                    // Entries past the end of the range are consumed without a mapping, so the
                    // reader stays in step.
                    if (arrayIndex < count)
                        add(result, low + arrayIndex, bytes, 0);
                    ++arrayIndex;
                    return;
                }
                [[fallthrough]]; // the array has ended: this token is the next low
            case State::Low:
                low = code;
                state = State::High;
                return;
            case State::High:
                if (code < low) {
                    QMPDFLogImportError(QStringLiteral("CMap contains decreasing range of characters."));
                    // A count of 0 marks a refused range: its destination is still read, so that
                    // the token after it is taken as a new low.
                    count = 0;
                } else if (code - low >= kMaxRangeLength) {
                    QMPDFLogImportError(QStringLiteral("CMap range of %1 characters skipped.")
                                            .arg(QMPDFDescribeNumber(double(code - low) + 1)));
                    count = 0;
                } else {
                    count = code - low + 1;
                }
                state = State::Destination;
                return;
            case State::Destination:
                if (inBrackets) {
                    if (count)
                        add(result, low, bytes, 0);
                    arrayIndex = 1;
                    state = State::ArrayDestination;
                    return;
                }
                for (quint64 k = 0; k < count && budget; ++k)
                    add(result, low + k, bytes, k);
                state = State::Low;
                return;
            }
        });
        return result;
    }

    // The mappings of the CMap's text after those of the CMaps it uses; none without a code space.
    std::optional<Map> mapFromCMapText(QStringView text, int *characterSize, Map inherited)
    {
        std::optional<QStringView> space =
            cmapSection(text, QLatin1StringView("begincodespacerange"), QLatin1StringView("endcodespacerange"));
        QByteArray lowest, highest;
        if (space) {
            // The first two tokens are the low and high ends; further ranges in the section are
            // passed over.
            enumerateHexesInString(*space, [&](int index, const QByteArray &bytes, bool) {
                if (index == 0)
                    lowest = bytes;
                else if (index == 1)
                    highest = bytes;
            });
        }
        if (!space || lowest.isEmpty()) {
            QMPDFLogImportError(QStringLiteral("Failed to load CMap, code-space range was not found"));
            return std::nullopt;
        }
        if (highest.isEmpty())
            highest = lowest;
        // The bytes the highest code needs, and at least as many as its token has: a code
        // space written <0000> <00FF> still has two-byte codes. Codes above 2^56 take 8.
        quint64 high = integerAtAddress(highest.constData(), int(highest.size()));
        int size = 1;
        // The limit of 8 keeps the shift at 56 or below, within the 64-bit value. For FFFF the
        // first shift leaves FF and the second 0, so size is 2.
        while (size < 8 && (high >> (8 * size)) != 0)
            ++size;
        *characterSize = std::max(size, int(std::min<qsizetype>(highest.size(), 8)));

        // Starts from the inherited mappings so that this CMap's own blocks overwrite them.
        Map result = std::move(inherited);
        const QLatin1StringView beginChar("beginbfchar"), endChar("endbfchar");
        const QLatin1StringView beginRange("beginbfrange"), endRange("endbfrange");
        qsizetype position = 0;
        while (position < text.size()) {
            qsizetype nextChar = text.indexOf(beginChar, position);
            qsizetype nextRange = text.indexOf(beginRange, position);
            if (nextChar < 0 && nextRange < 0)
                break;
            // Takes whichever block begins first, so blocks are applied in text order and a later
            // mapping replaces an earlier one for the same code.
            bool ranged = nextChar < 0 || (nextRange >= 0 && nextRange < nextChar);
            qsizetype start = ranged ? nextRange + beginRange.size() : nextChar + beginChar.size();
            qsizetype end = text.indexOf(ranged ? endRange : endChar, start);
            // A block without its end keyword runs to the end of the text.
            qsizetype stop = end < 0 ? text.size() : end;
            Map block = ranged ? rangedMappings(text.mid(start, stop - start))
                               : simpleMappings(text.mid(start, stop - start));
            for (auto &[code, string] : block)
                result[code] = std::move(string);
            position = end < 0 ? text.size() : end + (ranged ? endRange.size() : endChar.size());
        }
        return result;
    }

    // UseCMap chains are followed to a fixed depth and never into a stream already on the way.
    std::optional<Map> mapFromCMap(const std::shared_ptr<QMPDFStream> &stream, int *characterSize, QString *source,
                                   std::set<const QMPDFStream *> &visited, int depth)
    {
        // Recorded before UseCMap is followed, so a stream naming itself is caught too.
        visited.insert(stream.get());
        Map inherited;
        auto use = stream->dictionary().find(QStringLiteral("UseCMap"));
        if (use != stream->dictionary().end()) {
            std::shared_ptr<QMPDFStream> used = use->second.toStream();
            if (used && depth < kMaxUseCMapDepth && !visited.count(used.get())) {
                // The used CMap's size and source are discarded: the outer CMap's own code space
                // and text describe the result.
                int ignoredSize = 0;
                QString ignoredSource;
                // A used CMap that fails to parse gives nothing to inherit, and this one is still
                // read.
                if (std::optional<Map> map = mapFromCMap(used, &ignoredSize, &ignoredSource, visited, depth + 1))
                    inherited = std::move(*map);
            } else if (used) {
                QMPDFLogImportError(QStringLiteral("CMap uses CMaps too deeply or in a cycle."));
            }
        }
        QString text = stream->string();
        *source = text;
        if (text.isNull())
            return std::nullopt;
        return mapFromCMapText(text, characterSize, std::move(inherited));
    }
};

std::shared_ptr<QMPDFUnicodeMap> QMPDFUnicodeMap::unicodeMap()
{
    return std::shared_ptr<QMPDFUnicodeMap>(new QMPDFUnicodeMap(QMPDFTextEncoding::MacRoman));
}

std::shared_ptr<QMPDFUnicodeMap> QMPDFUnicodeMap::unicodeMapWithEncoding(QMPDFTextEncoding encoding,
                                                                         const std::shared_ptr<QMPDFStream> &cmap)
{
    std::shared_ptr<QMPDFUnicodeMap> result(new QMPDFUnicodeMap(encoding));
    if (cmap) {
        Parse parse;
        std::set<const QMPDFStream *> visited;
        int size = 0;
        result->m_map = parse.mapFromCMap(cmap, &size, &result->m_source, visited, 0);
        // Without a map the size is forced to 0, so decoding goes on to the differences or the
        // base encoding.
        result->m_characterSize = result->m_map ? size : 0;
    }
    return result;
}

std::shared_ptr<QMPDFUnicodeMap> QMPDFUnicodeMap::unicodeMapWithEncoding(QMPDFTextEncoding encoding,
                                                                         const QString &cmap)
{
    std::shared_ptr<QMPDFUnicodeMap> result(new QMPDFUnicodeMap(encoding));
    Parse parse;
    int size = 0;
    result->m_source = cmap;
    // Works from text alone, so a UseCMap entry plays no part and nothing is inherited.
    result->m_map = parse.mapFromCMapText(cmap, &size, {});
    result->m_characterSize = result->m_map ? size : 0;
    return result;
}

QString QMPDFUnicodeMap::description() const
{
    switch (m_encoding) {
    case QMPDFTextEncoding::MacRoman: return QStringLiteral("Mac Roman encoding");
    case QMPDFTextEncoding::WindowsLatin1: return QStringLiteral("Windows Latin 1 encoding");
    case QMPDFTextEncoding::UTF16BigEndian: return QStringLiteral("UTF-16BE encoding");
    }
    return QStringLiteral("[invalid encoding]");
}

// Decodes by the base encoding alone. The two single-byte encodings give one character per byte
// and cannot fail, which the differences path relies on when it dereferences the result; UTF-16
// gives nothing for malformed data.
std::optional<QString> QMPDFUnicodeMap::stringFromData(const QByteArray &data, QMPDFTextEncoding encoding)
{
    switch (encoding) {
    case QMPDFTextEncoding::UTF16BigEndian:
        // A byte-order mark decides, as the platform's decoding did.
        if (data.startsWith("\xFF\xFE"))
            return decodeUtf16(data.mid(2), false);
        if (data.startsWith("\xFE\xFF"))
            return decodeUtf16(data.mid(2), true);
        return decodeUtf16(data, true);
    case QMPDFTextEncoding::MacRoman:
    case QMPDFTextEncoding::WindowsLatin1: {
        QString text(data.size(), Qt::Uninitialized);
        QChar *out = text.data();
        for (char c : data) {
            quint8 b = quint8(c);
            char16_t u = b;
            if (b >= 0x80 && encoding == QMPDFTextEncoding::MacRoman)
                u = kMacRomanHigh[b - 0x80];
            else if (b >= 0x80 && b < 0xA0)
                u = kWindowsLatin1High[b - 0x80];
            *out++ = QChar(u);
        }
        return text;
    }
    }
    return std::nullopt;
}

// Replaces all earlier differences. Names that yield no text get no entry, so their codes fall
// back to the base encoding.
void QMPDFUnicodeMap::setDifferences(const std::map<quint8, QString> &glyphNames)
{
    m_differences.clear();
    for (const auto &[code, name] : glyphNames) {
        QString text = textForGlyphName(name);
        if (!text.isEmpty())
            m_differences[code] = text;
    }
}

// Tries the forms in order: parts joined by underscores, a single ASCII letter, hex after "uni" or
// "u", the name table, then a letter with an accent suffix. An empty string means the name is
// unknown, as for ".notdef", whose base name is empty.
QString QMPDFUnicodeMap::textForGlyphName(const QString &glyphName)
{
    // Variants ("a.sc") and ligature parts ("f_i") are read as their base names.
    const QString name = glyphName.section(QLatin1Char('.'), 0, 0);
    if (name.contains(QLatin1Char('_'))) {
        QString text;
        // The parts hold no underscore, so the recursion goes one level deep. "f_i" gives "fi",
        // and one unknown part makes the whole name unknown.
        for (const QString &part : name.split(QLatin1Char('_'))) {
            QString piece = textForGlyphName(part);
            if (piece.isEmpty())
                return {};
            text += piece;
        }
        return text;
    }
    if (name.size() == 1 && name[0].isLetter() && name[0].unicode() < 0x80)
        return name;
    bool ok = false;
    // Groups of four hex digits, one UTF-16 unit each: "uni00410042" has 11 characters, (11 - 3) %
    // 4 is 0, and the result is "AB".
    if (name.startsWith(QLatin1String("uni")) && name.size() >= 7 && (name.size() - 3) % 4 == 0) {
        QString text;
        for (int i = 3; i < name.size(); i += 4) {
            uint u = name.mid(i, 4).toUInt(&ok, 16);
            if (!ok || (u >= 0xD800 && u <= 0xDFFF))
                return {};
            text += QChar(char16_t(u));
        }
        return text;
    }
    // Four to six digits after the u. A name that merely begins with u, such as "uring" or
    // "ugrave", fails the hex parse and goes on to the tables below.
    if (name.startsWith(QLatin1Char('u')) && name.size() >= 5 && name.size() <= 7) {
        uint u = name.mid(1).toUInt(&ok, 16);
        if (ok && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF)) {
            char32_t c = u;
            // Goes through UCS-4 because code points above 0xFFFF need two UTF-16 units, as
            // "u1F600" does.
            return QString::fromUcs4(&c, 1);
        }
    }
    static const std::map<QString, char16_t> names = [] {
        std::map<QString, char16_t> m;
        // The position in the list gives the code, so the order must follow ASCII without gaps:
        // "space" is 0x20, "zero" at index 16 is 0x30 and "at" at index 32 is 0x40.
        const char *ascii[] = {"space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand",
                               "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen",
                               "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven",
                               "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at"};
        for (int i = 0; i < int(std::size(ascii)); ++i)
            m[QLatin1String(ascii[i])] = char16_t(0x20 + i);
        const char *brackets[] = {"bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave"};
        for (int i = 0; i < int(std::size(brackets)); ++i)
            m[QLatin1String(brackets[i])] = char16_t(0x5B + i);
        const char *braces[] = {"braceleft", "bar", "braceright", "asciitilde"};
        for (int i = 0; i < int(std::size(braces)); ++i)
            m[QLatin1String(braces[i])] = char16_t(0x7B + i);
        const std::pair<const char *, char16_t> more[] = {
            {"quoteleft", 0x2018}, {"quoteright", 0x2019}, {"quotedblleft", 0x201C}, {"quotedblright", 0x201D},
            {"quotesinglbase", 0x201A}, {"quotedblbase", 0x201E}, {"endash", 0x2013}, {"emdash", 0x2014},
            {"bullet", 0x2022}, {"ellipsis", 0x2026}, {"dagger", 0x2020}, {"daggerdbl", 0x2021},
            {"fi", 0xFB01}, {"fl", 0xFB02}, {"ff", 0xFB00}, {"ffi", 0xFB03}, {"ffl", 0xFB04},
            {"dotlessi", 0x0131}, {"germandbls", 0x00DF}, {"ae", 0x00E6}, {"AE", 0x00C6}, {"oe", 0x0153},
            {"OE", 0x0152}, {"oslash", 0x00F8}, {"Oslash", 0x00D8}, {"Euro", 0x20AC}, {"copyright", 0x00A9},
            {"registered", 0x00AE}, {"trademark", 0x2122}, {"degree", 0x00B0}, {"section", 0x00A7},
            {"paragraph", 0x00B6}, {"guillemotleft", 0x00AB}, {"guillemotright", 0x00BB}, {"minus", 0x2212},
            {"multiply", 0x00D7}, {"divide", 0x00F7}, {"periodcentered", 0x00B7}, {"exclamdown", 0x00A1},
            {"questiondown", 0x00BF}, {"sterling", 0x00A3}, {"yen", 0x00A5}, {"cent", 0x00A2},
            {"nbspace", 0x00A0}, {"plusminus", 0x00B1}, {"mu", 0x00B5}, {"Lslash", 0x0141}, {"lslash", 0x0142},
            {"florin", 0x0192}, {"fraction", 0x2044}, {"perthousand", 0x2030}, {"guilsinglleft", 0x2039},
            {"guilsinglright", 0x203A}, {"ordfeminine", 0x00AA}, {"ordmasculine", 0x00BA}, {"logicalnot", 0x00AC},
            {"brokenbar", 0x00A6}, {"currency", 0x00A4}, {"dieresis", 0x00A8}, {"acute", 0x00B4},
            {"macron", 0x00AF}, {"cedilla", 0x00B8}, {"circumflex", 0x02C6}, {"tilde", 0x02DC}, {"breve", 0x02D8},
            {"dotaccent", 0x02D9}, {"ring", 0x02DA}, {"ogonek", 0x02DB}, {"caron", 0x02C7},
            {"hungarumlaut", 0x02DD}, {"Eth", 0x00D0}, {"eth", 0x00F0}, {"Thorn", 0x00DE}, {"thorn", 0x00FE},
            {"onehalf", 0x00BD}, {"onequarter", 0x00BC}, {"threequarters", 0x00BE}, {"onesuperior", 0x00B9},
            {"twosuperior", 0x00B2}, {"threesuperior", 0x00B3}, {"dotlessj", 0x0237}, {"Gamma", 0x0393},
            {"Delta", 0x0394}, {"Theta", 0x0398}, {"Lambda", 0x039B}, {"Xi", 0x039E}, {"Pi", 0x03A0},
            {"Sigma", 0x03A3}, {"Upsilon", 0x03A5}, {"Phi", 0x03A6}, {"Psi", 0x03A8}, {"Omega", 0x03A9}};
        for (const auto &[n, u] : more)
            m[QLatin1String(n)] = u;
        return m;
    }();
    auto it = names.find(name);
    if (it != names.end())
        return QString(QChar(it->second));
    // A letter and its accent ("eacute", "Odieresis").
    static const std::pair<const char *, char16_t> accents[] = {
        {"acute", 0x0301}, {"grave", 0x0300}, {"circumflex", 0x0302}, {"dieresis", 0x0308}, {"tilde", 0x0303},
        {"ring", 0x030A}, {"cedilla", 0x0327}, {"caron", 0x030C}};
    // Composition joins letter and mark: "eacute" is e plus U+0301, which becomes the single
    // U+00E9. Where Unicode has no composed character the two stay separate.
    for (const auto &[accent, mark] : accents) {
        const QLatin1String suffix(accent);
        // The name must be exactly one letter longer than the accent, so "acute" alone is left to
        // the table above.
        if (name.size() == suffix.size() + 1 && name.endsWith(suffix) && name[0].unicode() < 0x80 && name[0].isLetter())
            return (QString(name[0]) + QChar(mark)).normalized(QString::NormalizationForm_C);
    }
    return {};
}

std::optional<QString> QMPDFUnicodeMap::stringFromData(const QByteArray &data) const
{
    // Differences are keyed by one byte, so they do not apply to UTF-16 text.
    if ((!m_map || m_characterSize == 0) && !m_differences.empty() && m_encoding != QMPDFTextEncoding::UTF16BigEndian) {
        QString text;
        for (char c : data) {
            auto it = m_differences.find(quint8(c));
            text += it != m_differences.end() ? it->second : *stringFromData(QByteArray(1, c), m_encoding);
        }
        return text;
    }
    if (!m_map || m_characterSize == 0)
        return stringFromData(data, m_encoding);
    // A CMap that parsed but holds no mappings gives no text, instead of a string with all
    // characters dropped.
    if (m_map->empty())
        return std::nullopt;
    QString text;
    // Steps by whole codes and leaves a shorter tail unread: with two-byte codes, five bytes give
    // two lookups. Codes without a mapping are left out of the text.
    for (qsizetype at = 0; at + m_characterSize <= data.size(); at += m_characterSize) {
        auto it = m_map->find(integerAtAddress(data.constData() + at, m_characterSize));
        if (it != m_map->end())
            text += it->second;
    }
    return text;
}

// Reads big-endian, so bytes 01 02 give 258, and stops after eight bytes, which fill the value.
// CMap tokens and string data both pass through here, which makes their keys comparable; the
// length is not part of the value, so <41> and <0041> both give 65.
quint64 QMPDFUnicodeMap::integerAtAddress(const char *bytes, int size)
{
    quint64 value = 0;
    for (int i = 0; i < std::min(size, 8); ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// Pairs digits into bytes and skips anything else, so "00 41" and "0041" give the same two bytes.
// A digit left without a partner adds no byte.
QByteArray QMPDFUnicodeMap::dataFromHex(QStringView hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    int pending = -1;
    for (QChar c : hex) {
        const char16_t u = c.unicode();
        const int digit = (u >= '0' && u <= '9') ? u - '0'
                          : (u >= 'a' && u <= 'f') ? u - 'a' + 10
                          : (u >= 'A' && u <= 'F') ? u - 'A' + 10
                                                   : -1;
        if (digit < 0)
            continue;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.append(char(pending * 16 + digit));
            pending = -1;
        }
    }
    return bytes;
}

// Calls block for the hex tokens in text order, with a running index, the bytes and whether the
// token lies inside square brackets. Brackets are looked for in the text skipped between tokens,
// so the flag is brought up to date just before the next token is reported.
void QMPDFUnicodeMap::enumerateHexesInString(QStringView text,
                                             const std::function<void(int, const QByteArray &, bool)> &block)
{
    auto isHex = [](QChar c) {
        char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == ' ';
    };
    int depth = 0, index = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype open = text.indexOf(QLatin1Char('<'), position);
        QStringView skipped = text.mid(position, (open < 0 ? text.size() : open) - position);
        if (skipped.contains(QLatin1Char('[')))
            ++depth;
        // Closing is counted after opening, so a gap with both leaves the depth unchanged. The
        // test for a positive depth keeps a stray closing bracket from making it negative.
        if (skipped.contains(QLatin1Char(']')) && depth > 0)
            --depth;
        if (depth > 1)
            QMPDFLogImportError(QStringLiteral("CMap character range contains nested brackets."));
        if (open < 0)
            return;
        qsizetype end = open + 1;
        while (end < text.size() && isHex(text[end]))
            ++end;
        position = end;
        // Passes over a < with no hex after it, as in <<, without using up an index, because
        // simpleMappings tells codes from destinations by the index.
        if (end == open + 1)
            continue;
        block(index++, dataFromHex(text.mid(open + 1, end - open - 1)), depth != 0);
    }
}
