#pragma once

#include <QKeySequence>

#include "document/QMCommandTable.h"
#include "platform/MenuItem.h"

// The application's main interface, built in code from the command table: the menu bar's
// model and the keys of its items.
class QMMainInterface {
public:
    // File, Edit, Object, Tools, Arrange, View, Help; items carry selector names as actions.
    static qm::MenuItem::Ptr makeMainMenu();
    static QKeySequence shortcutForItem(const qm::MenuItem &item);
    // The key of a command by its action and, where the tag picks a variant, its tag; empty
    // for none. Toolbar buttons show the key of the command they send.
    static QKeySequence shortcutForAction(const QString &action, int tag = 0);
    static QKeySequence shortcutForCommand(const QMCommandTable::Command &command);
    // Whether an item of the menus runs on the key.
    static bool isMenuKey(const QKeySequence &key);
    // "Name (Key)", or the name alone without a key.
    static QString toolTipWithShortcut(const QString &name, const QKeySequence &key);
};
