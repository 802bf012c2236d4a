#include "bytecode/QMBinaryDataReader.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include <QtEndian>

QMBinaryDataReader::QMBinaryDataReader(const QByteArray &bytes, qsizetype cursor) : m_bytes(bytes)
{
    setCursor(cursor);
}

bool QMBinaryDataReader::setCursor(qsizetype cursor)
{
    if (cursor < 0 || cursor > m_bytes.size())
        return false;
    m_cursor = cursor;
    return true;
}

bool QMBinaryDataReader::readBytes(void *destination, qsizetype count)
{
    if (count < 0 || count > remaining()) {
        m_failure = Failure::Truncated;
        return false;
    }
    if (count > 0)
        std::memcpy(destination, m_bytes.constData() + m_cursor, size_t(count));
    m_cursor += count;
    m_failure = Failure::None;
    return true;
}

template <class T>
std::optional<T> QMBinaryDataReader::readLittleEndian()
{
    // The bits of T as the unsigned integer of its width.
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                       std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    Bits raw;
    if (!readBytes(&raw, qsizetype(sizeof(Bits))))
        return std::nullopt;
    return std::bit_cast<T>(qFromLittleEndian(raw));
}

std::optional<double> QMBinaryDataReader::readNumber() { return readLittleEndian<double>(); }
std::optional<float> QMBinaryDataReader::readNumberFloat() { return readLittleEndian<float>(); }
std::optional<std::int16_t> QMBinaryDataReader::readNumberInt16() { return readLittleEndian<std::int16_t>(); }
std::optional<std::int8_t> QMBinaryDataReader::readNumberInt8() { return readLittleEndian<std::int8_t>(); }
std::optional<std::uint32_t> QMBinaryDataReader::readUnsignedInteger() { return readLittleEndian<std::uint32_t>(); }
std::optional<std::int32_t> QMBinaryDataReader::readSignedInteger() { return readLittleEndian<std::int32_t>(); }
std::optional<std::uint8_t> QMBinaryDataReader::readByte() { return readLittleEndian<std::uint8_t>(); }

std::optional<QString> QMBinaryDataReader::readString()
{
    const qsizetype start = m_cursor;
    const std::optional<std::uint32_t> count = readUnsignedInteger();
    if (!count)
        return std::nullopt;
    if (qsizetype(*count) > remaining()) {
        m_cursor = start;
        m_failure = Failure::Truncated;
        return std::nullopt;
    }
    if (*count % 4 != 0) {
        m_cursor = start;
        m_failure = Failure::InvalidText;
        return std::nullopt;
    }
    QString text;
    text.reserve(qsizetype(*count / 4));
    const auto *units = reinterpret_cast<const uchar *>(m_bytes.constData() + m_cursor);
    for (std::uint32_t i = 0; i < *count; i += 4) {
        const char32_t c = qFromLittleEndian<quint32>(units + i);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            m_cursor = start;
            m_failure = Failure::InvalidText;
            return std::nullopt;
        }
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
    }
    m_cursor += qsizetype(*count);
    m_failure = Failure::None;
    return text;
}
