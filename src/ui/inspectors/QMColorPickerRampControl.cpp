/*
 * Draws a two-dimensional colour field and turns mouse, key and wheel input into two of the three
 * values hue, saturation and brightness. The setters clamp, store and ask for a repaint but never
 * notify; the input handlers call them and then notify the delegate once, so a host can set values
 * without hearing its own change back. The picture is a cache shared by both modes, with validity
 * flags that the setters clear and the next regeneration sets.
 */
#include "ui/inspectors/QMColorPickerRampControl.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "artwork/QMIcons.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "ui/inspectors/QMCommandScroll.h"

namespace {

double clampedUnit(double value)
{
    // A NaN fails both comparisons inside std::clamp and would come out unchanged, so it is caught
    // first.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

// Picks one of six 60-degree sectors, then scales by the chroma and lifts all channels by m. For
// hue 90, saturation 0.5, value 1: h is 1.5 and x 0.5, giving (0.5, 1, 0); chroma and m are both
// 0.5, so the result is (0.75, 1, 0.5).
void QMHSVToRGB(double *red, double *green, double *blue, float hue, float saturation, double value)
{
    const double h = hue / 60.0;
    const float x = 1.0f - std::fabs(std::fmod(float(h), 2.0f) - 1.0f);
    float r, g, b;
    if (h < 1) {
        r = 1, g = x, b = 0;
    } else if (h < 2) {
        r = x, g = 1, b = 0;
    } else if (h < 3) {
        r = 0, g = 1, b = x;
    } else if (h < 4) {
        r = 0, g = x, b = 1;
    } else if (h < 5) {
        r = x, g = 0, b = 1;
    } else {
        r = 1, g = 0, b = x;
    }
    const float chroma = float(saturation * value);
    const float m = float(value - chroma);
    *red = double(r) * chroma + m;
    *green = double(g) * chroma + m;
    *blue = double(b) * chroma + m;
}

QMColorPickerRampControl::QMColorPickerRampControl(QWidget *parent)
    : QMControlView(parent), m_rampImage(kRampSide, kRampSide, QImage::Format_RGB888)
{
    setFocusPolicy(Qt::StrongFocus);
    m_rampImage.fill(Qt::black);
}

double QMColorPickerRampControl::pickerMargin()
{
    // The 6 equals half the 12-unit spot of spotRect, so a spot centred on the edge of the inner
    // area still fits; change the two together.
    return QMStyle::pickerRingShadow().blurRadius + 6 + 2;
}

qm::Rect QMColorPickerRampControl::innerBounds() const
{
    const double margin = pickerMargin();
    return bounds().insetBy(margin, margin);
}

void QMColorPickerRampControl::setHue(double hue)
{
    hue = clampedUnit(hue);
    if (std::fabs(hue - m_hue) >= 0.001)
        m_validForHue = false;
    m_hue = hue;
    update();
}

void QMColorPickerRampControl::setSaturation(double saturation)
{
    m_saturation = clampedUnit(saturation);
    update();
}

void QMColorPickerRampControl::setBrightness(double brightness)
{
    brightness = clampedUnit(brightness);
    if (std::fabs(brightness - m_brightness) >= 0.001)
        m_validForBrightness = false;
    m_brightness = brightness;
    update();
}

void QMColorPickerRampControl::setMode(unsigned mode)
{
    m_mode = mode;
    // Both modes draw into the same image, so a flag left set from an earlier visit to a mode
    // would show the other mode's pixels.
    m_validForHue = m_validForBrightness = false;
    regenerateRampImageIfNeeded();
    update();
}

double QMColorPickerRampControl::changeValue()
{
    // Option is tested first, so it wins when Shift is held too.
    const unsigned flags = QMMagnetController::currentModifierFlags();
    if (flags & QMMagnetController::OptionKey)
        return 0.001;
    if (flags & QMMagnetController::ShiftKey)
        return 0.1;
    return 0.01;
}

qm::Point QMColorPickerRampControl::positionInsideRamp(qm::Point viewPoint) const
{
    // The result counts from the corner of the inner area, so with a margin of 10 an x of 5 gives
    // 0 and 138 gives 128. The std::max keeps the upper limit from going below the lower one,
    // which std::clamp does not allow, when the view is smaller than its margins.
    const double margin = pickerMargin();
    const qm::Rect inner = innerBounds();
    return {std::clamp(viewPoint.x - margin, 0.0, std::max(inner.size.width, 0.0)),
            std::clamp(viewPoint.y - margin, 0.0, std::max(inner.size.height, 0.0))};
}

void QMColorPickerRampControl::fillRampImage(QImage &image, unsigned mode, double hue)
{
    if (mode == 1) {
        // Integer arithmetic only: one multiplication and division per column and channel.
        const qm::Color pure = qm::Color::hsb(hue, 1, 1);
        // How far each channel falls from white at the left column to the pure hue at the right.
        // For pure red this is {0, 255, 255}, so column 128 starts from {255, 127, 127}.
        const int d[3] = {int((1 - pure.red) * 255), int((1 - pure.green) * 255), int((1 - pure.blue) * 255)};
        for (int i = 0; i < kRampSide; ++i) {
            const int top[3] = {255 - i * d[0] / 255, 255 - i * d[1] / 255, 255 - i * d[2] / 255};
            for (int k = 0; k < kRampSide; ++k) {
                uchar *pixel = image.scanLine(k) + 3 * i;
                // Row 0 is the brightest and row 255 black. Dividing by 256 makes the highest byte
                // 254, and 127 in the top row becomes 126.
                for (int c = 0; c < 3; ++c)
                    pixel[c] = uchar(top[c] * (255 - k) / 256);
            }
        }
    } else if (mode == 0) {
        for (int k = 0; k < kRampSide; ++k) {
            uchar *row = image.scanLine(k);
            const float saturation = float(255 - k) / 255.0f;
            for (int c = 0; c < kRampSide; ++c) {
                double r, g, b;
                // Column 0 is hue 0, column 85 is 120 degrees and column 255 is 360, so both ends
                // are red. Saturation runs from 1 in the top row to 0, white, in the bottom one.
                QMHSVToRGB(&r, &g, &b, float(c * 360.0 / 255.0), saturation, 1.0);
                row[3 * c] = uchar(r * 255);
                row[3 * c + 1] = uchar(g * 255);
                row[3 * c + 2] = uchar(b * 255);
            }
        }
    }
}

void QMColorPickerRampControl::regenerateRampImageIfNeeded()
{
    if (m_rampImage.isNull())
        return;
    if (m_mode == 1 && !m_validForHue) {
        fillRampImage(m_rampImage, 1, m_hue);
        m_validForHue = true;
    } else if (m_mode == 0 && !m_validForBrightness) {
        fillRampImage(m_rampImage, 0, m_hue);
        m_validForBrightness = true;
    }
}

qm::Rect QMColorPickerRampControl::spotRect() const
{
    const double margin = pickerMargin();
    const qm::Rect inner = innerBounds();
    qm::Point origin;
    // The spot's centre is the margin plus the value times the inner size; subtracting 6 gives its
    // corner. With a margin of 10, a width of 256 and a saturation of 0.5, the centre is 138 and
    // the corner 132.
    if (m_mode == 1)
        origin = {m_saturation * inner.size.width + margin - 6, m_brightness * inner.size.height + margin - 6};
    else if (m_mode == 0)
        origin = {m_hue * inner.size.width + margin - 6, m_saturation * inner.size.height + margin - 6};
    return {origin.x, origin.y, 12, 12};
}

void QMColorPickerRampControl::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    // Painting is const but the picture is filled lazily, so several setter calls before a repaint
    // cost one fill.
    const_cast<QMColorPickerRampControl *>(this)->regenerateRampImageIfNeeded();
    const qm::Rect inner = innerBounds();
    QMIcons::drawPlainControlBackground(context, qm::Rect(inner.origin.x - 2, inner.origin.y - 3,
                                                          inner.size.width + 5, inner.size.height + 5));
    // The correction gives a separate image; the cached one stays uncorrected and can be reused at
    // the next paint.
    const QImage shown = m_delegate ? m_delegate->correctImage(m_rampImage) : m_rampImage;
    context.drawImage(inner, qm::imageFromQImage(shown));

    const qm::BezierPath spot = qm::BezierPath::oval(spotRect());
    context.saveGState();
    // Mode 0 shows its picture at full brightness, so the spot is filled at brightness 1 to match
    // what lies under it.
    context.setFillColor(qm::Color::hsb(m_hue, m_saturation, m_mode == 0 ? 1 : m_brightness)
                             .convertedTo(qm::ColorSpace::DeviceRGB));
    context.fillPath(spot);
    // Set after the fill, so that only the ring casts the shadow.
    context.setShadow(QMStyle::pickerRingShadow());
    context.setStrokeColor(qm::Color::rgb(1, 1, 1));
    context.setLineWidth(spotRingWidth());
    context.strokePath(spot);
    context.restoreGState();
}

void QMColorPickerRampControl::notifyDelegate()
{
    if (m_delegate)
        m_delegate->controlValueDidChange(this);
}

void QMColorPickerRampControl::takeMousePosition(QPointF widgetPoint)
{
    const qm::Rect inner = innerBounds();
    // Qt counts y downwards, the ramp upwards. In a view 276 high with a margin of 10, a click at
    // y 10 becomes 266, then 256 inside the ramp, which is the full value 1.
    const qm::Point p = positionInsideRamp({widgetPoint.x(), height() - widgetPoint.y()});
    const double x = inner.size.width > 0 ? p.x / inner.size.width : 0;
    const double y = inner.size.height > 0 ? p.y / inner.size.height : 0;
    if (m_mode == 1) {
        setBrightness(y);
        setSaturation(x);
    } else if (m_mode == 0) {
        setSaturation(y);
        setHue(x);
    }
    // Sent after both values are set, so the delegate never sees one new and one old.
    notifyDelegate();
}

void QMColorPickerRampControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QMControlView::mousePressEvent(event);
    setCursor(Qt::BlankCursor);
    m_tracking = true;
    takeMousePosition(event->position());
}

