/*
 * Builds menus of library items, each item's action carrying the item, its thumbnail and its
 * indentation level. menuWithLibrary decides which sections appear and in what order, while
 * menuWithLibraryItems takes a ready list; both leave the item actions to addItems, which shortens
 * long names and connects the target. The title helpers share one cached set of font metrics. The
 * palette factory is shared by all menus and affects only those built after it is set.
 */
#include "ui/controls/QMLibraryMenus.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPixmap>
#include <QWidgetAction>

#include "foundation/StringAdditions.h"
#include "library/QMColor.h"
#include "library/QMNullItem.h"
#include "library/QMVariable.h"
#include "ui/controls/QMMenuAdditions.h"
#include "platform/qt/QtImage.h"

namespace {

QMLibraryMenus::PaletteFactory &paletteFactory()
{
    static QMLibraryMenus::PaletteFactory factory;
    return factory;
}

bool isExactlyColor(const QMLibraryItem &item)
{
    // The exact type is compared, so a class derived from QMColor doesn't count; callers rely on
    // the match for their static_cast.
    return typeid(item) == typeid(QMColor);
}

QString libraryMenuIndent(int level)
{
    return QString(4 * level, QLatin1Char(' '));
}

} // namespace

const QStringList &QMLibraryMenus::paletteColorNames()
{
    static const QStringList names = {"clearColor", "whiteColor", "lightGrayColor", "grayColor", "darkGrayColor",
                                      "blackColor", "redColor",   "greenColor",     "blueColor"};
    return names;
}

void QMLibraryMenus::setPaletteFactory(PaletteFactory factory)
{
    paletteFactory() = std::move(factory);
}

QString QMLibraryMenus::readableTitleForSystemColorName(const QString &name)
{
    // The suffix is removed together with the space before it, so the name has to be split into
    // words first: "Light Gray Color" becomes "Light Gray".
    return qm::unidentifierString(name).remove(QStringLiteral(" Color"));
}

int QMLibraryMenus::colorDepth(const QMLibraryItem &item)
{
    int depth = 0;
    const QMLibraryItem *at = &item;
    // A parent chain is acyclic in a sound library; the bound keeps a damaged one finite.
    while (at && isExactlyColor(*at) && depth < 1000) {
        const QMLibraryItemPtr &parent = static_cast<const QMColor *>(at)->parentColor();
        // A missing parent and the null item both end the chain: a colour without a parent has
        // depth 0, its grandchild 2.
        if (!parent || parent->isNull())
            break;
        ++depth;
        at = parent.get();
    }
    return depth;
}

int QMLibraryMenus::indentationLevel(const QAction *item)
{
    // An action without the property, such as a separator or an "Add New" command, gives 0.
    return item->property("qmIndentation").toInt();
}

namespace {

// The metrics of menu titles, made again only when the application's font changes: a menu of
// thousands of items measured each title with metrics of its own.
const QFontMetricsF &menuTitleMetrics()
{
    static QFont font;
    static std::optional<QFontMetricsF> metrics;
    QFont now = QApplication::font();
    now.setPixelSize(11); // the small system size, one pixel a point
    // The pixel size is fixed before this comparison, so a change of the application's font size
    // alone keeps the cached metrics.
    if (!metrics || now != font) {
        font = now;
        metrics.emplace(font);
    }
    return *metrics;
}

} // namespace

double QMLibraryMenus::menuTitleWidth(const QString &title)
{
    return menuTitleMetrics().horizontalAdvance(title);
}

QString QMLibraryMenus::cutInTheMiddle(const QString &title, qsizetype count)
{
    // Cutting 2 of the 8 characters in "abcdefgh" starts at 3 and gives "abc...fgh". The count
    // must not exceed the length, or start can go negative.
    const qsizetype start = title.size() / 2 - count / 2;
    return title.left(start) + QStringLiteral("...") + title.mid(start + count);
}

