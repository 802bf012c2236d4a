/*
 * Turns text and numbers into forms that generated code, markup, URLs and labels can hold, and
 * supplies fast building blocks for long generated texts. The literal and entity functions are
 * thin wrappers: forEachUnit splits the text into plain units, lone surrogates and format
 * characters, and escapeForCode or sanitizeEntities decides what each becomes. Identifiers go
 * through a fast ASCII path or through accent removal and word splitting. The last functions fill
 * templates, compare long texts and prepend in place; they work on raw character memory and depend
 * on exact sizes. The functions keep no state between calls, apart from one compiled pattern.
 */
#include "foundation/StringAdditions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QRegularExpression>
#include <QStringList>

#include "platform/NumberFormatter.h"

namespace qm {

// Unicode's category Cf: characters without a glyph of their own, such as the zero width joiner
// U+200D.
bool isFormatCharacter(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isIdentifierChar(char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_'; }
bool isNameChar(char16_t c) { return isIdentifierChar(c) || c == u' '; }
// Carriage return, line feed, line separator and paragraph separator. Callers look at one unit at
// a time, so CR LF counts as two breaks.
bool isLineBreak(char16_t c) { return c == 0x0D || c == 0x0A || c == 0x2028 || c == 0x2029; }

// Calls f(unit, isLoneSurrogate) for every UTF-16 unit of s; a valid surrogate pair is
// passed as two units, neither lone. A format character goes to format(codePoint) instead,
// whole, when one is given.
template<typename F, typename G>
void forEachUnit(const QString &s, F f, G format)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        // The pair is joined first because the category belongs to the code point; its halves
        // alone would both count as surrogates.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, s.at(i + 1).unicode());
            if (isFormatCharacter(codePoint)) {
                format(codePoint);
            } else {
                f(c, false);
                f(s.at(i + 1).unicode(), false);
            }
            ++i;
        } else if (isFormatCharacter(c)) {
            format(char32_t(c));
        } else {
            // A surrogate that gets this far has no partner, so testing the unit alone is enough
            // to call it lone.
            f(c, QChar::isSurrogate(c));
        }
    }
}

QString hex4(char16_t c)
{
    return NumberFormatter::qformat("%04X", double(c));
}

// The steps of the literal escapes are single-character replacements that never produce
// a character a later step replaces, so one pass gives the same text as running them in
// order.
enum class Language { ObjectiveC, Swift, CSharp, JavaScript };

// A format character as the language's escape, so the literal shows what it holds.
QString formatEscape(char32_t c, Language lang)
{
    const auto hex = [](char32_t v, const char *format) { return NumberFormatter::qformat(format, double(v)); };
    switch (lang) {
    case Language::Swift:
        return QLatin1String("\\u{") + hex(c, "%X") + QLatin1Char('}');
    case Language::JavaScript:
        return c > 0xFFFF ? QLatin1String("\\u{") + hex(c, "%X") + QLatin1Char('}') : QLatin1String("\\u") + hex(c, "%04X");
    case Language::ObjectiveC:
    case Language::CSharp:
        break;
    }
    return c > 0xFFFF ? QLatin1String("\\U") + hex(c, "%08X") : QLatin1String("\\u") + hex(c, "%04X");
}