void QMColorPickerRampControl::mouseMoveEvent(QMouseEvent *event)
{
    // Positions outside the ramp are clamped, so a drag past the edge keeps the spot on the
    // border.
    if (m_tracking)
        takeMousePosition(event->position());
}

void QMColorPickerRampControl::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag does not end it.
    if (event->button() == Qt::LeftButton && m_tracking) {
        m_tracking = false;
        unsetCursor();
    }
}

void QMColorPickerRampControl::keyPressEvent(QKeyEvent *event)
{
    const double step = changeValue();
    // Left and right move along the horizontal axis, down and up along the vertical one.
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Down: dy = -step; break;
    case Qt::Key_Up: dy = step; break;
    default: QMControlView::keyPressEvent(event); return;
    }
    if (m_mode == 1) {
        // The setters clamp, so steps stop at the ends and hue does not wrap: 0.995 plus 0.01
        // gives 1.
        setSaturation(m_saturation + dx);
        setBrightness(m_brightness + dy);
    } else if (m_mode == 0) {
        setHue(m_hue + dx);
        setSaturation(m_saturation + dy);
    }
    notifyDelegate();
}

void QMColorPickerRampControl::wheelEvent(QWheelEvent *event)
{
    if (!QMCommandScroll::take(this, event))
        return;
    const double step = changeValue();
    const QPoint delta = event->angleDelta();
    // Only the direction counts, not the distance: a delta of 15 or 120 moves the value by one
    // step.
    const auto sign = [](int d) { return d >= 0 ? 1.0 : -1.0; };
    if (delta.y() != 0) {
        if (m_mode == 1)
            setBrightness(m_brightness + step * sign(delta.y()));
        else if (m_mode == 0)
            setSaturation(m_saturation + step * sign(delta.y()));
    }
    if (delta.x() != 0) {
        if (m_mode == 1)
            setSaturation(m_saturation - step * sign(delta.x()));
        else if (m_mode == 0)
            setHue(m_hue - step * sign(delta.x()));
    }
    notifyDelegate();
}

void QMColorPickerRampControl::focusInEvent(QFocusEvent *event)
{
    QMControlView::focusInEvent(event);
    // The ring is wider with focus, so a focus change needs a repaint.
    update();
}

void QMColorPickerRampControl::focusOutEvent(QFocusEvent *event)
{
    QMControlView::focusOutEvent(event);
    update();
}
