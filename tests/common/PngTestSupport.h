#pragma once

// Forged PNG files: headers that claim what a test needs, without a codec to write them.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace qmtest {

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk: its length, type and data, and the CRC-32 of type and data.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    const auto crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc);
}

// The signature and an IHDR of width × height at 8 bits per sample in the colour type given.
inline QByteArray pngHeader(quint32 width, quint32 height, quint8 colorType)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + QByteArray(1, '\x08') + QByteArray(1, char(colorType))
                                  + QByteArray(3, '\0'));
}

} // namespace qmtest
