#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/Archivable.h"
#include "platform/Object.h"

// A growable byte buffer whose appends write fixed-width little-endian values with no header,
// alignment or padding; QMBinaryDataReader reads them back. It is the storage of bytecode,
// and its keyed-archive form (the bytes under "data") is how bytecode travels inside other
// archives. An object, so that model layers below can hold compiled bytecode without knowing it.
class QMBinaryData : public qm::Object, public qm::Archivable {
public:
    QMBinaryData() = default;
    explicit QMBinaryData(const QByteArray &bytes) : m_data(bytes) {}

    static std::shared_ptr<QMBinaryData> binaryData();
    static void registerArchiveClasses();

    const QByteArray &data() const { return m_data; }
    // The live buffer, for patching bytes in place.
    QByteArray &mutableData() { return m_data; }
    void setData(const QByteArray &bytes) { m_data = bytes; }
    int length() const { return int(m_data.size()); }

    void appendSignedInteger(std::int32_t value);
    void appendUnsignedInteger(std::uint32_t value);
    void appendNumber(double value);
    void appendNumberFloat(float value);
    void appendNumberInt16(std::int16_t value);
    void appendNumberInt8(std::int8_t value);
    void appendByte(std::uint8_t value);
    // A 32-bit byte count, then the text in UTF-32 little-endian (one unit per scalar value;
    // an unpaired surrogate becomes U+FFFD), no byte-order mark and no terminator.
    void appendString(const QString &text);
    void appendData(const QMBinaryData &other);
    // The other's bytes go in front of the receiver's.
    void prependData(const QMBinaryData &other);

    QString archiveClassName() const override { return QStringLiteral("QMBinaryData"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Only data is accepted under "data"; a missing key leaves the buffer empty.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    QByteArray m_data;
};
