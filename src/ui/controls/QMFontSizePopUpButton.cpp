/*
 * Offers the named sizes of the current font's platform and marks the one that matches the current
 * size, or "Custom". Every change of font or size rebuilds the whole menu. A choice is written to
 * the target's key path: a named item gives its own size, "Custom" the number in the text field.
 * The item's tag tells the two kinds apart.
 */
#include "ui/controls/QMFontSizePopUpButton.h"

#include <algorithm>
#include <cmath>

#include <QLineEdit>
#include <QLocale>
#include <QMenu>

#include "ui/controls/QMBinding.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"

QMFontSizePopUpButton::QMFontSizePopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    updateMenu();
}

QMFontSizePopUpButton::~QMFontSizePopUpButton()
{
    // A binding kept by another owner must not call back into a button that is gone.
    delete m_binding.data();
}

void QMFontSizePopUpButton::bind(QMObjectController *target, const QString &keyPath, QObject *owner)
{
    // The former binding is removed first, so that an earlier target can no longer set the size.
    delete m_binding.data();
    m_target = target;
    m_keyPath = keyPath;
    QMBinding::Options options;
    // Each placeholder reaches the callback as size 0, which none of the fixed sizes matches, so
    // "Custom" is selected.
    options.multipleValuesPlaceholder = 0;
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    m_binding = new QMBinding(owner ? owner : this, target, keyPath, [this](const qm::Value &value) { setQmFontSize(value.toDouble()); },
                              options);
}

void QMFontSizePopUpButton::setQmFont(QMFont::FontPtr font)
{
    m_font = std::move(font);
    updateMenu();
}

void QMFontSizePopUpButton::setQmFontSize(double size)
{
    m_fontSize = size;
    updateMenu();
}

std::vector<std::pair<QString, double>> QMFontSizePopUpButton::sizesForFont(const QMFont &font)
{
    std::vector<std::pair<QString, double>> sizes;
    if (font.operatingSystem() == QMFont::IOS) {
        sizes = {{QStringLiteral("Label"), 17}, {QStringLiteral("Button"), 18}, {QStringLiteral("Small System"), 12},
                 {QStringLiteral("System"), 14}};
    } else {
        // The original platform's interface font sizes.
        sizes = {{QStringLiteral("Label"), 10},          {QStringLiteral("Small System"), 11},
                 {QStringLiteral("System"), 13},         {QStringLiteral("Control Regular"), 13},
                 {QStringLiteral("Control Small"), 11},  {QStringLiteral("Control Mini"), 9}};
        // The font's own size is offered only for a system font that has a platform font to ask.
        if (font.isSystemFont() && font.nsFont())
            sizes.emplace_back(QStringLiteral("Font Default"), font.nsFont()->pointSize());
    }
    // A stable sort keeps equal sizes in table order: at 13, "System" stays before "Control
    // Regular". updateMenu relies on this when it takes the first match.
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return sizes;
}

void QMFontSizePopUpButton::updateMenu()
{
    auto *menu = new QMenu(QStringLiteral("Font Face Menu"));
    QAction *custom = menu->addAction(QStringLiteral("Custom"));
    custom->setCheckable(true);
    // Tag 0 marks "Custom" and tag 1 a named size; the search below and menuDidChangeSelection
    // depend on it.
    setMenuItemTag(custom, 0);
    menu->addSeparator();
    if (m_font)
        for (const auto &[name, size] : sizesForFont(*m_font)) {
            QAction *item = menu->addAction(name);
            item->setCheckable(true);
            item->setData(size);
            setMenuItemTag(item, 1);
        }
    setMenu(menu);
    QAction *chosen = custom;
    // Both sides are rounded, so with an OS X font 12.6 selects "System" (13), while 12.4 rounds
    // to 12 and, unless the font's default matches, stays "Custom". The first match ends the
    // search.
    for (QAction *item : menu->actions())
        if (menuItemTag(item) == 1 && std::lround(item->data().toDouble()) == std::lround(m_fontSize)) {
            chosen = item;
            break;
        }
    selectItem(chosen);
}

void QMFontSizePopUpButton::menuDidChangeSelection(QAction *item)
{
    // The text is read in the user's number format: "12,5" is 12.5 where the comma is the decimal
    // sign. A missing field or unreadable text gives 0.
    double size = m_sizeField ? QLocale().toDouble(m_sizeField->text()) : 0;
    // The size is taken from the item before the target is written, because the binding can answer
    // that write with a new menu.
    if (menuItemTag(item) != 0)
        size = item->data().toDouble();
    QMPopUpButton::menuDidChangeSelection(item);
    if (m_target)
        m_target->setValueForBindingPath(size, m_keyPath);
}
