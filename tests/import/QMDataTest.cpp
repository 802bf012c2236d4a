/*
 * Checks how QMData turns big-endian bytes into numbers, strings, colours and paths. reader()
 * builds the input from a list of byte values, and the expectations then read from it in sequence,
 * so a read that takes too many or too few bytes also upsets those after it. Positions are
 * therefore checked along with values. Malformed input has two outcomes here: a bad value gives a
 * default and a log line, while missing bytes throw QMDataRangeError. The log is shared, so tests
 * clear it before searching it for a message.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "import/QMData.h"
#include "platform/Logger.h"

namespace {

// Takes ints because values such as 0xFF would be a narrowing error in a braced list of signed
// char. The cast keeps the low eight bits, so the bytes arrive as written.
QMData reader(std::initializer_list<int> bytes)
{
    QByteArray data;
    for (int b : bytes)
        data.append(char(b));
    return QMData(data);
}

TEST(QMDataTest, IntegersAreBigEndian)
{
    // The bytes split as 1 + 1 + 2 + 2 + 4 + 1 + 8 = 19, the position expected at the end. Signed
    // and unsigned reads alternate so that a missing sign extension shows, as in 0xFE12 = 65042 −
    // 65536 = −494.
    QMData d = reader({0x01, 0xFF, 0xFE, 0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(d.readUnsignedChar(), 1);
    EXPECT_EQ(d.readSignedChar(), -1);
    EXPECT_EQ(d.readSignedShort(), -494); // 0xFE12
    EXPECT_EQ(d.readUnsignedShort(), 0x3480);
    EXPECT_EQ(d.readUnsignedInt(), 0x00FFFFFFu);
    EXPECT_EQ(d.readSignedChar(), -2);
    EXPECT_EQ(d.readDouble(), 1.0);
    EXPECT_EQ(d.position(), 19u);
}

TEST(QMDataTest, FixedPointNumbers)
{
    // Eight integer bits and 24 fraction bits: 0x00800000 / 2^24 = 0.5, and 0xFF800000 is negative
    // as a signed number, giving −0.5. The last value, 0x20000000, would be 32; it is reported as
    // a wrong coordinate and read as 0.
    QMData d = reader({0x00, 0x80, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x00, 0x01, 0, 0, 0, 0x20, 0, 0, 0});
    EXPECT_EQ(d.readFixedPointNumber(), 0.5);
    EXPECT_EQ(d.readFixedPointNumber(), -0.5);
    EXPECT_EQ(d.readFixedPointNumber(), 1.0);
    qm::Logger::clear();
    EXPECT_EQ(d.readFixedPointNumber(), 0.0);
    EXPECT_TRUE(qm::Logger::messages().contains("wrong point coordinate"));
}

TEST(QMDataTest, PascalStrings)
{
    // The padding counts the length byte too: 1 + 0 is filled up to 4, so the bytes 1, 2, 3 are
    // skipped and 9 is next. In the case of "abc", 1 + 3 is 4 already and nothing is skipped.
    QMData empty4 = reader({0, 1, 2, 3, 9});
    EXPECT_FALSE(empty4.readPascalStringWithPaddingMultipleOf(4));
    EXPECT_EQ(empty4.position(), 4u);
    // Without an explicit multiple the string is padded to an even size, here one length byte and
    // one byte of padding.
    QMData empty2 = reader({0, 1, 9});
    EXPECT_FALSE(empty2.readPascalString());
    EXPECT_EQ(empty2.position(), 2u);
    QMData three = reader({3, 'a', 'b', 'c', 9});
    EXPECT_EQ(three.readPascalStringWithPaddingMultipleOf(4), QString("abc"));
    EXPECT_EQ(three.position(), 4u);
    QMData unpadded = reader({2, 'h', 'i'});
    EXPECT_EQ(unpadded.readPascalStringWithPaddingMultipleOf(1), QString("hi"));
}

TEST(QMDataTest, Utf8AndUnicodeStrings)
{
    QMData nul = reader({'a', 'b', 0, 'c', 0xFF});
    EXPECT_EQ(nul.readStringOfLength(4), QString("ab")); // ends at the first zero byte
    EXPECT_EQ(nul.position(), 4u);
    EXPECT_FALSE(nul.readStringOfLength(0));
    // The byte is consumed although it yields no string, so a caller can go on with the next
    // field.
    EXPECT_FALSE(nul.readStringOfLength(1)); // not UTF-8
    EXPECT_EQ(nul.position(), 5u);

    QMData none = reader({0, 0, 0, 0});
    EXPECT_FALSE(none.readUnicodeString());
    EXPECT_EQ(none.position(), 4u);
    // The count is in 16-bit units. A count of 0 gives no string, whereas a single NUL gives a
    // string that is present but empty.
    QMData single = reader({0, 0, 0, 1, 0, 0});
    const auto empty = single.readUnicodeString();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(single.position(), 6u);
    QMData text = reader({0, 0, 0, 3, 0, 'R', 0x00, 0xE9, 0, 0});
    EXPECT_EQ(text.readUnicodeString(), QString::fromUtf8("R\xC3\xA9") + QChar(0)); // a trailing NUL stays

    // A length of 0 stands for a four-byte identifier, so the read takes 4 + 4 bytes.
    QMData identifier = reader({0, 0, 0, 0, 'n', 'u', 'l', 'l'});
    EXPECT_EQ(identifier.readStringWithPrecedingLength(), QString("null"));
    EXPECT_EQ(identifier.position(), 8u);
}

TEST(QMDataTest, Signatures)
{
    QMData d = reader({'8', 'B', 'P', 'X', '8', 'B', 'I', 'M'});
    EXPECT_FALSE(d.isSignature("8BPS"));
    EXPECT_EQ(d.position(), 4u); // advances anyway
    // Unlike isSignature, a miss here leaves the position alone, which lets the next list be tried
    // on the same four bytes.
    EXPECT_FALSE(d.isAnyFromSignatures({"8B64", "MeSa"}));
    EXPECT_EQ(d.position(), 4u);
    EXPECT_TRUE(d.isAnyFromSignatures({"8B64", "8BIM"}));
    EXPECT_EQ(d.position(), 8u);
}

// Reads past the end raise, leave the position and never size a buffer by a count from the
// data before its bytes are there.
TEST(QMDataTest, ReadsPastTheEndRaise)
{
    // After the first short one byte is left, too few for the five reads that follow; the last
    // read then shows that the byte is still available.
    QMData d = reader({1, 2, 3});
    d.readUnsignedShort();
    EXPECT_THROW(d.readUnsignedShort(), QMDataRangeError);
    EXPECT_EQ(d.position(), 2u);
    EXPECT_THROW(d.readDouble(), QMDataRangeError);
    EXPECT_THROW(d.readFixedPointNumber(), QMDataRangeError);
    EXPECT_THROW(d.readDataOfLength(2), QMDataRangeError);
    EXPECT_THROW(d.isSignature("ab"), QMDataRangeError);
    EXPECT_EQ(d.position(), 2u);
    EXPECT_EQ(d.readDataOfLength(1), QByteArray("\x03", 1));
    EXPECT_EQ(d.remaining(), 0u);

    QMData huge = reader({0xFF, 0xFF, 0xFF, 0xFF, 0, 'a'}); // four billion code units announced
    EXPECT_THROW(huge.readUnicodeString(), QMDataRangeError);
    // The four count bytes were there to read, yet the position goes back to before them: a failed
    // read has no partial effect.
    EXPECT_EQ(huge.position(), 0u);
    QMData pascal = reader({200, 'a'});
    EXPECT_THROW(pascal.readPascalString(), QMDataRangeError);
    EXPECT_EQ(pascal.position(), 0u);
    QMData far = reader({1});
    far.setPosition(~std::uint64_t(0) - 1); // anywhere, without overflowing later reads
    // Subtracting the position from the size of 1 in unsigned arithmetic would give 3, so the
    // result has to be held at 0.
    EXPECT_EQ(far.remaining(), 0u);
    EXPECT_THROW(far.readDataOfLength(4), QMDataRangeError);
    EXPECT_THROW(far.readStringOfLength(~std::uint64_t(0)), QMDataRangeError);
}

} // namespace

namespace {

TEST(QMDataTest, ColourRecords)
{
    // A record is a colour space word and four component words, 10 bytes. RGB uses three of them,
    // but the fourth has to be consumed as well.
    QMData rgb = reader({0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0x00, 0x12, 0x34});
    const qm::Color color = rgb.readColor();
    EXPECT_EQ(color.red, 1.0);
    EXPECT_EQ(color.green, 0.0);
    // 0x8000 out of 0xFFFF is slightly more than a half, hence the tolerance.
    EXPECT_NEAR(color.blue, 0.5, 0.001);
    EXPECT_EQ(rgb.position(), 10u);
    qm::Logger::clear();
    QMData cmyk = reader({0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(cmyk.readColor(), qm::Color::rgb(0, 0, 0, 1));
    EXPECT_EQ(cmyk.position(), 10u);
    EXPECT_TRUE(qm::Logger::messages().contains("color space isn't RGB"));
}

// Path records: a fill rule, then per subpath a length record and its knots, as (vertical,
// horizontal) fractions of the document.
QByteArray pathRecords(int selector, const std::vector<std::array<double, 6>> &knots, bool leadingFillRule = true)
{
    QByteArray b;
    const auto u16 = [&](int v) { b.append(char(v >> 8)).append(char(v)); };
    // Inverse of readFixedPointNumber: 0.5 becomes 0x00800000, written from the highest byte down.
    const auto fixed = [&](double v) {
        const auto bits = std::int32_t(std::lround(v * (1 << 24)));
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char(bits >> shift));
    };
    // Every record is 26 bytes: a two-byte selector and 24 bytes of content or zeros. A knot fills
    // them with six numbers of four bytes.
    u16(leadingFillRule ? 6 : 1);
    b.append(QByteArray(24, '\0'));
    if (knots.empty())
        return b;
    u16(selector);
    u16(int(knots.size()));
    b.append(QByteArray(22, '\0'));
    for (const auto &k : knots) {
        // Knots of a closed subpath (selector 0) carry selector 1, those of an open one carry 4.
        u16(selector == 0 ? 1 : 4);
        for (double v : k)
            fixed(v);
    }
    return b;
}

TEST(QMDataTest, PathRecords)
{
    const qm::Size size(100, 50);
    struct Case {
        const char *what;
        QByteArray records;
        std::vector<qm::PathElementType> elements;
        const char *line;
    };
    using T = qm::PathElementType;
    const Case cases[] = {
        {"closed subpath of one knot", pathRecords(0, {{0.5, 0.25, 0.5, 0.5, 0.5, 0.75}}),
         {T::MoveTo, T::CurveTo, T::ClosePath}, nullptr},
        {"open subpath of one knot", pathRecords(3, {{0.5, 0.25, 0.5, 0.5, 0.5, 0.75}}), {T::MoveTo}, nullptr},
        {"open subpath of two knots", pathRecords(3, {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}}), {T::MoveTo, T::CurveTo},
         nullptr},
        {"empty path data", pathRecords(0, {}), {}, nullptr},
        {"first record not a fill rule", pathRecords(0, {}, false), {}, "error, first path data type should be 6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qm::Logger::clear();
        // The four extra bytes let a reader that runs too far do so without raising, and the
        // position check then catches it.
        QMData d(c.records + QByteArray(4, 'x'));
        // A lone first record is announced as length 0, and the reader must still end up after its
        // 26 bytes.
        const std::uint64_t length = c.records.size() == 26 ? 0 : std::uint64_t(c.records.size());
        const qm::BezierPath path = d.readPathWithSize(size, length);
        EXPECT_EQ(d.position(), std::uint64_t(c.records.size()));
        std::vector<T> types;
        for (int i = 0; i < path.elementCount(); ++i)
            types.push_back(path.element(i).type);
        EXPECT_EQ(types, c.elements);
        if (c.line) {
            EXPECT_TRUE(qm::Logger::messages().contains(c.line));
        }
    }
    // The anchor (0.5, 0.5) of a 100 × 50 document lands at (50, 25); y grows upwards.
    QMData d(pathRecords(3, {{0.5, 0.25, 0.25, 0.5, 0.5, 0.75}}));
    // Three records of 26 bytes make 78: fill rule, subpath length and one knot.
    const qm::BezierPath path = d.readPathWithSize(size, 78);
    ASSERT_EQ(path.elementCount(), 1);
    // The middle pair of the knot is the anchor, vertical part first: x = 0.5 × 100 = 50 and y =
    // 50 − 0.25 × 50 = 37.5.
    EXPECT_EQ(path.element(0).points[0], qm::Point(50, 37.5));
}

} // namespace
