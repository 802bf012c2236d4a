#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/BezierPath.h"
#include "platform/Color.h"

// A read that runs past the end of the data. Importers' guarded steps turn it into the
// failure "Unexpected error happened: <its reason>.".
class QMDataRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A sequential reader of big-endian fields over immutable bytes, with one read position that
// callers may set anywhere. Every read checks that its bytes exist before it takes them (or
// makes room for them) and raises QMDataRangeError otherwise, leaving the position where it
// was. Strings that are not valid UTF-8 read as none.
class QMData {
public:
    explicit QMData(QByteArray data);

    const QByteArray &data() const { return m_data; }
    std::uint64_t position() const { return m_position; }
    void setPosition(std::uint64_t position) { m_position = position; }
    // The bytes from the position to the end; 0 past the end.
    std::uint64_t remaining() const;

    std::uint8_t readUnsignedChar();
    std::int8_t readSignedChar();
    std::uint16_t readUnsignedShort();
    std::int16_t readSignedShort();
    std::uint32_t readUnsignedInt();
    std::int32_t readSignedInt();
    double readDouble();
    // A signed 8.24 number: 0x00 0x80 0x00 0x00 is 0.5, 0xFF 0x80 0x00 0x00 is −0.5; an
    // integer byte whose high half is neither 0 nor 0xF is logged and read from its low half.
    double readFixedPointNumber();
    // Exactly `length` bytes as a string that ends at the first zero byte; none for a length
    // of 0 (nothing is read) or for bytes that are not UTF-8.
    std::optional<QString> readStringOfLength(std::uint64_t length);
    // A length byte, the characters and padding up to a multiple of m bytes in all.
    std::optional<QString> readPascalStringWithPaddingMultipleOf(unsigned multiple);
    std::optional<QString> readPascalString() { return readPascalStringWithPaddingMultipleOf(2); }
    // A 32-bit count of UTF-16 code units, then the units, big-endian: none for a count of 0,
    // the empty string for a single NUL.
    std::optional<QString> readUnicodeString();
    // A 32-bit length (0 meaning 4), then readStringOfLength.
    std::optional<QString> readStringWithPrecedingLength();
    QByteArray readDataOfLength(std::uint64_t length);
    // Moves past `length` bytes, which must be there (setPosition moves anywhere unchecked).
    void skip(std::uint64_t length) { take(length); }
    // A ten-byte colour record: a colour space and four 16-bit components. Only RGB (space 0)
    // is understood; any other space is logged and reads as opaque black.
    qm::Color readColor();
    // Path records (26 bytes each, the first one the fill rule) filling `length` bytes rounded
    // up to even, as a path in document coordinates with the origin at the bottom left.
    // Inconsistent records are logged and dropped; the path holds the finished subpaths.
    qm::BezierPath readPathWithSize(qm::Size size, std::uint64_t length);
    // One finished subpath and how it combines with those before it: 1 adds it, 2 (and -1)
    // subtracts it, 3 intersects with it, 0 excludes it (either but not both).
    struct Subpath {
        qm::BezierPath path;
        int operation = 1;
    };
    // The same records as subpaths; *initialFill tells whether the area starts out filled.
    std::vector<Subpath> readSubpathsWithSize(qm::Size size, std::uint64_t length, bool *initialFill = nullptr);
    // Takes the signature's length in bytes whether they match or not.
    bool isSignature(const QString &signature);
    // Advances past the first signature that matches; leaves the position when none does.
    bool isAnyFromSignatures(const QStringList &signatures);

private:
    // The next `count` bytes, which must exist; the position moves past them.
    const char *take(std::uint64_t count);
    void require(std::uint64_t count) const;

    QByteArray m_data;
    std::uint64_t m_position = 0;
};
