/*
 * Turns the stored bytes of one channel into a plane of samples. A channel is made with its id and
 * length, filled by one of the three load methods according to how the file packs it, and, for 16
 * or 32 bits, brought down to one byte per sample afterwards. Each load method sets the samples
 * and the data flag together as its last step, so a load that throws or gives up leaves both as
 * they were. The two light conversions stand apart from this state and also serve descriptor
 * colours.
 */
#include "import/psd/QMPhotoshopChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QtEndian>
#include <zlib.h>

#include "import/QMData.h"
#include "platform/Logger.h"

QMPhotoshopChannel::Ptr QMPhotoshopChannel::channelWithID(std::int64_t channelID, std::uint64_t length)
{
    auto channel = std::make_shared<QMPhotoshopChannel>();
    channel->m_channelID = channelID;
    channel->m_length = length;
    return channel;
}

void QMPhotoshopChannel::loadFromRawData(const QByteArray &data)
{
    m_rawData = data;
    m_hasData = true;
}

void QMPhotoshopChannel::loadFromRLEData(QMData &data, std::uint64_t height, std::uint64_t width, int countSize)
{
    // The row counts must all be there before the plane is made for them.
    if (height * std::uint64_t(countSize) > data.remaining())
        throw QMDataRangeError("read past the end of the data");
    std::vector<std::uint32_t> counts(height);
    for (auto &count : counts)
        count = countSize == 4 ? data.readUnsignedInt() : data.readUnsignedShort();
    QByteArray plane(qsizetype(width * height), '\0');
    char *out = plane.data();
    const std::uint64_t size = std::uint64_t(plane.size());
    std::uint64_t cursor = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data().constData());
    const std::uint64_t available = std::uint64_t(data.data().size());
    std::uint64_t position = data.position();
    // Ensures that count more bytes exist before they are touched. The remainder is compared by
    // subtraction so that a large count cannot wrap the sum, and the reader is moved to the point
    // where the data ran out before the throw.
    const auto need = [&](std::uint64_t count) {
        if (position > available || count > available - position) {
            data.setPosition(position);
            throw QMDataRangeError("read past the end of the data");
        }
    };
    for (const std::uint32_t count : counts) {
        // The row's count decides whether another packet starts; a packet begun before rowEnd is
        // read whole, and the next row continues from where it stopped.
        const std::uint64_t rowEnd = position + count;
        while (position < rowEnd) {
            need(1);
            // The signed byte picks the packet: 2 copies the next 3 bytes, -3 repeats the next
            // byte 4 times, and -128 is skipped.
            const int n = std::int8_t(bytes[position++]);
            if (n == -128)
                continue;
            if (n < 0) {
                need(1);
                const std::uint64_t copies = std::uint64_t(1 - n);
                // The cursor moves on by the full run even when the plane is full, so the input is
                // still consumed and the reader ends after the channel.
                if (cursor < size)
                    std::memset(out + cursor, bytes[position], std::size_t(std::min(copies, size - cursor)));
                ++position;
                cursor += copies;
            } else {
                const std::uint64_t literal = std::uint64_t(n) + 1;
                need(literal);
                if (cursor < size)
                    std::memcpy(out + cursor, bytes + position, std::size_t(std::min(literal, size - cursor)));
                position += literal;
                cursor += literal;
            }
        }
    }
    data.setPosition(position);
    m_rawData = std::move(plane);
    m_hasData = true;
}

