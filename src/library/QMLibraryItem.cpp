/*
 * Implements what library items have in common: identity by key, name and identifier, usage level,
 * archiving, undo and dependency queries. The setters for name and usage register the inverse
 * first, then change the field between will and did messages to the library or its observer;
 * construction, decoding and copying store the name directly through storeName. Derived items and
 * use counts are asked of m_library, so a detached item reports none. A usage change can spread to
 * neighbouring items, since setUsage and validateUsage call each other across them.
 */
#include "library/QMLibraryItem.h"

#include <atomic>
#include <unordered_map>

#include "foundation/StringAdditions.h"
#include "library/QMLibrary.h"
#include "library/QMLibraryObserver.h"
#include "platform/Color.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

namespace {

std::uint64_t nextKey()
{
    // Incremented before it is returned, so the first key is 1, not 0; being atomic, it cannot
    // give two threads the same key.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Live items by key; entries leave with their items.
std::unordered_map<std::uint64_t, QMLibraryItem *> &registry()
{
    static std::unordered_map<std::uint64_t, QMLibraryItem *> items;
    return items;
}

} // namespace

QMLibraryItem::QMLibraryItem(const QString &name) : m_key(nextKey())
{
    // Registered before a shared_ptr owns the item, so itemForKey still answers null for this key
    // while the constructor runs.
    registry()[m_key] = this;
    storeName(name);
    m_usage = 0;
}

qm::Color QMLibraryItem::thumbnailFrameColor()
{
    return qm::Color::rgb(0, 0, 0, 0.525);
}

QMLibraryItem::~QMLibraryItem()
{
    registry().erase(m_key);
}

const qm::KVClass &QMLibraryItem::staticKVClass()
{
    // Writes by key go through setName and setUsage, so they register undo and notify the library
    // just as direct calls do. The identifier is read-only here because storeName derives it from
    // the name.
    static const qm::KVClass cls("QMLibraryItem", &qm::KVObject::staticKVClass(), {
        qm::kvProperty("name", &QMLibraryItem::name, &QMLibraryItem::setName),
        qm::kvReadOnly("identifier", &QMLibraryItem::identifier, {"name"}),
        qm::kvCustom<QMLibraryItem>("usage", qm::Value::Type::Int,
                                    [](const QMLibraryItem &i) { return qm::Value(i.usage()); },
                                    [](QMLibraryItem &i, const qm::Value &v) { i.setUsage(int(v.toInt())); }),
        // Observed so that pictures of the item redraw; the picture itself is no key value.
        qm::kvCustom<QMLibraryItem>("thumbnail", qm::Value::Type::Null, [](const QMLibraryItem &) { return qm::Value(); }),
    });
    return cls;
}

const qm::KVClass &QMLibraryItem::kvClass() const
{
    return staticKVClass();
}

QMLibraryItemPtr QMLibraryItem::itemForKey(std::uint64_t key)
{
    auto it = registry().find(key);
    return it == registry().end() ? nullptr : it->second->sharedItem();
}

QMLibraryItemPtr QMLibraryItem::sharedItem()
{
    // Null while no shared_ptr owns the item, which includes its constructor and destructor.
    return std::static_pointer_cast<QMLibraryItem>(weak_from_this().lock());
}

void QMLibraryItem::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(m_name, QStringLiteral("name"));
    coder.encodeInt32(m_usage, QStringLiteral("usage"));
}

QMLibraryItem::QMLibraryItem(const QMLibraryItem &other)
    : qm::KVObject(other), qm::Archivable(other), m_key(other.m_key), m_usage(other.m_usage), m_name(other.m_name),
      m_identifier(other.m_identifier), m_library(other.m_library),
      m_cachedThumbnail(other.m_cachedThumbnail ? std::make_unique<qm::Image>(*other.m_cachedThumbnail) : nullptr)
{
}

const qm::Image &QMLibraryItem::cachedThumbnail() const
{
    static const qm::Image none;
    return m_cachedThumbnail ? *m_cachedThumbnail : none;
}

