/*
 * Draws the eyedropper's picture from the capture, screen rectangle and scale last given to
 * setCapture. The layout is a chain: the view's centre places the crosshair, the crosshair places
 * the lens and the lens places the spot. drawControl paints the rings and the line between them
 * first, then the enlarged capture, and the frame last. pixelColor reads the image directly, not
 * the drawing, so pickedPixel and the image offset in drawControl must be changed together.
 */
#include "ui/inspectors/QMMagnifierView.h"

#include <algorithm>
#include <cmath>

#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace {

constexpr double kLensDiameter = 104;
// The lens centre lies 90 points from the pointer along the diagonal down and to the right.
constexpr double kLensOffset = 63.63961030678927;

qm::Rect grown(const qm::Rect &rect, double by)
{
    return rect.insetBy(-by, -by);
}

} // namespace

QMMagnifierView::QMMagnifierView(QWidget *parent) : QMControlView(parent) {}

void QMMagnifierView::setCapture(const QImage &captured, const qm::Rect &screenInView, double scale)
{
    m_captured = captured;
    m_screen = screenInView;
    // Drawing divides by the scale, so zero and negative values become 1.
    m_scale = scale > 0 ? scale : 1;
    update();
}

void QMMagnifierView::setShowCentralPickerRectOnly(bool only, const qm::Color &picked)
{
    m_showCentralPickerRectOnly = only;
    m_picked = picked;
    // repaint() paints at once, so the new picture is drawn before the caller goes on.
    repaint();
}

// The extra 1 / scale moves the centre by half a device pixel: at scale 1 in a view 288 wide, the
// circle starts at 140, is 9 wide and is centred on 144.5.
qm::Rect QMMagnifierView::crosshairRect() const
{
    const double k = 1 / m_scale;
    return {width() / 2.0 - 4, height() / 2.0 - 4, 8 + k, 8 + k};
}

// Clamps to the screen's left and bottom edges first, then to the right and top ones, which win if
// the screen is smaller than the lens. From a centre of 144.5 without clamping, x is 144.5 - 52 +
// 63.64 = 156.14, rounded to 156, and y is 28.86, rounded to 29.
qm::Rect QMMagnifierView::lensRect() const
{
    const qm::Rect c = crosshairRect();
    const double cx = c.origin.x + c.size.width / 2, cy = c.origin.y + c.size.height / 2;
    const double maxX = m_screen.origin.x + m_screen.size.width, maxY = m_screen.origin.y + m_screen.size.height;
    const double x = std::round(std::min(maxX - kLensDiameter, std::max(cx - 52 + kLensOffset, m_screen.origin.x)));
    const double y = std::round(std::min(maxY - kLensDiameter, std::max(cy - 52 - kLensOffset, m_screen.origin.y)));
    return {x, y, kLensDiameter, kLensDiameter};
}

qm::Point QMMagnifierView::spotOrigin() const
{
    const qm::Rect lens = lensRect();
    return {lens.origin.x + lens.size.width / 2, lens.origin.y + lens.size.height / 2};
}

qm::Rect QMMagnifierView::spotRect() const
{
    const qm::Point o = spotOrigin();
    return {o.x - 4.5, o.y - 4.5, 10, 10};
}

QPoint QMMagnifierView::pickedPixel(double scale)
{
    // Gives (16, 15) at scale 1 and (32, 31) at scale 2.
    return {int(16 * scale), int(16 * scale - 1)};
}

qm::Color QMMagnifierView::pixelColor(const QImage &captured, double scale)
{
    const QPoint p = pickedPixel(scale);
    // A null or too small image yields opaque black instead of an out-of-range read.
    if (!captured.valid(p))
        return qm::Color::rgb(0, 0, 0, 1, qm::ColorSpace::DeviceRGB);
    const QRgb pixel = captured.pixel(p);
    return qm::Color::rgb(qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0, 1, qm::ColorSpace::DeviceRGB);
}

