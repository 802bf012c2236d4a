/*
 * Scans short texts and flattens the tokens into one string, so that each table row shows kinds,
 * positions and values at once. The scanner is strict when it gets a place for an error and
 * lenient when it gets a null pointer, and many rows hold both outcomes. Further tests cover
 * comment tokens, a NUL inside the text, the conversion of digits to a number and the descriptions
 * of tokens.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "FakeContext.h"
#include "expressions/PLScanner.h"
#include "platform/Logger.h"

namespace {

// One object for the whole file; only its address matters, which scan() compares with the source
// of each token and error.
FakeSource kSource;

// Tokens as "kind@location+length" with ":value" for valued kinds, joined by blanks; a
// failure as "ERR message @location+length".
QString scan(const QString &text, bool strict = true, bool comments = false)
{
    // Whether this object is passed on is what selects the strict mode. In the lenient mode a
    // failure therefore has no message, and the result is just "NONE".
    PLError error;
    auto tokens = PLScanner::scanCode(text, &kSource, comments, strict ? &error : nullptr);
    if (!tokens) {
        if (!strict)
            return QStringLiteral("NONE");
        EXPECT_EQ(error.source(), &kSource);
        return QStringLiteral("ERR %1 @%2+%3").arg(error.message()).arg(error.position().location).arg(error.position().length);
    }
    QStringList parts;
    for (const auto &t : *tokens) {
        EXPECT_EQ(t.source(), &kSource);
        QString part = QStringLiteral("%1@%2+%3").arg(t.kind()).arg(t.position().location).arg(t.position().length);
        // Seventeen significant digits are enough to tell any two doubles apart, so a number that
        // is off in its last bit would show. Operators and the end token carry no value and get no
        // colon; an empty comment text still does, as in "25@0+3:".
        if (t.kind() == PLTokenNumber)
            part += QStringLiteral(":%1").arg(t.value().toNumber(), 0, 'g', 17);
        else if (!t.value().isNone())
            part += QStringLiteral(":%1").arg(t.value().toString());
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

struct Case {
    const char16_t *text;
    const char16_t *strict;
    const char16_t *lenient = nullptr; // when it differs
};

} // namespace

TEST(PLScanner, StrictAndLenientScans)
{
    // The end token, kind 1, lies one past the length of the text: "a+b" ends with 1@4+1. Signs
    // and exponents are not part of a number, so "-2" and "1e3" give two tokens each. Strings know
    // neither doubled quotes nor backslash escapes. Operators take the longest match: "<<=" splits
    // into "<" and "<=". A line comment ends at a line feed but not at a carriage return.
    const Case cases[] = {
        {u"", u"1@1+1"},
        {u"   ", u"1@4+1"},
        {u"a+b", u"4@0+1:a 5@1+1 4@2+1:b 1@4+1"},
        {u"007", u"ERR Invalid number '00' @0+2", u"2@0+3:7 1@4+1"},
        {u"0.5 10", u"2@0+3:0.5 2@4+2:10 1@7+1"},
        {u"1.", u"ERR Missing digits after the decimal point in this number @0+2", u"2@0+2:1 1@3+1"},
        {u"1.x", u"ERR Missing digits after the decimal point in this number @0+2", u"2@0+2:1 4@2+1:x 1@4+1"},
        {u"12345678901234", u"2@0+14:12345678901234 1@15+1"},
        {u"123456789012345", u"ERR Number '123456789012345' has too many digits. @0+16", u"2@0+15:123456789012345 1@16+1"},
        {u"1234567890123.4", u"ERR Number '1234567890123.4' has too many digits. @0+16"},
        {u"1e3", u"2@0+1:1 4@1+2:e3 1@4+1"},
        {u".5", u"12@0+1 2@1+1:5 1@3+1"},
        {u"-2", u"6@0+1 2@1+1:2 1@3+1"},
        {u"'it''s'", u"3@0+4:it 3@4+3:s 1@8+1"},
        {u"\"it's\"", u"3@0+6:it's 1@7+1"},
        {u"'a\\n'", u"3@0+5:a\\n 1@6+1"},
        {u"'a\nb'", u"3@0+5:a\nb 1@6+1"},
        {u"'abc", u"ERR This string is missing closing ' @0+5", u"3@0+5:abc 1@5+1"},
        {u"x \"ab", u"ERR This string is missing closing \" @2+4"},
        {u"a = b", u"ERR Unknown operator, did you mean '=='? @3+1", u"4@0+1:a 17@2+2 4@4+1:b 1@6+1"},
        {u"a & b", u"ERR Unknown operator, did you mean '&&'? @3+1"},
        {u"a | b", u"ERR Unknown operator, did you mean '||'? @3+1"},
        {u"a == b != c", u"4@0+1:a 17@2+2 4@5+1:b 18@7+2 4@10+1:c 1@12+1"},
        {u"<<=>>=!!", u"19@0+1 20@1+2 21@3+1 22@4+2 15@6+1 15@7+1 1@9+1"},
        {u"&&||", u"23@0+2 24@2+2 1@5+1"},
        {u"+-*/%(),.?:", u"5@0+1 6@1+1 7@2+1 8@3+1 9@4+1 10@5+1 11@6+1 13@7+1 12@8+1 14@9+1 16@10+1 1@12+1"},
        {u"#", u"ERR Unknown, invalid character '#' @0+1", u"NONE"},
        {u"1;", u"ERR Unknown, invalid character ';' @1+1", u"NONE"},
        {u"a[", u"ERR Unknown, invalid character '[' @1+1"},
        {u"_x", u"ERR Unknown, invalid character '_' @0+1"},
        {u"a\u00e9", u"ERR Unknown, invalid character '\u00e9' @1+1"},
        {u"a\fb", u"ERR Unknown, invalid character '\f' @1+1"},
        {u"a_1b", u"4@0+4:a_1b 1@5+1"},
        {u"\t\r\n x", u"4@4+1:x 1@6+1"},
        {u"/*/ 1", u"2@4+1:1 1@6+1"},
        {u"/* a", u"ERR This comment is missing closing @0+5", u"1@5+1"},
        {u"1 // note", u"2@0+1:1 1@10+1"},
        {u"1 // a\n+2", u"2@0+1:1 5@7+1 2@8+1:2 1@10+1"},
        {u"1 // a\r+2", u"2@0+1:1 1@10+1"},
        {u"4 / 2", u"2@0+1:4 8@2+1 2@4+1:2 1@6+1"},
        {u"\U0001F600", u"ERR Unknown, invalid character '\xD83D' @0+1"},
        {u"'\U0001F600'", u"3@0+4:\U0001F600 1@5+1"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(scan(text).toStdString(), QString::fromUtf16(c.strict).toStdString());
        // Only rows with a third column are scanned a second time in the lenient mode.
        if (c.lenient) {
            EXPECT_EQ(scan(text, false).toStdString(), QString::fromUtf16(c.lenient).toStdString());
        }
    }
}

