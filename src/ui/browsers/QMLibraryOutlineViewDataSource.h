#pragma once

#include <QString>

#include "library/QMLibrary.h"

class QMLibraryOutlineView;
class QMLibrarySidebarViewController;

// The tree the four library lists of one sidebar show, read from the library each time it is
// asked: colours nest under the colour they derive from, the other kinds are flat. The
// outlines are told apart by comparing them with the sidebar's.
class QMLibraryOutlineViewDataSource {
public:
    // The local drag types of library items: only drags that started in this process count.
    static QString colorsLocalDragType() { return QStringLiteral("Halvorin Quillmark Colors Local Drag Pasteboard Type"); }
    static QString gradientsLocalDragType()
    {
        return QStringLiteral("Halvorin Quillmark Gradients Local Drag Pasteboard Type");
    }
    static QString shadowsLocalDragType() { return QStringLiteral("Halvorin Quillmark Shadows Local Drag Pasteboard Type"); }
    static QString imagesLocalDragType() { return QStringLiteral("Halvorin Quillmark Images Local Drag Pasteboard Type"); }
    static QString variablesLocalDragType()
    {
        return QStringLiteral("Halvorin Quillmark Variables Local Drag Pasteboard Type");
    }

    explicit QMLibraryOutlineViewDataSource(QMLibrarySidebarViewController *controller) : m_libraryViewController(controller) {}

    QMLibrarySidebarViewController *libraryViewController() const { return m_libraryViewController; }
    QMLibrary *library() const;

    bool isColorOutlineView(const QMLibraryOutlineView *outline) const;
    bool isGradientOutlineView(const QMLibraryOutlineView *outline) const;
    bool isShadowOutlineView(const QMLibraryOutlineView *outline) const;
    bool isImageOutlineView(const QMLibraryOutlineView *outline) const;
    // The library array the outline lists; empty for a view of no kind.
    const QMLibraryItemList &itemsOfOutline(const QMLibraryOutlineView *outline) const;

    int numberOfChildrenOfItem(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &item) const;
    QMLibraryItemPtr child(const QMLibraryOutlineView *outline, int index, const QMLibraryItemPtr &item) const;
    // All children of the item at once (one pass over the library).
    QMLibraryItemList children(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &item) const;
    bool isItemExpandable(const QMLibraryOutlineView *, const QMLibraryItemPtr &) const { return true; }
    QString objectValue(const QMLibraryItemPtr &item) const { return item ? item->name() : QString(); }
    int indexOfChild(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &child,
                     const QMLibraryItemPtr &parent) const;
    QMLibraryItemPtr lastItemOfTree(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &item) const;

    // On arrays of colours; a null parent is the root.
    static int numberOfChildrenOfColor(const QMLibraryItemPtr &parent, const QMLibraryItemList &colors);
    static QMLibraryItemPtr childOfColor(const QMLibraryItemPtr &parent, int index, const QMLibraryItemList &colors);
    static int indexOfChildColor(const QMLibraryItemPtr &color, const QMLibraryItemList &colors);
    static QMLibraryItemList colorItemsFromArray(const QMLibraryItemList &items);
    // The parent a colour nests under: null for a plain colour and for any other item.
    static QMLibraryItemPtr parentOfColor(const QMLibraryItemPtr &item);

private:
    QMLibrarySidebarViewController *m_libraryViewController;
};
