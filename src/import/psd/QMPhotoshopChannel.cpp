#include "import/psd/QMPhotoshopChannel.h"

#include <cstring>

#include "import/QMData.h"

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

void QMPhotoshopChannel::loadFromRLEData(QMData &data, std::uint64_t height, std::uint64_t width)
{
    // The row counts must all be there before the plane is made for them.
    if (height * 2 > data.remaining())
        throw QMDataRangeError("read past the end of the data");
    std::vector<std::uint16_t> counts(height);
    for (auto &count : counts)
        count = data.readUnsignedShort();
    QByteArray plane(qsizetype(width * height), '\0');
    char *out = plane.data();
    const std::uint64_t size = std::uint64_t(plane.size());
    std::uint64_t cursor = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data().constData());
    const std::uint64_t available = std::uint64_t(data.data().size());
    std::uint64_t position = data.position();
    const auto need = [&](std::uint64_t count) {
        if (position > available || count > available - position) {
            data.setPosition(position);
            throw QMDataRangeError("read past the end of the data");
        }
    };
    for (const std::uint16_t count : counts) {
        const std::uint64_t rowEnd = position + count;
        while (position < rowEnd) {
            need(1);
            const int n = std::int8_t(bytes[position++]);
            if (n == -128)
                continue;
            if (n < 0) {
                need(1);
                const std::uint64_t copies = std::uint64_t(1 - n);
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
