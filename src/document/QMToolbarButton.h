#pragma once

#include <QString>

#include "platform/MenuItem.h"
#include "platform/Point.h"
#include "platform/Rect.h"

// The main toolbar's tool button, as the document's commands see it. The symbol picker
// answers only this sender and pops its menu up under it; the shell's button does the
// showing.
class QMToolbarButton : public qm::ActionSender {
public:
    // In the button's own coordinates.
    qm::Rect bounds;
    // The appearance the shell gives the menu it pops up.
    QString appearanceName;

    // Shows the menu with no item positioned, at the location in the button's coordinates.
    virtual void popUpMenu(const qm::MenuItem::Ptr &menu, qm::Point location) {}
};
