#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "foundation/StringAdditions.h"

using namespace qm;

namespace {

struct Pair {
    QString in;
    QString out;
};

// 2,000 names of 0 to 8 characters drawn from the alphabet, the same for a seed.
QStringList generatedNames(const QString &alphabet, std::uint32_t seed)
{
    QStringList names;
    for (int n = 0; n < 2000; ++n) {
        QString name;
        const int length = n % 9;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            name += alphabet.at(int((seed >> 16) % std::uint32_t(alphabet.size())));
        }
        names.append(name);
    }
    return names;
}

} // namespace

TEST(StringAdditions, IdentifierFromDisplayName)
{
    const Pair cases[] = {
        {u"My Fancy  color"_qs, u"myFancyColor"_qs},
        {u"Éclair-Rose"_qs, u"eclairRose"_qs},
        {u"fill_color 2"_qs, u"fill_color2"_qs},
        {u"3D Shape"_qs, u"3DShape"_qs},
        {u"  -- ! ?  "_qs, u""_qs},
        {u""_qs, u""_qs},
        {u"Crème Brûlée"_qs, u"cremeBrulee"_qs},
        {u"Straße 5"_qs, u"strae5"_qs}, // ß has no plain letter
        {u"a\U0001F600b"_qs, u"ab"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(identifierString(c.in), c.out) << c.in.toStdString();
}

// Plain ASCII names take a shortcut: a dropped emoji sends the same name down the general way.
TEST(StringAdditions, IdentifierOfAsciiNameAsGeneralWay)
{
    for (const QString &name : generatedNames(u"aZ9_ -.Q z"_qs, 12345))
        EXPECT_EQ(identifierString(name), identifierString(name + u"\U0001F600"_qs)) << name.toStdString();
}

// Naming joins a number to the identifier of a name's base instead of forming the numbered
// name's identifier afresh: both must agree, with or without the space before the number.
TEST(StringAdditions, NumberedNameIdentifierIsTheBaseIdentifierWithTheNumber)
{
    for (const QString &name : generatedNames(u"aZ9_ -.éß\U0001F600Q"_qs, 777)) {
        const QString base = stringWithoutNumericAndSpaceSuffix(name);
        const QString stem = identifierString(base);
        if (stem.isEmpty())
            continue;
        for (const QString &number : {u"2"_qs, u"10"_qs, u"1901"_qs}) {
            EXPECT_EQ(identifierString(base + u" "_qs + number), stem + number) << name.toStdString();
            EXPECT_EQ(identifierString(base + number), stem + number) << name.toStdString();
        }
    }
}

TEST(StringAdditions, ValidIdentifier)
{
    for (const char16_t *valid : {u"fillColor", u"_x1", u"a", u"_"})
        EXPECT_TRUE(isValidIdentifier(QString::fromUtf16(valid)));
    for (const char16_t *invalid : {u"FillColor", u"1st", u"fill color", u"", u"é", u"a-b"})
        EXPECT_FALSE(isValidIdentifier(QString::fromUtf16(invalid)));
}

TEST(StringAdditions, NamesAndCase)
{
    EXPECT_EQ(unidentifierString(u"fillColor"_qs), u"Fill Color"_qs);
    EXPECT_EQ(unidentifierString(u"myURL"_qs), u"My U R L"_qs);
    EXPECT_EQ(unidentifierString(u"URL"_qs), u" U R L"_qs);
    EXPECT_EQ(stringWithCapitalizedFirstChar(u"éa"_qs), u"Éa"_qs);
    EXPECT_EQ(stringWithCapitalizedFirstChar(QString()), QString());
    EXPECT_EQ(stringWithDecapitalizedFirstChar(u"ABC"_qs), u"aBC"_qs);
    EXPECT_TRUE(startsWithCapitalLetter(u"Abc"_qs));
    EXPECT_FALSE(startsWithCapitalLetter(u"Ébc"_qs));
    EXPECT_FALSE(startsWithCapitalLetter(QString()));

    const Pair plurals[] = {{u"Glass"_qs, u"Glasses"_qs}, {u"Brush"_qs, u"Brushes"_qs},
                            {u"Color"_qs, u"Colors"_qs},  {u"Category"_qs, u"Categorys"_qs},
                            {u"Box"_qs, u"Boxes"_qs},     {u"Match"_qs, u"Matches"_qs}};
    for (const auto &c : plurals)
        EXPECT_EQ(pluralizedString(c.in), c.out);

    EXPECT_EQ(stringWithoutNumericAndSpaceSuffix(u"Color 12"_qs), u"Color"_qs);
    EXPECT_EQ(stringWithoutNumericAndSpaceSuffix(u"123"_qs), QString());
    EXPECT_EQ(stringWithoutNumericAndSpaceSuffix(QString()), QString());
}

TEST(StringAdditions, CodeLiterals)
{
    const QString tricky = u"\\\"\r\n"_qs;
    EXPECT_EQ(sanitizedLiteralStringForObjectiveC(tricky), u"@\"\\\\\\\"\\n\\n\""_qs);
    // Braces stay single: the literal is drawn as text, not used as a format string.
    EXPECT_EQ(sanitizedLiteralStringForCSharp(u"{0}"_qs), u"\"{0}\""_qs);
    EXPECT_EQ(sanitizedLiteralStringForJavaScript(u"it's \"x\"\u2028"_qs), u"'it\\'s \"x\"\\n'"_qs);
    EXPECT_EQ(sanitizedLiteralStringForSwift(u"a'b\"c\\\u2029"_qs), u"\"a\\'b\\\"c\\\\\\n\""_qs);

    // Control characters are escaped; lone surrogates escaped or replaced.
    const QString controls = u"a"_qs + QChar(0x01) + u"\t"_qs + QChar(0x1F) + u"7"_qs;
    EXPECT_EQ(sanitizedLiteralStringForObjectiveC(controls), u"@\"a\\001\\011\\0377\""_qs);
    EXPECT_EQ(sanitizedLiteralStringForSwift(controls), u"\"a\\u{1}\\u{9}\\u{1F}7\""_qs);
    EXPECT_EQ(sanitizedLiteralStringForCSharp(controls), u"\"a\\u0001\\u0009\\u001F7\""_qs);
    const QString lone = u"x"_qs + QChar(0xD800) + u"y"_qs;
    EXPECT_EQ(sanitizedLiteralStringForJavaScript(lone), u"'x\\uD800y'"_qs);
    EXPECT_EQ(sanitizedLiteralStringForObjectiveC(lone), u"@\"x\uFFFDy\""_qs);
    // A valid pair passes through.
    EXPECT_EQ(sanitizedLiteralStringForSwift(u"\U0001F600"_qs), u"\"\U0001F600\""_qs);
}

// Format characters (bidirectional controls, zero-width characters, the byte order mark, tags)
// would make the code read otherwise than it runs: each literal shows them as escapes.
TEST(StringAdditions, FormatCharactersBecomeEscapesInEveryLiteral)
{
    const QString text = u"a\u202Eb\u2066\u200B\uFEFF\U000E0041c"_qs;
    const std::pair<QString (*)(const QString &), QString> cases[] = {
        {sanitizedLiteralStringForObjectiveC, u"@\"a\\u202Eb\\u2066\\u200B\\uFEFF\\U000E0041c\""_qs},
        {sanitizedLiteralStringForSwift, u"\"a\\u{202E}b\\u{2066}\\u{200B}\\u{FEFF}\\u{E0041}c\""_qs},
        {sanitizedLiteralStringForCSharp, u"\"a\\u202Eb\\u2066\\u200B\\uFEFF\\U000E0041c\""_qs},
        {sanitizedLiteralStringForJavaScript, u"'a\\u202Eb\\u2066\\u200B\\uFEFF\\u{E0041}c'"_qs},
        {sanitizedLiteralStringForHTML, u"a&#8238;b&#8294;&#8203;&#65279;&#917569;c"_qs},
        {sanitizedLiteralStringForSVG, u"a&#8238;b&#8294;&#8203;&#65279;&#917569;c"_qs},
    };
    for (const auto &[sanitize, expected] : cases)
        EXPECT_EQ(sanitize(text), expected);
}

TEST(StringAdditions, Markup)
{
    EXPECT_EQ(sanitizedLiteralStringForHTML(u"a<b\n"_qs), u"a&lt;b<br/>\n"_qs);
    EXPECT_EQ(sanitizedLiteralStringForHTML(u"&"_qs), u"&amp;"_qs);
    EXPECT_EQ(sanitizedLiteralStringForHTML(u"\r\n"_qs), u"<br/>\n<br/>\n"_qs);
    EXPECT_EQ(stringBySanitizingHtmlEntities(u"\u00A0\u00D7\u00F7\u00AD"_qs), u"&nbsp;&times;&divide;&#173;"_qs);
    EXPECT_EQ(stringBySanitizingSvgEntities(u"\u00A9"_qs), u"&#0169;"_qs);
    EXPECT_EQ(sanitizedLiteralStringForSVG(u"'\"&<>\u00BF"_qs), u"&apos;&quot;&amp;&lt;&gt;&#0191;"_qs);
    // Characters XML cannot hold are dropped; tab stays.
    const QString bad = u"a"_qs + QChar(0x01) + QChar(0xDC00) + u"\t"_qs + QChar(0xFFFF) + u"b"_qs;
    EXPECT_EQ(stringBySanitizingSvgEntities(bad), u"a\tb"_qs);
    EXPECT_EQ(sanitizedLiteralStringForHTML(bad), u"a\tb"_qs);
}

TEST(StringAdditions, SmallOperations)
{
    EXPECT_TRUE(containsSubstring(u"abc"_qs, QString()));
    EXPECT_TRUE(containsSubstring(u"abc"_qs, u""_qs));
    EXPECT_TRUE(containsSubstring(u"abc"_qs, u"bc"_qs));
    EXPECT_FALSE(containsSubstring(u"abc"_qs, u"B"_qs));

    EXPECT_FALSE(containsReferenceToAngleOrRotation(u"Rectangle Width"_qs));
    EXPECT_TRUE(containsReferenceToAngleOrRotation(u"Angle"_qs));
    EXPECT_TRUE(containsReferenceToAngleOrRotation(u"rectangle angle"_qs));
    EXPECT_TRUE(containsReferenceToAngleOrRotation(u"Rotation"_qs));
    EXPECT_FALSE(containsReferenceToAngleOrRotation(u"Width"_qs));

    EXPECT_EQ(stringByTrimmingTrailingWhitespaceAndNewlineCharacters(u" a \t\n\u00A0"_qs), u" a"_qs);
    EXPECT_EQ(stringByTrimmingTrailingWhitespaceAndNewlineCharacters(u" \n"_qs), QString());
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet(u"ab00"_qs, [](QChar c) { return c == u'0'; }), u"ab"_qs);

    const std::pair<QString, uint32_t> hex[] = {
        {u"ff"_qs, 255}, {u"  0x1A"_qs, 26}, {u"0X10g"_qs, 16}, {u"zz"_qs, 0},
        {u""_qs, 0}, {u"FFFFFFFF"_qs, 0xFFFFFFFFu}, {u"123456789"_qs, 0xFFFFFFFFu}};
    for (const auto &[text, value] : hex)
        EXPECT_EQ(hexadecimalToDecimal(text), value) << text.toStdString();

    EXPECT_EQ(stringByPaddingToLeftToLength(u"7"_qs, 3, u"0"_qs, 0), u"007"_qs);
    EXPECT_EQ(stringByPaddingToLeftToLength(u"x"_qs, 5, u"abc"_qs, 1), u"bcabx"_qs);
    EXPECT_EQ(stringByPaddingToLeftToLength(u"long"_qs, 2, u"0"_qs, 0), u"long"_qs);
    EXPECT_EQ(stringByPaddingToLeftToLength(u"x"_qs, 4, QString(), 0), u"x"_qs);

    EXPECT_EQ(prettyFloat1(2.0), u"2"_qs);
    EXPECT_EQ(prettyFloat1(2.5), u"2.5"_qs);
    EXPECT_EQ(prettyFloat1(-0.0), u"0"_qs);
    EXPECT_EQ(prettyFloat1(10.04), u"10"_qs);
    EXPECT_EQ(prettyFloat1(-1.25), u"-1.2"_qs);

    const std::tuple<double, int, QString> decimals[] = {
        {1.5, 3, u"1.5"_qs},   {2.0, 3, u"2"_qs},      {-0.0, 2, u"0"_qs},         {-0.0001, 2, u"0"_qs},
        {2.6, -1, u"3"_qs},    {-12.3456, 2, u"-12.35"_qs}, {1e20, 0, u"100000000000000000000"_qs},
        {std::nan(""), 2, u"nan"_qs}, {-std::numeric_limits<double>::infinity(), 2, u"-inf"_qs}};
    for (const auto &[value, digits, text] : decimals)
        EXPECT_EQ(decimalStringWithoutTrailingZeros(value, digits), text) << value << " " << digits;

    EXPECT_EQ(stringEncodedForURL(u"a b/é"_qs), u"a+b%2F%C3%A9"_qs);
    EXPECT_EQ(stringEncodedForURL(u"-._~*"_qs), u"-._~%2A"_qs);
    EXPECT_EQ(stringEncodedForURL(QString()), QString());

    EXPECT_EQ(stringWithDataDescription(QByteArray::fromHex("89504e470d0a")), u"<89504e47 0d0a>"_qs);
    EXPECT_EQ(stringWithDataDescription(QByteArray::fromHex("0001020304050607")), u"<00010203 04050607>"_qs);
    EXPECT_EQ(stringWithDataDescription({}), u"<>"_qs);
}

TEST(StringAdditions, EmailAddresses)
{
    for (const char16_t *valid :
         {u"john@example.com", u"John.Smith@Example.COM", u"a+b@x.y", u"\"odd\\\"guy\"@x.org",
          u"x@[192.168.0.1]", u"x@[1.2.3.tag:x]", u"!#$%&'*+/=?^_`{|}~-@a-b.c"})
        EXPECT_TRUE(isValidEmailAddress(QString::fromUtf16(valid))) << QString::fromUtf16(valid).toStdString();
    for (const char16_t *invalid :
         {u"", u"john", u"john@", u"@x.org", u"john@localhost", u"a..b@x.org", u"a@-x.org", u"a@x-.org",
          u"a@[256.1.1.1]", u"a b@x.org", u"a@x.org ", u"jöhn@x.org"})
        EXPECT_FALSE(isValidEmailAddress(QString::fromUtf16(invalid))) << QString::fromUtf16(invalid).toStdString();
}

TEST(StringAdditions, ChangedLineRegion)
{
    struct Case {
        QString oldText, newText;
        std::optional<StringRange> r1, r2;
    };
    const Case cases[] = {
        {u"a\nbc\nd"_qs, u"a\nbX\nd"_qs, StringRange{1, 3}, StringRange{1, 3}},
        {u""_qs, u"abc"_qs, StringRange{0, 0}, StringRange{0, 3}},
        {u"abc"_qs, u""_qs, StringRange{0, 3}, StringRange{0, 0}},
        // Identical texts: the suffix stops one unit short of the prefix.
        {u"ab\ncd"_qs, u"ab\ncd"_qs, StringRange{5, 0}, StringRange{5, 0}},
        // Appended line: the old range is empty at the end.
        {u"a\nb"_qs, u"a\nb\nc"_qs, StringRange{3, 0}, StringRange{3, 2}},
        // Changed first line: no line feed before it, so the region starts at 0.
        {u"xy\nz"_qs, u"xY\nz"_qs, StringRange{0, 2}, StringRange{0, 2}},
        // Inserted line in the middle.
        {u"a\nc\n"_qs, u"a\nb\nc\n"_qs, StringRange{1, 2}, StringRange{1, 4}},
    };
    for (const auto &c : cases) {
        std::optional<StringRange> r1, r2;
        getLongestUncommonInnerRangesOfString1(c.oldText, c.newText, &r1, &r2);
        EXPECT_EQ(r1, c.r1) << c.oldText.toStdString() << " | " << c.newText.toStdString();
        EXPECT_EQ(r2, c.r2) << c.oldText.toStdString() << " | " << c.newText.toStdString();
    }
}

// Long texts, changed at and around the edges of the blocks compared at once: the region is
// the changed line, from the line feed before it to the one after it.
TEST(StringAdditions, ChangedLineRegionOfLongTexts)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1\n").arg(i, 4, 10, QLatin1Char('0'));
    for (const qsizetype at : {qsizetype(1), qsizetype(511), qsizetype(512), qsizetype(513), qsizetype(1500),
                               text.size() - 513, text.size() - 512, text.size() - 2}) {
        SCOPED_TRACE(at);
        QString changed = text;
        changed[at] = u'#';
        const qsizetype start = std::max<qsizetype>(text.lastIndexOf(u'\n', at), 0);
        const qsizetype end = text.indexOf(u'\n', at);
        std::optional<StringRange> r1, r2;
        getLongestUncommonInnerRangesOfString1(text, changed, &r1, &r2);
        EXPECT_EQ(r1, (StringRange{start, end - start}));
        EXPECT_EQ(r2, (StringRange{start, end - start}));
        // A line put in there instead: the new region holds it and the old line.
        const QString inserted = text.left(at) + QStringLiteral("new line\n") + text.mid(at);
        getLongestUncommonInnerRangesOfString1(text, inserted, &r1, &r2);
        ASSERT_TRUE(r1 && r2);
        EXPECT_EQ(QString(text).replace(r1->location, r1->length, inserted.mid(r2->location, r2->length)), inserted);
        EXPECT_LE(r2->length, end - start + 9);
    }
}

