/*
 * Turns pointer positions into a bounded, snapped or endlessly turning value and paints the knob
 * that shows it. Press, move and release each convert the event to view coordinates and hand it to
 * track(), which works out a value and passes it to setValue(), the one place where the value is
 * stored and announced. For the linear kinds track() and knobRect() are inverse mappings, so a
 * change to one needs the same change in the other. m_highlighted serves both as the pressed look
 * and as the sign that a drag is under way.
 */
#include "ui/controls/QMSlider.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "foundation/BezierPathInnerShadow.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMPointerLocation.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

namespace {
// Used for the knob's length in knobRect() and for the travel in track(); both must agree or the
// knob drifts from the pointer.
constexpr double kSliderKnobSize = 15;
}

QMSlider::QMSlider(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    QMControlDrawing::installLivePointer();
    // With this range the value of a dial is its angle in degrees; setRange() can map the turn
    // onto other numbers.
    if (kind == Circular) {
        m_min = 0;
        m_max = 360;
    }
}

QSize QMSlider::sizeHint() const
{
    switch (m_kind) {
    case Horizontal:
        return {120, 21};
    case Vertical:
        return {21, 120};
    case Circular:
        break;
    }
    return {32, 32};
}

// Program calls and drags both come through here, so valueChanged is sent for either.
void QMSlider::setValue(double value)
{
    // The bounds are sorted because std::clamp needs low before high, while setRange() accepts a
    // reversed range such as 10 to 0. An infinite slider skips the clamp so that it can count past
    // a turn.
    if (!m_infinite)
        value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    // An unchanged value stops here, so a listener that writes the same value back starts no loop
    // of signals.
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
}

// Setting the current value again pulls it into the new range; valueChanged follows only if that
// moves it.
void QMSlider::setRange(double min, double max)
{
    m_min = min;
    m_max = max;
    setValue(m_value);
}

double QMSlider::nearestTickMarkValue(double value) const
{
    if (m_tickMarks <= 0)
        return value;
    if (m_tickMarks == 1)
        return (m_min + m_max) / 2;
    // The marks include both ends, hence one gap fewer than marks: 5 marks over 0 to 1 lie 0.25
    // apart, and 0.6 gives round(2.4) = 2, so 0.5.
    const double step = (m_max - m_min) / (m_tickMarks - 1);
    // Equal bounds give a zero step, which must not reach the division below.
    if (!(step != 0))
        return m_min;
    const double index = std::clamp(std::round((value - m_min) / step), 0.0, double(m_tickMarks - 1));
    return m_min + index * step;
}

double QMSlider::closestTickMarkValueToValue(double value)
{
    // Returns before the pointer position is stored, so Option leaves no trace in this mode.
    if (m_disallowOptionTickmarks)
        return nearestTickMarkValue(value);
    const qm::Point position = QMPointerLocation::current();
    const bool option = QMMagnetController::currentModifierFlags() & QMMagnetController::OptionKey;
    if (!option && !(position == m_lastMousePosition))
        return nearestTickMarkValue(value);
    // Stored only when a value passes unsnapped. A later call without Option at this same position
    // then passes too, and the first movement brings snapping back.
    m_lastMousePosition = position;
    return value;
}

// Places the new angle in the old one's turn and in the turns before and after, then takes the
// closest. From 350 to 10 the candidates are -350, 10 and 370, and 370 wins at a distance of 20.
// On a tie the same turn is kept.
double QMSlider::infiniteAngleForOldAngle(double oldAngle, double newAngle)
{
    if (newAngle < 0)
        newAngle += 360;
    // floor rounds towards minus infinity, so negative angles find their turn as well: -10 belongs
    // to the turn that starts at -360.
    const double base = 360 * std::floor(oldAngle / 360);
    const double below = base - 360 + newAngle, above = base + 360 + newAngle, same = base + newAngle;
    const double dBelow = std::fabs(below - oldAngle), dAbove = std::fabs(above - oldAngle),
                 dSame = std::fabs(same - oldAngle);
    if (dBelow < dAbove && dBelow < dSame)
        return below;
    if (dAbove < dBelow && dAbove < dSame)
        return above;
    return same;
}

double QMSlider::angleOfPoint(qm::Point point) const
{
    const double dx = point.x - width() / 2.0, dy = point.y - height() / 2.0;
    // atan2 gives -180 to 180, so the result runs from -90 to 270; callers add 360 to a negative
    // one.
    double angle = std::atan2(dy, dx) * 180 / M_PI + 90;
    if (QMMagnetController::currentModifierFlags() & QMMagnetController::ShiftKey)
        angle = std::round(angle / 45) * 45;
    return angle;
}

qm::Rect QMSlider::knobRect() const
{
    const double w = width(), h = height();
    const double span = m_max - m_min;
    // Dividing by the signed span keeps a reversed range working, and an empty range puts the knob
    // at the start.
    const double fraction = span != 0 ? std::clamp((m_value - m_min) / span, 0.0, 1.0) : 0;
    if (m_kind == Horizontal)
        return {fraction * (w - kSliderKnobSize), std::floor((h - kSliderKnobSize) / 2), kSliderKnobSize, kSliderKnobSize};
    // Vertical: the minimum at the bottom.
    return {0, fraction * (h - kSliderKnobSize), w, kSliderKnobSize};
}

