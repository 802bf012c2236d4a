/*
 * Shows a canvas as a scaled thumbnail with a frame and a title. pictureRect decides both the
 * place and the scale, and draw uses the two together so that the rendered image fits its frame.
 * Selection comes from the base class and changes the frame and title colour.
 */
#include "ui/browsers/QMCanvasCatalogItem.h"

#include <algorithm>
#include <cmath>

#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/browsers/QMCatalogView.h"

qm::Size QMCanvasCatalogItem::size() const
{
    return {200, std::min(200.0, std::max(20.0, contentSize().height + 20))};
}

qm::Rect QMCanvasCatalogItem::pictureRect(double *scale) const
{
    const qm::Size canvas = object().canvas ? object().canvas->size() : contentSize();
    const qm::Size item = size();
    const double spaceHeight = item.height - 20;
    double s = 1;
    // A 400 by 300 canvas in a 200 by 200 item has 180 of height to use, so the scale is min(0.5,
    // 0.6) = 0.5 and the picture is 200 by 150 at (0, 15).
    if (canvas.width > item.width || canvas.height > spaceHeight)
        s = std::min(item.width / canvas.width, spaceHeight / canvas.height);
    // An item only 20 high leaves no room for a picture, which can make the scale 0.
    if (!std::isfinite(s) || s <= 0)
        s = 1;
    const double w = canvas.width * s, h = canvas.height * s;
    // Opposite edges are rounded separately and the size is their difference, so both land on
    // whole points.
    const double left = std::round((item.width - w) / 2), right = std::round((item.width + w) / 2);
    const double top = std::round((item.height - h) / 2), bottom = std::round((item.height + h) / 2);
    if (scale)
        *scale = s;
    // Moving up by 10 centres the picture in the space above the 20-high title strip.
    return {left, top - 10, right - left, bottom - top};
}

void QMCanvasCatalogItem::draw(qm::DrawingContext &c) const
{
    if (const auto &canvas = object().canvas) {
        double scale = 1;
        const qm::Rect r = pictureRect(&scale);
        if (const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer())) {
            const qm::Image image = renderer->imageForRect({qm::Point(), canvas->size()}, scale, 3);
            if (!image.isNull()) {
                QMControlDrawing::drawUpright(c, r, [&] { c.drawImage(r, image); });
            }
        }
        c.setStrokeColor(qm::Color::white(0, 0.1));
        c.setLineWidth(1);
        // Insetting by half the line width keeps the stroke inside the picture, here and for the
        // 3-wide selection frame.
        c.strokePath(qm::BezierPath::rect(r.insetBy(0.5, 0.5)));
        if (isSelected()) {
            c.setStrokeColor(QMStyle::symbolHighlightColor());
            c.setLineWidth(3);
            c.strokePath(qm::BezierPath::rect(r.insetBy(1.5, 1.5)));
        }
    }
    const qm::Size s = size();
    drawTitle(c, title(), {0, s.height - 19, s.width, 20},
              isSelected() ? QMStyle::symbolHighlightColor() : QMStyle::dropBaseColor());
}

void QMCanvasCatalogItem::mouseDown(int clickCount)
{
    QMCatalogItem::mouseDown(clickCount);
    // The base call has already selected the item by now. Only a count of exactly 2 goes to the
    // canvas, so a third quick click does not repeat it.
    if (clickCount == 2 && catalog())
        catalog()->focusOnItem(this);
}