void QMMagnifierView::drawMagnifier(qm::DrawingContext &context) const
{
    const qm::Color ring = qm::Color::white(0.2, 1, qm::ColorSpace::DeviceWhite);
    const qm::Rect c = crosshairRect();
    const qm::Point cc{c.origin.x + c.size.width / 2, c.origin.y + c.size.height / 2};
    const double x0 = c.origin.x, y0 = c.origin.y, d = c.size.width;
    qm::BezierPath ticks;
    ticks.moveTo({x0 - 3, cc.y});
    ticks.lineTo({x0 + 3, cc.y});
    ticks.moveTo({x0 + d - 3, cc.y});
    ticks.lineTo({x0 + d + 3, cc.y});
    ticks.moveTo({cc.x, y0 + d - 3});
    ticks.lineTo({cc.x, y0 + d + 3});
    ticks.moveTo({cc.x, y0 + 3});
    ticks.lineTo({cc.x, y0 - 3});
    context.setStrokeColor(ring);
    context.setLineWidth(1 / m_scale);
    context.strokePath(ticks);

    const qm::Rect lens = lensRect();
    const qm::Point lc = spotOrigin();
    qm::BezierPath link;
    link.moveTo(lc);
    link.lineTo(cc);
    // Under the even-odd rule a point inside one circle is enclosed twice, by it and by the
    // bounds, and is clipped away, so the link stops at the circles' edges.
    const auto outside = [&](double by) {
        qm::BezierPath path = qm::BezierPath::rect(bounds());
        path.append(qm::BezierPath::oval(grown(c, by)));
        path.append(qm::BezierPath::oval(grown(lens, by)));
        return path;
    };

    context.saveGState();
    context.setAlpha(0.4);
    // The layer applies the 0.4 alpha to the finished halo as a whole; without it, overlapping
    // strokes would come out brighter.
    context.beginTransparencyLayer();
    context.setStrokeColor(qm::Color::rgb(1, 1, 1));
    context.setLineWidth(2);
    context.strokePath(qm::BezierPath::oval(grown(c, 0.5)));
    context.setLineWidth(4);
    context.strokePath(qm::BezierPath::oval(grown(lens, 0.5)));
    context.clipToPath(outside(0.5), qm::WindingRule::EvenOdd);
    context.setLineWidth(2);
    context.strokePath(link);
    context.endTransparencyLayer();
    context.restoreGState();

    context.saveGState();
    context.setStrokeColor(ring);
    context.setLineWidth(4);
    // Both circles are stroked before the clip is set, because it would cut off the inner half of
    // their lines.
    context.strokePath(qm::BezierPath::oval(lens));
    context.setLineWidth(2);
    context.strokePath(qm::BezierPath::oval(c));
    context.clipToPath(outside(0), qm::WindingRule::EvenOdd);
    context.setStrokeColor(qm::Color::rgb(0, 0, 0));
    context.setLineWidth(1);
    context.strokePath(link);
    context.restoreGState();
}

void QMMagnifierView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    context.clearRect(bounds());
    const qm::Rect spot = spotRect();
    const qm::Point o = spotOrigin();
    if (!m_showCentralPickerRectOnly) {
        drawMagnifier(context);
        // Every captured pixel becomes a 9-point square: 32 × s pixels over 288 points.
        const double side = 288;
        // At scale 1 a pixel is 9 points wide and column 16 begins at o.x - 148.5 + 144 = o.x -
        // 4.5, the frame's left edge.
        const double dx = m_scale == 1 ? 0 : 1 / m_scale;
        const qm::Rect imageRect(o.x - side / 2 - 4.5 + dx, o.y - side / 2 - 4.5 + 1 / m_scale, side, side);
        const qm::Rect lens(std::round(o.x - 50.5), std::round(o.y - 50.5), 101, 101);
        context.saveGState();
        context.clipToPath(qm::BezierPath::oval(grown(lens, 0.5)));
        // Keeps the enlarged pixels as hard squares instead of blurring them together.
        context.setShouldInterpolate(false);
        context.setFillColor(qm::Color::white(0.333));
        context.fillRect(imageRect);
        if (!m_captured.isNull())
            context.drawImage(imageRect, qm::imageFromQImage(m_captured));
        context.restoreGState();
    }
    context.setStrokeColor(qm::Color::white(0.333));
    context.setLineWidth(1);
    context.strokeRect(spot);
    if (m_showCentralPickerRectOnly) {
        context.setFillColor(m_picked.convertedTo(qm::ColorSpace::GenericRGB));
        context.fillRect(spot);
    }
    context.setStrokeColor(qm::Color::white(0.5));
    context.strokeRect(grown(spot, 1));
}
