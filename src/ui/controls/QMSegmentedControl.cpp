/*
 * Lays out, draws and tracks a row of segments inside one shared bezel. Drawing and hit testing
 * both take their rectangles from frameForSegment, so what is seen and what is clicked agree. A
 * left press only sets m_highlighted, and the release decides which segment is selected and emits
 * the signal. Each segment's interior comes from the first source that reports it has drawn.
 */
#include "ui/controls/QMSegmentedControl.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMSegmentedCellImageProvider.h"

QMSegmentedControl::QMSegmentedControl(QWidget *parent) : QMControlView(parent)
{
    setMouseTracking(true);
}

void QMSegmentedControl::setSegments(std::vector<Segment> segments)
{
    m_segments = std::move(segments);
    updateGeometry();
    update();
}

void QMSegmentedControl::setSelectedSegment(int index)
{
    // An index that matches no segment, such as -1, clears the selection. No signal is sent from
    // here; the mouse release emits it separately.
    for (int i = 0; i < segmentCount(); ++i)
        m_segments[size_t(i)].selected = i == index;
    update();
}

int QMSegmentedControl::selectedSegment() const
{
    // setSegments can bring in several selected segments; the lowest index is the answer then.
    for (int i = 0; i < segmentCount(); ++i)
        if (m_segments[size_t(i)].selected)
            return i;
    return -1;
}

void QMSegmentedControl::setImageProvider(std::shared_ptr<QMSegmentedCellImageProvider> provider)
{
    m_imageProvider = std::move(provider);
    update();
}

double QMSegmentedControl::widthOfBoundingBoxForSegment(int index) const
{
    if (index < 0 || index >= segmentCount())
        return 0;
    const double w = m_segments[size_t(index)].width;
    // Three segments of width 30 take 34, 31 and 33, which makes 98. A lone segment counts as the
    // first and gets 4 extra, because this test comes first.
    if (index == 0)
        return w + 4;
    if (index == segmentCount() - 1)
        return w + 3;
    return w + 1;
}

qm::Rect QMSegmentedControl::frameForSegment(int index, const qm::Rect &frame) const
{
    // The left edge is the sum of the boxes before it: with widths of 30, segment 2 starts at 34 +
    // 31 = 65.
    double x = frame.minX();
    for (int i = 0; i < index && i < segmentCount(); ++i)
        x += widthOfBoundingBoxForSegment(i);
    return {x, frame.minY(), widthOfBoundingBoxForSegment(index), frame.height()};
}

int QMSegmentedControl::segmentAtPoint(qm::Point point) const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (frameForSegment(i, bounds()).contains(point))
            return i;
    return -1;
}

QSize QMSegmentedControl::sizeHint() const
{
    double w = 0;
    for (int i = 0; i < segmentCount(); ++i)
        w += widthOfBoundingBoxForSegment(i);
    // Rounding up keeps a fractional total from cutting off the last segment.
    return {int(std::ceil(w)), 24};
}

void QMSegmentedControl::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect frame = bounds();
    // A 98 by 24 frame gives x 0.5 to 97.5 and y 1.5 to 20.5.
    const qm::Rect outer = frame.insetBy(0.5, 2.5).offsetBy(0, -1);
    const qm::BezierPath outerPath = qm::BezierPath::roundedRect(outer, 3, 3);
    c.saveGState();
    // A disabled control is drawn faded, as one layer, like the other segment cells.
    c.setAlpha(isEnabled() ? 1.0 : 0.6);
    c.beginTransparencyLayer();
    QMArtworkDrawing::fillWithGradient(c, outerPath, QMStylebook::inspectorButtonGradient(), 90);
    QMArtworkDrawing::stroke(c, outerPath, QMStylebook::borderColor());
    // Keeps the segments' square fills off the border and out of the rounded corners. It stays in
    // force until restoreGState.
    c.clipToPath(qm::BezierPath::roundedRect(outer.insetBy(0.5, 0.5), 2.5, 2.5));
    for (int i = 0; i < segmentCount(); ++i)
        drawSegment(c, i, frame);
    c.endTransparencyLayer();
    c.restoreGState();
}

