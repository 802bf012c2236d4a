#pragma once

#include <QPalette>

// The one palette of the interface's platform chrome (fields, pop-ups, tabs, alerts, sheets,
// menus and tooltips), made from the theme's colours: the inspector's light grey ground, its
// dark text, white fields and the table selection's blue. Installed once at start, so every
// window and widget that paints with the platform's style reads alike.
class QMInterfacePalette {
public:
    QMInterfacePalette() = delete;

    static QPalette palette();
    // Makes it the application's palette.
    static void install();
};
