/*
 * Draws a scroll bar of its own look while QScrollBar keeps the scrolling behaviour and the style
 * keeps the knob's geometry. Move, enter and leave events all end in refreshHoverStatus, which
 * compares the live pointer with the knob and repaints.
 */
#include "ui/controls/QMVerticalScroller.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMVerticalScroller::QMVerticalScroller(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    QMControlDrawing::installLivePointer();
    // Without tracking, move events come only while a button is pressed and the hover would not
    // follow the pointer.
    setMouseTracking(true);
}

void QMVerticalScroller::setIsHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

qm::Rect QMVerticalScroller::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

void QMVerticalScroller::refreshHoverStatus()
{
    // Hovered means over the knob, not merely over the bar.
    setIsHovered(knobRect().contains(QMControlDrawing::pointerInView(this, true)));
}

void QMVerticalScroller::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect slot(0, 0, width(), height());
    c.setFillColor(QMStylebook::inspectorBoxBottomColor());
    c.fillRect(slot);
    c.setFillColor(QMStylebook::lightSeparatorColor());
    c.fillRect({slot.minX(), slot.minY(), 1, slot.height()});

    qm::Rect k = knobRect();
    // A knob 15 wide at x 0 is drawn from 4 to 12, centred in what the one-point separator on the
    // left leaves free.
    k = {k.minX() + 3.5 + 0.5, k.minY(), k.width() - 7, k.height()};
    // A knob 7 points wide or narrower has nothing left to draw after the inset.
    if (!(k.width() > 0) || !(k.height() > 0))
        return;
    // Hovering lifts both gradient stops alike, from 0.1 and 0 to 0.4 and 0.3.
    const double level = m_hovered ? 0.3 : 0;
    const qm::Color &base = QMStylebook::darkHighlightOverlay();
    const qm::Gradient gradient{{base.highlightWithLevel(0.1 + level), base.highlightWithLevel(level)}, {0, 1}};
    QMArtworkDrawing::fillWithGradient(c, qm::BezierPath::roundedRect(k, 5, 5), gradient, 0);
}

void QMVerticalScroller::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, true, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}

void QMVerticalScroller::mouseMoveEvent(QMouseEvent *event)
{
    // The base class goes first, so during a drag the knob has moved before the pointer is
    // compared with it.
    QScrollBar::mouseMoveEvent(event);
    refreshHoverStatus();
}

void QMVerticalScroller::enterEvent(QEnterEvent *event)
{
    QScrollBar::enterEvent(event);
    refreshHoverStatus();
}

void QMVerticalScroller::leaveEvent(QEvent *event)
{
    QScrollBar::leaveEvent(event);
    refreshHoverStatus();
}