TEST(PLScanner, CommentTokensWhenAsked)
{
    const Case cases[] = {
        {u"1 // note", u"2@0+1:1 25@2+8:/ note 1@10+1"},
        {u"1 // a\n+2", u"2@0+1:1 25@2+5:/ a 5@7+1 2@8+1:2 1@10+1"},
        {u"/*/ 1", u"25@0+3: 2@4+1:1 1@6+1"},
        {u"/* a */x", u"25@0+7:* a  4@7+1:x 1@9+1"},
        {u"/**/", u"25@0+4:* 1@5+1"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(scan(text, true, true).toStdString(), QString::fromUtf16(c.strict).toStdString());
    }
    // The colouring mode runs an unterminated comment to the end and ends there.
    EXPECT_EQ(scan(QStringLiteral("1 /* a"), false, true).toStdString(), "2@0+1:1 25@2+6:* a 1@7+1");
    // Asking for comments does not alter the lenient reading of "=" as kind 17; the result is the
    // same as in the table above.
    EXPECT_EQ(scan(QStringLiteral("a = b"), false, true).toStdString(), "4@0+1:a 17@2+2 4@4+1:b 1@6+1");
}

TEST(PLScanner, NulCodeUnitEndsTheText)
{
    // The "#" after the NUL would be an error in a strict scan, so a clean result proves that
    // scanning stopped before it. The end token is placed at 3, one past the two units read.
    QString text = QStringLiteral("a+");
    text += QChar(0);
    text += QStringLiteral("# junk");
    EXPECT_EQ(scan(text).toStdString(), "4@0+1:a 5@1+1 1@3+1");
}

TEST(PLScanner, FloatFromStringAccumulatesDigits)
{
    EXPECT_EQ(PLScanner::floatFromString(QString()), 0);
    // The expected value spells out the method: the digits form 125, then comes one division by
    // ten per fraction digit.
    EXPECT_EQ(PLScanner::floatFromString(QStringLiteral("1.25")), 125.0 / 10 / 10);
    EXPECT_EQ(PLScanner::floatFromString(QStringLiteral("0.1")), 0.1);
    EXPECT_EQ(PLScanner::floatFromString(QStringLiteral("99999999999999")), 99999999999999.0);
    // A second point is reported and ignored.
    qm::Logger::clear();
    // The second point does not restart the count of fraction digits: 125 with two of them gives
    // 1.25.
    EXPECT_EQ(PLScanner::floatFromString(QStringLiteral("1.2.5")), 1.25);
    EXPECT_EQ(qm::Logger::messages(), QStringList{"ASSERT FAILED: multiple dots in the string"});
}

TEST(PLToken, Descriptions)
{
    // The pretty form is what the parser's messages quote, as in "2.5 is unexpected"; the other
    // adds the kind and the position. A whole number prints without a fraction in both.
    struct {
        PLToken token;
        const char *pretty;
        const char *description;
    } cases[] = {
        {PLToken(PLTokenEnd, PLValue(), {3, 1}, nullptr), "end", "[END] ({3, 1})"},
        {PLToken(PLTokenNumber, PLValue::number(2.5), {0, 3}, nullptr), "2.5", "[NUM 2.5] ({0, 3})"},
        {PLToken(PLTokenNumber, PLValue::number(2), {0, 1}, nullptr), "2", "[NUM 2] ({0, 1})"},
        {PLToken(PLTokenString, PLValue::string("ab"), {0, 4}, nullptr), "ab", "[STR ab] ({0, 4})"},
        {PLToken(PLTokenIdentifier, PLValue::string("w"), {1, 1}, nullptr), "w", "[ID w] ({1, 1})"},
        {PLToken(PLTokenOr, PLValue(), {1, 2}, nullptr), "||", "|| ({1, 2})"},
        {PLToken(PLTokenGreaterOrEqual, PLValue(), {1, 2}, nullptr), ">=", ">= ({1, 2})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.token.prettyDescription().toStdString(), c.pretty);
        EXPECT_EQ(c.token.description().toStdString(), c.description);
    }
    // A kind without a description gives a null string, which isNull() tells apart from an empty
    // one.
    EXPECT_TRUE(PLToken(99, PLValue(), {}, nullptr).prettyDescription().isNull());
}
