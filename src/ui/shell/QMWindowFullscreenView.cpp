/*
 * Draws a full-screen icon whose look follows hover, press and window activity. The mouse handlers
 * only set two flags and ask for a repaint, and drawControl() passes the flags on to the icon.
 */
#include "ui/shell/QMWindowFullscreenView.h"

#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

QMWindowFullscreenView::QMWindowFullscreenView(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("fullscreenView"));
    // Without tracking, move events would arrive only while a mouse button is held.
    setMouseTracking(true);
    resize(25, 25);
}

double QMWindowFullscreenView::iconOpacity() const
{
    return window()->isActiveWindow() ? 1.0 : 0.6;
}

void QMWindowFullscreenView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    qm::Rect frame = bounds().insetBy(2, 2);
    // 4 right and 2 down, y up.
    frame.origin.x += 4;
    frame.origin.y -= 2;
    context.saveGState();
    context.setAlpha(iconOpacity());
    context.beginTransparencyLayer();
    QMStylebook::drawFullScreenIcon(context, frame, m_isHighlighted, m_isHovered);
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMWindowFullscreenView::updateHoveredStatus(bool hovered)
{
    m_isHovered = hovered;
    update();
}

void QMWindowFullscreenView::mousePressEvent(QMouseEvent *event)
{
    m_isHighlighted = true;
    update();
    // Ignoring the press lets Qt offer it to the parent widget.
    event->ignore();
}

void QMWindowFullscreenView::mouseMoveEvent(QMouseEvent *event)
{
    // With a button held, moves can still arrive from outside the widget, so the position is
    // tested.
    updateHoveredStatus(rect().contains(event->position().toPoint()));
}

void QMWindowFullscreenView::enterEvent(QEnterEvent *event)
{
    updateHoveredStatus(true);
    QMControlView::enterEvent(event);
}

void QMWindowFullscreenView::leaveEvent(QEvent *event)
{
    // Cleared before updateHoveredStatus(), whose update() then repaints both changes.
    m_isHighlighted = false;
    updateHoveredStatus(false);
    QMControlView::leaveEvent(event);
}
