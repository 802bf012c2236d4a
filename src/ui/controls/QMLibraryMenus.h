#pragma once

#include <functional>

#include <QString>

#include "library/QMLibrary.h"

class QAction;
class QMenu;
class QWidget;

// The receiver of library menu choices: the chosen item's represented object is the library
// item (or the palette's sender); the add-new commands are optional.
class QMLibraryMenuTarget {
public:
    virtual ~QMLibraryMenuTarget() = default;
    virtual void menuDidChangeSelection(QAction *item) = 0;
    virtual void addNewColor(QAction *) {}
    virtual void addNewGradient(QAction *) {}
    virtual void addNewShadow(QAction *) {}
    virtual void addNewImage(QAction *) {}
};

// Menus from which a library item is picked for an attribute: thumbnails, derived colours
// indented under their parents, an optional palette of system colours, add-new commands.
class QMLibraryMenus {
public:
    QMLibraryMenus() = delete;

    struct Contents {
        QString title;
        QString nullItemTitle;
        QMLibraryItemPtr excludedLibraryItem;
        bool includeNullItem = false;
        bool includeColors = false;
        bool includeColorPalette = false;
        bool includeGradients = false;
        bool includeImages = false;
        bool includeShadows = false;
        bool includeVariables = false;
        bool includeAddNewItems = false;
    };

    // The full library menu (owned by parent); none without a library.
    static QMenu *menuWithLibrary(QMLibrary *library, QMLibraryMenuTarget *target, const Contents &contents,
                                  QWidget *parent = nullptr);
    // The items listed flat, without indentation, the null item titled "Unused".
    static QMenu *menuWithLibraryItems(const QMLibraryItemList &items, const QString &title, QMLibrary *library,
                                       QMLibraryMenuTarget *target, QWidget *parent = nullptr);
    static void addItems(const QMLibraryItemList &items, QMenu *menu, bool asSubmenu, const QString &title,
                         const QString &nullItemTitle, bool ignoreIndentation, QMLibrary *library,
                         QMLibraryMenuTarget *target);

    // Widest title a menu shows, in points, and the font it is measured in.
    static constexpr double kMaximumTitleWidth = 180;
    static double menuTitleWidth(const QString &title);
    // The title cut in the middle to fit kMaximumTitleWidth, "..." standing for the cut.
    static QString ellipsisedMenuItemString(const QString &title);
    // The title cut to fit width by a measure (wider for longer texts): the fewest characters
    // removed around the middle, found by bisection over their count.
    static QString ellipsisedString(const QString &title, double width, const std::function<double(const QString &)> &measure);
    // The same title with i characters replaced by "..." around the middle.
    static QString cutInTheMiddle(const QString &title, qsizetype count);
    static QString readableTitleForSystemColorName(const QString &name);

    // The colour depth of an item: steps along parent colours up to the null item.
    static int colorDepth(const QMLibraryItem &item);
    static int indentationLevel(const QAction *item);

    // Makes the "Color Palette" item's view from the system colours and the target; the
    // library sidebar's palette installs it. Without one the item has no view.
    using PaletteFactory = std::function<QWidget *(const QMLibraryItemList &colors, QMLibraryMenuTarget *target)>;
    static void setPaletteFactory(PaletteFactory factory);
    static const QStringList &paletteColorNames();
};
