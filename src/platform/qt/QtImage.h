#pragma once

#include <QImage>

#include "platform/Image.h"

// Bitmaps between the platform and Qt, for the interface and the tests: the platform itself
// never links QtGui.
namespace qm {

// The image's pixels as a QImage (Format_ARGB32_Premultiplied, device pixel ratio the scale,
// resolution and text entries kept) without a copy: the QImage keeps the pixels alive, and a
// write to it copies them first, so the image never changes. Null for a null image.
QImage toQImage(const Image &image);
// A QImage in any format as an Image (premultiplied ARGB32): without a copy when it is that
// format already, converted otherwise. Images without alpha are known to be opaque.
Image imageFromQImage(const QImage &pixels, double scale = 1);

} // namespace qm
