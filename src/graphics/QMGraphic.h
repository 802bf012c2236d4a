#pragma once

#include <cstdint>
#include <utility>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <typeinfo>
#include <vector>

#include <QString>
#include <QStringList>

#include "graphics/QMGraphicAttribute.h"
#include "graphics/QMGraphicContext.h"
#include "library/QMLimit.h"
#include "library/QMValueProvider.h"
#include "library/QMValueProviderDelegate.h"
#include "platform/AffineTransform.h"
#include "platform/Archivable.h"
#include "platform/BezierPath.h"
#include "platform/Image.h"
#include "platform/KVObject.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
class UndoManager;
}
class QMCanvasTransformer;
class QMGizmo;
class QMGraphicAttributeTable;
class QMGraphicCanvas;
class QMFrame;
class QMGraphicContainer;
class QMGraphicCopier;
class QMGraphicDocument;
class QMGraphicRenderer;
class QMGroup;
class QMRectangularGraphic;
class QMSymbol;
class QMLibrary;
class QMSymbolProvider;
class QMSymbolProviderID;
class QMValueProviderExpression;
class QMVariable;

// The base of every element of a canvas's graphic tree: name and code identifier, links to
// canvas and group, hidden flag and visibility mode, the change protocol every setter
// follows, deferred key-value notices, hit tests against a cached canvas-space boundary and
// the questions frames ask about autoresizing.
//
// Every setter registers its inverse with the document's undo manager (coalesced per
// property within one undo group where the setter says so), then reports willChange, stores
// and reports didChange. A graphic without a canvas (while decoding) registers nothing and
// reports to nobody. Key-value notices go out only for transitively selected graphics and,
// inside a change batch, each key's did-change once when the document has finished.
class QMGraphic : public qm::KVObject, public qm::Archivable, public QMValueProviderDelegate {
public:
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMGraphic>;
    // Property key to the provider that drives it; replaced whole on every change.
    using Providers = std::map<QString, QMValueProvider::Ptr>;
    using Limits = std::map<QString, QMLimit::Ptr>;

    ~QMGraphic() override;

    // Cheap kind tests for walks over whole canvases (dynamic_cast compares type names here).
    virtual QMGroup *asGroup() { return nullptr; }
    const QMGroup *asGroup() const { return const_cast<QMGraphic *>(this)->asGroup(); }
    virtual QMRectangularGraphic *asRectangularGraphic() { return nullptr; }
    virtual QMSymbol *asSymbol() { return nullptr; }
    virtual QMFrame *asFrame() { return nullptr; }

