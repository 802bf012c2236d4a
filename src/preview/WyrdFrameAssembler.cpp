#include "preview/WyrdFrameAssembler.h"

#include <QtEndian>

QByteArray WyrdFrameAssembler::header(std::uint64_t payloadLength)
{
    QByteArray bytes(kHeaderLength, '\0');
    qToLittleEndian<quint64>(payloadLength, bytes.data() + 8);
    return bytes;
}

QByteArray WyrdFrameAssembler::frame(const QByteArray &payload)
{
    return header(std::uint64_t(payload.size())) + payload;
}

void WyrdFrameAssembler::append(const QByteArray &bytes)
{
    append(bytes.constData(), bytes.size());
}

void WyrdFrameAssembler::append(const char *bytes, qsizetype length)
{
    // Dropping the consumed front only once it outweighs the rest keeps removal linear.
    if (m_start > 0 && m_start >= m_buffer.size() - m_start) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes, length);
}

WyrdFrameAssembler::Result WyrdFrameAssembler::takeFrame(QByteArray *payload)
{
    const std::uint64_t available = std::uint64_t(bufferedLength());
    if (available < std::uint64_t(kHeaderLength))
        return Result::NeedMoreBytes;
    // The reserved bytes are not examined.
    const std::uint64_t length = qFromLittleEndian<quint64>(m_buffer.constData() + m_start + 8);
    if (length > kMaximumPayloadLength)
        return Result::TooLong;
    // No 16 + L: a length near 2^64 would wrap and pass the test.
    if (length > available - kHeaderLength)
        return Result::NeedMoreBytes;
    *payload = m_buffer.mid(m_start + kHeaderLength, qsizetype(length));
    m_start += kHeaderLength + qsizetype(length);
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return Result::Frame;
}
