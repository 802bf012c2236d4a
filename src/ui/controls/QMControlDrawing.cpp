/*
 * Draws a control into a bitmap at the widget's pixel ratio and copies that image onto the widget,
 * so drawing code works in view points. Paint events enter through paint, which turns the update
 * rectangle into view coordinates for render. Pointer positions are Qt's global positions with y
 * negated, and the conversions to and from that space must agree on the sign.
 */
#include "ui/controls/QMControlDrawing.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "graphics/handles/QMPointerLocation.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

QImage QMControlDrawing::render(qm::Size size, double scale, bool flipped, const Draw &draw,
                                std::optional<qm::Rect> dirty)
{
    // The negated comparisons refuse NaN along with zero and negative values.
    if (!(scale > 0) || !(size.width > 0) || !(size.height > 0))
        return {};
    // Rounding up keeps a fractional edge: 10.5 points at scale 1.5 are 15.75, so 16 pixels.
    auto context = qm::DrawingContext::makeBitmap(int(std::ceil(size.width * scale)),
                                                  int(std::ceil(size.height * scale)), scale);
    if (!context)
        return {};
    // Together these map y to height - y, so a flipped view's y of 0 lands on the bitmap's top
    // edge.
    if (flipped) {
        context->translateCTM(0, size.height);
        context->scaleCTM(1, -1);
    }
    const qm::Rect bounds(0, 0, size.width, size.height);
    const qm::Rect area = dirty ? dirty->intersection(bounds) : bounds;
    if (area.isNull())
        return {};
    context->saveGState();
    context->clipToRect(area);
    draw(*context, area);
    context->restoreGState();
    QImage image = qm::toQImage(context->takeImage());
    // The ratio makes drawImage in paint place the picture in widget points rather than in bitmap
    // pixels.
    if (image.devicePixelRatio() != scale)
        image.setDevicePixelRatio(scale);
    return image;
}

void QMControlDrawing::paint(QWidget *widget, bool flipped, const QRect &updateRect, const Draw &draw)
{
    const double h = widget->height();
    qm::Rect dirty(updateRect.x(), updateRect.y(), updateRect.width(), updateRect.height());
    // The rectangle's bottom edge becomes its y-up origin: in a widget 100 high, y 10 and height
    // 20 give 70.
    if (!flipped)
        dirty.origin.y = h - updateRect.y() - updateRect.height();
    const QImage image = render({double(widget->width()), h}, widget->devicePixelRatioF(), flipped, draw, dirty);
    if (image.isNull())
        return;
    QPainter painter(widget);
    painter.drawImage(QPointF(0, 0), image);
}

void QMControlDrawing::installLivePointer()
{
    // A provider already in place is kept, so every control's constructor can call this.
    if (QMPointerLocation::hasLiveProvider())
        return;
    QMPointerLocation::setLiveProvider([] {
        const QPoint p = QCursor::pos();
        return qm::Point(p.x(), -p.y());
    });
}

qm::Point QMControlDrawing::screenPoint(const QMouseEvent *event)
{
    const QPointF p = event->globalPosition();
    return {p.x(), -p.y()};
}

qm::Point QMControlDrawing::viewPoint(const QWidget *widget, qm::Point screen, bool flipped)
{
    const QPointF local = widget->mapFromGlobal(QPointF(screen.x, -screen.y));
    return {local.x(), flipped ? local.y() : widget->height() - local.y()};
}

qm::Point QMControlDrawing::pointerInView(const QWidget *widget, bool flipped)
{
    return viewPoint(widget, QMPointerLocation::current(), flipped);
}

QPointF QMControlDrawing::widgetPoint(const QWidget *widget, qm::Point view, bool flipped)
{
    return {view.x, flipped ? view.y : widget->height() - view.y};
}

void QMControlDrawing::beginEnabledLayer(qm::DrawingContext &context, bool enabled)
{
    // The alpha applies to the finished layer, so overlapping shapes fade as one picture. Each
    // call needs a matching endEnabledLayer, which closes the layer before restoring the state.
    context.saveGState();
    context.setAlpha(enabled ? 1.0 : 0.6);
    context.beginTransparencyLayer();
}

void QMControlDrawing::endEnabledLayer(qm::DrawingContext &context)
{
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMControlDrawing::darkenPressed(qm::DrawingContext &context, const qm::Rect &rect)
{
    context.saveGState();
    // Source-atop keeps the alpha already there, so clear pixels around a control's shape stay
    // clear.
    context.setBlendMode(qm::BlendMode::SourceAtop);
    context.setFillColor(qm::Color::rgb(0, 0, 0, 0.1));
    context.fillRect(rect);
    context.restoreGState();
}

void QMControlDrawing::drawUpright(qm::DrawingContext &context, const qm::Rect &rect, const std::function<void()> &draw)
{
    context.saveGState();
    // Maps y to 2 * minY + height - y: with minY 5 and height 20, 5 goes to 25 and 25 to 5.
    context.translateCTM(0, 2 * rect.minY() + rect.height());
    context.scaleCTM(1, -1);
    draw();
    context.restoreGState();
}

QColor QMControlDrawing::qColor(const qm::Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

double QMControlDrawing::smallTextSize()
{
    const QFontInfo general(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFontInfo smallest(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    if (smallest.pixelSize() < general.pixelSize())
        return smallest.pixelSize();
    // A general font of 15 pixels gives 12.69, raised to 13.
    return std::ceil(general.pixelSize() * 11.0 / 13.0);
}

double QMControlDrawing::readableTextSize(double artworkSize)
{
    return std::max(artworkSize, smallTextSize());
}