// Gives the inside of a literal; the callers add the quotes. Which quote is escaped must therefore
// match the quote they use.
QString escapeForCode(const QString &s, Language lang)
{
    QString out;
    out.reserve(s.size() + 8);
    forEachUnit(s, [&](char16_t c, bool lone) {
        // C# and JavaScript strings are sequences of UTF-16 units and can name half a pair by
        // escape. The other two get the replacement character.
        if (lone) {
            if (lang == Language::CSharp || lang == Language::JavaScript)
                out += QLatin1String("\\u") + hex4(c);
            else
                out += QChar(0xFFFD);
            return;
        }
        if (c == u'\\') {
            // Double quotes stay bare in JavaScript, whose literal is put in single quotes below.
            out += u"\\\\";
        } else if (c == u'"' && lang != Language::JavaScript) {
            out += u"\\\"";
        } else if (c == u'\'' && (lang == Language::JavaScript || lang == Language::Swift)) {
            out += u"\\'";
        } else if (isLineBreak(c)) {
            // All four kinds of line break become the same escape, so the literal does not tell
            // them apart. This test must precede the one for control characters, which would catch
            // CR and LF.
            out += u"\\n";
        } else if (c < 0x20 || c == 0x7F) {
            switch (lang) {
            case Language::ObjectiveC: // octal: three digits never swallow what follows
                out += QLatin1Char('\\');
                // Takes three bits at a time from the top: 0x1B gives 0, 3, 3 and so \033, and
                // 0x7F gives \177.
                for (int shift : {6, 3, 0})
                    out += QLatin1Char(char('0' + ((c >> shift) & 7)));
                break;
            case Language::Swift:
                out += QLatin1String("\\u{") + NumberFormatter::qformat("%X", double(c)) + QLatin1Char('}');
                break;
            case Language::CSharp:
            case Language::JavaScript:
                out += QLatin1String("\\u") + hex4(c);
                break;
            }
        } else {
            out += QChar(c);
        }
    }, [&](char32_t c) { out += formatEscape(c, lang); });
    return out;
}

struct Entity {
    char16_t c;
    const char16_t *html;
};

// Looked up by a plain scan, so the order does not matter. The ampersand is missing because
// sanitizeEntities handles it first; U+00AD is missing because it is a format character and never
// gets as far as this table.
constexpr Entity kEntities[] = {
    {0x22, u"&quot;"},  {0x27, u"&apos;"},   {0x3C, u"&lt;"},     {0x3E, u"&gt;"},
    {0xA0, u"&nbsp;"},  {0xA1, u"&iexcl;"},  {0xA2, u"&cent;"},   {0xA3, u"&pound;"},
    {0xA4, u"&curren;"}, {0xA5, u"&yen;"},   {0xA6, u"&brvbar;"}, {0xA7, u"&sect;"},
    {0xA8, u"&uml;"},   {0xA9, u"&copy;"},   {0xAA, u"&ordf;"},   {0xAB, u"&laquo;"},
    {0xAC, u"&not;"},   {0xAE, u"&reg;"},    {0xAF, u"&macr;"},   {0xB0, u"&deg;"},
    {0xB1, u"&plusmn;"}, {0xB2, u"&sup2;"},  {0xB3, u"&sup3;"},   {0xB4, u"&acute;"},
    {0xB5, u"&micro;"}, {0xB6, u"&para;"},   {0xB7, u"&middot;"}, {0xB8, u"&cedil;"},
    {0xB9, u"&sup1;"},  {0xBA, u"&ordm;"},   {0xBB, u"&raquo;"},  {0xBC, u"&frac14;"},
    {0xBD, u"&frac12;"}, {0xBE, u"&frac34;"}, {0xBF, u"&iquest;"}, {0xD7, u"&times;"},
    {0xF7, u"&divide;"},
};

const char16_t *htmlEntity(char16_t c)
{
    for (const Entity &e : kEntities)
        if (e.c == c)
            return e.html;
    return nullptr;
}

