#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

// Reads the values QMBinaryData appends, at a byte cursor, within the buffer's length. A
// read that would pass the end, or text that is no valid UTF-32, answers nothing and leaves
// the cursor where it was; the failure stays readable until the next read. Bytecode is
// outside input, so nothing here trusts what the bytes say about themselves.
class QMBinaryDataReader {
public:
    enum class Failure { None, Truncated, InvalidText };

    explicit QMBinaryDataReader(const QByteArray &bytes, qsizetype cursor = 0);

    qsizetype cursor() const { return m_cursor; }
    // Positions outside 0…length are refused (false).
    bool setCursor(qsizetype cursor);
    qsizetype length() const { return m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_cursor; }
    bool atEnd() const { return m_cursor >= m_bytes.size(); }
    Failure failure() const { return m_failure; }

    bool readBytes(void *destination, qsizetype count);
    std::optional<double> readNumber();
    std::optional<float> readNumberFloat();
    std::optional<std::int16_t> readNumberInt16();
    std::optional<std::int8_t> readNumberInt8();
    std::optional<std::uint32_t> readUnsignedInteger();
    std::optional<std::int32_t> readSignedInteger();
    // One byte, 0…255.
    std::optional<std::uint8_t> readByte();
    // A 32-bit byte count, then that many bytes of UTF-32 little-endian: a count that is no
    // multiple of 4 or a unit that is no Unicode scalar value is InvalidText.
    std::optional<QString> readString();

private:
    template <class T>
    std::optional<T> readLittleEndian();

    QByteArray m_bytes;
    qsizetype m_cursor = 0;
    Failure m_failure = Failure::None;
};
