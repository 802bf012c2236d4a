#include "ui/controls/QMControlCursors.h"

#include <cmath>

#include <QPixmap>

#include "artwork/QMArtworkCursor.h"
#include "artwork/QMIcons.h"

QCursor QMControlCursors::resizeCursorWithAngle(double angle, double devicePixelRatio)
{
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    return cursorFromArtwork(QMIcons::cursorResizeWithAngle(angle, ratio), ratio);
}

QCursor QMControlCursors::cursorFromArtwork(const QMArtworkCursor &cursor, double devicePixelRatio)
{
    if (cursor.isNull())
        return QCursor(Qt::ArrowCursor);
    QPixmap pixmap = QPixmap::fromImage(cursor.image.pixels());
    pixmap.setDevicePixelRatio(cursor.image.scale() > 0 ? cursor.image.scale() : devicePixelRatio);
    return QCursor(pixmap, int(std::lround(cursor.hotSpot.x)), int(std::lround(cursor.hotSpot.y)));
}
