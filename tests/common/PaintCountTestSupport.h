#pragma once

#include <QEvent>
#include <QObject>

namespace qmtest {

// Installed as an event filter, counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace qmtest
