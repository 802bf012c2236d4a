/*
 * Keeps a stored tag and the menu's selection together, whether the change comes from code or from
 * a chosen item, then resizes to suit the selected item.
 */
#include "ui/controls/QMMemoryManagementPopUpButton.h"

#include <QMenu>

#include "ui/controls/QMMenuAdditions.h"

QMMemoryManagementPopUpButton::QMMemoryManagementPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}

void QMMemoryManagementPopUpButton::setMemoryManagement(int memoryManagement)
{
    m_memoryManagement = memoryManagement;
    if (menu())
        for (QAction *item : menu()->actions())
            if (!item->isSeparator() && menuItemTag(item) == memoryManagement) {
                // The base version is called so that the override does not run as well; the value
                // is already stored and the width is fitted once below.
                QMPopUpButton::selectItem(item);
                break;
            }
    fitSizeToSelectedItem();
}

void QMMemoryManagementPopUpButton::selectItem(QAction *item)
{
    QMPopUpButton::selectItem(item);
    if (item)
        m_memoryManagement = menuItemTag(item);
    fitSizeToSelectedItem();
}

void QMMemoryManagementPopUpButton::fitSizeToSelectedItem()
{
    const int tag = selectedItem() ? menuItemTag(selectedItem()) : 0;
    resize(tag == 0 ? 105 : 47, height());
}
