#pragma once

#include <QString>

// Posted with a window as sender when a click ends in a control that should close the
// window's popovers (the stepper, the desk tabs, the connection drag).
inline QString QMClosePopoversNotification()
{
    return QStringLiteral("QMClosePopoversNotification");
}
