#pragma once

#include <QPointer>
#include <QString>

#include "library/QMLibrary.h"

class QMimeData;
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
    // A reference to the colour's own, so the walks over whole lists copy nothing.
    static const QMLibraryItemPtr &parentOfColor(const QMLibraryItemPtr &item);

    // ---- Drag and drop ------------------------------------------------------------------
    // A drag as the outline sees it: source is the view the drag started in when it started in
    // this process (null otherwise); mouseY is in the outline's viewport, y down.
    struct Drag {
        const QMimeData *mimeData = nullptr;
        const QObject *source = nullptr;
        Qt::KeyboardModifiers modifiers;
        double mouseY = 0;
    };
    enum Operation { None, Generic, Copy };

    // The payload of a drag of the items out of the outline. Remembered as the drag of this
    // process until the next one: only that very data counts as local.
    QMimeData *writeItems(QMLibraryOutlineView *outline, const QMLibraryItemList &items,
                          Qt::KeyboardModifiers modifiers);
    void draggingSessionWillBegin() { m_isDragging = true; }
    // A drag came over one of the outlines: its data is decoded anew.
    void draggingEntered();
    void draggingSessionEnded(QMLibraryOutlineView *outline);
    // Whether the data is that of the last drag written in this process.
    static bool isLocalDragData(const QMimeData *mimeData);
    // The proposed target and child index may be changed to where the drop would go.
    Operation validateDrop(QMLibraryOutlineView *outline, const Drag &drag, QMLibraryItemPtr *item, int *childIndex);
    bool acceptDrop(QMLibraryOutlineView *outline, const Drag &drag, const QMLibraryItemPtr &item, int childIndex);

    bool isDragging() const { return m_isDragging; }
    bool isDropAcceptable() const { return m_isDropAcceptable; }
    bool isColorDropAcceptable() const { return m_kindAcceptable[0]; }
    bool isGradientDropAcceptable() const { return m_kindAcceptable[1]; }
    bool isShadowDropAcceptable() const { return m_kindAcceptable[2]; }
    bool isImageDropAcceptable() const { return m_kindAcceptable[3]; }
    const QMLibraryItemList &draggedItems() const { return m_draggedItems; }

private:
    struct Terms;
    Terms termsOf(QMLibraryOutlineView *outline, const Drag &drag);

    QMLibrarySidebarViewController *m_libraryViewController;
    bool m_isDragging = false;
    bool m_isDropAcceptable = false;
    bool m_kindAcceptable[4] = {};
    QMLibraryItemList m_draggedItems;
    // The classes of the library items of the last foreign data looked at: decoded once a drag.
    QPointer<const QMimeData> m_decodedMimeData;
    QStringList m_decodedClasses;
};
