#pragma once

#include <functional>

#include <QKeySequence>

#include "platform/MenuItem.h"

class QMenu;
class QMenuBar;
class QWidget;

// Turns the widget-free menu models into QMenus and QActions. Each menu validates its items
// when it opens, and each action again before it runs (shortcuts run without opening the
// menu): the validator sets enabled, state and title on the model, which the action mirrors.
class QMMenuBridge {
public:
    using Handler = std::function<void(const qm::MenuItem::Ptr &item)>;
    // Answers whether the item is enabled; sets *hidden for an item never offered.
    using Validator = std::function<bool(qm::MenuItem &item, bool *hidden)>;
    using ShortcutLookup = std::function<QKeySequence(const qm::MenuItem &item)>;

    // A menu of the item's submenu.
    static QMenu *makeMenu(const qm::MenuItem::Ptr &menu, QWidget *parent, Handler handler, Validator validator = {},
                           ShortcutLookup shortcuts = {});
    // One menu per top-level item of the model, in order.
    static void fillMenuBar(QMenuBar *bar, const qm::MenuItem::Ptr &model, Handler handler, Validator validator,
                            ShortcutLookup shortcuts);
    // Every item with an action, depth first.
    static void forEachActionItem(const qm::MenuItem &menu, const std::function<void(const qm::MenuItem::Ptr &)> &visit);
};
