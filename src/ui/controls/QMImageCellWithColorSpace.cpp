#include "ui/controls/QMImageCellWithColorSpace.h"

#include <algorithm>

#include "foundation/ImageAdditions.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

void QMImageCellWithColorSpace::setObjectValue(const qm::Image &image)
{
    // The document's conversion for the window's colour space keeps the pixels: colour spaces
    // are one here, whether or not the document honours calibrated colours.
    m_image = image;
}

qm::Rect QMImageCellWithColorSpace::imageRect(const qm::Rect &frame) const
{
    const qm::Size size = qm::imagePointSize(m_image);
    if (!(size.width > 0) || !(size.height > 0) || frame.width() <= 0 || frame.height() <= 0)
        return {};
    const double scale = std::min({1.0, frame.width() / size.width, frame.height() / size.height});
    const double w = size.width * scale, h = size.height * scale;
    return {frame.minX() + (frame.width() - w) / 2, frame.minY() + (frame.height() - h) / 2, w, h};
}

void QMImageCellWithColorSpace::drawInteriorWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    const qm::Rect r = imageRect(frame);
    if (r.isEmpty())
        return;
    QMControlDrawing::drawUpright(c, r, [&] { c.drawImage(r, m_image); });
}
