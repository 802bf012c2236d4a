#pragma once

#include <any>
#include <memory>
#include <vector>

#include <QString>

#include "platform/Image.h"

namespace qm {

// What an action reads from the control that sent it (menu item, toolbar button, segmented
// control) and what menu validation writes back, without any widget behind it. The shell
// mirrors these into real controls.
class ActionSender {
public:
    virtual ~ActionSender() = default;

    QString title;
    int tag = 0;
    int state = 0; // 0 off, 1 on, -1 mixed
    bool enabled = true;
    std::any representedObject;
    // The chosen segment when the sender is a segmented control; -1 otherwise.
    int selectedSegment = -1;
};

class MenuItem : public ActionSender {
public:
    using Ptr = std::shared_ptr<MenuItem>;

    static Ptr make(const QString &title, const QString &action = {}, int tag = 0)
    {
        auto item = std::make_shared<MenuItem>();
        item->title = title;
        item->action = action;
        item->tag = tag;
        return item;
    }
    static Ptr separator()
    {
        auto item = std::make_shared<MenuItem>();
        item->isSeparator = true;
        return item;
    }

    // The action's selector name, e.g. "groupSelection:".
    QString action;
    bool isSeparator = false;
    Image image;
    std::vector<Ptr> submenu;
    // The item whose submenu holds this one (not owned); null at the top of a menu.
    MenuItem *parentItem = nullptr;

    // Appends to the submenu and links the item back to its parent.
    void addSubmenuItem(const Ptr &item)
    {
        item->parentItem = this;
        submenu.push_back(item);
    }
};

} // namespace qm
