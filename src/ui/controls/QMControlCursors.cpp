#include "ui/controls/QMControlCursors.h"

#include <QPixmap>

#include "artwork/QMArtworkCursor.h"

QCursor QMControlCursors::resizeCursorWithAngle(double angle)
{
    // Stand-in until the artwork draws its own resize cursors.
    Q_UNUSED(angle);
    return QCursor(Qt::SizeVerCursor);
}

QCursor QMControlCursors::cursorFromArtwork(const QMArtworkCursor &cursor)
{
    if (cursor.isNull())
        return QCursor(Qt::ArrowCursor);
    QPixmap pixmap = QPixmap::fromImage(cursor.image.pixels());
    pixmap.setDevicePixelRatio(cursor.image.scale());
    return QCursor(pixmap, int(cursor.hotSpot.x), int(cursor.hotSpot.y));
}
