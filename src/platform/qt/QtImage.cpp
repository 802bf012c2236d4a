#include "platform/qt/QtImage.h"

#include <memory>

#include <QColorSpace>

namespace qm {

QImage toQImage(const Image &image)
{
    if (image.isNull())
        return {};
    // The const-data constructor never writes the buffer: a write detaches into a copy.
    auto *kept = new Image(image);
    QImage pixels(kept->constData(), kept->pixelsWide(), kept->pixelsHigh(), kept->stride(),
                  QImage::Format_ARGB32_Premultiplied, [](void *held) { delete static_cast<Image *>(held); }, kept);
    pixels.setDevicePixelRatio(image.scale() > 0 ? image.scale() : 1);
    pixels.setDotsPerMeterX(image.dotsPerMeterX());
    pixels.setDotsPerMeterY(image.dotsPerMeterY());
    for (auto it = image.texts().cbegin(); it != image.texts().cend(); ++it)
        pixels.setText(it.key(), it.value());
    return pixels;
}

Image imageFromQImage(const QImage &pixels, double scale)
{
    if (pixels.isNull())
        return {};
    const bool opaque = !pixels.hasAlphaChannel();
    QImage kept;
    if (pixels.format() == QImage::Format_ARGB32_Premultiplied) {
        kept = pixels;
    } else if (opaque) {
        // Opaque pixels (0xffRRGGBB) are premultiplied already; Qt converts most formats to
        // RGB32 fast, and to premultiplied ARGB32 pixel by pixel.
        kept = pixels.convertToFormat(QImage::Format_RGB32);
    } else {
        kept = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    auto owner = std::make_shared<const QImage>(kept);
    Image image = Image::wrap(owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(), owner, scale);
    image.setHasOpaqueSource(opaque);
    image.setDotsPerMeter(kept.dotsPerMeterX(), kept.dotsPerMeterY());
    for (const QString &key : kept.textKeys())
        image.setText(key, kept.text(key));
    return image;
}

} // namespace qm