void QMSegmentedControl::drawSegment(qm::DrawingContext &c, int index, const qm::Rect &frame) const
{
    const qm::Rect s = frameForSegment(index, frame);
    // This has the same vertical span as the bezel. The half-unit shift puts the first divider at
    // x 34.5 when the box is 34 wide.
    const qm::Rect r = s.insetBy(0, 2.5).offsetBy(0.5, -1);
    drawInteriorForSegment(c, index, r);
    // The tint follows the pointer during a press, so it shows which segment a release would
    // select.
    if (m_highlighted && s.contains(QMControlDrawing::pointerInView(this, false)))
        QMArtworkDrawing::fill(c, qm::BezierPath::rect(r), qm::Color::rgb(0, 0, 0, 0.07));
    if (m_segments[size_t(index)].selected)
        QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect(r, 0, 2.5), qm::Color::rgb(0, 0, 0, 0.2));
    // The last segment needs no divider, as the bezel's own border closes it.
    if (index != segmentCount() - 1)
        QMArtworkDrawing::strokeLine(c, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, QMStylebook::borderColor());
}

void QMSegmentedControl::drawInteriorForSegment(qm::DrawingContext &c, int index, const qm::Rect &rect) const
{
    if (drawProvidedImageForSegment(c, index, rect) || drawImageForSegment(c, index, rect))
        return;
    drawTitleForSegment(c, index, rect);
}

bool QMSegmentedControl::drawProvidedImageForSegment(qm::DrawingContext &c, int index, const qm::Rect &rect) const
{
    // Having a provider is enough to answer true: even if it paints nothing for this segment, the
    // image and the label are not tried.
    if (!m_imageProvider)
        return false;
    c.saveGState();
    m_imageProvider->drawImageForSegment(c, index, m_segments[size_t(index)].selected, rect);
    c.restoreGState();
    return true;
}

bool QMSegmentedControl::drawImageForSegment(qm::DrawingContext &c, int index, const qm::Rect &rect) const
{
    const qm::Image &image = m_segments[size_t(index)].image;
    if (image.isNull())
        return false;
    // Pixels divided by scale give the drawn size, so 40 pixels at scale 2 take 20 units, centred
    // in the segment.
    const double w = image.pixelsWide() / image.scale(), h = image.pixelsHigh() / image.scale();
    c.saveGState();
    // SourceAtop paints only where the layer already has content, so the image cannot show outside
    // the bezel.
    c.setBlendMode(qm::BlendMode::SourceAtop);
    c.drawImage({rect.midX() - w / 2, rect.midY() - h / 2, w, h}, image);
    c.restoreGState();
    return true;
}

bool QMSegmentedControl::drawTitleForSegment(qm::DrawingContext &c, int index, const qm::Rect &rect) const
{
    const Segment &segment = m_segments[size_t(index)];
    if (segment.label.isEmpty())
        return false;
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = segment.selected ? QMStylebook::staticTextColor() : qm::Color::rgb(0, 0, 0);
    qm::TextAttributes attributes;
    attributes.font = style.font;
    const qm::TextLayout layout(qm::AttributedString(segment.label, attributes));
    const qm::Rect used = layout.usedRect();
    double x = rect.minX() + (rect.width() - used.width()) / 2;
    // The limit is in the control's coordinates, not the segment's. A label 40 wide in a first
    // segment 34 wide would start at 0.5 - 3 = -2.5 and is moved to 3.
    if (x < 3)
        x = 3;
    const double y = rect.minY() + (rect.height() - used.height()) / 2;
    QMArtworkDrawing::drawTextFromTop(c, segment.label, {x, y, used.width() + 1, used.height()}, style);
    return true;
}

void QMSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_highlighted = true;
    update();
}

void QMSegmentedControl::mouseMoveEvent(QMouseEvent *)
{
    if (m_highlighted)
        update();
}

void QMSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_highlighted || event->button() != Qt::LeftButton)
        return;
    // Cleared before the signal, so a listener already sees the control as not highlighted.
    // Releasing outside every segment selects nothing, while releasing on the selected one emits
    // again.
    m_highlighted = false;
    const int index = segmentAtPoint(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false));
    if (index >= 0) {
        setSelectedSegment(index);
        emit segmentSelected(index);
    }
    update();
}
