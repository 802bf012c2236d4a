/*
 * Checks Base64 encoding and decoding in three ways: by fixed examples, through the string
 * helpers, and against Python on random data. The encoder can break its output into lines of 64
 * characters. The decoder skips what is not in the alphabet, so much of the input here is
 * deliberately noisy or cut short.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/ExternalTool.h"
#include "foundation/Base64.h"

using namespace qm;

namespace {

// Passes pointer and size, so a NUL byte counts as data and does not end the input.
QByteArray encode(const QByteArray &b, bool lines) { return QMBase64Encode(b.constData(), b.size(), lines); }
QByteArray decode(const QByteArray &t) { return QMBase64Decode(t.constData(), t.size()); }

} // namespace

TEST(Base64, Examples)
{
    const std::pair<const char *, const char *> table[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const auto &[plain, coded] : table) {
        const QByteArray out = encode(plain, false);
        // Checked separately because a null QByteArray compares equal to an empty one, so the
        // comparison below would not notice the difference.
        EXPECT_FALSE(out.isNull());
        EXPECT_EQ(out, QByteArray(coded));
    }
}

TEST(Base64, LineBreaks)
{
    // 48 bytes fill exactly one line of 64 characters. The 49th byte starts a second line: 64
    // characters, two for the break, and a padded group of four. A break stands only between
    // lines, so 96 bytes, two full lines, contain just one.
    const QByteArray b48(48, 'x'), b49(49, 'x');
    EXPECT_EQ(encode(b48, true).size(), 64);
    EXPECT_FALSE(encode(b48, true).contains('\r'));
    const QByteArray e49 = encode(b49, true);
    EXPECT_EQ(e49.size(), 64 + 2 + 4);
    EXPECT_EQ(e49.mid(64, 2), QByteArray("\r\n"));
    EXPECT_EQ(encode(QByteArray(96, 'x'), true).count("\r\n"), 1);
}

TEST(Base64, LenientDecoding)
{
    // An incomplete last group yields the whole bytes it holds: "YWI" has 18 bits and gives two
    // bytes, while "Y" has only 6 and gives none. The last row states its length because it
    // contains a NUL.
    const std::pair<QByteArray, QByteArray> table[] = {
        {"YWJj\n", "abc"}, {"YW Jj", "abc"}, {"\n\n\n", ""}, {"====", ""}, {"YWI", "ab"}, {"Y", ""},
        {"YWJj=YWJj", "abcabc"}, // padding in the middle does not end the decoding
        {QByteArray("Y\0W\xffJj", 6), "abc"},
    };
    for (const auto &[text, plain] : table)
        EXPECT_EQ(decode(text), plain) << text.toStdString();
    // A length of -1 means that the text runs to its terminating NUL; with a null pointer the
    // result is empty.
    EXPECT_EQ(QMBase64Decode("YWJj", -1), QByteArray("abc"));
    EXPECT_EQ(QMBase64Decode(nullptr, -1), QByteArray());
}

TEST(Base64, Additions)
{
    QByteArray data;
    // 200 bytes encode to 268 characters, enough for several lines, and the values go beyond
    // ASCII.
    for (int i = 0; i < 200; ++i)
        data.append(char(i * 7 + 1));
    const QString lined = stringWithBase64EncodedData(data);
    EXPECT_TRUE(lined.contains(u"\r\n"_qs));
    EXPECT_EQ(dataUsingBase64Decoding(lined), data);
    EXPECT_FALSE(stringByEncodingDataAsBase64(data).contains(u'\n'));
    // Text that is not ASCII cannot be encoded by this helper and gives an empty result.
    EXPECT_EQ(stringByEncodingBase64(u"é"_qs), QString());
    EXPECT_EQ(stringByEncodingBase64(u"abc"_qs), u"YWJj"_qs);
    EXPECT_EQ(stringByDecodingBase64(u"YWJj"_qs), u"abc"_qs);
    EXPECT_EQ(stringByDecodingBase64(u"YQBi"_qs), u"a"_qs); // stops at the NUL
    EXPECT_EQ(stringByDecodingBase64(u"/w=="_qs), QString()); // 0xFF is not ASCII
}

// Python's base64 is the oracle: random data both ways, line breaks and the lenient
// decoder's skipping included.
TEST(Base64, AgreesWithPython)
{
    if (!qmtest::hasTool(u"python3"_qs))
        GTEST_SKIP() << "python3 missing";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    QList<QByteArray> data, noisy;
    QByteArray input;
    for (int n = 0; n < 160; ++n) {
        // The first 120 rounds use each length from 0 to 119, which covers the three possible
        // remainders of a group and the line ends at 48 and 96 bytes. The others are random, up to
        // 2999 bytes.
        const int length = n < 120 ? n : int(rng() % 3000);
        QByteArray d;
        for (int i = 0; i < length; ++i)
            d.append(char(byte(rng)));
        data << d;
        // Encoded text with random bytes outside the alphabet sprinkled in, and a random
        // cut so that incomplete last groups occur.
        QByteArray text = encode(d, n % 2 == 0);
        QByteArray mixed;
        // Holds padding, blanks, line breaks, a NUL, bytes above ASCII, and "-" and "_", which
        // other Base64 variants use as digits but this decoder skips.
        static const char noise[] = {' ', '\n', '\r', '=', '-', '_', '.', '\0', char(0x80), char(0xC3), char(0xFF), '*'};
        for (char c : text) {
            if (rng() % 5 == 0)
                mixed.append(noise[rng() % sizeof noise]);
            mixed.append(c);
        }
        // The cut may leave anything from nothing to the whole text.
        mixed.truncate(qsizetype(rng() % (mixed.size() + 1)));
        noisy << mixed;
        input += d.toHex() + " " + mixed.toHex() + "\n";
    }
    // Repeats the lenient rule with Python's means: keep the alphabet's characters, drop a single
    // one left over, pad the rest. Five kept characters become four; three get one "=". Each
    // result is prefixed with "x" because an empty one would otherwise leave only blanks, and
    // trimming the output could then remove the first line and shift all the others.
    const QByteArray script =
        "import sys, base64\n"
        "alphabet = set(b'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/')\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    d, m = (bytes.fromhex(x) for x in (line.split(' ') + [''])[:2])\n"
        "    flat = base64.b64encode(d)\n"
        "    lined = b'\\r\\n'.join(flat[i:i + 64] for i in range(0, len(flat), 64))\n"
        "    kept = bytes(c for c in m if c in alphabet)\n"
        "    kept = kept[:len(kept) - (len(kept) % 4 == 1)]\n"
        "    decoded = base64.b64decode(kept + b'=' * (-len(kept) % 4))\n"
        "    print('x' + flat.hex(), 'x' + lined.hex(), 'x' + decoded.hex())\n";
    QString errors;
    const QByteArray output = qmtest::runTool(u"python3"_qs, {u"-c"_qs, QString::fromUtf8(script)}, input, &errors);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Must hold before the loop indexes the lines; on a mismatch the tool's error output is shown.
    ASSERT_EQ(lines.size(), data.size()) << errors.toStdString();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        ASSERT_EQ(f.size(), 3);
        // mid(1) removes the "x" in front of the hexadecimal digits.
        EXPECT_EQ(encode(data[i], false), QByteArray::fromHex(f[0].mid(1))) << i;
        EXPECT_EQ(encode(data[i], true), QByteArray::fromHex(f[1].mid(1))) << i;
        EXPECT_EQ(decode(noisy[i]), QByteArray::fromHex(f[2].mid(1))) << i;
        EXPECT_EQ(decode(encode(data[i], true)), data[i]) << i;
    }
}
