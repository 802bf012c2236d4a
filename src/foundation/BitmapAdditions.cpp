#include "foundation/BitmapAdditions.h"

#include <cstring>

#include "platform/DrawingContext.h"

namespace qm {

namespace {

bool validLayout(const uint8_t *pixels, int w, int h, qsizetype bytesPerRow)
{
    if (w < 0 || h < 0)
        return false;
    if (w == 0 || h == 0)
        return true;
    return pixels && bytesPerRow >= qsizetype(w) * 4;
}

uint32_t wordAt(const uint8_t *row, int x)
{
    uint32_t word;
    std::memcpy(&word, row + qsizetype(x) * 4, 4); // rows need not be aligned
    return word;
}

QImage premultipliedArgb(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

bool isOpaque(const uint8_t *pixels, int w, int h, qsizetype bytesPerRow)
{
    if (!validLayout(pixels, w, h, bytesPerRow))
        return false;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = pixels + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < w; ++x)
            if ((wordAt(row, x) >> 24) != 0xFF)
                return false;
    }
    return true;
}

bool isOpaque(const QImage &image)
{
    if (image.isNull())
        return true;
    const QImage argb = premultipliedArgb(image);
    if (argb.format() == QImage::Format_RGB32)
        return true;
    return isOpaque(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine());
}

bool isOpaque(const DrawingContext &bitmap)
{
    return isOpaque(bitmap.pixels(), bitmap.pixelWidth(), bitmap.pixelHeight(), bitmap.stride());
}

QImage bitmapImageRepWithoutAlphaChannel(const uint8_t *pixels, int w, int h, qsizetype bytesPerRow)
{
    if (!validLayout(pixels, w, h, bytesPerRow) || w == 0 || h == 0)
        return QImage();
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = pixels + qsizetype(y) * bytesPerRow;
        uint8_t *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t word = wordAt(row, x);
            dst[3 * x] = uint8_t(word >> 16);
            dst[3 * x + 1] = uint8_t(word >> 8);
            dst[3 * x + 2] = uint8_t(word);
        }
    }
    return out;
}

QImage bitmapImageRepWithoutAlphaChannel(const QImage &image)
{
    if (image.isNull())
        return QImage();
    const QImage argb = premultipliedArgb(image);
    QImage out = bitmapImageRepWithoutAlphaChannel(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine());
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QImage bitmapImageRepWithoutAlphaChannel(const DrawingContext &bitmap)
{
    return bitmapImageRepWithoutAlphaChannel(bitmap.pixels(), bitmap.pixelWidth(), bitmap.pixelHeight(),
                                             bitmap.stride());
}

} // namespace qm
