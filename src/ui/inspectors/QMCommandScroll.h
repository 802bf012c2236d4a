#pragma once

class QWheelEvent;
class QWidget;

// The picker's controls scroll only while Command (Ctrl here) is held: such a wheel event is
// theirs (it focuses the control) and moves the value unless Shift is held too.
class QMCommandScroll {
public:
    QMCommandScroll() = delete;

    // True when the event should change the value; accepts or ignores the event.
    static bool take(QWidget *control, QWheelEvent *event);
};