TEST(StringAdditions, ChangedRegionReplacesOldWithNew)
{
    // Replacing the old range by the new range's text must give the new text.
    const QString texts[] = {u"a\nbc\nd"_qs, u"a\nbX\nd"_qs, u"\n\n"_qs, u"x"_qs, u"line\nother\nlast\n"_qs,
                             u"line\nothre\nlast\n"_qs, u"q\nline\nother\nlast"_qs, u""_qs};
    for (const QString &a : texts)
        for (const QString &b : texts) {
            std::optional<StringRange> r1, r2;
            getLongestUncommonInnerRangesOfString1(a, b, &r1, &r2);
            ASSERT_TRUE(r1 && r2);
            QString patched = a;
            patched.replace(r1->location, r1->length, b.mid(r2->location, r2->length));
            EXPECT_EQ(patched, b) << a.toStdString() << " | " << b.toStdString();
        }
}

TEST(StringAdditions, PrependToTextPutsTheHeadInFront)
{
    // Texts built by appending (room at the end), exact, empty and shared; heads of every size.
    QString grown;
    for (int i = 0; i < 5000; ++i)
        grown += u"line\n"_qs;
    QString exact = u"exact"_qs;
    exact.squeeze();
    const QString texts[] = {grown, exact, QString(), u"x"_qs};
    const QString heads[] = {QString(), u"h"_qs, u"head\n"_qs, grown};
    for (const QString &text : texts)
        for (const QString &head : heads) {
            QString changed = text; // shares its buffer with text, which must stay as it is
            prependToText(changed, head);
            EXPECT_EQ(changed, head + text);
            EXPECT_EQ(changed.size(), head.size() + text.size());
            EXPECT_EQ(changed.constData()[changed.size()], QChar(0));
        }
    EXPECT_EQ(texts[0], grown);
    EXPECT_EQ(texts[1], u"exact"_qs);
}

