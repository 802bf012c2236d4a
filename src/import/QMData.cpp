/*
 * Reads big-endian numbers, strings, colours and vector paths from a byte array, moving one shared
 * position forward. The reads go through take(), which checks the remaining length before it
 * moves, so running out of data throws QMDataRangeError instead of reading beyond the end. Readers
 * made of several steps either check their full size first or put the position back on failure,
 * except the path reader, which may stop part way.
 */
#include "import/QMData.h"

#include <bit>
#include <cstring>

#include <QStringDecoder>

#include "platform/Logger.h"

QMData::QMData(QByteArray data) : m_data(std::move(data)) {}

std::uint64_t QMData::remaining() const
{
    const auto size = std::uint64_t(m_data.size());
    // The position is compared first because the subtraction is unsigned and would wrap to a huge
    // number if the position lay past the end.
    return m_position >= size ? 0 : size - m_position;
}

void QMData::require(std::uint64_t count) const
{
    // Comparing with what remains avoids adding a count from the file to the position, a sum that
    // could overflow.
    if (count > remaining())
        throw QMDataRangeError("read past the end of the data");
}

const char *QMData::take(std::uint64_t count)
{
    require(count);
    // The pointer leads into this reader's own bytes and is not a copy, so it holds only as long
    // as they do.
    const char *bytes = m_data.constData() + m_position;
    m_position += count;
    return bytes;
}

std::uint8_t QMData::readUnsignedChar()
{
    return std::uint8_t(*take(1));
}

std::int8_t QMData::readSignedChar()
{
    return std::int8_t(readUnsignedChar());
}

std::uint16_t QMData::readUnsignedShort()
{
    const auto *b = reinterpret_cast<const unsigned char *>(take(2));
    // The high byte comes first: bytes 01 02 give 258.
    return std::uint16_t(b[0] << 8 | b[1]);
}

std::int16_t QMData::readSignedShort()
{
    return std::int16_t(readUnsignedShort());
}

std::uint32_t QMData::readUnsignedInt()
{
    const auto *b = reinterpret_cast<const unsigned char *>(take(4));
    // Each byte is widened before the shift, since a byte promoted to int could run into the sign
    // bit when moved up by 24.
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}

std::int32_t QMData::readSignedInt()
{
    return std::int32_t(readUnsignedInt());
}

double QMData::readDouble()
{
    const auto *b = reinterpret_cast<const unsigned char *>(take(8));
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | b[i];
    return std::bit_cast<double>(bits);
}

double QMData::readFixedPointNumber()
{
    // All four bytes are checked together, so a short read does not use up the integer byte.
    require(4);
    const std::uint8_t integer = readUnsignedChar();
    double value;
    // The integer part is a signed number in the low four bits, with the high four repeating its
    // sign. F0 to FF give -16 to -1, so FF 80 00 00 is -1 + 0.5 = -0.5. Any other high half is
    // logged and dropped: 12 counts as 2.
    if (integer >= 0xF0) {
        value = double(integer & 0x0F) - 16;
    } else if (integer <= 0x0F) {
        value = integer;
    } else {
        qm::Logger::log(QStringLiteral("wrong point coordinate"));
        value = integer & 0x0F;
    }
    double weight = 1.0;
    for (int i = 0; i < 3; ++i) {
        // The three fraction bytes weigh 1/256, 1/65536 and 1/16777216.
        weight /= 256;
        value += readUnsignedChar() * weight;
    }
    return value;
}

std::optional<QString> QMData::readStringOfLength(std::uint64_t length)
{
    if (length == 0)
        return std::nullopt;
    // The full length is consumed even if the text stops at an earlier zero byte: four bytes "ab",
    // zero, "c" give "ab". Text that is not valid UTF-8 gives no value, but its bytes have been
    // passed all the same.
    const char *bytes = take(length);
    const auto end = static_cast<const char *>(std::memchr(bytes, 0, std::size_t(length)));
    const qsizetype used = end ? end - bytes : qsizetype(length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes, used));
    if (decoder.hasError())
        return std::nullopt;
    return text.isNull() ? QString(QLatin1String("")) : text;
}

