#include "ui/browsers/QMLibraryOutlineViewDataSource.h"

#include <unordered_set>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"

QMLibrary *QMLibraryOutlineViewDataSource::library() const
{
    return m_libraryViewController ? m_libraryViewController->library() : nullptr;
}

bool QMLibraryOutlineViewDataSource::isColorOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->colorOutlineView();
}

bool QMLibraryOutlineViewDataSource::isGradientOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->gradientOutlineView();
}

bool QMLibraryOutlineViewDataSource::isShadowOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->shadowOutlineView();
}

bool QMLibraryOutlineViewDataSource::isImageOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->imageOutlineView();
}

const QMLibraryItemList &QMLibraryOutlineViewDataSource::itemsOfOutline(const QMLibraryOutlineView *outline) const
{
    static const QMLibraryItemList none;
    if (!m_libraryViewController)
        return none;
    return m_libraryViewController->itemsOfKind(m_libraryViewController->kindOfView(outline));
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::parentOfColor(const QMLibraryItemPtr &item)
{
    const auto *color = QMColor::asColor(item);
    if (!color || item->archiveClassName() != QMLibrary::colorClassName() || !color->isDerived())
        return nullptr;
    return color->parentColor();
}

int QMLibraryOutlineViewDataSource::numberOfChildrenOfColor(const QMLibraryItemPtr &parent, const QMLibraryItemList &colors)
{
    int count = 0;
    for (const auto &color : colors)
        count += parentOfColor(color) == parent;
    return count;
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::childOfColor(const QMLibraryItemPtr &parent, int index,
                                                              const QMLibraryItemList &colors)
{
    for (const auto &color : colors)
        if (parentOfColor(color) == parent && index-- == 0)
            return color;
    return nullptr;
}

int QMLibraryOutlineViewDataSource::indexOfChildColor(const QMLibraryItemPtr &color, const QMLibraryItemList &colors)
{
    const QMLibraryItemPtr parent = parentOfColor(color);
    int index = 0;
    for (const auto &other : colors) {
        if (other == color)
            return index;
        index += parentOfColor(other) == parent;
    }
    return -1;
}

QMLibraryItemList QMLibraryOutlineViewDataSource::colorItemsFromArray(const QMLibraryItemList &items)
{
    QMLibraryItemList colors;
    for (const auto &item : items)
        if (QMColor::asColor(item))
            colors.push_back(item);
    return colors;
}

QMLibraryItemList QMLibraryOutlineViewDataSource::children(const QMLibraryOutlineView *outline,
                                                           const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList &items = itemsOfOutline(outline);
    if (!isColorOutlineView(outline))
        return item ? QMLibraryItemList() : items;
    // A colour whose parent is not in the list (a system colour) is shown at the root, as the
    // sidebar's hierarchy places it.
    std::unordered_set<const QMLibraryItem *> listed;
    for (const auto &color : items)
        listed.insert(color.get());
    QMLibraryItemList result;
    for (const auto &color : items) {
        QMLibraryItemPtr parent = parentOfColor(color);
        if (parent && !listed.count(parent.get()))
            parent = nullptr;
        if (parent == item)
            result.push_back(color);
    }
    return result;
}

int QMLibraryOutlineViewDataSource::numberOfChildrenOfItem(const QMLibraryOutlineView *outline,
                                                           const QMLibraryItemPtr &item) const
{
    if (isColorOutlineView(outline))
        return numberOfChildrenOfColor(item, itemsOfOutline(outline));
    return item ? 0 : int(itemsOfOutline(outline).size());
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::child(const QMLibraryOutlineView *outline, int index,
                                                       const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList &items = itemsOfOutline(outline);
    if (isColorOutlineView(outline))
        return childOfColor(item, index, items);
    if (item || index < 0 || index >= int(items.size()))
        return nullptr;
    return items[std::size_t(index)];
}

int QMLibraryOutlineViewDataSource::indexOfChild(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &child,
                                                 const QMLibraryItemPtr &parent) const
{
    const QMLibraryItemList siblings = children(outline, parent);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == child)
            return int(i);
    return -1;
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::lastItemOfTree(const QMLibraryOutlineView *outline,
                                                                const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList kids = children(outline, item);
    if (kids.empty())
        return item;
    return lastItemOfTree(outline, kids.back());
}
