// The group's library use, imports and the notices it passes down its tree.
#include <cmath>
#include <unordered_set>

#include "graphics/QMGroup.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMFrame.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"

using namespace qm;

namespace {

// The groups one kind of walk is inside. Decoding and the membership setters keep the tree
// acyclic; should a cycle slip through anyway, the walk stops where it would enter a group
// a second time.
using ActiveGroups = std::unordered_set<const QMGroup *>;

class WalkGuard {
public:
    WalkGuard(ActiveGroups &active, const QMGroup *group)
        : m_active(active), m_group(group), m_entered(active.insert(group).second)
    {
    }
    ~WalkGuard()
    {
        if (m_entered)
            m_active.erase(m_group);
    }
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;
    bool entered() const { return m_entered; }

private:
    ActiveGroups &m_active;
    const QMGroup *m_group;
    bool m_entered;
};

} // namespace

// Library items -------------------------------------------------------------------------------

QMLibraryItemSet QMGroup::usedLibraryItems()
{
    if (const auto &cached = cachedUsedLibraryItems())
        return *cached;
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (!guard.entered())
        return {};
    QMLibraryItemSet items = QMGraphicContainer::usedLibraryItems();
    if (m_shadow && !hasVariableValueForProperty(QStringLiteral("shadow")))
        items.insert(m_shadow);
    for (const auto &g : shapesAndGroupsAndFrames()) {
        // A member group's cached answer is read in place: a copy would be a set of every item
        // below it, made again for each enclosing group.
        const QMGroup *member = g->asGroup();
        if (const QMLibraryItemSet *cached = member ? member->cachedUsedLibraryItems() : nullptr)
            items.insertAll(*cached);
        else
            g->addUsedLibraryItems(items);
    }
    setCachedUsedLibraryItems(items);
    return items;
}

bool QMGroup::usesLibraryItemNonRecursive(const QMLibraryItemPtr &item)
{
    if (!item || !usedLibraryItems().contains(item))
        return false;
    for (const auto &g : shapesAndGroupsAndFrames())
        if (g->usedLibraryItems().contains(item))
            return false;
    return true;
}

void QMGroup::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    if (!oldItem || !usedLibraryItems().contains(oldItem))
        return;
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (!guard.entered())
        return;
    ChangeBatch batch(this);
    for (const auto &g : shapesAndGroupsAndFrames())
        g->replaceLibraryItem(oldItem, newItem);
    if (m_shadow == oldItem || variableForProperty(QStringLiteral("shadow")) == oldItem) {
        QMLibraryItemPtr replacement = newItem;
        if (!replacement) {
            QMLibrary *lib = library();
            replacement = lib && lib->nullItem() ? lib->nullItem() : QMLibraryItemPtr(QMNullItem::nullItem());
        }
        setShadow(replacement);
    }
    QMGraphicContainer::replaceLibraryItem(oldItem, newItem);
}

void QMGroup::importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                             const std::map<QString, QString> &libraryItemNameChanges)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (!guard.entered())
        return;
    QMGraphicContainer::importToCanvas(canvas, library, group, libraryItemNameChanges);
    if (auto provider = valueProviderForProperty(QStringLiteral("shadow")))
        provider->update();
    else if (library && m_shadow) {
        QMLibraryItemPtr imported = m_shadow->importedToLibrary(library);
        if (imported != m_shadow)
            setShadow(imported);
    }

    // Names handed out from a batch's reserved set do not see the tree: the members can stay.
    QMGraphicDocument *document = canvas ? canvas->document() : nullptr;
    if (document && document->isNamingInBatch(canvas)) {
        // Reported as a change of content all the same: the members' anchors are to be placed
        // at the end of the batch.
        willChange();
        for (const auto &g : shapesAndGroupsAndFrames())
            g->importToCanvas(canvas, library, nullptr, libraryItemNameChanges);
        didChange();
        return;
    }
    // Otherwise a member in the tree would find its own name taken. The members leave, each
    // brings its own items along, and they come back in one change: adding them one by one
    // would copy the member list once per member.
    const Graphics members = shapesAndGroupsAndFrames();
    const QMGraphic::Ptr clip = m_clip;
    setShapesAndGroups({});
    setFrames({});
    Graphics shapes, frames;
    for (const auto &g : members) {
        g->importToCanvas(canvas, library, nullptr, libraryItemNameChanges);
        (dynamic_cast<QMFrame *>(g.get()) ? frames : shapes).push_back(g);
    }
    setShapesAndGroups(shapes);
    setFrames(frames);
    if (clip != m_clip)
        setClip(clip);
}

// Drawing rectangle ---------------------------------------------------------------------------

Rect QMGroup::drawingRectWithShadow(const Rect &rect) const
{
    if (!m_shadow || m_shadow->isNull())
        return rect;
    const double blur = std::abs(QMPathGraphic::numberOfItem(m_shadow, QStringLiteral("blurRadius")));
    const Rect cast = rect.offsetBy(QMPathGraphic::numberOfItem(m_shadow, QStringLiteral("xOffset")),
                                    QMPathGraphic::numberOfItem(m_shadow, QStringLiteral("yOffset")))
                          .insetBy(-blur, -blur);
    return rect.unionWith(cast);
}

// Notices passed down ---------------------------------------------------------------------------

void QMGroup::symbolProvidersDidChange(const std::vector<QMSymbolProvider *> &providers)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (guard.entered())
        for (const auto &g : shapesAndGroupsAndFrames())
            g->symbolProvidersDidChange(providers);
}

void QMGroup::didAddSymbolProvider(QMSymbolProvider *provider)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (guard.entered())
        for (const auto &g : shapesAndGroupsAndFrames())
            g->didAddSymbolProvider(provider);
}

void QMGroup::didRemoveSymbolProvider(QMSymbolProvider *provider)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (guard.entered())
        for (const auto &g : shapesAndGroupsAndFrames())
            g->didRemoveSymbolProvider(provider);
}

void QMGroup::didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                            const QString &newIdentifier)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (guard.entered())
        for (const auto &g : shapesAndGroupsAndFrames())
            g->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
}

void QMGroup::didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID,
                                           const std::shared_ptr<QMSymbolProviderID> &newID)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (guard.entered())
        for (const auto &g : shapesAndGroupsAndFrames())
            g->didChangeSymbolProviderOldID(oldID, newID);
}

void QMGroup::willChangeValueInAllGraphicsRecursiveForKey(const QString &key)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (!guard.entered())
        return;
    willChangeValueForKey(key);
    for (const auto &f : m_frames)
        f->willChangeValueForKey(key);
    for (const auto &g : m_shapesAndGroups) {
        if (auto *group = dynamic_cast<QMGroup *>(g.get()))
            group->willChangeValueInAllGraphicsRecursiveForKey(key);
        else
            g->willChangeValueForKey(key);
    }
}

void QMGroup::didChangeValueInAllGraphicsRecursiveForKey(const QString &key)
{
    static thread_local ActiveGroups active;
    WalkGuard guard(active, this);
    if (!guard.entered())
        return;
    for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it) {
        if (auto *group = dynamic_cast<QMGroup *>(it->get()))
            group->didChangeValueInAllGraphicsRecursiveForKey(key);
        else
            (*it)->didChangeValueForKey(key);
    }
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        (*it)->didChangeValueForKey(key);
    didChangeValueForKey(key);
}