QString QMLibraryMenus::ellipsisedString(const QString &title, double width,
                                         const std::function<double(const QString &)> &measure)
{
    if (measure(title) <= width)
        return title;
    // The smallest count that fits; the whole title cut away ("...") when none does.
    qsizetype low = 1;
    // Halving the range keeps measurements few, on the premise that cutting more makes the title
    // narrower. high is either known to fit or still the full length. With 8 characters of which 3
    // must go, the counts tried are 4, 2 and 3.
    qsizetype high = title.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (measure(cutInTheMiddle(title, middle)) <= width)
            high = middle;
        else
            low = middle + 1;
    }
    return cutInTheMiddle(title, high);
}

QString QMLibraryMenus::ellipsisedMenuItemString(const QString &title)
{
    // A Latin-1 title no wider than its length in the font's widest glyphs fits unmeasured.
    const bool latin1 = std::all_of(title.begin(), title.end(), [](QChar c) { return c.unicode() < 0x100; });
    // The shortcut is limited to Latin-1 because other characters may come from substitute fonts,
    // whose glyphs maxWidth() doesn't cover.
    if (latin1 && double(title.size()) * menuTitleMetrics().maxWidth() <= kMaximumTitleWidth)
        return title;
    return ellipsisedString(title, kMaximumTitleWidth, &menuTitleWidth);
}

void QMLibraryMenus::addItems(const QMLibraryItemList &items, QMenu *menu, bool asSubmenu, const QString &title,
                              const QString &nullItemTitle, bool ignoreIndentation, QMLibrary *library,
                              QMLibraryMenuTarget *target)
{
    // Returning before the submenu is made keeps empty submenus out of the menu.
    if (items.empty())
        return;
    QMenu *into = menu;
    if (asSubmenu) {
        into = new QMenu(title, menu);
        menu->addMenu(into);
    }
    for (const QMLibraryItemPtr &item : items) {
        QString name = item->isNull() ? nullItemTitle : item->name();
        if (isExactlyColor(*item) && static_cast<const QMColor &>(*item).isSystem())
            name = readableTitleForSystemColorName(item->name());
        const int level = ignoreIndentation ? 0 : colorDepth(*item);
        // The width limit applies to the name alone; the indent, 8 spaces at level 2, comes on
        // top.
        auto *action = new QAction(libraryMenuIndent(level) + ellipsisedMenuItemString(name), into);
        action->setProperty("qmIndentation", level);
        setRepresentedObject(action, item);
        action->setIcon(QPixmap::fromImage(qm::toQImage(item->thumbnail())));
        // Stored as a bare address, 0 without a library, so it doesn't keep the observer alive.
        action->setProperty("qmDocument", QVariant::fromValue(quintptr(library ? library->observer() : nullptr)));
        // The action is the connection's context, so the two end together, but target is a raw
        // pointer and has to outlive the menu.
        if (target)
            QObject::connect(action, &QAction::triggered, action, [target, action] { target->menuDidChangeSelection(action); });
        into->addAction(action);
    }
}

QMenu *QMLibraryMenus::menuWithLibraryItems(const QMLibraryItemList &items, const QString &title, QMLibrary *library,
                                            QMLibraryMenuTarget *target, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    addItems(items, menu, false, title, QStringLiteral("Unused"), true, library, target);
    return menu;
}

