/*
 * Shows the tool tip on a press, without the hover delay.
 */
#include "ui/controls/QMErrorLabel.h"

#include <QMouseEvent>
#include <QToolTip>

void QMErrorLabel::mousePressEvent(QMouseEvent *event)
{
    // The click stops here.
    QToolTip::showText(event->globalPosition().toPoint(), toolTip(), this);
}
