/*
 * Draws an arrow beside a curved shadow and repeats an action while the arrow is held. A left
 * press inside activeRect starts the repeater, whose callback redraws and calls m_action, and the
 * left release stops it. The hover colour is worked out from the pointer at each drawing, so the
 * move, enter and leave handlers just ask for a redraw.
 */
#include "ui/controls/QMShadowCutScroller.h"

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "foundation/QMClock.h"
#include "platform/AffineTransform.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMShadowCutScroller::QMShadowCutScroller(bool isRight, QWidget *parent) : QMControlView(parent), m_isRight(isRight)
{
    // Tracking delivers moves with no button held, which the hover colour needs.
    setMouseTracking(true);
    setClock(QMClock::systemClock());
}

QMShadowCutScroller::~QMShadowCutScroller() = default;

void QMShadowCutScroller::setClock(std::shared_ptr<QMClock> clock)
{
    m_repeat = std::make_unique<QMScrollArrowRepeat>(std::move(clock), [this] {
        update();
        if (m_action)
            m_action(this);
    });
}

qm::Rect QMShadowCutScroller::activeRect() const
{
    const double w = width(), h = height();
    // At a width of 15 the right arrow reacts from x 6 to 15 and the left one from 0 to 9, its
    // mirror image.
    return m_isRight ? qm::Rect(6, 0, w - 6, h) : qm::Rect(0, 0, w - 6, h);
}

void QMShadowCutScroller::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    c.saveGState();
    if (!m_isRight) {
        // The left arrow is the right one mirrored: x' = 15 − x.
        c.translateCTM(15, 0);
        c.scaleCTM(-1, 1);
    }
    c.saveGState();
    // The clip ends at x 6, where the right arrow's active area begins.
    c.clipToRect({-7, 0, 13, 35});
    const qm::Gradient shadow{{qm::Color::rgb(0, 0, 0, 0.701), qm::Color::rgb(0, 0, 0, 0.35), qm::Color::rgb(0, 0, 0, 0)},
                              {0, 0.3, 1}};
    // At mid-height the shadow fades from x 18 - 11.38 = 6.62 to 36.71 - 35.42 = 1.29.
    c.drawRadialGradient(shadow, {18, 17.5}, 11.38, {36.71, 17.5}, 35.42, qm::GradientDrawsBeyondBothEnds);
    c.restoreGState();

    const bool hot = activeRect().contains(QMControlDrawing::pointerInView(this, false));
    const qm::BezierPath arrow = QMArtworkDrawing::polygon({{14.5, 17.5}, {9.5, 14.8}, {9.5, 20.2}});
    QMArtworkDrawing::fill(c, arrow, hot ? qm::Color::rgb(0.329, 0.569, 0.776) : qm::Color::white(0.833));
    QMArtworkDrawing::stroke(c, arrow, hot ? qm::Color::rgb(0.224, 0.388, 0.537) : qm::Color::white(0.667));
    c.restoreGState();
}

void QMShadowCutScroller::mousePressEvent(QMouseEvent *event)
{
    m_velocity = 0;
    if (event->button() != Qt::LeftButton)
        return;
    if (!activeRect().contains(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false)))
        return;
    m_velocity = 0.5;
    m_repeat->start();
}

void QMShadowCutScroller::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without an accepted press has no repeat to stop.
    if (event->button() != Qt::LeftButton || !m_repeat->isRunning())
        return;
    m_repeat->stop();
    update();
}

void QMShadowCutScroller::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void QMShadowCutScroller::enterEvent(QEnterEvent *event)
{
    QMControlView::enterEvent(event);
    update();
}

void QMShadowCutScroller::leaveEvent(QEvent *event)
{
    QMControlView::leaveEvent(event);
    update();
}