std::optional<QString> QMData::readPascalStringWithPaddingMultipleOf(unsigned multiple)
{
    const std::uint64_t start = m_position;
    const unsigned length = readUnsignedChar();
    std::optional<QString> text;
    try {
        text = readStringOfLength(length);
        // Padding counts the length byte too. With a multiple of 2, a length of 4 makes 5 bytes
        // and one more is skipped, while a length of 3 makes 4 and needs none. An empty string is
        // padded as well.
        if (multiple > 1 && (length + 1) % multiple != 0)
            take(multiple - (length + 1) % multiple);
    } catch (const QMDataRangeError &) {
        m_position = start;
        throw;
    }
    return text;
}

std::optional<QString> QMData::readUnicodeString()
{
    const std::uint64_t start = m_position;
    const std::uint32_t count = readUnsignedInt();
    if (count == 0)
        return std::nullopt;
    // The count comes from the file: the units must be there before anything is made for them.
    if (std::uint64_t(count) * 2 > remaining()) {
        m_position = start;
        throw QMDataRangeError("read past the end of the data");
    }
    const auto *b = reinterpret_cast<const unsigned char *>(take(std::uint64_t(count) * 2));
    QString text(qsizetype(count), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < count; ++i)
        text[qsizetype(i)] = QChar(char16_t(b[2 * i] << 8 | b[2 * i + 1]));
    // A lone zero unit is an empty string, distinct from the missing value of count 0. In longer
    // texts a closing zero stays, and the caller has to remove it.
    if (text.size() == 1 && text[0] == QChar(0))
        return QString(QLatin1String(""));
    return text;
}

std::optional<QString> QMData::readStringWithPrecedingLength()
{
    const std::uint64_t start = m_position;
    std::uint32_t length = readUnsignedInt();
    // A stored length of zero stands for a four-byte string: four zero bytes followed by "Type"
    // give "Type".
    if (length == 0)
        length = 4;
    try {
        return readStringOfLength(length);
    } catch (const QMDataRangeError &) {
        m_position = start;
        throw;
    }
}

QByteArray QMData::readDataOfLength(std::uint64_t length)
{
    const char *bytes = take(length);
    // This constructor copies the bytes, so the result may outlive the reader.
    return QByteArray(bytes, qsizetype(length));
}

bool QMData::isSignature(const QString &signature)
{
    const QByteArray expected = signature.toUtf8();
    // The bytes are consumed whether or not they match; a caller that wants to try again must
    // restore the position itself.
    const char *bytes = take(std::uint64_t(expected.size()));
    return std::memcmp(bytes, expected.constData(), std::size_t(expected.size())) == 0;
}

bool QMData::isAnyFromSignatures(const QStringList &signatures)
{
    for (const QString &signature : signatures) {
        const std::uint64_t start = m_position;
        if (isSignature(signature))
            return true;
        // Each candidate is tested against the same bytes. After a match the position stays behind
        // the signature, and with no match it is back where it began.
        m_position = start;
    }
    return false;
}

qm::Color QMData::readColor()
{
    // A colour takes ten bytes, two for the space and eight for four components. Other spaces give
    // black but use up the same ten, so the data after them stays in step.
    require(10);
    const std::uint16_t space = readUnsignedShort();
    if (space != 0) {
        qm::Logger::log(QStringLiteral("color space isn't RGB"));
        take(8);
        return qm::Color::rgb(0, 0, 0, 1);
    }
    const double red = readUnsignedShort() / 65535.0;
    const double green = readUnsignedShort() / 65535.0;
    const double blue = readUnsignedShort() / 65535.0;
    // RGB has three components, and the fourth is skipped.
    take(2);
    return qm::Color::rgb(red, green, blue, 1);
}

