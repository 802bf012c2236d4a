/*
 * Fills the view with white and draws the current image over it, without scaling.
 */
#include "ui/controls/QMBitmapView.h"

#include "foundation/ImageAdditions.h"
#include "platform/DrawingContext.h"

QMBitmapView::QMBitmapView(QWidget *parent) : QMControlView(parent)
{
}

void QMBitmapView::setImage(const qm::Image &image)
{
    m_image = image;
    update();
}

void QMBitmapView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    c.setFillColor(qm::Color::rgb(1, 1, 1));
    c.fillRect(b);
    if (m_image.isNull())
        return;
    // Retagging for the window's colour space keeps the pixels: colour spaces are one here.
    const qm::Size size = qm::imagePointSize(m_image);
    c.saveGState();
    c.setBlendMode(qm::BlendMode::SourceAtop);
    // The y axis points up, so the top edge is met by starting at the height less the image's: in
    // a view 100 high an image of 30 starts at 70, and one of 130 at -30, which cuts its foot.
    c.drawImage({0, b.minY() + b.height() - size.height, size.width, size.height}, m_image);
    c.restoreGState();
}
