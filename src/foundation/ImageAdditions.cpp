#include "foundation/ImageAdditions.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "platform/DrawingContext.h"

namespace qm {

namespace {
// The requested point size travels with the image (its pixels are truncated).
const QString kPointSizeKey = QStringLiteral("QMPointSize");
} // namespace

QImage bitmapImageWithSize(Size size, double retinaFactor, const DrawingBlock &block)
{
    const double w = std::trunc(size.width * retinaFactor);
    const double h = std::trunc(size.height * retinaFactor);
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767))
        return QImage();
    const double scale = std::fabs(retinaFactor - 1) >= 0.001 ? retinaFactor : 1;
    auto context = DrawingContext::makeBitmap(int(w), int(h), scale);
    if (!context)
        return QImage();
    if (block)
        block(*context);
    QImage image = context->makeImage();
    image.setDevicePixelRatio(retinaFactor);
    image.setText(kPointSizeKey, QStringLiteral("%1 %2").arg(size.width, 0, 'g', 17).arg(size.height, 0, 'g', 17));
    return image;
}

Size imagePointSize(const QImage &image)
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
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    return Size(image.width() / ratio, image.height() / ratio);
}

QImage bitmapImageWithSize(Size size, const DrawingBlock &block)
{
    return bitmapImageWithSize(size, mainScreenBackingScaleFactor(), block);
}

double mainScreenBackingScaleFactor()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = app->primaryScreen())
            return screen->devicePixelRatio();
    return 1;
}

QImage checkerboardImageWithSize(double side)
{
    return bitmapImageWithSize(Size(side, side), 1, [side](DrawingContext &c) {
        c.setFillColor(Color::rgb(1, 1, 1, 1));
        c.fillRect(Rect(0, 0, side, side));
        c.setBlendMode(BlendMode::Copy);
        c.setFillColor(Color::rgb(0, 0, 0, 0.1));
        c.fillRect(Rect(0, 0, side / 2, side / 2));
        c.fillRect(Rect(side / 2, side / 2, side / 2, side / 2));
    });
}

QImage hueImageVertical(bool vertical)
{
    QImage image(vertical ? 1 : 256, vertical ? 256 : 1, QImage::Format_RGB32);
    for (int i = 0; i < 256; ++i) {
        const Color c = Color::hsb(i / 255.0, 1, 1, 1).convertedTo(ColorSpace::CalibratedRGB);
        const auto byte = [](double v) { return int(std::trunc(std::clamp(v, 0.0, 1.0) * 255)); };
        image.setPixel(vertical ? 0 : i, vertical ? i : 0, qRgb(byte(c.red), byte(c.green), byte(c.blue)));
    }
    return image;
}

QImage imageRotatedByDegrees(const QImage &image, double degrees)
{
    if (image.isNull())
        return QImage();
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    const Size points = imagePointSize(image);
    const double w = points.width, h = points.height;
    return bitmapImageWithSize(Size(h, w), ratio, [&](DrawingContext &c) {
        c.translateCTM(h / 2, w / 2);
        c.rotateCTM(degrees * M_PI / 180);
        c.translateCTM(-w / 2, -h / 2);
        c.setBlendMode(BlendMode::Copy);
        c.drawImage(Rect(0, 0, w, h), image);
    });
}

} // namespace qm