// Characters XML 1.0 cannot hold (tab, line feed and carriage return are allowed).
bool isMarkupForbidden(char16_t c, bool lone)
{
    return lone || (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Makes text fit for markup in one pass, so the ampersands of the entities it writes are not
// escaped again. Forbidden units are dropped without a replacement.
QString sanitizeEntities(const QString &s, bool svg)
{
    QString out;
    out.reserve(s.size() + 8);
    forEachUnit(s, [&](char16_t c, bool lone) {
        if (isMarkupForbidden(c, lone))
            return;
        if (c == u'&') {
            out += u"&amp;";
        } else if (const char16_t *html = htmlEntity(c)) {
            // Quotes and angle brackets have the same form in both tables.
            if (svg && c >= 0xA0)
                out += QLatin1String("&#") + NumberFormatter::qformat("%04u", double(c)) + QLatin1Char(';');
            else
                out += QStringView(html);
        } else {
            out += QChar(c);
        }
    }, [&](char32_t c) { out += QLatin1String("&#") + NumberFormatter::qformat("%u", double(c)) + QLatin1Char(';'); });
    return out;
}

} // namespace

// Decomposition splits é into e and a combining accent, and the accent is then dropped. What is
// neither ASCII nor a mark becomes a question mark, such as ø, which has no decomposition.
QString stringByRemovingAccents(const QString &s)
{
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // Reads a pair as one character, so an emoji gives one question mark and not two.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            ++i;
        }
        const auto category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out += u'?';
    }
    return out;
}

// Joins the words in camel case: "My Button 2" gives "myButton2". Characters other than ASCII
// letters, digits, underscores and spaces vanish without starting a new word, so "on-off" gives
// "onoff". The result can be empty or begin with a digit.
QString identifierString(const QString &displayName)
{
    // Plain ASCII names (nearly all) have no accents to remove and change case simply: one
    // pass, as the general way below would give.
    bool ascii = true;
    for (QChar c : displayName)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // Written in place: appending character by character showed in the profiles of
        // drawings that name thousands of items.
        QString result(displayName.size(), Qt::Uninitialized);
        // Each input character writes at most one unit, so a buffer of the input's size suffices.
        // The units past length are uninitialized until truncate cuts them off.
        char16_t *out = reinterpret_cast<char16_t *>(result.data());
        qsizetype length = 0;
        bool wordStart = true;
        bool firstWord = true;
        for (QChar qc : displayName) {
            const char16_t c = qc.unicode();
            if (!isNameChar(c))
                continue;
            if (c == u' ') {
                // Spaces before the first kept character do not start a second word.
                if (length > 0)
                    firstWord = false;
                wordStart = true;
                continue;
            }
            // Only the first kept character of a word changes case; 32 is the distance between the
            // two cases in ASCII. A digit or underscore ends the word start as well.
            if (wordStart) {
                if (firstWord && c >= u'A' && c <= u'Z')
                    out[length++] = char16_t(c + 32);
                else if (!firstWord && c >= u'a' && c <= u'z')
                    out[length++] = char16_t(c - 32);
                else
                    out[length++] = c;
                wordStart = false;
            } else {
                out[length++] = c;
            }
        }
        result.truncate(length);
        return result;
    }
    QString kept;
    // The question marks put in for unknown characters are no name characters, so they drop out
    // here.
    for (QChar c : stringByRemovingAccents(displayName))
        if (isNameChar(c.unicode()))
            kept += c;
    qsizetype begin = 0, end = kept.size();
    // A space left in front would make an empty first word, and the real first word would then be
    // capitalized.
    while (begin < end && kept.at(begin) == u' ')
        ++begin;
    while (end > begin && kept.at(end - 1) == u' ')
        --end;
    const QStringList words = kept.mid(begin, end - begin).split(u' ');
    QString result;
    // Two spaces in a row give an empty word between them, which adds nothing.
    for (qsizetype i = 0; i < words.size(); ++i)
        result += i == 0 ? stringWithDecapitalizedFirstChar(words[i]) : stringWithCapitalizedFirstChar(words[i]);
    return result;
}

// Stricter than most languages: the first character must be a lower-case ASCII letter or an
// underscore. Results of identifierString can fail here, such as "2nd" or the empty string.
bool isValidIdentifier(const QString &s)
{
    if (s.isEmpty())
        return false;
    const char16_t first = s.at(0).unicode();
    if (!((first >= u'a' && first <= u'z') || first == u'_'))
        return false;
    for (qsizetype i = 1; i < s.size(); ++i)
        if (!isIdentifierChar(s.at(i).unicode()))
            return false;
    return true;
}

