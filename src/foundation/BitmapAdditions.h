#pragma once

#include <cstdint>

#include "platform/Image.h"

namespace qm {

class DrawingContext;

// Readers of bitmaps: premultiplied ARGB32 pixels (native-endian 32-bit words), rows
// bytesPerRow apart. Rows may be padded; the padding is never read as pixels.

// True when every pixel's alpha is 255, and for a bitmap without pixels. A layout that
// cannot hold the pixels (null data, rows shorter than the width) is not opaque.
bool isOpaque(const uint8_t *pixels, int pixelsWide, int pixelsHigh, qsizetype bytesPerRow);
bool isOpaque(const Image &image);
bool isOpaque(const DrawingContext &bitmap);

// A bitmap of the same pixel size without alpha (every alpha 255, known opaque) holding the
// red, green and blue of each pixel as stored (premultiplied, so translucent pixels show over
// black). Null for a layout that cannot hold the pixels.
Image bitmapImageRepWithoutAlphaChannel(const uint8_t *pixels, int pixelsWide, int pixelsHigh,
                                        qsizetype bytesPerRow);
Image bitmapImageRepWithoutAlphaChannel(const Image &image);
Image bitmapImageRepWithoutAlphaChannel(const DrawingContext &bitmap);

} // namespace qm