void QMSlider::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect bounds(0, 0, width(), height());
    const bool enabled = isEnabled();
    if (m_kind == Circular) {
        QMControlDrawing::beginEnabledLayer(c, enabled);
        QMStylebook::drawCircularSlider(c, bounds.offsetBy(5, 4), m_highlighted, -m_value);
        QMControlDrawing::endEnabledLayer(c);
        return;
    }
    const qm::Rect knob = knobRect();
    if (m_kind == Horizontal) {
        // Drawn before the enabled layer opens, so the disabled look applies to the knob and not
        // to the track.
        QMStylebook::drawSliderTrack(c, bounds);
        QMControlDrawing::beginEnabledLayer(c, enabled);
        QMStylebook::drawSliderKnob(c, knob.offsetBy(0, -1), m_highlighted);
        QMControlDrawing::endEnabledLayer(c);
        return;
    }
    // Vertical bar: a slot 5 wide beside where the marks would be.
    double barX = 5.5;
    if (hasTickMarks())
        barX = m_tickMarkPosition == TickMarksLeft ? 10.5 : 2.5;
    // Without marks the slot's middle is 5.5 + 2.5 = 8, the same as that of the round knob drawn
    // below (1.5 + 6.5).
    const qm::Rect bar(barX, 1, 5, bounds.height() - 2);
    const qm::BezierPath barPath = qm::BezierPath::roundedRect(bar, 3, 3);
    QMArtworkDrawing::fill(c, barPath, QMStyle::textFieldBkgColor());
    QMArtworkDrawing::drawInnerShadow(c, barPath, QMStyle::controlButtonShadow());
    QMArtworkDrawing::stroke(c, barPath, QMStyle::controlBorder());

    QMControlDrawing::beginEnabledLayer(c, enabled);
    qm::BezierPath outline;
    if (hasTickMarks()) {
        // The pointer shape, y down in its own terms; mirrored to point left for marks on the left.
        std::vector<qm::Point> points{{1.5, 1.5}, {0.5, 2.5}, {0.5, 11.5}, {1.5, 12.5}, {7.5, 12.5}, {13.5, 6.5}, {7.5, 1.5}};
        for (size_t i = 0; i < points.size(); ++i) {
            qm::Point p = points[i];
            if (m_tickMarkPosition == TickMarksLeft)
                p.x = knob.width() + 3 - p.x;
            p.y = knob.maxY() - p.y;
            i == 0 ? outline.moveTo(p) : outline.lineTo(p);
        }
        outline.closePath();
    } else {
        outline = qm::BezierPath::oval({1.5, knob.maxY() - 14.5, 13, 13});
    }
    c.saveGState();
    if (!m_highlighted)
        QMArtworkDrawing::fillWithShadow(c, outline, QMStyle::sliderKnobShadow().color, QMStyle::sliderKnobShadow());
    QMArtworkDrawing::fillWithGradient(c, outline, QMStyle::buttonGradient(), 90);
    QMArtworkDrawing::drawInnerShadow(c, outline, QMStyle::highlightInnerShadow());
    c.restoreGState();
    QMArtworkDrawing::stroke(c, outline, QMStyle::controlBorder());
    if (m_highlighted)
        QMControlDrawing::darkenPressed(c, knob);
    QMControlDrawing::endEnabledLayer(c);
}

void QMSlider::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}

void QMSlider::track(qm::Point p)
{
    if (m_kind == Circular) {
        const double angle = angleOfPoint(p);
        // Here the value itself is the angle in degrees and the range plays no part.
        if (m_infinite) {
            setValue(infiniteAngleForOldAngle(m_value, angle));
        } else {
            const double a = angle < 0 ? angle + 360 : angle;
            // A full turn covers the range: 270 degrees on a range of 0 to 100 gives 75.
            setValue(m_min + a / 360 * (m_max - m_min));
        }
        return;
    }
    // Half a knob is taken off so that the knob's centre goes to the pointer: at width 120, x = 60
    // gives 52.5 / 105 = 0.5. The lower limit of 1 keeps the divisor positive when the widget is
    // no longer than the knob.
    double fraction;
    if (m_kind == Horizontal)
        fraction = (p.x - kSliderKnobSize / 2) / std::max(1.0, width() - kSliderKnobSize);
    else
        fraction = (p.y - kSliderKnobSize / 2) / std::max(1.0, height() - kSliderKnobSize);
    double value = m_min + std::clamp(fraction, 0.0, 1.0) * (m_max - m_min);
    if (hasTickMarks() && m_stopsOnTickMarks)
        value = closestTickMarkValueToValue(value);
    setValue(value);
}

void QMSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Set before track() so that listeners to valueChanged already find isHighlighted() true.
    m_highlighted = true;
    track(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false));
    // setValue() repaints only on a change, but the pressed look must appear in any case.
    update();
}

void QMSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_highlighted)
        track(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false));
}

void QMSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_highlighted)
        return;
    // The closing step at mouse up: with Option released but the pointer unmoved, the value stays.
    track(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false));
    m_highlighted = false;
    update();
}
