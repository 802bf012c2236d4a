/*
 * Draws an error balloon and dismisses it on a click. The setters store the arrow position and the
 * error and ask for a repaint; each paint then renders a fresh image at the screen's scale. That
 * image and the window mask take their outline from the same path function at the widget's current
 * size, so they agree as long as size and arrow stay the same. The path and bitmap work in y-up
 * coordinates, while the message is painted afterwards in Qt's y-down ones.
 */
#include "ui/QMArrowPanelView.h"

#include <cmath>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "platform/qt/QtImage.h"

namespace {

// The corner arcs are centred on the inset rectangle's corners, so the body reaches 5 points past
// it and the arrow 7 more. Of the 15 points, 3 stay free beyond the tip, before the half-point
// shift.
constexpr double kBalloonInset = 15;
constexpr double kCornerRadius = 5;
constexpr double kArrowHalfWidth = 7;
constexpr int kFadeMilliseconds = 200;

const qm::Color &balloonBottomColor()
{
    static const qm::Color color = qm::Color::rgb(0.905, 0.723, 0.114);
    return color;
}

} // namespace

QMArrowPanelView::QMArrowPanelView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void QMArrowPanelView::setArrowPosition(int position)
{
    m_arrowPosition = position;
    update();
}

void QMArrowPanelView::setError(const PLError &error)
{
    m_error = error;
    // Only repaints: the widget keeps its size even though errorSize() may now give another one.
    update();
}

QFont QMArrowPanelView::textFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}

QSize QMArrowPanelView::errorSize() const
{
    // The huge height leaves wrapping limited by the width alone. Measuring uses the same font and
    // wrap flag as the painting in balloonImage(), which must stay in step.
    const QRectF bounds = QFontMetricsF(textFont())
                              .boundingRect(QRectF(0, 0, kMessageWidth, 1e6), Qt::TextWordWrap, m_error.message());
    return QSize(int(std::lround(bounds.width())), int(std::lround(bounds.height())));
}

qm::BezierPath QMArrowPanelView::balloonPath(QSizeF bounds, int arrowPosition)
{
    const qm::Rect r(kBalloonInset, kBalloonInset, bounds.width() - 2 * kBalloonInset,
                     bounds.height() - 2 * kBalloonInset);
    // The run from a corner to the arrow's near foot. For bounds 230 by 100 the rectangle is 200
    // wide from x = 15, so half is 93: the bottom edge goes from (15, 10) to (108, 10), up to the
    // tip at (115, 3) and back to (122, 10).
    const double half = r.width() / 2 - kArrowHalfWidth;
    const double arrow = 2 * kArrowHalfWidth;
    qm::BezierPath path;
    // Anticlockwise from the lower-left corner; the arrow's tip at the middle of its edge.
    path.appendBezierPathWithArcWithCenter(qm::Point(r.minX(), r.minY()), kCornerRadius, 180, 270);
    if (arrowPosition == ArrowBottom) {
        path.lineTo(path.currentPoint() + qm::Point(half, 0));
        path.lineTo(path.currentPoint() + qm::Point(kArrowHalfWidth, -kArrowHalfWidth));
        path.lineTo(path.currentPoint() + qm::Point(kArrowHalfWidth, kArrowHalfWidth));
    }
    path.appendBezierPathWithArcWithCenter(qm::Point(r.maxX(), r.minY()), kCornerRadius, 270, 360);
    path.appendBezierPathWithArcWithCenter(qm::Point(r.maxX(), r.maxY()), kCornerRadius, 0, 90);
    if (arrowPosition == ArrowTop) {
        // The top edge is walked right to left, so the steps are negative. With the same 200
        // points this is 200 - 93 - 14 = 93, which puts the tip at x = 115 again.
        path.lineTo(path.currentPoint() + qm::Point(-(r.width() - half - arrow), 0));
        path.lineTo(path.currentPoint() + qm::Point(-kArrowHalfWidth, kArrowHalfWidth));
        path.lineTo(path.currentPoint() + qm::Point(-kArrowHalfWidth, -kArrowHalfWidth));
    }
    path.appendBezierPathWithArcWithCenter(qm::Point(r.minX(), r.maxY()), kCornerRadius, 90, 180);
    path.closePath();
    path.transform(qm::AffineTransform::translation(0.5, 0.5));
    return path;
}

