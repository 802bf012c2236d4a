/*
 * Routes a button's paint event through the shared drawing path; the dirty rectangle only clips,
 * as drawControl takes none here.
 */
#include "ui/controls/QMControlButton.h"

#include <QPaintEvent>

#include "ui/controls/QMControlDrawing.h"

QMControlButton::QMControlButton(QWidget *parent) : QAbstractButton(parent)
{
    QMControlDrawing::installLivePointer();
}

void QMControlButton::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, isFlipped(), event->rect(),
                            [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}
