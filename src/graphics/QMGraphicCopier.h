#pragma once

#include <unordered_map>
#include <vector>

#include "graphics/QMGraphic.h"
#include "library/QMLibraryItem.h"

class QMLibrary;

// Maps what copied graphics refer to onto its copies: library items, and graphics that only
// copy through the archive (their copies made beforehand). Direct copies then come out as an
// archived and unarchived copy would, far faster.
class QMGraphicCopier {
public:
    // The library the copies would be decoded for: its black, alert and null items stand in
    // where decoding puts them.
    explicit QMGraphicCopier(QMLibrary *library) : m_library(library) {}

    QMLibrary *library() const { return m_library; }

    void setItemCopy(const QMLibraryItem *original, QMLibraryItemPtr copy);
    // The copy of an item a direct copy refers to; null stays null. An item nobody mapped is an
    // error of the caller, which gathers them first (libraryItemsForDirectCopy).
    QMLibraryItemPtr item(const QMLibraryItemPtr &original) const;

    void setGraphicCopy(const QMGraphic *original, QMGraphic::Ptr copy);
    // The copy made so far of a graphic; null when none.
    QMGraphic::Ptr copied(const QMGraphic *original) const;
    // The graphic's copy: the one made beforehand, else a direct one (recorded either way).
    QMGraphic::Ptr copyOf(const QMGraphic &original);

    // Walks a tree of graphics: those that cannot copy directly go to `archived` (their
    // members with them), and the items the others refer to to `items`.
    static void collect(const QMGraphic &graphic, std::vector<QMGraphic::Ptr> &archived, QMLibraryItemSet &items);

private:
    QMLibrary *m_library;
    std::unordered_map<const QMLibraryItem *, QMLibraryItemPtr> m_items;
    std::unordered_map<const QMGraphic *, QMGraphic::Ptr> m_graphics;
};
