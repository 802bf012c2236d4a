/*
 * Sorts wheel events by the held modifiers: without Command the event is ignored, so Qt offers it
 * to the parent widget and an enclosing view can still scroll.
 */
#include "ui/inspectors/QMCommandScroll.h"

#include <QWheelEvent>
#include <QWidget>

#include "graphics/handles/QMMagnetController.h"

bool QMCommandScroll::take(QWidget *control, QWheelEvent *event)
{
    const unsigned flags = QMMagnetController::currentModifierFlags();
    if (!(flags & QMMagnetController::CommandKey)) {
        event->ignore();
        return false;
    }
    event->accept();
    control->setFocus(Qt::OtherFocusReason);
    return !(flags & QMMagnetController::ShiftKey);
}
