/*
 * Keeps a title colour on the action as a dynamic property and copies it into the palette of the
 * style option when the menu sets up that item.
 */
#include "ui/controls/QMColoredMenu.h"

#include <QStyleOptionMenuItem>

void QMColoredMenu::setItemTextColor(QAction *item, const QColor &color)
{
    item->setProperty("qmTextColor", color);
}

void QMColoredMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    const QVariant color = action ? action->property("qmTextColor") : QVariant();
    // An unset property or a null action gives an invalid QVariant, and the base class's palette
    // stays.
    if (color.isValid()) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(group, QPalette::Text, color.value<QColor>());
            option->palette.setColor(group, QPalette::WindowText, color.value<QColor>());
            option->palette.setColor(group, QPalette::ButtonText, color.value<QColor>());
        }
    }
}