// Puts a space before each ASCII capital: "myButton2" becomes "my Button2" and then "My Button2".
// The reserve covers a text made of capitals alone.
QString unidentifierString(const QString &identifier)
{
    QString out;
    out.reserve(identifier.size() * 2);
    for (QChar c : identifier) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            out += u' ';
        out += c;
    }
    return stringWithCapitalizedFirstChar(out);
}

namespace {

// Two units for a surrogate pair, so that changing the case does not cut a character in half.
// Callers rule out the empty string first.
qsizetype firstCharLength(const QString &s)
{
    return (s.size() >= 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate()) ? 2 : 1;
}

} // namespace

QString stringWithCapitalizedFirstChar(const QString &s)
{
    if (s.isEmpty())
        return s;
    const qsizetype n = firstCharLength(s);
    // The result can be longer than the input, as the upper case of ß is SS.
    return s.left(n).toUpper() + s.mid(n);
}

QString stringWithDecapitalizedFirstChar(const QString &s)
{
    if (s.isEmpty())
        return s;
    const qsizetype n = firstCharLength(s);
    return s.left(n).toLower() + s.mid(n);
}

// ASCII only: a text that begins with É answers false.
bool startsWithCapitalLetter(const QString &s)
{
    return !s.isEmpty() && s.at(0).unicode() >= u'A' && s.at(0).unicode() <= u'Z';
}

// The last letters alone decide: "box" gives "boxes", "brush" gives "brushes", "oval" gives
// "ovals".
QString pluralizedString(const QString &s)
{
    if (s.endsWith(u"s") || s.endsWith(u"x") || s.endsWith(u"ch") || s.endsWith(u"sh"))
        return s + QLatin1String("es");
    return s + QLatin1String("s");
}

// Takes digits and spaces off the end in any mixture: "Oval 12 3" gives "Oval". A text of digits
// alone gives the empty string.
QString stringWithoutNumericAndSpaceSuffix(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && (isAsciiDigit(s.at(end - 1).unicode()) || s.at(end - 1) == u' '))
        --end;
    return s.left(end);
}

QString sanitizedLiteralStringForObjectiveC(const QString &s)
{
    return QLatin1String("@\"") + escapeForCode(s, Language::ObjectiveC) + u'"';
}

QString sanitizedLiteralStringForSwift(const QString &s)
{
    return u'"' + escapeForCode(s, Language::Swift) + u'"';
}

// Braces are not doubled: the literal is drawn as text, never used as a format string.
QString sanitizedLiteralStringForCSharp(const QString &s)
{
    return u'"' + escapeForCode(s, Language::CSharp) + u'"';
}

QString sanitizedLiteralStringForJavaScript(const QString &s)
{
    return u'\'' + escapeForCode(s, Language::JavaScript) + u'\'';
}

QString stringBySanitizingHtmlEntities(const QString &s)
{
    return sanitizeEntities(s, false);
}

QString stringBySanitizingSvgEntities(const QString &s)
{
    return sanitizeEntities(s, true);
}

QString sanitizedLiteralStringForHTML(const QString &s)
{
    // Entities come first: the other order would escape the angle brackets of the inserted br
    // tags.
    const QString entities = stringBySanitizingHtmlEntities(s);
    QString out;
    out.reserve(entities.size() + 8);
    for (QChar c : entities) {
        if (isLineBreak(c.unicode()))
            out += u"<br/>\n";
        else
            out += c;
    }
    return out;
}

QString sanitizedLiteralStringForSVG(const QString &s)
{
    return stringBySanitizingSvgEntities(s);
}

bool containsSubstring(const QString &s, const QString &text)
{
    return text.isEmpty() || s.contains(text, Qt::CaseSensitive);
}