namespace {

struct PathKnot {
    qm::Point preceding, anchor, leaving;
};

void appendSubpath(qm::BezierPath &path, const std::vector<PathKnot> &knots, bool closed)
{
    if (knots.empty())
        return;
    path.moveTo(knots.front().anchor);
    // Each curve leaves by the control point of one knot and arrives by that of the next. Three
    // knots give two curves, and closing adds a third back to the first anchor.
    for (std::size_t i = 0; i + 1 < knots.size(); ++i)
        path.curveTo(knots[i + 1].anchor, knots[i].leaving, knots[i + 1].preceding);
    if (closed) {
        path.curveTo(knots.front().anchor, knots.back().leaving, knots.front().preceding);
        path.closePath();
    }
}

} // namespace

qm::BezierPath QMData::readPathWithSize(qm::Size size, std::uint64_t length)
{
    qm::BezierPath path;
    // The subpaths are joined in file order, and their operations are dropped.
    for (const Subpath &subpath : readSubpathsWithSize(size, length))
        path.append(subpath.path);
    return path;
}

std::vector<QMData::Subpath> QMData::readSubpathsWithSize(qm::Size size, std::uint64_t length, bool *initialFill)
{
    // An odd length is followed by a pad byte, so a length of 51 ends 52 bytes on.
    const std::uint64_t end = m_position + length + (length & 1);
    std::vector<Subpath> subpaths;
    int operation = 1;
    if (initialFill)
        *initialFill = false;
    if (readUnsignedShort() != 6)
        qm::Logger::log(QStringLiteral("error, first path data type should be 6"));
    // Every record is 26 bytes, a two-byte selector and 24 of content. Each branch below must
    // consume exactly those 24, or the next selector is read from the wrong place.
    take(24);
    std::vector<PathKnot> knots;
    // Knots still expected; negative after a stray knot, so that every knot up to the next
    // length record is dropped too and that record logs the unfinished subpath.
    std::int64_t expected = 0;
    bool closed = false;
    const auto point = [&] {
        const double vertical = readFixedPointNumber();
        const double horizontal = readFixedPointNumber();
        // The file gives the vertical part first, as a fraction measured from the top, so it is
        // flipped here. For a size of 200 by 100, vertical 0.25 and horizontal 0.5 give (100, 75).
        return qm::Point(horizontal * size.width, (1 - vertical) * size.height);
    };
    while (m_position < end) {
        const std::uint16_t selector = readUnsignedShort();
        switch (selector) {
        case 0:
        case 3:
            if (expected != 0)
                qm::Logger::log(QStringLiteral("error, starting new subpath while in another subpath"));
            // Knots of a subpath that never reached its count are thrown away.
            knots.clear();
            // The count and the operation take four bytes, and the 20 skipped next complete the
            // record.
            expected = readUnsignedShort();
            operation = readSignedShort();
            take(20);
            closed = selector == 0;
            break;
        case 8: {
            const bool filled = readUnsignedShort() != 0;
            if (initialFill)
                *initialFill = filled;
            take(22);
            break;
        }
        case 1:
        case 2:
        case 4:
        case 5: {
            if (expected == 0)
                qm::Logger::log(QStringLiteral("error, got knot, but there is no subpath"));
            // A knot is three points of two four-byte numbers, 24 bytes, checked before the first
            // is read.
            require(24);
            PathKnot knot;
            knot.preceding = point();
            knot.anchor = point();
            knot.leaving = point();
            // A stray knot is still read in full to keep the records in step, but it is not
            // stored.
            if (expected <= 0) {
                --expected;
                break;
            }
            knots.push_back(knot);
            // A subpath is handed over on its last expected knot, so one cut off by the end of the
            // data is left out of the result.
            if (--expected == 0) {
                Subpath subpath;
                appendSubpath(subpath.path, knots, closed);
                subpath.operation = operation;
                subpaths.push_back(std::move(subpath));
                knots.clear();
            }
            break;
        }
        default:
            take(24);
            break;
        }
    }
    return subpaths;
}