TEST(StringAdditions, ReservedHeadGoesInFrontWithoutMovingTheBody)
{
    // Heads that fit the room in front (the body stays where it is), that do not, and a text
    // shared with another, whose buffer must not change.
    for (const qsizetype room : {0, 8})
        for (const QString &head : {QString(), u"head"_qs, u"8 chars!"_qs, u"nine char"_qs})
            for (const bool shared : {false, true}) {
                QString text;
                reserveTextWithHead(text, room, 100);
                EXPECT_EQ(text, QString());
                EXPECT_EQ(text.constData()[0], QChar(0));
                text += u"body"_qs;
                const QChar *body = text.constData();
                const QString other = shared ? text : QString();
                prependToText(text, head);
                EXPECT_EQ(text, head + u"body"_qs);
                EXPECT_EQ(text.constData()[text.size()], QChar(0));
                if (shared) {
                    EXPECT_EQ(other, u"body"_qs);
                } else if (head.size() <= room) {
                    EXPECT_EQ(text.constData() + head.size(), body);
                }
            }
}

TEST(StringAdditions, JoinedTextWritesIntoTheBufferWithRoom)
{
    // A body with room in front keeps its buffer; else a head with room behind keeps its own;
    // else (or where a buffer is shared) the two are joined anyway, and a shared buffer stays
    // as it is.
    QString large;
    for (int i = 0; i < 2000; ++i)
        large += u"UIColor* c = [UIColor colorWithRed: 0 green: 0 blue: 0 alpha: 1];\n"_qs;
    enum class Kept { Body, Head, Either };
    struct Case {
        qsizetype roomInFront;
        qsizetype roomBehind;
        bool headShared;
        Kept kept;
    };
    const Case cases[] = {
        {16, 0, false, Kept::Either},           {large.size(), 0, false, Kept::Body},
        {large.size(), 1 << 16, false, Kept::Body}, {0, 1 << 16, false, Kept::Head},
        {0, 1 << 16, true, Kept::Either},       {0, 0, false, Kept::Either},
    };
    for (const Case &c : cases) {
        QString head;
        head.reserve(large.size() + c.roomBehind);
        head += large;
        QString body;
        reserveTextWithHead(body, c.roomInFront, 64);
        body += u"    [bezierPath fill];\n"_qs;
        const QString expected = head + body;
        const QString other = c.headShared ? head : QString();
        const QChar *headBuffer = head.constData();
        const QChar *bodyBuffer = body.constData();
        const QString joined = joinedText(std::move(head), std::move(body));
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(joined.constData()[joined.size()], QChar(0));
        if (c.kept == Kept::Body)
            EXPECT_EQ(joined.constData() + large.size(), bodyBuffer);
        if (c.kept == Kept::Head)
            EXPECT_EQ(joined.constData(), headBuffer);
        if (c.headShared)
            EXPECT_EQ(other, large);
    }
}

