/*
 * Draws a fixed-size icon button and reports a click when the left button goes down and comes up
 * inside it. Hover and press flags set by the mouse handlers only choose the opacity; the on state
 * just adds a faint fill and is set from outside, as a click does not toggle it.
 */
#include "ui/inspectors/QMColorPickerToolButtonCell.h"

#include <QMouseEvent>

#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

QMColorPickerToolButtonCell::QMColorPickerToolButtonCell(QWidget *parent) : QMControlView(parent)
{
    setAttribute(Qt::WA_Hover);
    // The coordinates in drawControl are written for this size and do not scale.
    setFixedSize(28, 28);
}

void QMColorPickerToolButtonCell::setSpotColor(const qm::Color &color)
{
    m_spotColor = color;
    update();
}

void QMColorPickerToolButtonCell::setOn(bool on)
{
    m_on = on;
    update();
}

// Pressed outranks hovered, so the icon stays at 0.8 while the button is held, wherever the
// pointer goes.
double QMColorPickerToolButtonCell::opacity() const
{
    return m_highlighted ? 0.8 : m_over ? 0.65 : 0.5;
}

void QMColorPickerToolButtonCell::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const auto line = [&context](qm::Point from, qm::Point to, double width) {
        qm::BezierPath path;
        path.moveTo(from);
        path.lineTo(to);
        context.setLineWidth(width);
        context.strokePath(path);
    };
    const qm::Color black = qm::Color::rgb(0, 0, 0);
    context.saveGState();
    context.setAlpha(opacity());
    // The layer applies the opacity once to the finished icon; without it, crossing strokes would
    // show darker where they overlap.
    context.beginTransparencyLayer();
    context.setStrokeColor(black);
    const qm::BezierPath ring = qm::BezierPath::oval({4, 4, 19, 19});
    if (m_on) {
        context.setFillColor(qm::Color::rgb(0, 0, 0, 0.2));
        context.fillPath(ring);
    }
    context.setLineWidth(2);
    context.strokePath(ring);
    // A 1 wide line centred on 13.5 covers exactly the pixel from 13 to 14, and 13.5 is also the
    // centre of the ring.
    line({13.5, 5}, {13.5, 22}, 1);
    context.setLineWidth(1);
    context.strokePath(qm::BezierPath::oval({0.5, 0.5, 4, 4}));
    line({4, 4}, {7, 7}, 2);
    line({5, 13.5}, {22, 13.5}, 1);
    context.setLineWidth(1);
    context.strokeRect({10.5, 10.5, 6, 6});
    context.endTransparencyLayer();
    context.restoreGState();
    // Drawn after the state is restored, so the colour appears undimmed. The square from 11 to 16
    // exactly fills the inside of the frame stroked around 10.5 to 16.5, and the small disc fits
    // its circle likewise.
    context.setFillColor(m_spotColor);
    context.fillRect({11, 11, 5, 5});
    context.fillPath(qm::BezierPath::oval({1, 1, 3, 3}));
}

void QMColorPickerToolButtonCell::enterEvent(QEnterEvent *event)
{
    m_over = true;
    update();
    QMControlView::enterEvent(event);
}

void QMColorPickerToolButtonCell::leaveEvent(QEvent *event)
{
    m_over = false;
    update();
    QMControlView::leaveEvent(event);
}

void QMColorPickerToolButtonCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QMControlView::mousePressEvent(event);
    m_highlighted = true;
    update();
}

void QMColorPickerToolButtonCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_highlighted)
        return QMControlView::mouseReleaseEvent(event);
    // Cleared before the signal, so a slot already sees the button released. Letting go outside
    // cancels the click.
    m_highlighted = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