QImage QMArrowPanelView::balloonImage(double scale) const
{
    const QSizeF bounds = size();
    auto context = qm::DrawingContext::makeBitmapForSize(qm::Size(bounds.width(), bounds.height()), scale);
    if (!context)
        return {};
    const qm::BezierPath path = balloonPath(bounds, m_arrowPosition);
    const qm::Color &bottom = balloonBottomColor();
    const qm::Gradient body{{bottom, qm::Color::rgb(0.993, 0.932, 0.464)}, {0, 1}};
    context->setShadow(qm::Size(0.1, -1.1), 3, qm::Color::rgb(0, 0, 0, 0.2));
    // One layer, so the shadow falls once under fill and stroke together.
    context->beginTransparencyLayer();
    // The clip holds for the gradient only. Left in place, it would cut away the outer half of the
    // stroke, which straddles the outline.
    context->saveGState();
    context->clipToPath(path);
    const qm::Rect box = path.bounds();
    // Runs from the darker colour at the lowest point to the lighter one at the highest, arrow
    // included.
    context->drawLinearGradient(body, qm::Point(box.midX(), box.minY()), qm::Point(box.midX(), box.maxY()),
                                qm::GradientDrawsBeyondBothEnds);
    context->restoreGState();
    context->setStrokeColor(bottom.shadowWithLevel(0.1));
    context->setLineWidth(1);
    context->strokePath(path);
    context->endTransparencyLayer();
    QImage image = qm::toQImage(context->makeImage());
    // Must come before the painter is opened, so that the text below is placed in points and not
    // in device pixels.
    image.setDevicePixelRatio(scale);
    // The message in the y-up rectangle (16, 16, w + 1, h), set in the widget's y-down space.
    const QSize text = errorSize();
    QPainter painter(&image);
    painter.setFont(textFont());
    painter.setPen(Qt::black);
    // The extra point of width makes up for rounding: a text 143.4 wide is measured as 143 and
    // would wrap differently in a box that narrow. With a height of 100 and a text 26 high, the
    // top is 100 - 16 - 26 = 58.
    painter.drawText(QRectF(16, bounds.height() - 16 - text.height(), text.width() + 1, text.height()),
                     Qt::TextWordWrap, m_error.message());
    return image;
}

QImage QMArrowPanelView::outlineMask() const
{
    const QSizeF bounds = size();
    auto context = qm::DrawingContext::makeBitmapForSize(qm::Size(bounds.width(), bounds.height()), 1);
    if (!context)
        return {};
    const qm::BezierPath path = balloonPath(bounds, m_arrowPosition);
    context->setFillColor(qm::Color::rgb(0, 0, 0));
    context->fillPath(path);
    context->setStrokeColor(qm::Color::rgb(0, 0, 0));
    context->setLineWidth(1);
    context->strokePath(path);
    return qm::toQImage(context->makeImage());
}

void QMArrowPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Copies the image's alpha as well, so transparent parts replace what the backing store held
    // instead of blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), balloonImage(devicePixelRatioF()));
}

void QMArrowPanelView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    QWidget *panel = window();
    // There is nothing to fade when the view is itself the window or the window is already hidden.
    if (panel == this || !panel->isVisible())
        return;
    // Fades out, then orders the window out.
    auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(kFadeMilliseconds);
    fade->setStartValue(panel->windowOpacity());
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, panel, [panel] {
        panel->hide();
        // Restored only after hiding, so the window does not flash up and is opaque when shown
        // again.
        panel->setWindowOpacity(1.0);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
