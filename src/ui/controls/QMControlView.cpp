/*
 * Sends a plain view's paint events through the shared drawing path and hands drawControl the
 * dirty rectangle, already in view coordinates and cut to the bounds.
 */
#include "ui/controls/QMControlView.h"

#include <QPaintEvent>

#include "ui/controls/QMControlDrawing.h"

QMControlView::QMControlView(QWidget *parent) : QWidget(parent)
{
    QMControlDrawing::installLivePointer();
}

void QMControlView::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, isFlipped(), event->rect(),
                            [this](qm::DrawingContext &c, const qm::Rect &dirty) { drawControl(c, dirty); });
}
