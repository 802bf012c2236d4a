/*
 * Turns mouse, arrow-key and Ctrl-wheel input into one clamped number and draws the bar and knob
 * for it. Each input path ends in setValue and then emits valueChanged itself, while the plain
 * setters stay silent, so an owner can push a colour in from a slot without starting a loop. The
 * mode string picks both the bar's picture and the knob's fill, and a mode outside the three known
 * ones leaves just the frame and ring. knobRect and trackMouse are inverses of each other and must
 * change together.
 */
#include "ui/inspectors/QMColorPickerSlider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "foundation/ImageAdditions.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "theme/QMStyle.h"
#include "ui/inspectors/QMCommandScroll.h"

const QString &QMColorPickerSlider::hueMode()
{
    static const QString mode = QStringLiteral("hue");
    return mode;
}

const QString &QMColorPickerSlider::brightnessMode()
{
    static const QString mode = QStringLiteral("brightness");
    return mode;
}

const QString &QMColorPickerSlider::alphaMode()
{
    static const QString mode = QStringLiteral("alpha");
    return mode;
}

QMColorPickerSlider::QMColorPickerSlider(Qt::Orientation orientation, QWidget *parent)
    : QMControlView(parent), m_orientation(orientation)
{
    setFocusPolicy(Qt::StrongFocus);
}

void QMColorPickerSlider::setValue(double value)
{
    // NaN needs its own test because std::clamp compares false on it and would hand it straight
    // back, leaving the knob without a position.
    m_value = std::isnan(value) ? 0 : std::clamp(value, 0.0, m_maxValue);
    update();
}

void QMColorPickerSlider::setMaxValue(double maxValue)
{
    // A negative maximum would put clamp's upper bound below its lower one, which is undefined, so
    // it becomes 0.
    m_maxValue = std::max(maxValue, 0.0);
    // Clamps the present value again: lowering the maximum from 100 to 50 takes a value of 80 to
    // 50, without a signal.
    setValue(m_value);
}

void QMColorPickerSlider::setMode(const QString &mode)
{
    m_mode = mode;
    update();
}

void QMColorPickerSlider::setCurrentColor(const qm::Color &color)
{
    m_currentColor = color;
    // With maxValue 100, an alpha of 0.25 gives value 25. In hue mode the value is left as it is.
    if (m_mode == alphaMode())
        setValue(color.alpha * m_maxValue);
    else if (m_mode == brightnessMode())
        setValue(color.brightness() * m_maxValue);
    update();
}

void QMColorPickerSlider::setHue(double hue)
{
    // Feeds the colours of the brightness bar and its knob; the value does not move, even in hue
    // mode.
    m_hue = hue;
    update();
}

void QMColorPickerSlider::changeValueWithStepUp(bool up)
{
    // Shift is tested first, so it wins when Option is held too. The signal goes out even at the
    // end of the range, where the clamped value has not changed.
    const unsigned flags = QMMagnetController::currentModifierFlags();
    double step = 1;
    if (flags & QMMagnetController::ShiftKey)
        step = 10;
    else if (flags & QMMagnetController::OptionKey)
        step = 0.1;
    setValue(m_value + (up ? step : -step));
    emit valueChanged(this);
}

qm::Rect QMColorPickerSlider::knobRect() const
{
    // One unit of value is one pixel here. With maxValue 100, value 0 puts the top at y 103 and
    // value 100 at y 3, so the knob's centre runs from 109 to 9; it meets the ends of the bar,
    // inset by 9, in a view maxValue + 18 high.
    if (m_orientation == Qt::Vertical)
        return {width() / 2.0 - 6, m_maxValue + 3 - m_value, 12, 12};
    // Horizontally the range is scaled to the width less 16: at width 116 and maxValue 100, value
    // 50 gives x 52 and so a centre of 58, the middle.
    const double insetWidth = width() - 16;
    return {m_maxValue > 0 ? m_value * insetWidth / m_maxValue + 2 : 2, height() / 2.0 - 6, 12, 12};
}

qm::Color QMColorPickerSlider::knobColor() const
{
    if (m_mode == hueMode())
        return qm::Color::hsb(m_value / 100, 1, 1);
    if (m_mode == alphaMode())
        return m_currentColor;
    if (m_mode == brightnessMode())
        return qm::Color::hsb(m_hue, 1, m_value / 100);
    return {0, 0, 0, 0};
}

void QMColorPickerSlider::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    drawBar(context);
    drawKnob(context);
}