// Looks at every "angle", not only the first: in "rectangle angle" the first one is the
// tail of "rectangle" but the second is a real reference.
bool containsReferenceToAngleOrRotation(const QString &s)
{
    const QString lower = s.toLower();
    if (lower.contains(u"rotation"))
        return true;
    for (qsizetype angle = lower.indexOf(u"angle"); angle >= 0; angle = lower.indexOf(u"angle", angle + 1)) {
        // "rectangle" has nine units and its "angle" starts at the fifth, so the word is compared
        // from four units back. With fewer than four units in front it cannot be that word.
        if (!(angle >= 4 && QStringView(lower).mid(angle - 4, 9) == u"rectangle"))
            return true;
    }
    return false;
}

// Asks the predicate from the end backwards and stops at the first character it refuses; matching
// characters further in stay.
QString stringByTrimmingTrailingCharactersInSet(const QString &s, const std::function<bool(QChar)> &set)
{
    qsizetype end = s.size();
    while (end > 0 && set(s.at(end - 1)))
        --end;
    return s.left(end);
}

QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString &s)
{
    return stringByTrimmingTrailingCharactersInSet(s, [](QChar c) { return c.isSpace(); });
}

// Answers a length, so the caller can cut a view without a copy. Line feeds alone count: a
// carriage return before them ends the search.
qsizetype lengthWithoutTrailingLineFeeds(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u'\n')
        --end;
    return end;
}

// Reads as far as the hex digits go, after leading white space and an optional 0x: "0x1F rest"
// gives 31. Text without a digit in that place gives 0, and a value beyond 32 bits gives the
// largest one.
uint32_t hexadecimalToDecimal(const QString &s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    if (i + 1 < n && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X'))
        i += 2;
    uint64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + uint64_t(digit);
        // Checked after each digit, so value is below 2^32 before the next multiplication and
        // cannot overflow its 64 bits.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    return uint32_t(value);
}

// Fills up on the left with pad repeated, beginning at startingAtIndex within it: "7" to length 4
// with "ab" from 1 gives "bab7". A text that is long enough comes back uncut.
QString stringByPaddingToLeftToLength(const QString &s, qsizetype length, const QString &pad, qsizetype startingAtIndex)
{
    if (length <= s.size() || pad.isEmpty())
        return s;
    const qsizetype count = length - s.size();
    qsizetype index = startingAtIndex % pad.size();
    // The remainder of a negative number is negative in C++: with a pad of two, -1 stays -1 and is
    // moved to 1.
    if (index < 0)
        index += pad.size();
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < count; ++i)
        out += pad.at((index + i) % pad.size());
    return out + s;
}

QString prettyFloat1(double number)
{
    if (number == 0)
        number = 0; // negative zero prints as "-0.0"
    std::string text = NumberFormatter::format("%1.1f", number);
    // The format leaves one decimal, so a final zero is the fraction and goes together with its
    // point: "10.0" becomes "10", while "2.5" stays.
    if (!text.empty() && text.back() == '0' && text.size() >= 2)
        text.resize(text.size() - 2);
    return QString::fromStdString(text);
}