    // Creates a graphic of class T on the canvas (the designated initialiser's steps).
    template <class T>
    static std::shared_ptr<T> makeWithCanvas(QMGraphicCanvas *canvas)
    {
        auto graphic = std::make_shared<T>();
        graphic->initWithCanvas(canvas);
        return graphic;
    }
    static Ptr graphicWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMGraphic>(canvas); }

    // Registers the archive classes of the graphic base (idempotent).
    static void registerArchiveClasses();

    // Serial number identifying the graphic (undo coalescing keys).
    std::uint64_t key() const { return m_key; }

    // Naming.
    virtual QString defaultName() const;
    QString defaultDisplayName() const { return defaultName(); }
    virtual QString nextAvailableName();
    QString description() const;
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &identifier() const { return m_identifier; }
    virtual bool isNameLocked() const { return false; }

    // Tree links.
    QMGraphicCanvas *canvas() const { return m_canvas; }
    virtual void setCanvas(QMGraphicCanvas *canvas);
    QMGraphicContainer *group() const { return m_group; }
    void setGroup(QMGraphicContainer *group) { m_group = group; }
    QMGraphicDocument *document() const;
    qm::UndoManager *undoManager() const override;
    QMLibrary *library() const;

    // Selection and visibility.
    bool isSelected() const;
    bool isTransitivelySelected() const;
    QMGizmo *hoveredGizmo() const;
    bool isHidden() const { return m_isHidden; }
    virtual void setIsHidden(bool hidden);
    int visibilityMode() const { return m_visibilityMode; }
    virtual void setVisibilityMode(int mode);
    bool isVisible() const;
    bool isTransitivelyVisible() const;
    bool isTransitivelyNonHidden() const;

    // Graphics made while a BuildScope lives are new to everyone: their setters report no
    // change to the canvas and no key-value notice, and when the scope ends each one still
    // alive reports once what it changed (its content, its interface). Importers build each
    // graphic in one; the scope must end before anyone else sees its graphics. A scope inside
    // another does nothing: the outermost one takes the graphics.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope &) = delete;
        BuildScope &operator=(const BuildScope &) = delete;

    private:
        friend class QMGraphic;
        bool m_isOutermost;
        int m_uncaughtExceptions;
        std::vector<QMGraphic *> m_graphics;
    };
    bool isBeingBuilt() const { return m_buildScope != nullptr; }

    // The document's change record (its serial) that last took this graphic's change, and the
    // canvas it took it under: a repeated report then costs no lookup in a set that an import
    // fills with every graphic. Not part of the graphic's state: copies start unmarked.
    bool isInChangeRecord(std::uint64_t record, std::uint64_t canvasKey) const
    {
        return m_changeRecord == record && m_changeRecordCanvasKey == canvasKey;
    }
    void setInChangeRecord(std::uint64_t record, std::uint64_t canvasKey, bool movedInPlace = false)
    {
        m_changeRecord = record;
        m_changeRecordCanvasKey = canvasKey;
        m_isMovedInPlaceInChangeRecord = movedInPlace;
    }
    // Whether that record took only moves that left the drawing where it was.
    bool isMovedInPlaceInChangeRecord() const { return m_isMovedInPlaceInChangeRecord; }

    // Change protocol.
    void willChange();
    virtual void didChange();
    void willChangeInterface();
    void didChangeInterface();
    void willChangeNameFromOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    void didChangeNameFromOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    void invalidateRendererCache();
    void invalidateUsedLibraryItemsCache();

    // What the anchor walk at the end of a change batch has to look at: this graphic, the
    // members that changed, or every member. Every change marks the graphic and the groups
    // around it; the walk clears the marks of what it looked at.
    static constexpr std::uint8_t kAnchorWalkSelf = 1;
    static constexpr std::uint8_t kAnchorWalkMembers = 2;
    static constexpr std::uint8_t kAnchorWalkAllMembers = 4;
    void markForAnchorWalk(std::uint8_t marks = kAnchorWalkSelf);
    std::uint8_t anchorWalkMarks() const { return m_anchorWalkMarks; }
    std::uint8_t takeAnchorWalkMarks() { return std::exchange(m_anchorWalkMarks, std::uint8_t(0)); }

    // Rendering caches. The renderer class is named here and made by the class registered
    // under that name (QMGraphicRendererRegistry); without one, there is no renderer.
    virtual QString rendererClass() const { return QStringLiteral("QMGraphicRenderer"); }
    std::shared_ptr<QMGraphicRenderer> renderer();
    // The renderer's small image; a null image without a renderer.
    qm::Image miniThumbnail();
    const std::shared_ptr<QMGraphicRenderer> &cachedRenderer() const { return m_cachedRenderer; }
    // Hands the renderer the cache lets go of to a graphic that can build its next one from it.
    virtual void keepDroppedRenderer(std::shared_ptr<QMGraphicRenderer> renderer) { (void)renderer; }
    const qm::Image *cachedMiniThumbnail() const { return m_cachedMiniThumbnail.get(); }

    // Deferred key-value notices.
    void willChangeValueForKey(const QString &key) override;
    void didChangeValueForKey(const QString &key) override;
    void flushPendingKeyChanges();
    const std::set<QString> &pendingKeyChanges() const { return m_pendingKeyChanges; }
    bool isSettingVariableProperty() const { return m_isSettingVariableProperty; }
    void setIsSettingVariableProperty(bool setting) { m_isSettingVariableProperty = setting; }

    // Archive.
    QString archiveClassName() const override { return QStringLiteral("QMGraphic"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    virtual void migrateFromVersion(int version) { (void)version; }

    // Behaviour that subclasses override.
    virtual bool prefersIntegralCoordinates() const { return false; }
    virtual void calculateBoundaries() {}
    virtual double alignmentBorderWidth() const { return 0; }
    virtual qm::Rect rectInShapeSpace() const { return {}; }
    virtual qm::Rect rectInGroupSpace() const { return {}; }
    virtual qm::Rect rectInCanvasSpace() const { return {}; }
    virtual qm::Rect originAwareRectInShapeSpace() const { return {}; }
    virtual qm::Rect rectForFrameInGroupSpace() const { return rectInGroupSpace(); }
    virtual qm::Rect originAwareRectForFrameInGroupSpace() const { return {}; }
    virtual std::optional<qm::BezierPath> drawingPathInShape() const { return std::nullopt; }
    virtual void insetByAmount(double amount) { (void)amount; }
    virtual void moveByOffset(qm::Point offset) { (void)offset; }
    virtual void fineMoveByOffset(qm::Point offset) { (void)offset; }
    virtual void flipVertical(bool vertical, bool horizontal) { (void)vertical, (void)horizontal; }
    virtual double globalRotation() const { return 0; }
    virtual double globalRotationOfGroup() const { return 0; }
    virtual bool canHaveShadow() const { return false; }
    virtual void documentDidChangeCodeGenSetting() {}
    virtual void beginFlipnessChange() { m_isSettingVariableProperty = true; }
    virtual void endFlipnessChange() { m_isSettingVariableProperty = false; }
    virtual std::set<QString> styleProperties() const { return {}; }
    // Frames answer whether they lay the graphic out; plain groups say so.
    virtual bool isValidForGraphic(const QMGraphic &graphic) const
    {
        (void)graphic;
        return false;
    }
    virtual bool isPlainGroup() const { return false; }

    // Hit testing and editing interface (view points, converted through the transformer).
    const qm::BezierPath &boundaryInCanvasSpace();
    void setBoundaryInCanvasSpace(qm::BezierPath path);
    bool hasDirtyBoundaryInCanvasSpace() const { return m_hasDirtyBoundaryInCanvasSpace; }
    bool boundaryContainsPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    virtual bool containsPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    virtual bool intersectsWithBezierPath(const qm::BezierPath &viewPath, const QMCanvasTransformer &transformer);
    bool willMoveIfDraggedByPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    // A new handle under the view point, or none.
    virtual std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer)
    {
        (void)viewPoint, (void)transformer;
        return nullptr;
    }
    // The shadow at a display scale for renderers: none when the scaled blur would exceed
    // the limit, the shadow itself at scale 1, else offset and blur multiplied by the scale.
    static std::optional<qm::Shadow> shadow(const qm::Shadow &shadow, double displayScale, double blurRadiusLimit);
    // The handle being dragged, kept from the start of a drag to its end.
    const std::shared_ptr<QMGizmo> &draggedGizmo() const { return m_draggedGizmo; }
    void setDraggedGizmo(std::shared_ptr<QMGizmo> gizmo) { m_draggedGizmo = std::move(gizmo); }

    // Editing interface over the rendered artwork, in view coordinates: handles and guides
    // (nothing here), and the hover and selection outline.
    virtual void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    // Whether drawInterfaceWithTransformer may draw anything while the graphic is not selected:
    // a group asks only these members and its selected ones.
    virtual bool drawsInterfaceWhileUnselected() const { return false; }
    virtual void drawOutlineWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    // A bezier whose points are being edited one by one answers YES.
    virtual bool isBeingEdited() const { return false; }

    // Mouse modification protocol, driven by the canvas view.
    virtual std::optional<QMGraphicContext> beginModificationAtPoint(qm::Point viewPoint, bool onlyAllowMoving,
                                                                     const QMCanvasTransformer &transformer)
    {
        (void)viewPoint, (void)onlyAllowMoving, (void)transformer;
        return std::nullopt;
    }
    virtual bool isContextForMoving(const QMGraphicContext &context) const
    {
        (void)context;
        return false;
    }
    virtual void makeModificationAtPoint(qm::Point viewPoint, const QMGraphicContext &context,
                                         const QMCanvasTransformer &transformer)
    {
        (void)viewPoint, (void)context, (void)transformer;
    }
    virtual void endModificationAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer)
    {
        (void)viewPoint, (void)transformer;
    }
    virtual void createFromPoint(qm::Point from, qm::Point to, bool square, const QMCanvasTransformer &transformer,
                                 const QMGraphicContext &context)
    {
        (void)from, (void)to, (void)square, (void)transformer, (void)context;
    }
    virtual qm::Point modificationStartViewPointForGizmo(const QMGizmo *gizmo, qm::Point viewPoint,
                                                         const QMCanvasTransformer &transformer)
    {
        (void)gizmo, (void)viewPoint, (void)transformer;
        return {};
    }

    // Frame dependence.
    int frameCompatibility();
    bool isFrameCompatibilityNone() { return frameCompatibility() == 0; }
    bool isFrameCompatibilityAnchorOnly() { return frameCompatibility() == 1; }
    virtual int calculatedFrameCompatibility() { return 2; }
    void clearFrameCaches();
    // The frame compatibility the enclosing group counted this graphic at (-1: not counted).
    std::int8_t frameCompatibilityCountedByGroup() const { return m_frameCompatibilityCountedByGroup; }
    void setFrameCompatibilityCountedByGroup(std::int8_t value) { m_frameCompatibilityCountedByGroup = value; }
    QMGraphic *autoresizingFrameIgnoringAutoresizingInProgress() const;
    QMGraphic *autoresizingFrame() const;
    QMGraphic *lockedAutoresizingFrame() const;
    virtual QMGraphicContext autoresizingContext();
    // What autoresizing starts from, frozen for the length of a change: a group's for its
    // whole tree, the "own" ones for this graphic alone.
    virtual void lockAutoresizing() { lockOwnAutoresizing(); }
    virtual void unlockAutoresizing() { unlockOwnAutoresizing(); }
    virtual void lockOwnAutoresizing();
    virtual void unlockOwnAutoresizing();
    // None while unlocked.
    const QMGraphicContext *lockedAutoresizingContext() const { return m_lockedAutoresizingContext.get(); }
    qm::Rect autoresizingRectInGroup() const;
    qm::Rect autoresizingRectInShape() const;
    int lockedFrameCompatibility();
    virtual bool dependsOnFrame(const QMGraphic *frame) const;
    bool transitivelyDependsOnFrame(const QMGraphic *frame) const;
    virtual bool dependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const;
    bool transitivelyDependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const;
    virtual bool calculatedHasFrame() const;
    bool hasFrame();
    bool isInvalid() const;
    void setIsInvalid(bool invalid);
    virtual qm::Size minimalValidSizeByInvalidatingForProposedRect(const qm::Rect &rect)
    {
        (void)rect;
        return {0.001, 0.001};
    }
    virtual void resizeWithFrame(QMGraphic *frame, const qm::Rect &oldFrameRect, const qm::Rect &newFrameRect)
    {
        (void)frame, (void)oldFrameRect, (void)newFrameRect;
    }
    virtual void validateFlexibility() {}

    // Attributes the inspector and variable bindings see, in display order: the class's table.
    virtual std::vector<QMGraphicAttribute::Ptr> attributes() const;
    // The first of the name, found in the class's table without building the list.
    virtual QMGraphicAttribute::Ptr attributeWithName(const QString &name) const;
    // The attributes every graphic of the class has, built once per class.
    virtual const QMGraphicAttributeTable &classAttributes() const;
    std::vector<int> typesOfAttribute(const QString &name) const;
    bool canUseType(int type, const QString &attributeName) const;
    virtual std::vector<QMGraphicAttribute::Ptr> virtualAttributes() const { return {}; }

    // Property limits. Every numeric property whose setter passes through
    // adjustedValueOfVariableProperty has one; a missing one is a programming error.
    virtual Limits propertyLimits() const { return {}; }
    // Whether the limits depend on the graphic and not only on its class (a symbol's come from
    // its provider's parameters): the others are built once per class.
    virtual bool hasOwnPropertyLimits() const { return false; }
    double limitValue(double value, const QString &key) const;
    // The same with the limits asked once, for callers limiting many values in a row.
    static double limitValue(const Limits &limits, double value, const QString &key);

    // Attribute binding.
    const Providers &propertyValueProviders() const { return m_propertyValueProviders; }
    void setPropertyValueProviders(Providers providers);
    bool hasVariableValueForProperty(const QString &key) const;
    bool hasVariableValueForAttribute(const QString &name) const;
    QMValueProvider::Ptr valueProviderForProperty(const QString &key) const;
    QMLibraryItemPtr variableForProperty(const QString &key) const;
    QStringList propertiesAffectedByValueProvider(const QMValueProvider *provider) const;
    double doubleValueForProperty(const QString &key) const;
    qm::Value objectValueForProperty(const QString &key) const;
    virtual bool usesVariable() const { return !m_propertyValueProviders.empty(); }
    bool canUseLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName) const;
    qm::Value valueForAttribute(const QString &name) const;
    virtual void useLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName);
    void useVariable(const std::shared_ptr<QMVariable> &variable, const QString &attributeName);
    void stopUsingVariableForProperty(const QString &key);
    virtual void stopUsingVariableForAttribute(const QString &name);

    // Offsets of bound numbers: the number constant that is the second operand of a root
    // addition or subtraction (negative for a subtraction); 0 for any other expression.
    static double offsetOfValueProviderExpression(const QMValueProvider *provider);
    double offsetOfVariableProperty(const QString &key) const;
    void setOffsetOfValueProviderExpression(double offset, QMValueProvider *provider);
    void adjustValueOfVariableProperty(const QString &key, double delta);
    double adjustedValueOfVariableProperty(const QString &key, double oldValue, double newValue);

    // Virtual keys: "isBoxVisible_<box>", "<p>__USESVAR", "<p>__VAR", "<p>__VAROFFSET",
    // "<p>__ISBEINGLIMITED".
    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString &key) const override;

    // Library items.
    virtual QMLibraryItemSet usedLibraryItems();
    // Adds usedLibraryItems() to items, in its order: walks over whole canvases use it, and
    // classes that can spare building a set of their own do.
    virtual void addUsedLibraryItems(QMLibraryItemSet &items) { items.insertAll(usedLibraryItems()); }
    bool usesLibraryItem(const QMLibraryItemPtr &item);
    virtual void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem);
    virtual void libraryDidChangeValuesOfItems(const QMLibraryItemSet &items);
    void updateValueProvidersForChangedLibraryItems(const QMLibraryItemSet &items);
    virtual void libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    void updateValueProvidersWithOldVariableIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    virtual void importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                                const std::map<QString, QString> &libraryItemNameChanges);
    virtual void takeStyleFromGraphic(const QMGraphic &other);
    void checkVariableConsistency();
    // Whether any graphic alive uses a value provider, or a visibility mode only for or without
    // retina displays: while none does, the checks that look for them need not walk a canvas.
    static bool anyUsesValueProvider();
    static bool anyHasRetinaVisibilityMode();

    // Copying without the archive (QMGraphicCopier). A class that has a direct copy answers
    // true for its own instances; a graphic copies directly when its class does and no value
    // provider drives it. The copy is on no canvas and in no group, as a decoded one is; a
    // group's copy holds copies of its members.
    virtual bool hasDirectCopy() const { return false; }
    bool copiesDirectly() const { return hasDirectCopy() && m_propertyValueProviders.empty(); }
    // Adds the items the direct copy refers to (those the copier must map).
    virtual void libraryItemsForDirectCopy(QMLibraryItemSet &items) const { (void)items; }
    virtual Ptr directCopy(QMGraphicCopier &copier) const
    {
        (void)copier;
        return nullptr;
    }

    // Symbol-provider notices from the document: nothing here; groups pass them on, symbols
    // act on them.
    virtual void symbolProvidersDidChange(const std::vector<QMSymbolProvider *> &providers) { (void)providers; }
    virtual void didAddSymbolProvider(QMSymbolProvider *provider) { (void)provider; }
    virtual void didRemoveSymbolProvider(QMSymbolProvider *provider) { (void)provider; }
    virtual void didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                               const QString &newIdentifier)
    {
        (void)oldIdentifier, (void)newIdentifier;
    }
    virtual void didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID,
                                              const std::shared_ptr<QMSymbolProviderID> &newID)
    {
        (void)oldID, (void)newID;
    }

    // QMValueProviderDelegate
    PLContextProtocol *context() override;
    QMLibraryItemPtr variableWithIdentifier(const QString &identifier) override;
    void willChangeValueOfProvider(QMValueProvider &) override {}
    void didChangeValueOfProvider(QMValueProvider &provider) override;
    void willChangeUsedItemsOfProvider(QMValueProvider &) override {}
    void didChangeUsedItemsOfProvider(QMValueProvider &) override {}
    bool canProviderUseVariables(QMValueProvider &, const QMLibraryItemSet &, QMLibraryItemPtr *) override
    {
        return true;
    }
    bool shouldMaintainTypeOfProvider(QMValueProvider &) override { return true; }

    // Used by the archive factory and makeWithCanvas; initWithCanvas is the designated
    // initialiser (the canvas first, since naming asks its document).
    QMGraphic();
    virtual void initWithCanvas(QMGraphicCanvas *canvas);

