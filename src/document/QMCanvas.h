#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "document/QMDocumentChanges.h"
#include "platform/KVObject.h"
#include "platform/Point.h"
#include "platform/Rect.h"

class QMDesk;
class QMDocument;
class QMUndoManager;

// One artboard of a desk. This is the canvas as far as the document needs it now: identity,
// desk, name, bounds and origin, and the notices the document sends at the end of a change
// batch. The graphic tree, selection, guides, exporters and symbol caches live with the
// graphics; until they arrive the notices below have nothing to update.
class QMCanvas : public qm::KVObject {
public:
    using CanvasSet = QMDocumentChanges::Set<QMCanvas>;

    // A new canvas on the desk (which must belong to a document to report and undo).
    template <class T = QMCanvas>
    static std::shared_ptr<T> canvasWithDesk(QMDesk *desk)
    {
        auto canvas = std::shared_ptr<T>(new T());
        canvas->initWithDesk(desk);
        return canvas;
    }
    ~QMCanvas() override;

    // A serial number, unique for the life of the process.
    std::uint64_t key() const { return m_key; }

    QMDesk *desk() const { return m_desk; }
    void setDesk(QMDesk *desk);
    QMDocument *document() const;
    QMUndoManager *undoManager() const;

    static QString defaultName() { return QStringLiteral("Canvas 1"); }
    static QString defaultDisplayName() { return QStringLiteral("Canvas"); }
    QString nextAvailableName() const;

    QString name() const { return m_name; }
    // Undoable ("Change Canvas Name"); reports the interface and the name.
    void setName(const QString &name);
    QString identifier() const { return m_identifier; }

    qm::Rect bounds() const { return m_bounds; }
    // Undoable ("Change Canvas Bounds"); sizes are kept between 1 and 20000 points, rounded up,
    // positions rounded.
    void setBounds(const qm::Rect &bounds);
    qm::Point origin() const { return m_origin; }
    void setOrigin(qm::Point origin);
    bool isFlipped() const { return m_isFlipped; }
    void setIsFlipped(bool flipped);
    bool isFlippingInProgress() const { return m_isFlippingInProgress; }
    // 1: the target family's default corner and orientation, 2: the opposite one, 0: custom.
    int originType() const;
    void setOriginType(int originType);

    bool isControlStateCanvas() const;

    // Drops the cached symbol bytecode and parameters, reported to the document.
    void invalidateSymbolCache();

    // Notices of the document's outermost end of a change batch and of the library. The graphic
    // tree answers them; a canvas without graphics has nothing to do.
    virtual void libraryDidChangeValuesOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items) {}
    virtual void libraryDidChangeUsageOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items) {}
    virtual void libraryDidChangeKindOfVariables(const QMDocumentChanges::Set<QMVariable> &variables) {}
    virtual void libraryDidChangeStructureOfClasses(const QMDocumentChanges::ClassSet &classes) {}
    virtual void libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier) {}
    virtual void willReplaceItem(const std::shared_ptr<QMLibraryItem> &item,
                                 const std::shared_ptr<QMLibraryItem> &replacement) {}
    virtual void symbolProvidersDidChange(const CanvasSet &providers) {}
    virtual void didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider) {}
    virtual void didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider) {}
    virtual void updateDirtyAnchors() {}
    virtual void documentFinishedAllModelChanges() {}
    virtual void updateRenderer() {}
    virtual void documentDidChangeCodeGenSetting() {}
    // The canvases this one shows through symbols, transitively, itself excluded.
    virtual CanvasSet usedSymbolProviders() const { return {}; }
    // The library items the graphics use, once per use.
    virtual std::vector<std::shared_ptr<QMLibraryItem>> countedSetOfUsedLibraryItems() const { return {}; }
    // Identifiers of the graphics, for naming in this canvas's namespace.
    virtual QStringList identifiersOfGraphics(const std::vector<const void *> &exceptForObjects) const { return {}; }

protected:
    QMCanvas();
    void initWithDesk(QMDesk *desk);

private:
    std::shared_ptr<QMCanvas> self() { return std::static_pointer_cast<QMCanvas>(shared_from_this()); }

    std::uint64_t m_key;
    QMDesk *m_desk = nullptr;
    QString m_name;
    QString m_identifier;
    qm::Rect m_bounds;
    qm::Point m_origin;
    bool m_isFlipped = false;
    bool m_isFlippingInProgress = false;
};