// Rounds to the given digits, then takes off zeros: 2.5 with three digits goes from "2.500" to
// "2.5". A negative digit count works as 0.
QString decimalStringWithoutTrailingZeros(double number, int fractionDigits)
{
    if (!std::isfinite(number))
        return QString::fromLatin1(std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf");
    const std::string format = "%." + std::to_string(std::max(0, fractionDigits)) + "f";
    QString text = NumberFormatter::qformat(format.c_str(), number);
    // Without a point the zeros belong to the number itself: "100" must not become "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Small negative numbers round to zero but keep their sign: -0.001 with two digits passes
    // through "-0.00" and "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool isValidEmailAddress(const QString &s)
{
    // Compiled at the first call and then shared. The parts are put together from the smallest up,
    // each wrapped in a group or class so that the repeats around it apply to the whole part.
    static const QRegularExpression pattern([] {
        const QString atom = QStringLiteral("[a-z0-9!#$%&'*+/=?^_`{|}~-]+");
        const QString qpair = QStringLiteral("\\\\[\\x{01}-\\x{09}\\x{0b}\\x{0c}\\x{0e}-\\x{7f}]");
        const QString qtext = QStringLiteral("[\\x{01}-\\x{08}\\x{0b}\\x{0c}\\x{0e}-\\x{1f}\\x{21}\\x{23}-\\x{5b}\\x{5d}-\\x{7f}]");
        // Atoms joined by single dots, which rules out a dot at either end or two in a row; or a
        // quoted string, which may hold nearly any ASCII character.
        const QString local = QStringLiteral("(?:%1(?:\\.%1)*|\"(?:%2|%3)*\")").arg(atom, qtext, qpair);
        // A hyphen may stand inside a label but not at its ends.
        const QString label = QStringLiteral("[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
        // The numbers 0 to 255; the last choice also admits leading zeros, as in 007.
        const QString octet = QStringLiteral("(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");
        const QString dtext = QStringLiteral("[\\x{01}-\\x{08}\\x{0b}\\x{0c}\\x{0e}-\\x{1f}\\x{21}-\\x{7f}]");
        const QString literal = QStringLiteral("\\[(?:%1\\.){3}(?:%1|[a-z0-9-]*[a-z0-9]:(?:%2|%3)+)\\]")
                                    .arg(octet, dtext, qpair);
        // At least two labels, so a single host name after the @ does not pass; or an address
        // literal in square brackets.
        const QString domain = QStringLiteral("(?:(?:%1\\.)+%1|%2)").arg(label, literal);
        // \z stands for the very end, where $ would also accept a line feed behind the address.
        return QStringLiteral("\\A%1@%2\\z").arg(local, domain);
    }());
    // The classes list lower-case letters only, so the text is lowered to make the match ignore
    // case.
    return pattern.match(s.toLower()).hasMatch();
}

// Works on UTF-8 bytes, as in form data: é becomes %C3%A9 and a space becomes a plus. A real plus
// is written %2B, which keeps the two apart.
QString stringEncodedForURL(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ')
            out += u'+';
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-'
                 || b == '.' || b == '_' || b == '~')
            out += QChar(b);
        else
            out += QLatin1Char('%') + NumberFormatter::qformat("%02X", double(b));
    }
    return out;
}

QString stringWithDataDescription(const QByteArray &data)
{
    const QByteArray hex = data.toHex();
    QString description = QStringLiteral("<");
    // Eight hex digits are four bytes, so six bytes 01 to 06 read <01020304 0506>. Empty data
    // gives <>.
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            description += QLatin1Char(' ');
        description += QString::fromLatin1(hex.mid(i, 8));
    }
    return description + QLatin1Char('>');
}

