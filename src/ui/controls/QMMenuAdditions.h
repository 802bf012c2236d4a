#pragma once

#include <functional>
#include <memory>

#include <QAction>
#include <QMenu>
#include <QVariant>

// What menus of the kit keep on their items besides Qt's own: a tag and the represented
// object, kept as its shared pointer in the action's data and by address for identity look-ups.
int menuItemTag(const QAction *item);
void setMenuItemTag(QAction *item, int tag);
const void *representedObjectAddress(const QAction *item);

template <class T>
void setRepresentedObject(QAction *item, const std::shared_ptr<T> &object)
{
    item->setData(QVariant::fromValue(object));
    item->setProperty("qmRepresented", QVariant::fromValue(quintptr(object.get())));
}

template <class T>
std::shared_ptr<T> representedObject(const QAction *item)
{
    return item->data().value<std::shared_ptr<T>>();
}

// The first item, depth first in menu order, whose represented object is that very object and
// whose tag is the tag; none when there is none.
QAction *menuItemForRepresentedObject(const QMenu *menu, const void *object, int tag);
// Appends a separator unless the menu is empty or ends with one.
void addSeparatorItemIfNeeded(QMenu *menu);
// Every item in menu order; an item's submenu right after it, recursively.
void eachMenuItem(const QMenu *menu, const std::function<void(QAction *)> &visit);