void QMLibraryItem::setCachedThumbnail(const qm::Image &image)
{
    // An existing picture is overwritten in place, even by a null image, so references from
    // cachedThumbnail to it stay valid and show the new content. With no picture yet, a null image
    // allocates nothing.
    if (m_cachedThumbnail)
        *m_cachedThumbnail = image;
    else if (!image.isNull())
        m_cachedThumbnail = std::make_unique<qm::Image>(image);
}

void QMLibraryItem::copyItemStateFrom(const QMLibraryItem &other)
{
    // Detached first, or storeName would invalidate the identifier index of the old library. The
    // identifier is derived again from the name, so one set through setIdentifier is not carried
    // over; key and cached thumbnail stay this item's own.
    m_library = nullptr;
    storeName(other.m_name);
    m_usage = other.m_usage;
}

void QMLibraryItem::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_library = nullptr;
    storeName(coder.decodeString(QStringLiteral("name")));
    m_usage = coder.decodeInt32(QStringLiteral("usage"));
}

void QMLibraryItem::drawPreviewInRect(qm::DrawingContext &, const qm::Rect &) {}

qm::Image QMLibraryItem::thumbnail()
{
    qm::Logger::assertFailed(QStringLiteral("The thumbnail method should be overriden"));
    return {};
}

void QMLibraryItem::replaceLibraryItem(const QMLibraryItemPtr &, const QMLibraryItemPtr &) {}

QMLibraryItemPtr QMLibraryItem::importedToLibrary(QMLibrary *library, bool forceAdd)
{
    // Callers have to go on with the returned item rather than this one: without forceAdd the
    // library may answer an equivalent item instead.
    if (!library)
        return sharedItem();
    auto self = sharedItem();
    // Already imported (an item two graphics share, a parent colour met twice): it serves itself.
    if (m_library == library && !forceAdd)
        return self;
    if (forceAdd)
        return library->addLibraryItem(self);
    return library->equivalentItemOrAddedItem(self);
}

bool QMLibraryItem::isEquivalentTo(const QMLibraryItem &other) const
{
    // The dynamic types have to match exactly, so an instance of a subclass is not equivalent to
    // one of its base.
    return typeid(*this) == typeid(other)
        && qm::stringWithoutNumericAndSpaceSuffix(m_name) == qm::stringWithoutNumericAndSpaceSuffix(other.m_name);
}

std::size_t QMLibraryItem::equivalenceHash() const
{
    // The name stays out of the hash because differently spelled names can still be equivalent and
    // then need equal hashes. An override of isEquivalentTo that matches across types needs its
    // own hash. The value may differ between runs, so it is unfit for archiving.
    return typeid(*this).hash_code();
}

qm::UndoManager *QMLibraryItem::undoManager() const
{
    return m_library ? m_library->undoManager() : nullptr;
}

void QMLibraryItem::registerUndoAction(const QString &actionName, std::function<void()> action)
{
    qm::UndoManager *manager = undoManager();
    if (!manager || !manager->isUndoRegistrationEnabled())
        return;
    manager->registerUndo(this, std::move(action));
    manager->setActionName(actionName);
}

void QMLibraryItem::updateDerivedItems()
{
    for (const auto &item : derivedItems())
        item->update();
}

// Level 4 is pushed down to the items this one uses; level 0 or 1 pulls derived items at 4 back to
// 0. Each step goes through setUsage, which calls this method on that item, so the change travels
// on. Example: G at 4 uses A at 4; setting A to 1 drops G to 0, and then any item at 4 derived
// from G. Other levels, such as 2, spread nothing.
void QMLibraryItem::validateUsage()
{
    const int level = usage();
    if (level == QMLibraryItemUsageStylebook) {
        for (const auto &item : usedLibraryItems())
            item->setUsage(QMLibraryItemUsageStylebook);
    } else if (level == QMLibraryItemUsageOrdinary || level == QMLibraryItemUsageParameter) {
        for (const auto &item : derivedItems())
            if (item->usage() == QMLibraryItemUsageStylebook)
                item->setUsage(QMLibraryItemUsageOrdinary);
    }
}

bool QMLibraryItem::isValidParentLibraryItem(const QMLibraryItem &candidate) const
{
    if (usage() != QMLibraryItemUsageStylebook)
        return true;
    return candidate.usage() != QMLibraryItemUsageParameter;
}

