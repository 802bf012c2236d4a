/*
 * Tests whether 32-bit pixels are fully opaque and makes copies of them without alpha. Drawing
 * contexts, and images to be copied, go through the versions taking a pixel pointer, which check
 * the layout before reading and then step from row to row by the stride.
 */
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
    // Widened before multiplying so a huge width cannot overflow int; a width of 3 needs at least
    // 12 bytes per row.
    return pixels && bytesPerRow >= qsizetype(w) * 4;
}

uint32_t wordAt(const uint8_t *row, int x)
{
    uint32_t word;
    std::memcpy(&word, row + qsizetype(x) * 4, 4); // rows need not be aligned
    return word;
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

bool isOpaque(const Image &image)
{
    return image.isOpaque();
}

bool isOpaque(const DrawingContext &bitmap)
{
    return isOpaque(bitmap.pixels(), bitmap.pixelWidth(), bitmap.pixelHeight(), bitmap.stride());
}

Image bitmapImageRepWithoutAlphaChannel(const uint8_t *pixels, int w, int h, qsizetype bytesPerRow)
{
    // An empty bitmap passes the layout check but has nothing to copy, so it gives a null image
    // too.
    if (!validLayout(pixels, w, h, bytesPerRow) || w == 0 || h == 0)
        return Image();
    Image out = Image::blank(w, h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = pixels + qsizetype(y) * bytesPerRow;
        uint32_t *dst = out.row(y);
        // Sets just the top byte: 0x80402010 becomes 0xff402010.
        for (int x = 0; x < w; ++x)
            dst[x] = wordAt(row, x) | 0xff000000u;
    }
    out.setHasOpaqueSource(true);
    return out;
}

Image bitmapImageRepWithoutAlphaChannel(const Image &image)
{
    if (image.isNull())
        return Image();
    Image out = bitmapImageRepWithoutAlphaChannel(image.constData(), image.pixelsWide(), image.pixelsHigh(),
                                                  image.stride());
    // The pointer version knows pixels alone, so the scale has to be carried over here.
    out.setScale(image.scale());
    return out;
}

Image bitmapImageRepWithoutAlphaChannel(const DrawingContext &bitmap)
{
    return bitmapImageRepWithoutAlphaChannel(bitmap.pixels(), bitmap.pixelWidth(), bitmap.pixelHeight(),
                                             bitmap.stride());
}

} // namespace qm