protected:
    // Each class's part of a direct copy: what its initWithCoder would make of what its
    // encodeWithCoder writes.
    void copyStateFrom(const QMGraphic &other, QMGraphicCopier &copier);

    // The registration half of the setter pattern: registers action (the inverse) under the
    // action name; with a coalescing identifier only the first change per undo group does.
    // The closure keeps the graphic alive.
    template <class Self, class Action>
    void registerUndo(const QString &actionName, const QString &coalescingIdentifier, Action action)
    {
        if (!isRegisteringUndo())
            return;
        auto self = std::dynamic_pointer_cast<Self>(sharedGraphic());
        if (!self)
            return;
        registerUndoAction(actionName, coalescingIdentifier, [self, action]() { action(*self); });
    }
    void registerUndoAction(const QString &actionName, const QString &coalescingIdentifier,
                            std::function<void()> action);
    // An undo manager that records: without one, changes name no action and coalesce nothing.
    bool isRegisteringUndo() const;
    Ptr sharedGraphic();
    // The used-items cache, dropped by didChange here and in every enclosing group; classes
    // whose answer reaches beyond their value providers store their whole answer in it.
    const QMLibraryItemSet *cachedUsedLibraryItems() const { return m_cachedUsedLibraryItems.get(); }
    // Kept only once names resolve: a graphic without a library (still being read) would keep
    // an answer without its bound variables.
    void setCachedUsedLibraryItems(QMLibraryItemSet items)
    {
        if (library())
            m_cachedUsedLibraryItems = std::make_unique<QMLibraryItemSet>(std::move(items));
    }

    // Brackets a batch on the canvas when there is one.
    class ChangeBatch {
    public:
        explicit ChangeBatch(QMGraphic *graphic);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        QMGraphicCanvas *m_canvas;
    };

