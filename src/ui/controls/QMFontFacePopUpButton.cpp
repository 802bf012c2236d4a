/*
 * Builds a menu of checkable faces from the stored list, each item carrying its font. The
 * controller stores the fonts and the selection first, then calls updateMenu. A choice travels
 * back to it as the item's font.
 */
#include "ui/controls/QMFontFacePopUpButton.h"

#include <QMenu>

#include "ui/controls/QMFontSelectionController.h"
#include "ui/controls/QMMenuAdditions.h"

QMFontFacePopUpButton::QMFontFacePopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    updateMenu();
}

void QMFontFacePopUpButton::updateMenu()
{
    auto *menu = new QMenu(QStringLiteral("Font Face Menu"));
    for (const QMFont::FontPtr &font : m_fonts) {
        auto *item = new QAction(font->isSystemFont() ? font->systemName() : font->faceName(), menu);
        setRepresentedObject(item, font);
        item->setCheckable(true);
        menu->addAction(item);
    }
    setMenu(menu);
    selectItem(m_selectedFont ? menuItemForRepresentedObject(menu, m_selectedFont.get(), 0) : nullptr);
}

void QMFontFacePopUpButton::menuDidChangeSelection(QAction *item)
{
    // The base class handles the item first, because the controller's answer rebuilds the menu.
    QMPopUpButton::menuDidChangeSelection(item);
    if (m_controller)
        m_controller->didChangeFont(representedObject<QMFont>(item));
}
