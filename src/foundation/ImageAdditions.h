#pragma once

#include <functional>

#include "platform/Image.h"
#include "platform/Size.h"

// Images drawn offscreen: bitmaps whose scale is the scale factor, so their size in points is
// their pixel size divided by it.
namespace qm {

class DrawingContext;

using DrawingBlock = std::function<void(DrawingContext &context)>;

// trunc(width × factor) by trunc(height × factor) pixels; the block draws in points
// (y up) unless the factor is within 0.001 of 1. Null for sizes that give no pixels or
// more than the drawing layer allows.
Image bitmapImageWithSize(Size size, double retinaFactor, const DrawingBlock &block);
// At the primary screen's scale factor (1 without a screen).
Image bitmapImageWithSize(Size size, const DrawingBlock &block);
// The image's size in points: the size bitmapImageWithSize was asked for (the truncated
// pixels over the factor may be less), else the pixel size over the scale.
Size imagePointSize(const Image &image);
// The primary screen's pixels per point; 1 until the interface sets it.
double mainScreenBackingScaleFactor();
void setMainScreenBackingScaleFactor(double factor);
// White with the lower-left and upper-right quarters replaced by black of alpha 0.1.
Image checkerboardImageWithSize(double side);
// 1 × 256 pixels (vertical) or 256 × 1, opaque: pixel i in memory order has hue i/255.
Image hueImageVertical(bool vertical);
// Width and height exchanged; the image rotated counter-clockwise about its centre into
// the centre of the new size, copying its pixels.
Image imageRotatedByDegrees(const Image &image, double degrees);

} // namespace qm
