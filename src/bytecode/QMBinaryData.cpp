/*
 * Builds a byte buffer by appending values in little-endian order on every host, and saves or
 * restores it through a keyed archive. No type marks or padding are written, so a reader must know
 * the sequence of values. Only strings carry a length.
 */
#include "bytecode/QMBinaryData.h"

#include <bit>

#include <QtEndian>

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Unsigned integers of 1, 2, 4 or 8 bytes; signed values and floats go through their bits.
template <class U>
void appendLittleEndian(QByteArray &bytes, U value)
{
    // The type of the argument sets the width: 0x01020304 as 32 bits is written 04 03 02 01.
    const U little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), qsizetype(sizeof(U)));
}

} // namespace

std::shared_ptr<QMBinaryData> QMBinaryData::binaryData()
{
    return std::make_shared<QMBinaryData>();
}

void QMBinaryData::registerArchiveClasses()
{
    qm::ArchiveClassRegistry::registerClass<QMBinaryData>(QStringLiteral("QMBinaryData"), QStringLiteral("NSObject"));
}

// The cast keeps the two's complement bits, so -2 is written FE FF FF FF.
void QMBinaryData::appendSignedInteger(std::int32_t value) { appendLittleEndian(m_data, std::uint32_t(value)); }
void QMBinaryData::appendUnsignedInteger(std::uint32_t value) { appendLittleEndian(m_data, value); }
void QMBinaryData::appendNumber(double value) { appendLittleEndian(m_data, std::bit_cast<std::uint64_t>(value)); }
void QMBinaryData::appendNumberFloat(float value) { appendLittleEndian(m_data, std::bit_cast<std::uint32_t>(value)); }
void QMBinaryData::appendNumberInt16(std::int16_t value) { appendLittleEndian(m_data, std::uint16_t(value)); }
void QMBinaryData::appendNumberInt8(std::int8_t value) { m_data.append(char(value)); }
void QMBinaryData::appendByte(std::uint8_t value) { m_data.append(char(value)); }

void QMBinaryData::appendString(const QString &text)
{
    // Encoded into a buffer of its own first, because the length goes in front. It counts bytes,
    // not characters: "A" is written 04 00 00 00 41 00 00 00.
    const QList<uint> scalars = text.toUcs4();
    // Qt leaves unpaired surrogates as they are; they are no scalar values.
    QByteArray utf32;
    utf32.reserve(scalars.size() * 4);
    for (uint c : scalars)
        appendLittleEndian(utf32, std::uint32_t(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c));
    appendUnsignedInteger(std::uint32_t(utf32.size()));
    m_data.append(utf32);
}

void QMBinaryData::appendData(const QMBinaryData &other)
{
    // The raw bytes alone, without a length.
    m_data.append(other.m_data);
}

void QMBinaryData::prependData(const QMBinaryData &other)
{
    // Moves the present content back, so offsets noted earlier grow by the size of the other data.
    m_data.prepend(other.m_data);
}

void QMBinaryData::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(qm::ArchiveValue(m_data), QStringLiteral("data"));
}

void QMBinaryData::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // Replaces the present bytes. The key must stay the one used in encodeWithCoder().
    m_data = coder.decodeData(QStringLiteral("data"));
}
