#pragma once

#include <QKeySequence>

#include "platform/MenuItem.h"

// The application's main interface, built in code: the menu bar's model (every document
// command among its items) and the key equivalents of its items.
class QMMainInterface {
public:
    // File, Edit, Object, Arrange, View, Help; items carry selector names as actions.
    static qm::MenuItem::Ptr makeMainMenu();
    static QKeySequence shortcutForItem(const qm::MenuItem &item);
};
