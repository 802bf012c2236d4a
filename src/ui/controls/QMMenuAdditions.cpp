/*
 * Stores tags and object addresses as dynamic properties on menu actions and walks menus
 * recursively to find or visit items.
 */
#include "ui/controls/QMMenuAdditions.h"

int menuItemTag(const QAction *item)
{
    return item->property("qmTag").toInt();
}

void setMenuItemTag(QAction *item, int tag)
{
    item->setProperty("qmTag", tag);
}

const void *representedObjectAddress(const QAction *item)
{
    // An item without the property yields 0, hence a null address, and its tag likewise reads as
    // 0. Separators are skipped in the search below because they would match a null object with
    // tag 0.
    return reinterpret_cast<const void *>(item->property("qmRepresented").value<quintptr>());
}

QAction *menuItemForRepresentedObject(const QMenu *menu, const void *object, int tag)
{
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator() && representedObjectAddress(item) == object && menuItemTag(item) == tag)
            return item;
        if (item->menu())
            if (QAction *found = menuItemForRepresentedObject(item->menu(), object, tag))
                return found;
    }
    return nullptr;
}

void addSeparatorItemIfNeeded(QMenu *menu)
{
    const QList<QAction *> items = menu->actions();
    if (!items.isEmpty() && !items.last()->isSeparator())
        menu->addSeparator();
}

void eachMenuItem(const QMenu *menu, const std::function<void(QAction *)> &visit)
{
    for (QAction *item : menu->actions()) {
        // The item's submenu is read after the visit, so the callback must not delete the item.
        visit(item);
        if (item->menu())
            eachMenuItem(item->menu(), visit);
    }
}
