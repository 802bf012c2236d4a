/*
 * Converts bytes to Base64 text and back. The two QMBase64 functions work on raw buffers, and the
 * helpers after them convert between string types and choose whether lines are broken. Encoding
 * pads with "="; decoding skips every character outside the alphabet, which covers line breaks,
 * spaces and the padding itself.
 */
#include "foundation/Base64.h"

#include <cstring>
#include <limits>

namespace qm {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kLineBytes = 48; // 64 characters a line

int alphabetValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

QByteArray QMBase64Encode(const char *bytes, qsizetype length, bool separateLines)
{
    // Refused input gives a null array, while a valid empty input gives an empty one that is not
    // null, so isNull() tells them apart.
    if (length < 0 || (length > 0 && !bytes))
        return {};
    const qsizetype groups = length / 3 + (length % 3 ? 1 : 0);
    const qsizetype limit = std::numeric_limits<int>::max() / 2; // far beyond any caller
    if (groups > limit / 4)
        return {};
    // Sixteen groups make one line of 48 bytes. For 100 bytes there are 34 groups, so 136
    // characters plus two breaks of two make 140.
    const qsizetype capacity = 4 * groups + (separateLines ? 2 * (groups / 16) : 0);
    QByteArray out;
    out.reserve(capacity);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i + 3 <= length) {
        // The break goes in front of the next line and not after a full one, so the output never
        // ends with one: 48 bytes give a single line without a break.
        if (separateLines && i > 0 && i % kLineBytes == 0)
            out.append("\r\n", 2);
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                              kAlphabet[v & 63]};
        out.append(quad, 4);
        i += 3;
    }
    const qsizetype rest = length - i;
    if (rest > 0) {
        if (separateLines && i > 0 && i % kLineBytes == 0)
            out.append("\r\n", 2);
        // One leftover byte gives two characters and "==", two give three and "=". The byte 77
        // splits into 16 + 3 and 16, that is 19 and 16, and becomes "TQ==".
        const unsigned v = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63],
                              rest == 2 ? kAlphabet[(v >> 6) & 63] : '=', '='};
        out.append(quad, 4);
    }
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QByteArray QMBase64Decode(const char *text, qsizetype length)
{
    if (!text)
        return QByteArray("");
    // A negative length means the text ends at its first NUL.
    if (length < 0)
        length = qsizetype(std::strlen(text));
    QByteArray out;
    out.reserve(3 * ((length + 3) / 4));
    unsigned accumulated = 0;
    int count = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int v = alphabetValue(static_cast<unsigned char>(text[i]));
        if (v < 0)
            continue;
        accumulated = (accumulated << 6) | unsigned(v);
        if (++count == 4) {
            const char triple[3] = {char(accumulated >> 16), char(accumulated >> 8), char(accumulated)};
            out.append(triple, 3);
            accumulated = 0;
            count = 0;
        }
    }
    // Three leftover characters hold 18 bits, two bytes and two spare bits; two hold 12, one byte
    // and four spare. "TQ" accumulates 19 * 64 + 16 = 1232, and 1232 >> 4 gives back 77. A single
    // leftover character is too short for a byte and is dropped.
    if (count == 3) {
        out.append(char(accumulated >> 10));
        out.append(char(accumulated >> 2));
    } else if (count == 2) {
        out.append(char(accumulated >> 4));
    }
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QString stringByEncodingDataAsBase64(const QByteArray &data)
{
    return QString::fromLatin1(QMBase64Encode(data.constData(), data.size(), false));
}

QString stringWithBase64EncodedData(const QByteArray &data)
{
    return QString::fromLatin1(QMBase64Encode(data.constData(), data.size(), true));
}

QByteArray dataUsingBase64Decoding(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return QMBase64Decode(utf8.constData(), -1);
}

QString stringByEncodingBase64(const QString &s)
{
    // Past this check the Latin-1 conversion below loses nothing.
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return QString();
    const QByteArray ascii = s.toLatin1();
    return QString::fromLatin1(QMBase64Encode(ascii.constData(), ascii.size(), false));
}

QString stringByDecodingBase64(const QString &s)
{
    const QByteArray ascii = s.toLatin1();
    const QByteArray decoded = QMBase64Decode(ascii.constData(), ascii.size());
    // Read back as ASCII text: bytes that are not ASCII make no text at all.
    QString out;
    for (char c : decoded) {
        if (c == 0)
            break;
        // One such byte discards the characters already collected, but only if it comes before the
        // first NUL, where reading stops.
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString();
        out += QLatin1Char(c);
    }
    return out;
}

} // namespace qm