void getLongestUncommonInnerRangesOfString1(const QString &oldText, const QString &newText,
                                            std::optional<StringRange> *range1,
                                            std::optional<StringRange> *range2)
{
    const qsizetype oldLength = oldText.size(), newLength = newText.size();
    // With one side empty there is nothing to compare: both ranges cover their whole texts. Either
    // pointer may be null when the caller does not want that range.
    if (oldLength == 0 || newLength == 0) {
        if (range1)
            *range1 = StringRange{0, oldLength};
        if (range2)
            *range2 = StringRange{0, newLength};
        return;
    }
    // Compared a block at a time first: the texts are the code of a canvas, megabytes long and
    // alike but for a few lines, and this runs before the code pane can show an update.
    constexpr qsizetype block = 512;
    const QChar *older = oldText.constData(), *newer = newText.constData();
    const qsizetype shorter = std::min(oldLength, newLength);
    qsizetype p = 0;
    while (p + block <= shorter && std::memcmp(older + p, newer + p, block * sizeof(QChar)) == 0)
        p += block;
    // Finds the first difference inside the block that failed, or goes through a rest shorter than
    // a block.
    while (p < shorter && older[p] == newer[p])
        ++p;
    // The common end stops a unit short of the common start.
    const qsizetype tailRoom = std::max<qsizetype>(shorter - p - 1, 0);
    // Without that bound repeated text would count from both sides: for "aa" against "aaa" the
    // start takes 2 units, and an end of 2 more would put the end of the range before its start.
    qsizetype tail = 0;
    while (tail + block <= tailRoom
           && std::memcmp(older + oldLength - tail - block, newer + newLength - tail - block, block * sizeof(QChar)) == 0)
        tail += block;
    while (tail < tailRoom && older[oldLength - tail - 1] == newer[newLength - tail - 1])
        ++tail;
    qsizetype e1 = oldLength - tail, e2 = newLength - tail;
    // Widens the range to whole lines: back to the line feed before the change, which is included,
    // and below on to the next one, which is not. For "a\nbc\nd" against "a\nbx\nd" the start goes
    // from 3 to 1 and both ends stay at 4, so each range holds a line feed and two letters.
    if (p > 0 && p <= oldLength - 1) {
        while (p > 0 && oldText.at(p) != u'\n')
            --p;
    }
    // What follows both ends is the same text, so the old text alone is searched and both ends
    // move by the same amount.
    while (e1 < oldLength - 1 && oldText.at(e1) != u'\n') {
        ++e1;
        ++e2;
    }
    const auto make = [p](qsizetype end) -> std::optional<StringRange> {
        if (end - p < 0)
            return std::nullopt;
        return StringRange{p, end - p};
    };
    if (range1)
        *range1 = make(e1);
    if (range2)
        *range2 = make(e2);
}