void QMPhotoshopChannel::loadFromZIPData(const QByteArray &compressed, std::uint64_t height, std::uint64_t rowBytes,
                                         int depth, bool predicted)
{
    const std::uint64_t size = height * rowBytes;
    // zlib counts bytes in uInt, so larger sizes would be cut short by the casts below; an empty
    // plane is turned away here as well.
    if (size == 0 || size > std::numeric_limits<uInt>::max() ||
        std::uint64_t(compressed.size()) > std::numeric_limits<uInt>::max()) {
        qm::Logger::log(QStringLiteral("ZIP channel out of range"));
        return;
    }
    // The plane has the size the layer gives it: a stream that would inflate further stops there.
    QByteArray plane(qsizetype(size), '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(plane.data());
    stream.avail_out = uInt(size);
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // Z_BUF_ERROR means that the input ended early or the plane filled up before the stream's end.
    // Both keep what was inflated so far.
    if (result != Z_STREAM_END && result != Z_BUF_ERROR) {
        qm::Logger::log(QStringLiteral("damaged ZIP channel"));
        return;
    }
    if (predicted) {
        auto *bytes = reinterpret_cast<unsigned char *>(plane.data());
        for (std::uint64_t y = 0; y < height; ++y) {
            unsigned char *row = bytes + y * rowBytes;
            // 16-bit samples are added as whole big-endian numbers, so a carry crosses the bytes:
            // 0x00FF followed by a difference of 0x0002 gives 0x0101. The first sample of a row is
            // stored as it is.
            if (depth == 16) {
                for (std::uint64_t x = 2; x + 1 < rowBytes; x += 2) {
                    const unsigned sum =
                        ((unsigned(row[x - 2]) << 8 | row[x - 1]) + (unsigned(row[x]) << 8 | row[x + 1])) & 0xFFFF;
                    row[x] = static_cast<unsigned char>(sum >> 8);
                    row[x + 1] = static_cast<unsigned char>(sum);
                }
            } else {
                // At the other depths the differences run byte by byte and wrap at 256: 250
                // followed by 10 gives 4. For floats this has to come before the bytes are
                // regrouped, because the differences were taken across the byte planes.
                for (std::uint64_t x = 1; x < rowBytes; ++x)
                    row[x] = static_cast<unsigned char>(row[x] + row[x - 1]);
            }
            // Floats come as planes of their first, second, third and fourth bytes.
            if (depth == 32) {
                // The row is overwritten while it is regrouped, so it is read from a copy. With a
                // width of 2, byte 2 of pixel 1 comes from index 2 * 2 + 1 = 5.
                const std::vector<unsigned char> planes(row, row + rowBytes);
                const std::uint64_t width = rowBytes / 4;
                for (std::uint64_t x = 0; x < width; ++x)
                    for (std::uint64_t b = 0; b < 4; ++b)
                        row[x * 4 + b] = planes[b * width + x];
            }
        }
    }
    m_rawData = std::move(plane);
    m_hasData = true;
}

double QMPhotoshopChannel::encodedFromLinear(double value)
{
    // The finite test comes first because clamp lets NaN through. A linear 0.5 comes out as about
    // 0.735.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

double QMPhotoshopChannel::linearFromEncoded(double value)
{
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

void QMPhotoshopChannel::reduceToEightBits(int depth)
{
    // Samples of other depths stay untouched. Call this once per load: afterwards the plane holds
    // single bytes, and a second call would combine neighbouring pixels into one sample.
    if (!m_hasData || (depth != 16 && depth != 32))
        return;
    const auto *in = reinterpret_cast<const unsigned char *>(m_rawData.constData());
    const std::uint64_t count = std::uint64_t(m_rawData.size()) / std::uint64_t(depth / 8);
    QByteArray reduced(qsizetype(count), '\0');
    // Negative ids are transparency and masks, whose values are coverage and not light.
    const bool isColor = m_channelID >= 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        double value;
        if (depth == 16) {
            // 0x8000 gives 32768 / 65535, just over one half, which rounds to 128.
            value = double(unsigned(in[i * 2]) << 8 | in[i * 2 + 1]) / 65535;
        } else {
            const float sample = qFromBigEndian<float>(in + i * 4);
            value = std::isfinite(sample) ? std::clamp(double(sample), 0.0, 1.0) : 0.0;
            if (isColor)
                value = encodedFromLinear(value);
        }
        reduced[qsizetype(i)] = char(int(std::lround(value * 255)));
    }
    m_rawData = std::move(reduced);
}

QString QMPhotoshopChannel::channelIDName() const
{
    switch (m_channelID) {
    case 0:
        return QStringLiteral("red channel");
    case 1:
        return QStringLiteral("green channel");
    case 2:
        return QStringLiteral("blue channel");
    case -1:
        return QStringLiteral("transparency mask");
    case -2:
        return QStringLiteral("user supplied layer mask");
    case -3:
        return QStringLiteral("real user supplied layer mask");
    default:
        return QStringLiteral("undefined channel name");
    }
}
