#pragma once

#include <QPalette>

#include "ui/controls/QMPopoverView.h"

// The one palette of the interface's platform chrome (fields, pop-ups, tabs, alerts, sheets,
// menus and tooltips), made from the theme's colours: the inspector's light grey ground, its
// dark text, white fields and the table selection's blue. Installed once at start, so every
// window and widget that paints with the platform's style reads alike.
class QMInterfacePalette {
public:
    QMInterfacePalette() = delete;

    static QPalette palette();
    // The background of the window's popovers: the palette's ground, flat, so that an editor
    // opened from the inspector or the library reads as part of the same window. A popover made
    // without it keeps its own artwork's yellow.
    static QMPopoverAppearance popoverAppearance();
    // Makes it the application's palette.
    static void install();
};