namespace {

// arg takes its values as a parameter list, whose length must be known when compiling, hence a
// call for each count.
QString filledByQt(QLatin1StringView format, const QStringView *a, qsizetype count)
{
    switch (count) {
    case 0: return QString(format);
    case 1: return format.arg(a[0]);
    case 2: return format.arg(a[0], a[1]);
    case 3: return format.arg(a[0], a[1], a[2]);
    case 4: return format.arg(a[0], a[1], a[2], a[3]);
    case 5: return format.arg(a[0], a[1], a[2], a[3], a[4]);
    default: return format.arg(a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

} // namespace

// Fills %1 to %9 in two passes: the first checks the places and adds up the exact size, the second
// copies into one allocation. A format outside the simple rules is handed whole to filledByQt
// before anything is written.
QString stringByFillingPlaces(QLatin1StringView format, std::initializer_list<QStringView> arguments)
{
    const qsizetype count = qsizetype(arguments.size());
    const QStringView *argument = arguments.begin();
    const char *const begin = format.data();
    const char *const end = begin + format.size();
    const auto nextPlace = [end](const char *from) {
        return from < end ? static_cast<const char *>(std::memchr(from, '%', size_t(end - from))) : nullptr;
    };
    // What QChar::digitValue() counts as a digit in Latin-1: the superscripts too.
    const auto isDigit = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || u == 0xB2 || u == 0xB3 || u == 0xB9;
    };
    // Only single-digit places that each name an argument: anything else goes to QString::arg,
    // whose rules for "%L", "%%" and two-digit places this need not repeat. The places found
    // are kept for the copy, which every coordinate of generated code goes through.
    constexpr int kKeptPlaces = 8;
    const char *places[kKeptPlaces];
    int placeCount = 0;
    qsizetype size = format.size();
    unsigned used = 0;
    for (const char *p = nextPlace(begin); p; p = nextPlace(p + 2)) {
        const char digit = p + 1 < end ? p[1] : '\0';
        // A digit behind the place would make it a two-digit one for Qt, such as %12.
        const bool single = p + 2 >= end || !isDigit(p[2]);
        if (digit < '1' || digit > '9' || digit - '1' >= count || !single)
            return filledByQt(format, argument, count);
        // The place itself takes two units: "%1, %2" with "10" and "5" gives 6 + 0 - 1 = 5, the
        // size of "10, 5".
        size += argument[digit - '1'].size() - 2;
        used |= 1u << (digit - '1');
        if (placeCount < kKeptPlaces)
            places[placeCount] = p;
        ++placeCount;
    }
    // Qt gives the lowest place the first argument: the same only while the places run from 1.
    if ((used & (used + 1)) != 0)
        return filledByQt(format, argument, count);
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    const char *run = begin;
    const auto copyRun = [&out](const char *from, const char *to) {
        for (; from < to; ++from)
            *out++ = QLatin1Char(*from);
    };
    for (int k = 0; k < placeCount; ++k) {
        // Places beyond the kept eight are searched for again. The run starts right behind the
        // previous place, so the next percent sign is the one checked before.
        const char *p = k < kKeptPlaces ? places[k] : nextPlace(run);
        copyRun(run, p);
        const QStringView value = argument[p[1] - '1'];
        // An empty view may hold a null pointer, which memcpy must not be given even for a size of
        // 0.
        if (!value.isEmpty())
            std::memcpy(out, value.data(), size_t(value.size()) * sizeof(QChar));
        out += value.size();
        run = p + 2;
    }
    copyRun(run, end);
    return text;
}

// Puts head in front without moving the text when its buffer is unshared and has room there, as
// reserveTextWithHead arranges. Otherwise the text is grown and shifted. The head must not be a
// view into text, since that shift would overwrite it or leave it dangling.
void prependToText(QString &text, QStringView head)
{
    if (head.isEmpty())
        return;
    QString::DataPointer &data = text.data_ptr();
    if (!data.needsDetach() && data.freeSpaceAtBegin() >= head.size()) {
        // The start moves back and the size grows by as much, so the end and its terminator stay
        // where they are.
        data.setBegin(data.data() - head.size());
        data.size += head.size();
        std::memcpy(data.data(), head.data(), size_t(head.size()) * sizeof(QChar));
        return;
    }
    const qsizetype size = text.size();
    text.resize(size + head.size());
    QChar *characters = text.data();
    // Source and target overlap, so memmove is needed; the old size is kept from before the
    // resize.
    std::memmove(characters + head.size(), characters, size_t(size) * sizeof(QChar));
    std::memcpy(characters, head.data(), size_t(head.size()) * sizeof(QChar));
}

// Joins two texts by copying the part that costs no allocation: the head goes into room before the
// body, or the body into room behind the head. With room in neither, the body is grown. Both
// arguments are given up: one becomes the result.
QString joinedText(QString &&head, QString &&body)
{
    const QString::DataPointer &front = body.data_ptr();
    const QString::DataPointer &back = head.data_ptr();
    const bool bodyHasRoom = !front.needsDetach() && front.freeSpaceAtBegin() >= head.size();
    if (!bodyHasRoom && !back.needsDetach() && back.freeSpaceAtEnd() >= body.size()) {
        head += body;
        return std::move(head);
    }
    prependToText(body, head);
    return std::move(body);
}

// Empties text and leaves head free units in front, for a body appended now and a head prepended
// later: with 10 and 100 it reserves 110 and starts at the tenth unit, counted from 0. If the
// start cannot be moved, prependToText still works by its slower way.
void reserveTextWithHead(QString &text, qsizetype head, qsizetype body)
{
    text.clear();
    head = std::max<qsizetype>(head, 0);
    text.reserve(head + std::max<qsizetype>(body, 1));
    QString::DataPointer &data = text.data_ptr();
    // Strictly more room than head, so that a unit is left at the new start for the terminator.
    if (head > 0 && !data.needsDetach() && data.freeSpaceAtEnd() > head) {
        data.setBegin(data.data() + head);
        *data.data() = u'\0';
    }
}

} // namespace qm