QMenu *QMLibraryMenus::menuWithLibrary(QMLibrary *library, QMLibraryMenuTarget *target, const Contents &c,
                                       QWidget *parent)
{
    if (!library)
        return nullptr;
    QMLibraryItemList colors = library->colors();
    if (const QMLibraryItemPtr &excluded = c.excludedLibraryItem) {
        // The excluded item narrows the colours alone; gradients, shadows and images are listed in
        // full whatever it is.
        switch (excluded->type()) {
        case 5:
            colors = library->validParentColorsForColor(*excluded);
            break;
        case 6:
            colors = library->validStepColorsForGradient(*excluded);
            break;
        case 7:
            colors = library->validColorsForShadow(*excluded);
            break;
        default:
            break;
        }
    }
    auto *menu = new QMenu(c.title, parent);
    const int kinds = int(c.includeColors) + int(c.includeGradients) + int(c.includeImages);
    // Shadows don't count here, and colours stay at the top level: with colours and images
    // included the images move into a submenu, while images alone are listed directly.
    const bool submenus = kinds >= 2;
    const auto add = [&](const QMLibraryItemList &items, bool asSubmenu, const QString &title) {
        addItems(items, menu, asSubmenu, title, c.nullItemTitle, false, library, target);
    };
    if (c.includeNullItem) {
        add({library->nullItem()}, false, QStringLiteral("Null Item"));
        addSeparatorItemIfNeeded(menu);
    }
    if (c.includeColors) {
        if (c.includeColorPalette) {
            QMLibraryItemList systemColors;
            for (const QString &name : paletteColorNames())
                if (QMLibraryItemPtr color = library->systemColorWithName(name))
                    systemColors.push_back(color);
            // Without a factory, or when it returns null, a plain text item takes the palette's
            // place.
            QWidget *palette = paletteFactory() ? paletteFactory()(systemColors, target) : nullptr;
            QAction *item = nullptr;
            if (palette) {
                // The action takes ownership of the palette widget, and the menu owns the action.
                auto *widgetItem = new QWidgetAction(menu);
                palette->setFixedSize(185, 20);
                widgetItem->setDefaultWidget(palette);
                item = widgetItem;
            } else {
                item = new QAction(menu);
            }
            item->setText(QStringLiteral("Color Palette"));
            menu->addAction(item);
            addSeparatorItemIfNeeded(menu);
        }
        // Preorder puts a colour after its parent, which is what makes the indentation from
        // addItems read as a tree.
        add(library->colorsInPreorder(colors), false, QStringLiteral("Colors"));
        addSeparatorItemIfNeeded(menu);
    }
    if (c.includeGradients)
        add(library->gradients(), submenus, QStringLiteral("Gradients"));
    if (c.includeShadows)
        add(library->shadows(), false, QStringLiteral("Shadows"));
    if (c.includeImages)
        add(library->images(), submenus, QStringLiteral("Images"));
    if (c.includeVariables) {
        QMLibraryItemList variables;
        for (const auto &variable : library->variables()) {
            // Variables are offered for the included kinds only, by the same numbers as in the
            // switch above, with 8 for images.
            const int type = variable->type();
            if ((type == 5 && c.includeColors) || (type == 6 && c.includeGradients) || (type == 8 && c.includeImages) ||
                (type == 7 && c.includeShadows))
                variables.push_back(variable);
        }
        add(variables, true, QStringLiteral("Variables"));
    }
    if (c.includeAddNewItems) {
        addSeparatorItemIfNeeded(menu);
        const auto command = [&](bool included, const char *title, void (QMLibraryMenuTarget::*call)(QAction *)) {
            if (!included)
                return;
            auto *action = menu->addAction(QString::fromLatin1(title));
            // Without a target the command still appears but does nothing.
            if (target)
                QObject::connect(action, &QAction::triggered, action, [target, action, call] { (target->*call)(action); });
        };
        command(c.includeColors, "Add New Color...", &QMLibraryMenuTarget::addNewColor);
        command(c.includeGradients, "Add New Gradient...", &QMLibraryMenuTarget::addNewGradient);
        command(c.includeShadows, "Add New Shadow...", &QMLibraryMenuTarget::addNewShadow);
        command(c.includeImages, "Add New Image...", &QMLibraryMenuTarget::addNewImage);
    }
    // The null item and colour sections end with a separator, which is left over when nothing
    // follows them; removeAction takes it out of the menu without deleting it.
    const QList<QAction *> items = menu->actions();
    if (!items.isEmpty() && items.last()->isSeparator())
        menu->removeAction(items.last());
    return menu;
}
