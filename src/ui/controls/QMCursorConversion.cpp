#include "ui/controls/QMCursorConversion.h"
#include "platform/qt/QtImage.h"

#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

QCursor cursorFromArtwork(const QMArtworkCursor &cursor, double devicePixelRatio)
{
    if (cursor.isNull())
        return QCursor(Qt::ArrowCursor);
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    const qm::Size points = cursor.image.size();
    const int wide = std::max(1, int(std::lround(points.width * ratio)));
    const int high = std::max(1, int(std::lround(points.height * ratio)));
    QImage pixels = qm::toQImage(cursor.image);
    if (pixels.width() != wide || pixels.height() != high)
        pixels = pixels.scaled(wide, high, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(pixels);
    pixmap.setDevicePixelRatio(ratio);
    // The hot spot goes in device-independent pixels, except to the X11 platform, which hands it
    // to the server unscaled beside the pixmap's own pixels.
    const double hotScale = QGuiApplication::platformName() == QLatin1String("xcb") ? ratio : 1;
    return QCursor(pixmap, int(std::lround(cursor.hotSpot.x * hotScale)), int(std::lround(cursor.hotSpot.y * hotScale)));
}
