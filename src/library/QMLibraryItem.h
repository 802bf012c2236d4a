#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include <QString>

#include "platform/Archivable.h"
#include "platform/KVObject.h"
#include "platform/OrderedSet.h"
#include "platform/Rect.h"

namespace qm {
class UndoManager;
struct Color;
class DrawingContext;
}
class QMLibrary;
class QMLibraryItem;

using QMLibraryItemPtr = std::shared_ptr<QMLibraryItem>;
// Items in a stable (insertion) order, so whatever reaches output is deterministic.
using QMLibraryItemSet = qm::OrderedSet<QMLibraryItemPtr>;

// Usage levels; compared as plain integers.
enum QMLibraryItemUsage : int {
    QMLibraryItemUsageOrdinary = 0,
    QMLibraryItemUsageParameter = 1,
    QMLibraryItemUsageStylebook = 4,
};

// The base of everything a library holds. An item is built detached (no library); while
// detached, undo registration, change batches and reports go nowhere, but values change.
// Items live in std::shared_ptr (made by the subclasses' make… functions).
class QMLibraryItem : public qm::KVObject, public qm::Archivable {
public:
    QM_KV_OBJECT
    ~QMLibraryItem() override;

    static QString defaultName() { return QStringLiteral("LibraryItem"); }
    static qm::Size thumbnailSize() { return {16, 16}; }
    // The interface theme's thumbnail frame: black at alpha 0.525.
    static qm::Color thumbnailFrameColor();

    // The class name the library files the item under ("QMColor", "QMVariable", …).
    virtual QString libraryClassName() const { return archiveClassName(); }

    // Keyed archiving: "name" (object) and "usage" (integer).
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Identity key: a process-wide serial number, never an address. itemForKey answers the
    // live item with that key, or none.
    std::uint64_t key() const { return m_key; }
    static QMLibraryItemPtr itemForKey(std::uint64_t key);
    QMLibraryItemPtr sharedItem();

    virtual int type() const { return 0; }
    virtual QString description() const { return m_name; }
    virtual void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect);
    virtual qm::Image thumbnail();
    virtual bool isEditable() const { return true; }
    virtual bool isNull() const { return false; }
    virtual void update() {}
    virtual QMLibraryItemSet usedLibraryItems() const { return {}; }
    virtual void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement);
    virtual QMLibraryItemPtr importedToLibrary(QMLibrary *library, bool forceAdd);
    QMLibraryItemPtr importedToLibrary(QMLibrary *library) { return importedToLibrary(library, false); }
    virtual bool isEquivalentTo(const QMLibraryItem &other) const;
    // Equal for equivalent items: lets the library rule out most candidates without comparing.
    virtual std::size_t equivalenceHash() const;

    qm::UndoManager *undoManager() const;
    void updateDerivedItems();
    void validateUsage();
    bool isValidParentLibraryItem(const QMLibraryItem &candidate) const;

    void setName(const QString &name);
    const QString &name() const { return m_name; }
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    virtual int usage() const { return m_usage; }
    void setUsage(int usage);

    void willChangeValue();
    void didChangeValue();

    QMLibraryItemSet allTransitivelyDerivedItems();
    QMLibraryItemSet derivedItems();
    bool isBeingUsed();
    unsigned numberOfUses();
    QMLibraryItemSet transitivelyUsedLibraryItems();
    bool usesLibraryItem(const QMLibraryItemPtr &item) const;

    // Plain string comparison of the names: negative, 0 or positive.
    int compare(const QMLibraryItem &other) const;

    QMLibrary *library() const { return m_library; }
    void setLibrary(QMLibrary *library) { m_library = library; }

    // A copy in no library with the state an archived and unarchived copy has; null when the
    // item copies only through the archive.
    virtual QMLibraryItemPtr directCopy() const { return nullptr; }
    const qm::Image &cachedThumbnail() const;
    void setCachedThumbnail(const qm::Image &image);

protected:
    explicit QMLibraryItem(const QString &name = QString());
    QMLibraryItem(const QMLibraryItem &other);

    // Registers an inverse with the undo manager (when attached and registration is on)
    // and names the action. The closure keeps the item alive.
    template <class T, class Handler>
    void registerUndo(const QString &actionName, Handler handler)
    {
        registerUndoAction(actionName, [self = std::static_pointer_cast<T>(sharedItem()),
                                        handler = std::move(handler)]() { handler(*self); });
    }
    void registerUndoAction(const QString &actionName, std::function<void()> action);
    // The base's part of a direct copy: what initWithCoder makes of encodeWithCoder's keys.
    void copyItemStateFrom(const QMLibraryItem &other);

private:
    void storeName(const QString &name);

    std::uint64_t m_key;
    int m_usage = 0;
    QString m_name;
    QString m_identifier;
    QMLibrary *m_library = nullptr;
    // Made when the interface first shows the item: a drawing's import makes items by the
    // hundred thousand that never show.
    std::unique_ptr<qm::Image> m_cachedThumbnail;
};