void QMColorPickerSlider::drawBar(qm::DrawingContext &context) const
{
    const bool vertical = m_orientation == Qt::Vertical;
    const qm::Rect bar = bounds().insetBy(vertical ? 6 : 9, vertical ? 9 : 6);
    // The shadow is confined to this saved state, so the gradient or image drawn afterwards casts
    // none.
    context.saveGState();
    context.setShadow(QMStyle::pickerRingShadow());
    context.setFillColor(qm::Color::rgb(1, 1, 1));
    // One pixel larger on each side than the bar, so a white frame remains once the bar covers the
    // middle.
    context.fillRect(bar.insetBy(-1, -1));
    context.restoreGState();

    // Low values at the bottom (vertical) or the left, as the knob runs.
    const qm::Point start = vertical ? qm::Point(bar.origin.x, bar.origin.y + bar.size.height) : bar.origin;
    const qm::Point end = vertical ? bar.origin : qm::Point(bar.origin.x + bar.size.width, bar.origin.y);
    context.saveGState();
    context.clipToRect(bar);
    if (m_mode == hueMode()) {
        // Images stand upright in the flipped view, so the strip's first row (hue 0) is at
        // the bottom, where the knob of value 0 sits.
        context.drawImage(bar, qm::hueImageVertical(vertical));
    } else if (m_mode == alphaMode()) {
        context.setFillPatternImage(qm::checkerboardImageWithSize(6));
        context.setPatternPhase(qm::Size(1, 0));
        context.fillRect(bar);
        // Rebuilt from hue, saturation and brightness without the current alpha, so the bar keeps
        // running from clear to solid while the knob changes the alpha.
        const qm::Color opaque = qm::Color::hsb(m_currentColor.hue(), m_currentColor.saturation(),
                                                m_currentColor.brightness());
        context.drawLinearGradient(qm::Gradient{{opaque.withAlpha(0), opaque}, {0, 1}}, start, end, 0);
    } else if (m_mode == brightnessMode()) {
        context.drawLinearGradient(qm::Gradient{{qm::Color::hsb(m_hue, 1, 0), qm::Color::hsb(m_hue, 1, 1)}, {0, 1}},
                                   start, end, 0);
    }
    context.restoreGState();
}

void QMColorPickerSlider::drawKnob(qm::DrawingContext &context) const
{
    const qm::BezierPath knob = qm::BezierPath::oval(knobRect());
    context.saveGState();
    if (m_mode == alphaMode()) {
        // White, checkerboard and colour are stacked in this order, so a half transparent colour
        // lets the squares show through the knob.
        context.setFillColor(qm::Color::rgb(1, 1, 1));
        context.fillPath(knob);
        context.setFillPatternImage(qm::checkerboardImageWithSize(6));
        context.setPatternPhase(qm::Size(1, 0));
        context.fillPath(knob);
        context.setFillColor(m_currentColor);
        context.fillPath(knob);
    } else if (m_mode == hueMode() || m_mode == brightnessMode()) {
        context.setFillColor(knobColor());
        context.fillPath(knob);
    }
    // A copy, so the tighter blur of a pressed knob stays out of the shared style.
    qm::Shadow shadow = QMStyle::pickerRingShadow();
    if (m_highlighted)
        shadow.blurRadius = 1;
    context.setShadow(shadow);
    context.setStrokeColor(qm::Color::rgb(1, 1, 1));
    // Focus alone widens the ring to 3, which is why both focus handlers ask for a repaint.
    context.setLineWidth(m_highlighted || hasFocus() ? 3 : 2);
    context.strokePath(knob);
    context.restoreGState();
}

// Undoes knobRect's arithmetic for the knob's centre: vertically, with maxValue 100, y 59 gives
// 50, whose knob spans y 53 to 65. Pointers beyond the bar are clamped by setValue, and a width of
// 16 or less gives 0 instead of dividing by nothing.
void QMColorPickerSlider::trackMouse(QPointF point)
{
    // The knob's centre follows the pointer.
    if (m_orientation == Qt::Vertical)
        setValue(m_maxValue + 9 - point.y());
    else
        setValue(width() > 16 ? (point.x() - 8) * m_maxValue / (width() - 16) : 0);
    emit valueChanged(this);
}

void QMColorPickerSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QMControlView::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Marks the drag as well as the look: moves are followed only while it is set. The press
    // itself already moves the knob to the pointer.
    m_highlighted = true;
    trackMouse(event->position());
}

void QMColorPickerSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_highlighted)
        trackMouse(event->position());
}

void QMColorPickerSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // No signal here, since the last press or move has already sent the value.
    if (event->button() == Qt::LeftButton && m_highlighted) {
        m_highlighted = false;
        update();
    }
}

void QMColorPickerSlider::keyPressEvent(QKeyEvent *event)
{
    // Accepted before the key is known, so arrows across the slider's axis do nothing and do not
    // reach the parent either.
    event->accept();
    const bool vertical = m_orientation == Qt::Vertical;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (vertical)
            changeValueWithStepUp(event->key() == Qt::Key_Up);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!vertical)
            changeValueWithStepUp(event->key() == Qt::Key_Right);
        return;
    case Qt::Key_Tab: focusNextChild(); return;
    case Qt::Key_Backtab: focusPreviousChild(); return;
    default: return; // other keys are swallowed, not passed on
    }
}

void QMColorPickerSlider::wheelEvent(QWheelEvent *event)
{
    // False also covers Shift with Command, where the slider has taken focus and the event but the
    // value must stay.
    if (!QMCommandScroll::take(this, event))
        return;
    const unsigned flags = QMMagnetController::currentModifierFlags();
    // A wheel notch (120) is a delta of one line.
    const double divisor = flags & QMMagnetController::OptionKey ? 100 : 1;
    const QPoint angle = event->angleDelta();
    // Divided as a real number, so a fine wheel reporting 15 moves the value by 0.125 instead of
    // being rounded away; with Option one notch moves it by 0.01.
    const double delta = (m_orientation == Qt::Vertical ? angle.y() : angle.x()) / 120.0;
    setValue(m_value + delta / divisor);
    emit valueChanged(this);
}

void QMColorPickerSlider::focusInEvent(QFocusEvent *event)
{
    QMControlView::focusInEvent(event);
    update();
}

void QMColorPickerSlider::focusOutEvent(QFocusEvent *event)
{
    QMControlView::focusOutEvent(event);
    update();
}
