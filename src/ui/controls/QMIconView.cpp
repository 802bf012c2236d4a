/*
 * Paints the application icon stretched to the view's bounds, trying the window icon first and
 * falling back to the drawn artwork when there is no icon, no listed size or no usable picture.
 */
#include "ui/controls/QMIconView.h"

#include <QApplication>
#include <QIcon>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

QMIconView::QMIconView(QWidget *parent) : QMControlView(parent)
{
}

void QMIconView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    if (!icon.isNull() && !sizes.isEmpty()) {
        // The largest picture the icon holds, scaled into the bounds.
        QSize largest = sizes.front();
        // Areas are compared in 64 bits so that large sizes can't overflow int.
        for (const QSize &size : sizes)
            if (size.width() * qint64(size.height()) > largest.width() * qint64(largest.height()))
                largest = size;
        const qm::Image image = qm::imageFromQImage(icon.pixmap(largest).toImage());
        if (!image.isNull()) {
            c.drawImage(b, image);
            return;
        }
    }
    c.saveGState();
    // Maps the 1024 unit artwork onto the bounds: a width of 512 scales by 0.5.
    c.translateCTM(b.minX(), b.minY());
    c.scaleCTM(b.width() / kArtworkSide, b.height() / kArtworkSide);
    QMStylebook::drawIcon(c);
    c.restoreGState();
}
