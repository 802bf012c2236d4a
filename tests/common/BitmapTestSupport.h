#pragma once

#include <algorithm>

#include <QByteArray>
#include <QtEndian>

namespace qmtest {

// An uncompressed BMP of `size` bytes (at least 54) whose header announces width × height
// pixels of that depth, however few bytes follow it; zeros fill the rest.
inline QByteArray bmpAnnouncing(qint32 width, qint32 height, quint16 bitsPerPixel, qsizetype size)
{
    QByteArray bmp(std::max<qsizetype>(size, 54), '\0');
    char *p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);    // pixel data offset
    qToLittleEndian<quint32>(40, p + 14);    // info header size
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);     // planes
    qToLittleEndian<quint16>(bitsPerPixel, p + 28);
    qToLittleEndian<quint32>(0, p + 30);     // uncompressed
    qToLittleEndian<qint32>(2835, p + 38);   // 72 dpi
    qToLittleEndian<qint32>(2835, p + 42);
    return bmp;
}

} // namespace qmtest
