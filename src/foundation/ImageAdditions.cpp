/*
 * Draws bitmaps offscreen through a caller's block and remembers the point size asked for.
 * bitmapImageWithSize makes the bitmap and stores that size as text in the image; imagePointSize
 * reads it back, and imageRotatedByDegrees relies on it to lay out the turned copy. The screen
 * factor is state shared by the whole process, used by the overload that takes no factor. Hue
 * strips are written pixel by pixel instead.
 */
#include "foundation/ImageAdditions.h"

#include <atomic>
#include <cmath>

#include "platform/DrawingContext.h"

namespace qm {

namespace {
// The requested point size travels with the image (its pixels are truncated).
const QString kPointSizeKey = QStringLiteral("QMPointSize");
} // namespace

Image bitmapImageWithSize(Size size, double retinaFactor, const DrawingBlock &block)
{
    const double w = std::trunc(size.width * retinaFactor);
    const double h = std::trunc(size.height * retinaFactor);
    // Written as a negated range test so that NaN is refused as well, before the casts to int.
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767))
        return Image();
    const double scale = std::fabs(retinaFactor - 1) >= 0.001 ? retinaFactor : 1;
    auto context = DrawingContext::makeBitmap(int(w), int(h), scale);
    if (!context)
        return Image();
    if (block)
        block(*context);
    Image image = context->takeImage();
    image.setScale(retinaFactor);
    // 17 digits bring a double back exactly. A width of 10.3 at factor 2 gives 20 pixels, which
    // alone would read as 10 points.
    image.setText(kPointSizeKey, QStringLiteral("%1 %2").arg(size.width, 0, 'g', 17).arg(size.height, 0, 'g', 17));
    return image;
}

Size imagePointSize(const Image &image)
{
    if (image.isNull())
        return Size(0, 0);
    const QStringList parts = image.text(kPointSizeKey).split(QLatin1Char(' '));
    bool okWidth = false, okHeight = false;
    if (parts.size() == 2) {
        const double w = parts[0].toDouble(&okWidth), h = parts[1].toDouble(&okHeight);
        if (okWidth && okHeight)
            return Size(w, h);
    }
    const double ratio = image.scale() > 0 ? image.scale() : 1;
    return Size(image.pixelsWide() / ratio, image.pixelsHigh() / ratio);
}

Image bitmapImageWithSize(Size size, const DrawingBlock &block)
{
    return bitmapImageWithSize(size, mainScreenBackingScaleFactor(), block);
}

namespace {
std::atomic<double> screenScaleFactor{1};
} // namespace

double mainScreenBackingScaleFactor()
{
    // Relaxed order is enough: no other data is published with this value.
    return screenScaleFactor.load(std::memory_order_relaxed);
}

void setMainScreenBackingScaleFactor(double factor)
{
    // NaN fails the first comparison, so it ends up as 1 too.
    screenScaleFactor.store(factor > 0 && std::isfinite(factor) ? factor : 1, std::memory_order_relaxed);
}

Image checkerboardImageWithSize(double side)
{
    return bitmapImageWithSize(Size(side, side), 1, [side](DrawingContext &c) {
        c.setFillColor(Color::rgb(1, 1, 1, 1));
        c.fillRect(Rect(0, 0, side, side));
        // Copy puts the alpha of 0.1 into the pixels; blending would leave an opaque grey over the
        // white.
        c.setBlendMode(BlendMode::Copy);
        c.setFillColor(Color::rgb(0, 0, 0, 0.1));
        c.fillRect(Rect(0, 0, side / 2, side / 2));
        c.fillRect(Rect(side / 2, side / 2, side / 2, side / 2));
    });
}

Image hueImageVertical(bool vertical)
{
    Image image = Image::blank(vertical ? 1 : 256, vertical ? 256 : 1);
    for (int i = 0; i < 256; ++i) {
        const Color c = Color::hsb(i / 255.0, 1, 1, 1).convertedTo(ColorSpace::CalibratedRGB);
        const auto byte = [](double v) { return uint32_t(std::trunc(std::clamp(v, 0.0, 1.0) * 255)); };
        image.row(vertical ? i : 0)[vertical ? 0 : i] =
            0xff000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
    }
    image.setHasOpaqueSource(true);
    return image;
}

Image imageRotatedByDegrees(const Image &image, double degrees)
{
    if (image.isNull())
        return Image();
    const double ratio = image.scale() > 0 ? image.scale() : 1;
    const Size points = imagePointSize(image);
    const double w = points.width, h = points.height;
    return bitmapImageWithSize(Size(h, w), ratio, [&](DrawingContext &c) {
        // Read from the last transform up: the image's centre moves to the origin, is turned, then
        // moves to the new centre. A 40 × 20 image has its centre (20, 10) put at (10, 20).
        c.translateCTM(h / 2, w / 2);
        c.rotateCTM(degrees * M_PI / 180);
        c.translateCTM(-w / 2, -h / 2);
        c.setBlendMode(BlendMode::Copy);
        c.drawImage(Rect(0, 0, w, h), image);
    });
}

} // namespace qm
