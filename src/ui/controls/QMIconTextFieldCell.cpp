/*
 * Lays out and paints an icon and a title in one frame, deriving both rectangles from the image's
 * size in points, so a missing image moves the title left.
 */
#include "ui/controls/QMIconTextFieldCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

qm::Size iconCellImageSize(const qm::Image &image)
{
    // A null image, or a scale that is zero or NaN, counts as no size, which keeps the division
    // below defined.
    if (image.isNull() || !(image.scale() > 0))
        return {0, 0};
    return {image.pixelsWide() / image.scale(), image.pixelsHigh() / image.scale()};
}

} // namespace

qm::Rect QMIconTextFieldCell::imageRect(const qm::Rect &r) const
{
    const qm::Size size = iconCellImageSize(m_image);
    return {r.minX() + m_imageOffset.x + 2, r.minY() + m_imageOffset.y + (r.height() - size.height) / 2, size.width,
            size.height};
}

qm::Rect QMIconTextFieldCell::textRect(const qm::Rect &r) const
{
    const double w = iconCellImageSize(m_image).width;
    // In a frame at x 0, a 16 point image starts at 2 and the title at 23; without an image the
    // title starts at 7.
    return {r.minX() + w + 7, r.minY() + 5, r.width() - w, r.height()};
}

void QMIconTextFieldCell::drawInteriorWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    if (!m_image.isNull()) {
        // Upright in the flipped frame.
        const qm::Rect r = imageRect(frame);
        QMControlDrawing::drawUpright(c, r, [&] { c.drawImage(r, m_image); });
    }
    const qm::Rect t = textRect(frame);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = m_textColor;
    QMControlDrawing::drawUpright(c, t, [&] { QMArtworkDrawing::drawTextFromTop(c, m_title, t, style); });
}