private:
    // Ends the build: reports what the setters did not.
    void finishBuilding(bool report);

    std::uint64_t m_key;
    std::uint64_t m_changeRecord = 0;
    std::uint64_t m_changeRecordCanvasKey = 0;
    BuildScope *m_buildScope = nullptr;
    bool m_hasUnreportedChange = false;
    bool m_isMovedInPlaceInChangeRecord = false;
    bool m_hasUnreportedInterfaceChange = false;
    bool m_hasDirtyBoundaryInCanvasSpace = true;
    // A new graphic has never been walked.
    std::uint8_t m_anchorWalkMarks = kAnchorWalkSelf | kAnchorWalkAllMembers;
    bool m_isFlushingPendingKeyChanges = false;
    bool m_isHidden = false;
    bool m_isSettingVariableProperty = false;
    int m_visibilityMode = 1;
    QMGraphicCanvas *m_canvas = nullptr;
    QString m_name;
    QString m_identifier;
    QMGraphicContainer *m_group = nullptr;
    // Held apart: a context is larger than the rest of a graphic and only lives while a frame resizes.
    std::unique_ptr<QMGraphicContext> m_lockedAutoresizingContext;
    std::shared_ptr<QMGizmo> m_draggedGizmo;
    // Made on the first hit test: a path object is large beside a graphic that is never hit.
    std::unique_ptr<qm::BezierPath> m_boundaryInCanvasSpace;
    std::set<QString> m_pendingKeyChanges;
    std::optional<int> m_cachedFrameCompatibility;
    std::int8_t m_frameCompatibilityCountedByGroup = -1;
    std::optional<bool> m_cachedHasFrame;
    Providers m_propertyValueProviders;
    // Counts this graphic in the process-wide tallies behind anyUsesValueProvider and
    // anyHasRetinaVisibilityMode; a copy counts again, a graphic gone no more.
    class Census {
    public:
        Census() = default;
        Census(const Census &other) { set(other.m_providers, other.m_retinaMode); }
        Census &operator=(const Census &other)
        {
            set(other.m_providers, other.m_retinaMode);
            return *this;
        }
        ~Census() { set(false, false); }
        void set(bool providers, bool retinaMode);

    private:
        bool m_providers = false;
        bool m_retinaMode = false;
    };
    Census m_census;
    void updateCensus();
    QMValueProvider *m_valueProviderBeingAdjusted = nullptr;
    // Caches held apart, so a graphic that never fills them stays small.
    std::unique_ptr<QMLibraryItemSet> m_cachedUsedLibraryItems;
    std::shared_ptr<QMGraphicRenderer> m_cachedRenderer;
    std::unique_ptr<qm::Image> m_cachedMiniThumbnail;
};