TEST(StringAdditions, FillingPlacesMatchesArgWithSeveralArguments)
{
    // Places in and out of order, repeated, missing, two-digit, localized and escaped; arguments
    // that hold places themselves. Qt's own arg is the oracle.
    const char *formats[] = {"[%1 curveToPoint: %2 controlPoint1: %3 controlPoint2: %4];", "NSMakePoint(%1, %2)",
                             "%2 before %1", "%1%1%2", "%2 and %3", "%1 and %3", "%10 %1", "%L1 %2", "%%1 %2",
                             "100% %1", "%1 %", "%", "no places", "%1", "%9 %1",
                             // A superscript digit after a place; more places than are kept.
                             "%1\xb2 %2", "%1-%2-%1-%2-%1-%2-%1-%2-%1-%2 end"};
    const QString values[] = {u"a"_qs, u"%2"_qs, QString(), u"long argument\n"_qs};
    for (const char *format : formats) {
        const QLatin1StringView f(format);
        EXPECT_EQ(stringByFillingPlaces(f, {values[0], values[1]}), f.arg(values[0], values[1])) << format;
        EXPECT_EQ(stringByFillingPlaces(f, {values[1], values[0], values[3]}), f.arg(values[1], values[0], values[3]))
            << format;
        EXPECT_EQ(stringByFillingPlaces(f, {values[3], values[2], values[1], values[0]}),
                  f.arg(values[3], values[2], values[1], values[0]))
            << format;
    }
}
