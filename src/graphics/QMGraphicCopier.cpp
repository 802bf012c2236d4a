/*
 * Keeps two maps from originals to copies, one for library items and one for graphics. The caller
 * runs collect over a tree, stores the copies of what it gathered, then asks copyOf for each
 * graphic; directCopy receives this copier, so it can look up those copies.
 */
#include "graphics/QMGraphicCopier.h"

#include "graphics/QMGroup.h"
#include "platform/Logger.h"

void QMGraphicCopier::setItemCopy(const QMLibraryItem *original, QMLibraryItemPtr copy)
{
    m_items[original] = std::move(copy);
}

QMLibraryItemPtr QMGraphicCopier::item(const QMLibraryItemPtr &original) const
{
    if (!original)
        return nullptr;
    auto found = m_items.find(original.get());
    if (found != m_items.end())
        return found->second;
    qm::Logger::assertFailed(QStringLiteral("A copied graphic refers to a library item that was not copied"));
    return nullptr;
}

void QMGraphicCopier::setGraphicCopy(const QMGraphic *original, QMGraphic::Ptr copy)
{
    m_graphics[original] = std::move(copy);
}

QMGraphic::Ptr QMGraphicCopier::copied(const QMGraphic *original) const
{
    auto found = m_graphics.find(original);
    return found != m_graphics.end() ? found->second : nullptr;
}

QMGraphic::Ptr QMGraphicCopier::copyOf(const QMGraphic &original)
{
    if (auto made = copied(&original))
        return made;
    QMGraphic::Ptr copy = original.directCopy(*this);
    // A failed copy is not recorded, so a later request tries again.
    if (copy)
        m_graphics[&original] = copy;
    return copy;
}

void QMGraphicCopier::collect(const QMGraphic &graphic, std::vector<QMGraphic::Ptr> &archived,
                              QMLibraryItemSet &items)
{
    // The walk stops here, so the members of such a group are not visited and their items are not
    // gathered.
    if (!graphic.copiesDirectly()) {
        // shared_from_this needs the graphic to be owned by a shared_ptr already, and throws
        // otherwise.
        archived.push_back(std::static_pointer_cast<QMGraphic>(const_cast<QMGraphic &>(graphic).shared_from_this()));
        return;
    }
    graphic.libraryItemsForDirectCopy(items);
    if (const QMGroup *group = graphic.asGroup()) {
        for (const auto &member : group->shapesAndGroups())
            collect(*member, archived, items);
        for (const auto &frame : group->frames())
            collect(*frame, archived, items);
    }
}
