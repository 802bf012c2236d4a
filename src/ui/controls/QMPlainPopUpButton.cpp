/*
 * Draws a pop-up whose bezel is fitted to its title at paint time. Each paint measures the leading
 * words that fit, places the bezel from that width and asks where the pointer is. No hover state
 * is stored, so the enter, leave and move handlers only request a repaint.
 */
#include "ui/controls/QMPlainPopUpButton.h"

#include <QStringList>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMPlainPopUpButton::QMPlainPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    setMouseTracking(true);
}

qm::Rect QMPlainPopUpButton::titleRect(const qm::Rect &frame) const
{
    return QMPopUpButton::titleRect(frame).offsetBy(0, 1);
}

double QMPlainPopUpButton::titleWidth(const qm::Rect &frame) const
{
    const double room = titleRect(frame).width();
    QStringList words = titleOfSelectedItem().split(QLatin1Char(' '));
    QString title = words.join(QLatin1Char(' '));
    double width = smallSystemTextWidth(title);
    // Drops one word at a time from the end. A single word that is too wide leaves an empty title,
    // which also ends the loop.
    while (width > room && !title.isEmpty()) {
        words.removeLast();
        title = words.join(QLatin1Char(' '));
        width = smallSystemTextWidth(title);
    }
    return width;
}

qm::Rect QMPlainPopUpButton::bezelRect(const qm::Rect &frame) const
{
    const double w = titleWidth(frame);
    // In a frame 100 wide from x 0, a title 50 wide gives a bezel from 26 to 92.
    return {frame.maxX() - w - 24, frame.minY(), w + 16, frame.height()};
}

void QMPlainPopUpButton::drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const
{
    const bool hovered = bounds().contains(QMControlDrawing::pointerInView(this, isFlipped()));
    QMStylebook::drawPlainPopUpButton(context, bezelRect(frame), false, hovered);
}

void QMPlainPopUpButton::enterEvent(QEnterEvent *event)
{
    QMPopUpButton::enterEvent(event);
    update();
}

void QMPlainPopUpButton::leaveEvent(QEvent *event)
{
    QMPopUpButton::leaveEvent(event);
    update();
}

void QMPlainPopUpButton::mouseMoveEvent(QMouseEvent *event)
{
    QMPopUpButton::mouseMoveEvent(event);
    update();
}