void QMLibraryItem::storeName(const QString &name)
{
    m_name = name;
    // A null name gives a null identifier, while an empty but non-null name still goes through
    // identifierString.
    m_identifier = name.isNull() ? QString() : qm::identifierString(name);
    if (m_library)
        m_library->invalidateIdentifierIndex();
}

void QMLibraryItem::setName(const QString &name)
{
    // Has to come before the change, as the closure captures the old name. Undoing calls setName
    // again, which registers the opposite change and so provides redo.
    registerUndo<QMLibraryItem>(QStringLiteral("Change Name"),
                                [old = m_name](QMLibraryItem &self) { self.setName(old); });
    // Copied now because storeName overwrites it. The library pointer is held locally too, so
    // beginChanges and endChanges reach the same library even if a callback detaches the item in
    // between.
    const QString oldIdentifier = m_identifier;
    QMLibrary *library = m_library;
    if (library)
        library->beginChanges();
    if (library)
        library->libraryItemWillChangeName(*this);
    {
        qm::KVObject::ChangeScope scope(this, QStringLiteral("name"));
        storeName(name);
    }
    if (library) {
        library->libraryItemDidChangeName(*this);
        library->itemDidChangeOldIdentifier(oldIdentifier, m_identifier);
        library->endChanges();
    }
}

void QMLibraryItem::setUsage(int usage)
{
    registerUndo<QMLibraryItem>(QStringLiteral("Change Library Item Usage"),
                                [old = this->usage()](QMLibraryItem &self) { self.setUsage(old); });
    willChangeValue();
    QMLibrary *library = m_library;
    if (library && library->observer())
        library->observer()->libraryWillChangeUsageOfItem(library, *this);
    {
        qm::KVObject::ChangeScope scope(this, QStringLiteral("usage"));
        m_usage = usage;
    }
    // Needs the new level already stored, and runs before the did messages, so changes it spreads
    // to other items nest inside this one's.
    validateUsage();
    if (library && library->observer())
        library->observer()->libraryDidChangeUsageOfItem(library, *this);
    didChangeValue();
}

void QMLibraryItem::willChangeValue()
{
    if (m_library)
        m_library->libraryItemWillChangeValue(*this);
}

void QMLibraryItem::didChangeValue()
{
    if (m_library)
        m_library->libraryItemDidChangeValue(*this);
}

QMLibraryItemSet QMLibraryItem::allTransitivelyDerivedItems()
{
    // Breadth-first over the derived items; a set already met is not walked again, so shared
    // dependents cost nothing extra and a damaged graph cannot loop.
    QMLibraryItemSet result;
    auto self = sharedItem();
    if (!self)
        return result;
    result.insert(self);
    std::vector<QMLibraryItemPtr> pending{self};
    while (!pending.empty()) {
        // Taking from the back expands the latest find first; the result still lists items in the
        // order they were met, starting with this item itself.
        auto item = pending.back();
        pending.pop_back();
        for (const auto &derived : item->derivedItems()) {
            if (!result.contains(derived)) {
                result.insert(derived);
                pending.push_back(derived);
            }
        }
    }
    return result;
}

QMLibraryItemSet QMLibraryItem::derivedItems()
{
    return m_library ? m_library->derivedItemsOfItem(*this) : QMLibraryItemSet();
}

bool QMLibraryItem::isBeingUsed()
{
    return numberOfUses() != 0;
}

unsigned QMLibraryItem::numberOfUses()
{
    return m_library ? m_library->numberOfUsesOfLibraryItem(*this) : 0;
}

QMLibraryItemSet QMLibraryItem::transitivelyUsedLibraryItems()
{
    return m_library ? m_library->transitivelyUsedItemsOfItem(*this) : QMLibraryItemSet();
}

bool QMLibraryItem::usesLibraryItem(const QMLibraryItemPtr &item) const
{
    return usedLibraryItems().contains(item);
}

int QMLibraryItem::compare(const QMLibraryItem &other) const
{
    // Case-sensitive and independent of locale: "Zinc" sorts before "amber".
    return QString::compare(m_name, other.m_name);
}
