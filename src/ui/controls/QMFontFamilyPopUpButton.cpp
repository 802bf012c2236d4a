/*
 * Builds the family menu anew for each selected family and hands a choice to the controller. An
 * item is identified by two values together, the family in its data and the platform in its tag.
 * The platform therefore has to be stored before setSelectedFamily, which rebuilds the menu and
 * looks the item up by both.
 */
#include "ui/controls/QMFontFamilyPopUpButton.h"

#include <algorithm>

#include <QMenu>

#include "library/QMFont.h"
#include "ui/controls/QMFontSelectionController.h"
#include "ui/controls/QMMenuAdditions.h"

namespace {

// The first match wins, and the result is null when no item has both the family and the platform.
// The platform is compared because both system items carry the same marker, and one family name
// may be listed for both platforms.
QAction *findFamilyItem(const QMenu *menu, const QString &family, int operatingSystem)
{
    QAction *found = nullptr;
    eachMenuItem(menu, [&](QAction *item) {
        if (!found && !item->menu() && !item->isSeparator() && item->data().toString() == family &&
            menuItemTag(item) == operatingSystem)
            found = item;
    });
    return found;
}

} // namespace

QMFontFamilyPopUpButton::QMFontFamilyPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    updateMenu();
}

QAction *QMFontFamilyPopUpButton::familyItem(QMenu *menu, const QString &title, const QString &family,
                                             int operatingSystem)
{
    auto *item = new QAction(title, menu);
    item->setData(family);
    setMenuItemTag(item, operatingSystem);
    item->setCheckable(true);
    menu->addAction(item);
    return item;
}

void QMFontFamilyPopUpButton::setSelectedFamily(const QString &family)
{
    m_family = family;
    updateMenu();
}

void QMFontFamilyPopUpButton::updateMenu()
{
    auto *menu = new QMenu(QStringLiteral("Font Menu"));
    const QString marker = QMFontSelectionController::systemFamilyMarker();
    familyItem(menu, QStringLiteral("Mac OS X System Font"), marker, QMFont::OSX);
    familyItem(menu, QStringLiteral("iOS System Font"), marker, QMFont::IOS);
    menu->addSeparator();
    const auto addFamilies = [&](const QString &title, const QMFont::FontDictionary &families, int os) {
        auto *submenu = new QMenu(title, menu);
        QStringList names;
        for (const auto &[name, fonts] : families)
            names.push_back(name);
        // Sorted as the user's locale orders names, whatever order the dictionary keeps.
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
        for (const QString &name : names)
            familyItem(submenu, name, name, os);
        menu->addMenu(submenu);
    };
    addFamilies(QStringLiteral("Mac OS X Fonts"), QMFont::osxFontsDictionary(), QMFont::OSX);
    addFamilies(QStringLiteral("iOS Fonts"), QMFont::iosFontsDictionary(), QMFont::IOS);
    setMenu(menu);

    // Without a family, as during construction, the menu is complete but nothing is selected here.
    if (m_family.isEmpty())
        return;
    QAction *found = findFamilyItem(menu, m_family, m_operatingSystem);
    // The system items are children of the top menu and need no copy; a submenu's items have the
    // submenu as parent.
    if (found && found->parent() != menu) {
        // A family from a submenu is listed once more at the top, with a separator below.
        QAction *first = menu->actions().constFirst();
        auto *copy = new QAction(found->text(), menu);
        // The copy carries the same data and tag, so choosing it reports the same family and
        // platform as the item in the submenu.
        copy->setData(found->data());
        setMenuItemTag(copy, menuItemTag(found));
        copy->setCheckable(true);
        menu->insertAction(first, copy);
        menu->insertSeparator(first);
        // The copy was inserted after setMenu, so the items are connected again to include it.
        connectMenuItems();
        found = copy;
    }
    selectItem(found);
}

void QMFontFamilyPopUpButton::menuDidChangeSelection(QAction *item)
{
    QMPopUpButton::menuDidChangeSelection(item);
    // Family and platform are read from the item before the call, which can replace the menu.
    if (m_controller)
        m_controller->didChangeFamily(item->data().toString(), menuItemTag(item));
}
