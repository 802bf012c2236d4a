/*
 * Implements the state and behaviour shared by graphics on a canvas: change notices, undo
 * registration, lazily filled caches, archive coding, hit testing, frame lookup and the binding of
 * properties to library variables. A setter registers its inverse, brackets the field write with
 * notices, and didChange then drops the caches and tells the canvas, which leads on to the
 * document, undo manager and library. A bound property is driven by a value provider that has the
 * graphic as its delegate: the provider asks it for variables and reports new values back, which
 * are written through key-value coding. Inside a BuildScope change notices are held and reported
 * once when the outermost scope ends. During an autoresizing pass frame queries answer from a
 * context locked beforehand instead of from live geometry.
 */
#include "graphics/QMGraphic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <utility>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "foundation/BezierPathGeometry.h"
#include "foundation/Precondition.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGraphicDocument.h"
#include "expressions/PLNode.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/NumberFormatter.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// Where graphics made now on this thread are built: the outermost scope (see
// QMGraphic::BuildScope). Per thread, so a worker making graphics never joins an import.
thread_local QMGraphic::BuildScope *currentGraphicBuildScope = nullptr;

// Graphic keys live in their own range, so they never meet a library item's key in the
// undo manager's coalescing record.
std::uint64_t nextGraphicKey()
{
    static std::uint64_t next = std::uint64_t(1) << 62;
    return next++;
}

} // namespace

const KVClass &QMGraphic::staticKVClass()
{
    // The key lists name what a derived key depends on: a change of name is also a change of
    // identifier, and isVisible follows both isHidden and visibilityMode.
    static const KVClass cls("QMGraphic", &KVObject::staticKVClass(),
                             {
                                 kvProperty("name", &QMGraphic::name, &QMGraphic::setName),
                                 kvReadOnly("identifier", &QMGraphic::identifier, {"name"}),
                                 kvProperty("isHidden", &QMGraphic::isHidden, &QMGraphic::setIsHidden),
                                 kvProperty("visibilityMode", &QMGraphic::visibilityMode,
                                            &QMGraphic::setVisibilityMode),
                                 kvReadOnly("isVisible", &QMGraphic::isVisible, {"isHidden", "visibilityMode"}),
                                 kvCustom<QMGraphic>(
                                     "frameCompatibility", Value::Type::Int,
                                     [](const QMGraphic &g) {
                                         // The getter fills its cache on first use and is
                                         // therefore not const; the cast lets a key-value read
                                         // trigger that calculation.
                                         return Value(const_cast<QMGraphic &>(g).frameCompatibility());
                                     },
                                     {}, {"propertyValueProviders"}),
                                 kvCustom<QMGraphic>("hasFrame", Value::Type::Bool, [](const QMGraphic &g) {
                                     return Value(const_cast<QMGraphic &>(g).hasFrame());
                                 }),
                             });
    return cls;
}

const KVClass &QMGraphic::kvClass() const
{
    return staticKVClass();
}

void QMGraphic::registerArchiveClasses()
{
    QMValueProvider::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMGraphic>("QMGraphic", "NSObject");
}

QMGraphic::QMGraphic() : m_key(nextGraphicKey())
{
    // Copies of providers travel through the archive, so graphics need its classes.
    static const bool registered = (registerArchiveClasses(), true);
    (void)registered;
    // The scope keeps a bare pointer, not ownership, so the destructor has to take the graphic out
    // of the list again if it dies before the scope ends.
    if (currentGraphicBuildScope) {
        m_buildScope = currentGraphicBuildScope;
        m_buildScope->m_graphics.push_back(this);
    }
}

QMGraphic::~QMGraphic()
{
    // The entry is nulled, not erased: the scope's destructor may be walking this list when a
    // report ends the graphic's life, and an erase would shift the entries under that loop.
    if (m_buildScope) {
        auto &graphics = m_buildScope->m_graphics;
        std::replace(graphics.begin(), graphics.end(), this, static_cast<QMGraphic *>(nullptr));
    }
}

// A nested scope leaves the current pointer alone, so its graphics join the outermost scope and
// are reported when that one ends. The count of exceptions in flight is noted here because a scope
// may itself be opened while another exception unwinds: 1 at the start and 1 at the end is a
// normal exit, 0 and then 1 is not.
QMGraphic::BuildScope::BuildScope()
    : m_isOutermost(!currentGraphicBuildScope), m_uncaughtExceptions(std::uncaught_exceptions())
{
    if (m_isOutermost)
        currentGraphicBuildScope = this;
}

QMGraphic::BuildScope::~BuildScope()
{
    if (!m_isOutermost)
        return;
    // Cleared before the reports go out: a graphic made by a listener then counts as an ordinary
    // one and is not appended to the list being walked, which could reallocate it.
    currentGraphicBuildScope = nullptr;
    // Left by an exception the import is undone: its graphics only stop being built.
    const bool report = std::uncaught_exceptions() == m_uncaughtExceptions;
    // A report may end the life of a graphic later in the list, which then leaves a null.
    for (QMGraphic *&entry : m_graphics)
        if (QMGraphic *graphic = std::exchange(entry, nullptr))
            graphic->finishBuilding(report);
}

// Ends the building state and replays what was held back. However many setters ran during the
// build, the canvas gets at most one change pair and one interface pair from here. Without a
// report the flags are still cleared, so nothing surfaces later.
void QMGraphic::finishBuilding(bool report)
{
    // Has to come first: with the scope still set, the willChange below would merely raise the
    // flag again and the canvas would hear nothing.
    m_buildScope = nullptr;
    const bool changed = std::exchange(m_hasUnreportedChange, false);
    const bool interfaceChanged = std::exchange(m_hasUnreportedInterfaceChange, false);
    if (!report)
        return;
    if (changed)
        willChange();
    // The interface pair is nested inside the change pair, so a listener sees one enclosing
    // change.
    if (interfaceChanged) {
        willChangeInterface();
        didChangeInterface();
    }
    if (changed)
        didChange();
}

void QMGraphic::initWithCanvas(QMGraphicCanvas *canvas)
{
    // The canvas is set before the rest because the name lookup and the undo registration of the
    // setters reach the document through it.
    setCanvas(canvas);
    m_group = nullptr;
    setName(nextAvailableName());
    setVisibilityMode(1);
    setIsHidden(false);
    m_draggedGizmo = nullptr;
    m_lockedAutoresizingContext.reset();
    setPropertyValueProviders({});
    m_pendingKeyChanges.clear();
    m_cachedUsedLibraryItems.reset();
}

QString QMGraphic::defaultName() const
{
    return QStringLiteral("Graphic");
}

QString QMGraphic::nextAvailableName()
{
    // Without a document there are no other names to compare with, so the default is returned as
    // it is and may not be unique.
    QMGraphicDocument *doc = document();
    if (!doc)
        return defaultName();
    return doc->firstAvailableNameForProposedName(defaultName(), defaultName(), m_canvas);
}

QString QMGraphic::description() const
{
    return QStringLiteral("Graphic '%1'").arg(m_name);
}

QMGraphicDocument *QMGraphic::document() const
{
    return m_canvas ? m_canvas->document() : nullptr;
}

UndoManager *QMGraphic::undoManager() const
{
    QMGraphicDocument *doc = document();
    return doc ? doc->undoManager() : nullptr;
}

QMLibrary *QMGraphic::library() const
{
    QMGraphicDocument *doc = document();
    return doc ? doc->library() : nullptr;
}

QMGraphic::Ptr QMGraphic::sharedGraphic()
{
    // Gives null while no shared pointer owns the graphic, for instance inside its constructor or
    // destructor.
    return std::static_pointer_cast<QMGraphic>(weak_from_this().lock());
}

bool QMGraphic::isRegisteringUndo() const
{
    UndoManager *manager = undoManager();
    return manager && manager->isUndoRegistrationEnabled();
}

// Registers the inverse of a change, or does nothing without an undo manager or while registration
// is disabled. With a coalescing identifier the first inverse of a run is kept and later ones are
// dropped: moving a value from 10 to 11 to 12 under one identifier leaves a single step that goes
// back to 10. An empty identifier gives every change its own step.
void QMGraphic::registerUndoAction(const QString &actionName, const QString &coalescingIdentifier,
                                   std::function<void()> action)
{
    UndoManager *manager = undoManager();
    if (!manager || !manager->isUndoRegistrationEnabled())
        return;
    bool coalescing = !coalescingIdentifier.isEmpty();
    if (coalescing && manager->isCoalescingObject(m_key, coalescingIdentifier))
        return;
    manager->registerUndo(this, std::move(action));
    manager->setActionName(actionName);
    // Recorded after the registration, so the first change of a run passes the test above and the
    // following ones stop there.
    if (coalescing)
        manager->coalesceObject(m_key, coalescingIdentifier);
}

// The canvas is remembered at the start so that endChanges reaches the canvas that got
// beginChanges, even if the graphic moves to another canvas or dies within the batch. The canvas
// itself has to outlive the batch.
QMGraphic::ChangeBatch::ChangeBatch(QMGraphic *graphic) : m_canvas(graphic->canvas())
{
    if (m_canvas)
        m_canvas->beginChanges();
}

QMGraphic::ChangeBatch::~ChangeBatch()
{
    if (m_canvas)
        m_canvas->endChanges();
}

// Name ---------------------------------------------------------------------------------------

void QMGraphic::setName(const QString &name)
{
    // The old name is copied into the inverse. When the inverse runs it calls setName again, which
    // registers its own inverse, and that is how redo comes about; the other setters here work the
    // same way.
    QString oldName = m_name;
    registerUndo<QMGraphic>(QStringLiteral("Change Graphic Name"), {},
                            [oldName](QMGraphic &g) { g.setName(oldName); });
    QString newIdentifier = identifierString(name);
    QString oldIdentifier = m_identifier;
    // The canvas hears of the rename on both sides of the write, with both identifiers, so that it
    // can match the old one to the new one. A rename does not go through willChange and didChange
    // and leaves the drawing caches alone.
    willChangeNameFromOldIdentifier(oldIdentifier, newIdentifier);
    {
        ChangeScope scope(this, QStringLiteral("name"));
        m_name = name;
        m_identifier = newIdentifier;
    }
    didChangeNameFromOldIdentifier(oldIdentifier, newIdentifier);
}

// Tree links ---------------------------------------------------------------------------------

void QMGraphic::setCanvas(QMGraphicCanvas *canvas)
{
    QMGraphicCanvas *old = m_canvas;
    // The inverse goes to the undo manager of the canvas the graphic leaves.
    registerUndo<QMGraphic>(QStringLiteral("Change Canvas"), {}, [old](QMGraphic &g) { g.setCanvas(old); });
    m_canvas = canvas;
}

bool QMGraphic::isSelected() const
{
    return m_canvas && m_canvas->isSelected(*this);
}

bool QMGraphic::isTransitivelySelected() const
{
    return isSelected() || (m_group && m_group->isTransitivelySelected());
}

QMGizmo *QMGraphic::hoveredGizmo() const
{
    return m_canvas ? m_canvas->hoveredGizmoOfGraphic(*this) : nullptr;
}

// Visibility ---------------------------------------------------------------------------------

void QMGraphic::setIsHidden(bool hidden)
{
    willChange();
    bool old = m_isHidden;
    registerUndo<QMGraphic>(QStringLiteral("Change Graphic Visibility"), {},
                            [old](QMGraphic &g) { g.setIsHidden(old); });
    {
        ChangeScope scope(this, QStringLiteral("isHidden"));
        m_isHidden = hidden;
    }
    didChange();
}

// Stores the mode and refreshes the census, which counts graphics in modes 2 and 3. The census has
// to follow each write of the mode, or anyHasRetinaVisibilityMode would answer from a stale tally.
void QMGraphic::setVisibilityMode(int mode)
{
    willChange();
    int old = m_visibilityMode;
    registerUndo<QMGraphic>(QStringLiteral("Change Graphic Visibility Mode"), {},
                            [old](QMGraphic &g) { g.setVisibilityMode(old); });
    {
        ChangeScope scope(this, QStringLiteral("visibilityMode"));
        m_visibilityMode = mode;
        updateCensus();
    }
    didChange();
    // Modes 2 and 3 depend on whether the canvas is retina, so choosing one also sets the
    // document's resolution behavior to 1. Going back to another mode does not undo that here.
    if (mode == 2 || mode == 3) {
        if (QMGraphicDocument *doc = document())
            doc->setResolutionBehavior(1);
    }
}

bool QMGraphic::isVisible() const
{
    if (m_isHidden)
        return false;
    // Mode 1 shows the graphic everywhere, 2 on a retina canvas, 3 on one that is not. Without a
    // canvas mode 2 is invisible and mode 3 visible. A value outside 1 to 3 hides the graphic.
    switch (m_visibilityMode) {
    case 1:
        return true;
    case 2:
        return m_canvas && m_canvas->isRetina();
    case 3:
        return !(m_canvas && m_canvas->isRetina());
    default:
        return false;
    }
}

bool QMGraphic::isTransitivelyVisible() const
{
    return isVisible() && (!m_group || m_group->isTransitivelyVisible());
}

bool QMGraphic::isTransitivelyNonHidden() const
{
    // Leaves the visibility mode out: a graphic in mode 2 on a canvas that is not retina is
    // non-hidden here although isTransitivelyVisible answers false.
    return !m_isHidden && (!m_group || m_group->isTransitivelyNonHidden());
}

// Change protocol ----------------------------------------------------------------------------

void QMGraphic::willChange()
{
    // While the graphic is being built the change is merely noted; finishBuilding sends it on. The
    // flag is raised here and not in didChange, so a change has to be announced to be reported.
    if (m_buildScope)
        m_hasUnreportedChange = true;
    else if (m_canvas)
        m_canvas->graphicWillChange(*this);
}

// Marks the graphic for the anchor walk and makes it reachable from the top of the tree. For a
// graphic in group B inside group A, the first mark makes B note the graphic, A note B, and both
// groups carry the members bit. A sibling marked next is noted by B, and the climb stops at B
// because its bit is already set.
void QMGraphic::markForAnchorWalk(std::uint8_t marks)
{
    const bool wasMarked = m_anchorWalkMarks != 0;
    m_anchorWalkMarks |= marks;
    // The group is told at the first mark alone, so a member that changes repeatedly before the
    // walk is noted once.
    if (!wasMarked && m_anchorWalkMarks && m_group)
        m_group->noteMarkedMember(*this);
    // The walk clears a group before its members: a group still marked has its own groups
    // marked too.
    for (QMGraphicContainer *around = m_group; around && !(around->m_anchorWalkMarks & kAnchorWalkMembers);
         around = around->group()) {
        // A group that already carries a mark of its own was noted by its enclosing group when it
        // got that mark; it just gains the members bit.
        if (!around->m_anchorWalkMarks && around->group())
            around->group()->noteMarkedMember(*around);
        around->m_anchorWalkMarks |= kAnchorWalkMembers;
    }
}

void QMGraphic::didChange()
{
    // The marks and cache resets happen during a build too, since the graphic may be read before
    // the scope ends; the notice to the canvas alone is held back.
    markForAnchorWalk();
    m_hasDirtyBoundaryInCanvasSpace = true;
    invalidateRendererCache();
    invalidateUsedLibraryItemsCache();
    if (m_canvas && !m_buildScope)
        m_canvas->graphicDidChange(*this);
}

void QMGraphic::willChangeInterface()
{
    if (m_buildScope)
        m_hasUnreportedInterfaceChange = true;
    else if (m_canvas)
        m_canvas->graphicWillChangeInterface(*this);
}

void QMGraphic::didChangeInterface()
{
    // Nothing is noted here during a build: willChangeInterface has raised the flag, and
    // finishBuilding sends both halves.
    if (m_canvas && !m_buildScope)
        m_canvas->graphicDidChangeInterface(*this);
}

void QMGraphic::willChangeNameFromOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    if (m_canvas)
        m_canvas->graphicWillChangeName(*this, oldIdentifier, newIdentifier);
}

void QMGraphic::didChangeNameFromOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    if (m_canvas)
        m_canvas->graphicDidChangeName(*this, oldIdentifier, newIdentifier);
}

void QMGraphic::invalidateRendererCache()
{
    // A group's renderer holds snapshots of its members: every enclosing group drops it too.
    if (m_cachedRenderer)
        keepDroppedRenderer(std::move(m_cachedRenderer));
    m_cachedRenderer.reset();
    m_cachedMiniThumbnail.reset();
    if (m_group)
        m_group->memberRendererDidChange(*this);
}

void QMGraphic::invalidateUsedLibraryItemsCache()
{
    // The call climbs through the enclosing groups to the top, since a set cached there may
    // include items of this graphic.
    m_cachedUsedLibraryItems.reset();
    if (m_group)
        m_group->invalidateUsedLibraryItemsCache();
}

// Deferred key-value notices -----------------------------------------------------------------

void QMGraphic::willChangeValueForKey(const QString &key)
{
    // Notices that observers provoke while the pending keys are being flushed are swallowed, here
    // and in didChangeValueForKey, so the set being flushed does not grow.
    if (m_isFlushingPendingKeyChanges)
        return;
    // Passed on before the selection test below, so the group learns of it even if this graphic is
    // neither selected nor inside a selected group.
    if (key == QLatin1String("frameCompatibility") && m_group)
        m_group->willChangeValueForKey(key);
    // Key-value observers are served for selected graphics and members of selected groups;
    // skipping the rest saves the cost of notices in large edits.
    if (m_buildScope || !isTransitivelySelected())
        return;
    // While the canvas is being changed, a key gets one will notice at its first change and its
    // did notice at the flush. A key written three times in a batch therefore yields one pair, not
    // three.
    if (m_canvas && m_canvas->isBeingChanged()) {
        if (m_pendingKeyChanges.count(key))
            return;
        m_canvas->graphicHasPendingKeyChange(*this);
        m_pendingKeyChanges.insert(key);
    }
    KVObject::willChangeValueForKey(key);
}

void QMGraphic::didChangeValueForKey(const QString &key)
{
    if (m_isFlushingPendingKeyChanges)
        return;
    if (key == QLatin1String("frameCompatibility") && m_group)
        m_group->didChangeValueForKey(key);
    if (m_buildScope || !isTransitivelySelected())
        return;
    // Held back on purpose: the key is in the pending set, and flushPendingKeyChanges sends the
    // matching notice.
    if (m_canvas && m_canvas->isBeingChanged())
        return;
    KVObject::didChangeValueForKey(key);
}

// Sends the did notices held back during a batch, one for each key that got a will notice. It
// walks a copy because an observer may reach code that clears the set, such as initWithCoder.
void QMGraphic::flushPendingKeyChanges()
{
    m_isFlushingPendingKeyChanges = true;
    std::set<QString> keys = m_pendingKeyChanges;
    for (const QString &key : keys)
        KVObject::didChangeValueForKey(key);
    m_isFlushingPendingKeyChanges = false;
    m_pendingKeyChanges.clear();
}

// Archive ------------------------------------------------------------------------------------

void QMGraphic::encodeWithCoder(KeyedArchiver &coder)
{
    coder.encodeObject(ArchiveValue(m_name), QStringLiteral("name"));
    coder.encodeBool(m_isHidden, QStringLiteral("isHidden"));
    coder.encodeInt(m_visibilityMode, QStringLiteral("visibilityMode"));
    ArchiveValue::Dictionary providers;
    for (const auto &[key, provider] : m_propertyValueProviders)
        providers.emplace_back(ArchiveValue(key), ArchiveValue(provider));
    coder.encodeObject(ArchiveValue::dictionary(std::move(providers)), QStringLiteral("propertyValueProviders"));
}

// Restores the state from an archive. Apart from the name, and the providers when their key is
// absent, fields are written directly, without undo steps or notices, so the caches and the census
// are brought up to date by hand at the end.
void QMGraphic::initWithCoder(KeyedUnarchiver &coder)
{
    setName(coder.decodeString(QStringLiteral("name")));
    // An archive without isHidden may carry isVisible, which has the opposite sense: isVisible =
    // false is read as hidden. With neither key the graphic is not hidden.
    if (coder.containsValueForKey(QStringLiteral("isHidden")))
        m_isHidden = coder.decodeBool(QStringLiteral("isHidden"));
    else if (coder.containsValueForKey(QStringLiteral("isVisible")))
        m_isHidden = !coder.decodeBool(QStringLiteral("isVisible"));
    else
        m_isHidden = false;
    m_visibilityMode = coder.containsValueForKey(QStringLiteral("visibilityMode"))
                           ? coder.decodeInt(QStringLiteral("visibilityMode"))
                           : 1;
    if (coder.containsValueForKey(QStringLiteral("propertyValueProviders"))) {
        m_propertyValueProviders.clear();
        for (auto &[key, provider] :
             coder.decodeDictionaryOfObjectsOfClass<QMValueProvider>(QStringLiteral("propertyValueProviders"))) {
            // Entries that decode to null are left out, so that having a key in the map means the
            // property is bound.
            if (provider)
                m_propertyValueProviders[key] = provider;
        }
    } else {
        setPropertyValueProviders({});
    }
    m_pendingKeyChanges.clear();
    m_cachedUsedLibraryItems.reset();
    // A provider resolves identifiers and reports new values through its delegate, so a decoded
    // one has no effect on this graphic until this link is made.
    for (auto &[key, provider] : m_propertyValueProviders)
        provider->setDelegate(this);
    updateCensus();
}

void QMGraphic::copyStateFrom(const QMGraphic &other, QMGraphicCopier &)
{
    // The name comes with its identifier: the copy is on no canvas yet, so nothing else hears.
    m_name = other.m_name;
    m_identifier = other.m_identifier;
    m_isHidden = other.m_isHidden;
    m_visibilityMode = other.m_visibilityMode;
    // Providers are not shared with the source, because a provider has this graphic or that one as
    // its delegate, not both. The copy starts here with no bindings and keeps the source's plain
    // values.
    m_propertyValueProviders.clear();
    m_pendingKeyChanges.clear();
    m_cachedUsedLibraryItems.reset();
    updateCensus();
}

// Hit testing --------------------------------------------------------------------------------

const BezierPath &QMGraphic::boundaryInCanvasSpace()
{
    // Calculated on demand: didChange just raises the flag, so a run of edits costs one
    // calculation at the next hit test. A graphic that sets no boundary answers with a shared
    // empty path, which contains no point.
    if (m_hasDirtyBoundaryInCanvasSpace) {
        calculateBoundaries();
        m_hasDirtyBoundaryInCanvasSpace = false;
    }
    static const BezierPath none;
    return m_boundaryInCanvasSpace ? *m_boundaryInCanvasSpace : none;
}

void QMGraphic::setBoundaryInCanvasSpace(BezierPath path)
{
    // An existing path is overwritten in place, so a reference handed out by boundaryInCanvasSpace
    // stays attached to the object and sees the new outline.
    if (m_boundaryInCanvasSpace)
        *m_boundaryInCanvasSpace = std::move(path);
    else
        m_boundaryInCanvasSpace = std::make_unique<BezierPath>(std::move(path));
}

bool QMGraphic::boundaryContainsPoint(Point viewPoint, const QMCanvasTransformer &transformer)
{
    return boundaryInCanvasSpace().contains(transformer.modelPointForViewPoint(viewPoint));
}

bool QMGraphic::containsPoint(Point viewPoint, const QMCanvasTransformer &transformer)
{
    // Only a selected graphic shows handles: the others need not make theirs to be asked.
    if (isSelected() && gizmoAtPoint(viewPoint, transformer))
        return true;
    return boundaryContainsPoint(viewPoint, transformer);
}

bool QMGraphic::intersectsWithBezierPath(const BezierPath &viewPath, const QMCanvasTransformer &transformer)
{
    Rect viewRect = transformer.viewRectForModelRect(rectInCanvasSpace());
    Rect pathBounds = viewPath.bounds();
    if (pathBounds.isNull())
        return false;
    // Standardized because a view transformation can give a rectangle negative width or height,
    // and the comparison needs its true edges. The tests are strict: boxes that merely touch, such
    // as one ending at 10 and one starting at 10, go on to the exact test.
    Rect r = viewRect.standardized();
    if (r.maxX() < pathBounds.minX() || pathBounds.maxX() < r.minX() || r.maxY() < pathBounds.minY() ||
        pathBounds.maxY() < r.minY())
        return false;
    // The costly part, reached once the bounding boxes meet: the real outline is converted to view
    // space and intersected with the path.
    BezierPath viewBoundary = transformer.viewBezierPathForModelBezierPath(boundaryInCanvasSpace());
    return intersectsWithPath(viewBoundary, viewPath);
}

bool QMGraphic::willMoveIfDraggedByPoint(Point viewPoint, const QMCanvasTransformer &transformer)
{
    return gizmoAtPoint(viewPoint, transformer) == nullptr;
}

// Scales offset and blur for the display, or gives nothing if the scaled blur exceeds the limit: a
// blur of 10 at scale 2 is 20, which a limit of 15 rejects. A scale within 0.001 of 1 returns the
// shadow untouched.
std::optional<Shadow> QMGraphic::shadow(const Shadow &shadow, double displayScale, double blurRadiusLimit)
{
    if (blurRadiusLimit < shadow.blurRadius * displayScale)
        return std::nullopt;
    if (std::abs(displayScale - 1) < 0.001)
        return shadow;
    Shadow scaled = shadow;
    scaled.offset = {shadow.offset.width * displayScale, shadow.offset.height * displayScale};
    scaled.blurRadius = shadow.blurRadius * displayScale;
    return scaled;
}

// Frame dependence ---------------------------------------------------------------------------

int QMGraphic::frameCompatibility()
{
    if (!m_cachedFrameCompatibility) {
        m_cachedFrameCompatibility = calculatedFrameCompatibility();
    }
    return *m_cachedFrameCompatibility;
}

void QMGraphic::clearFrameCaches()
{
    // The group is told just when a value was cached: if nobody has read the value since the last
    // reset, the group cannot have built on it. The reset comes first, so a group that asks again
    // during the call gets a fresh answer.
    if (m_cachedFrameCompatibility) {
        m_cachedFrameCompatibility.reset();
        if (m_group)
            m_group->memberFrameCompatibilityDidChange(*this);
    }
    m_cachedHasFrame.reset();
}

// Finds what the graphic resizes with, from live geometry: the first frame in the group's order
// that accepts it, otherwise the group itself, and null without a group. If several frames accept
// it, the order decides. A graphic with an empty rectangle skips the frames and goes straight to
// the group.
QMGraphic *QMGraphic::autoresizingFrameIgnoringAutoresizingInProgress() const
{
    if (!m_group)
        return nullptr;
    if (!rectInShapeSpace().isEmpty()) {
        for (QMGraphic *frame : m_group->orderedFrames()) {
            if (frame && frame != this && frame->isValidForGraphic(*this))
                return frame;
        }
    }
    return m_group;
}

QMGraphic *QMGraphic::lockedAutoresizingFrame() const
{
    return m_lockedAutoresizingContext ? m_lockedAutoresizingContext->frame : nullptr;
}

QMGraphic *QMGraphic::autoresizingFrame() const
{
    // During a pass the geometry is half updated and a live search could switch to another frame
    // midway, so the frame locked before the pass counts. A graphic that was not locked has none.
    if (m_canvas && m_canvas->isAutoresizingInProgress())
        return lockedAutoresizingFrame();
    return autoresizingFrameIgnoringAutoresizingInProgress();
}

// Takes the snapshot that lockOwnAutoresizing stores. It uses the search that ignores a pass in
// progress, so an earlier lock cannot leak into a new one. Frame and compatibility stay unset when
// there is no group.
QMGraphicContext QMGraphic::autoresizingContext()
{
    QMGraphicContext context;
    context.isAutoresizing = true;
    context.rectInShapeSpace = rectInShapeSpace();
    if (QMGraphic *frame = autoresizingFrameIgnoringAutoresizingInProgress()) {
        context.frame = frame;
        context.frameCompatibility = frameCompatibility();
    }
    return context;
}

void QMGraphic::lockOwnAutoresizing()
{
    m_lockedAutoresizingContext = std::make_unique<QMGraphicContext>(autoresizingContext());
}

void QMGraphic::unlockOwnAutoresizing()
{
    m_lockedAutoresizingContext.reset();
}

Rect QMGraphic::autoresizingRectInGroup() const
{
    // In a pass a missing lock, or a lock without a group rectangle, gives an empty rectangle and
    // not the live one, which may already have been resized.
    if (m_canvas && m_canvas->isAutoresizingInProgress())
        return m_lockedAutoresizingContext ? m_lockedAutoresizingContext->rectInGroupSpace.value_or(Rect()) : Rect();
    return rectInGroupSpace();
}

Rect QMGraphic::autoresizingRectInShape() const
{
    if (m_canvas && m_canvas->isAutoresizingInProgress())
        return m_lockedAutoresizingContext ? m_lockedAutoresizingContext->shapeRect() : Rect();
    return rectInShapeSpace();
}

int QMGraphic::lockedFrameCompatibility()
{
    if (m_canvas && m_canvas->isAutoresizingInProgress())
        return m_lockedAutoresizingContext ? m_lockedAutoresizingContext->frameCompatibility.value_or(0) : 0;
    return frameCompatibility();
}

bool QMGraphic::dependsOnFrame(const QMGraphic *frame) const
{
    return frame && autoresizingFrame() == frame;
}

bool QMGraphic::transitivelyDependsOnFrame(const QMGraphic *frame) const
{
    // Frames follow frames; the walk is bounded by the depth of the tree, and a chain that
    // comes back to a graphic already seen stops.
    std::set<const QMGraphic *> seen;
    for (const QMGraphic *g = this; g && seen.insert(g).second; g = g->autoresizingFrame()) {
        // If this graphic follows frame F and F follows group G, asking for G fails for the
        // graphic itself and succeeds at the second step, for F. A null frame matches nothing and
        // the walk ends with false.
        if (g->dependsOnFrame(frame))
            return true;
    }
    return false;
}

bool QMGraphic::dependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const
{
    return frame && autoresizingFrameIgnoringAutoresizingInProgress() == frame;
}

bool QMGraphic::transitivelyDependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const
{
    std::set<const QMGraphic *> seen;
    for (const QMGraphic *g = this; g && seen.insert(g).second;
         g = g->autoresizingFrameIgnoringAutoresizingInProgress()) {
        if (g->dependsOnFrameIgnoringAutoresizingInProgress(frame))
            return true;
    }
    return false;
}

bool QMGraphic::calculatedHasFrame() const
{
    QMGraphic *frame = autoresizingFrameIgnoringAutoresizingInProgress();
    // The search falls back to the group, so finding something is not enough: a plain group does
    // not count as a frame.
    return frame && !frame->isPlainGroup();
}

bool QMGraphic::hasFrame()
{
    if (!m_cachedHasFrame)
        m_cachedHasFrame = calculatedHasFrame();
    return *m_cachedHasFrame;
}

bool QMGraphic::isInvalid() const
{
    return m_canvas && m_canvas->isGraphicInvalid(*this);
}

void QMGraphic::setIsInvalid(bool invalid)
{
    // The invalid mark is kept by the canvas, not here. Off a canvas setting it has no effect and
    // isInvalid answers false.
    if (m_canvas)
        m_canvas->setGraphicInvalid(*this, invalid);
}

// Attributes ---------------------------------------------------------------------------------

const QMGraphicAttributeTable &QMGraphic::classAttributes() const
{
    static const QMGraphicAttributeTable table({QMGraphicAttribute::graphicAttributeWithName(
        QStringLiteral("visibilityMode"), QStringLiteral("Visibility"), 4)});
    return table;
}

std::vector<QMGraphicAttribute::Ptr> QMGraphic::attributes() const
{
    return classAttributes().attributes();
}

QMGraphicAttribute::Ptr QMGraphic::attributeWithName(const QString &name) const
{
    return classAttributes().attributeWithName(name);
}

std::vector<int> QMGraphic::typesOfAttribute(const QString &name) const
{
    auto attribute = attributeWithName(name);
    return attribute ? attribute->types() : std::vector<int>();
}

bool QMGraphic::canUseType(int type, const QString &attributeName) const
{
    auto attribute = attributeWithName(attributeName);
    return attribute && attribute->hasType(type);
}


// Limits -------------------------------------------------------------------------------------

double QMGraphic::limitValue(double value, const QString &key) const
{
    // Limits that differ from object to object must not enter the table below, which is kept per
    // class. A class with such limits has to answer true from hasOwnPropertyLimits, or the limits
    // of the first object asked would serve for its other objects on that thread.
    if (hasOwnPropertyLimits())
        return limitValue(propertyLimits(), value, key);
    // Every geometry change limits a value: the class's table is built once, and the last
    // class asked is remembered, for runs of one class (an import) hash no type name.
    thread_local std::unordered_map<std::type_index, Limits> tables;
    thread_local const std::type_info *lastType = nullptr;
    thread_local const Limits *lastLimits = nullptr;
    const std::type_info &type = typeid(*this);
    // Comparing addresses is a shortcut. If one type is described by two type_info objects, the
    // comparison misses and the lookup by type_index still finds the same table.
    if (&type != lastType) {
        auto found = tables.find(std::type_index(type));
        if (found == tables.end())
            found = tables.emplace(std::type_index(type), propertyLimits()).first;
        lastType = &type;
        // Pointers to elements of an unordered_map survive rehashing, so the remembered table
        // stays valid while tables for further classes are added.
        lastLimits = &found->second;
    }
    return limitValue(*lastLimits, value, key);
}

double QMGraphic::limitValue(const Limits &limits, double value, const QString &key)
{
    auto it = limits.find(key);
    // A key without a limit ends the program, so a property passed through here needs an entry in
    // the class's propertyLimits.
    if (it == limits.end() || !it->second)
        qFatal("No limit for property: %s", qPrintable(key));
    return it->second->limitValue(Value(value)).toDouble();
}

// Attribute binding --------------------------------------------------------------------------

namespace {

// Endings that turn a property key into a virtual one, as in visibilityMode__VAR, which
// valueForUndefinedKey and setValueForUndefinedKey take apart. No ending is the tail of another,
// so the order of the endsWith tests does not matter; a new one has to keep to that.
const QString kVarSuffix = QStringLiteral("__VAR");
const QString kUsesVarSuffix = QStringLiteral("__USESVAR");
const QString kVarOffsetSuffix = QStringLiteral("__VAROFFSET");
const QString kIsBeingLimitedSuffix = QStringLiteral("__ISBEINGLIMITED");
const QString kBoxPrefix = QStringLiteral("isBoxVisible_");

// The root of an adjustable expression: an addition or subtraction whose second operand is
// a number constant. Anything else keeps its offset at 0 and is never rewritten.
PLNode *adjustableRoot(const QMValueProvider *provider)
{
    auto *expression = dynamic_cast<const QMValueProviderExpression *>(provider);
    if (!expression || !expression->expressionNode())
        return nullptr;
    PLNode *root = expression->expressionNode().get();
    // For a variable called margin, "margin + 4" and "margin - 4" qualify. "margin * 2" fails
    // here, and "4 + margin" fails further down because its second operand is not a number.
    if (root->nodeTag() != PLNodeAdd && root->nodeTag() != PLNodeSubtract)
        return nullptr;
    if (root->subnodes().size() != 2 || !root->subnodes()[0] || !root->subnodes()[1])
        return nullptr;
    const PLNode &constant = *root->subnodes()[1];
    if (constant.nodeTag() != PLNodeNumber || !constant.value().isNumber())
        return nullptr;
    return root;
}

// The source text of the root's first operand.
QString firstOperandText(const QMValueProviderExpression &provider, const PLNode &root)
{
    // The positions refer to the text the tree was compiled from, so text and tree have to belong
    // together when this is called. A start beyond the end gives an empty string, and a length
    // that is too large is cut at the end.
    PLRange range = root.subnodes()[0]->positionWithSubnodes();
    const QString &text = provider.expression();
    if (range.location >= quint64(text.size()))
        return {};
    return text.mid(qsizetype(range.location), qsizetype(std::min<quint64>(range.length, quint64(text.size()))));
}

} // namespace

bool QMGraphic::hasVariableValueForProperty(const QString &key) const
{
    return m_propertyValueProviders.count(key) > 0;
}

bool QMGraphic::hasVariableValueForAttribute(const QString &name) const
{
    // Most graphics bind nothing, and code generation asks for each of them.
    if (m_propertyValueProviders.empty())
        return false;
    auto attribute = attributeWithName(name);
    if (!attribute)
        return false;
    // An attribute may be spread over several properties; one bound property is enough to make the
    // attribute count as variable.
    for (const auto &[key, format] : attribute->propertyExpressions()) {
        if (hasVariableValueForProperty(key))
            return true;
    }
    return false;
}

QMValueProvider::Ptr QMGraphic::valueProviderForProperty(const QString &key) const
{
    auto it = m_propertyValueProviders.find(key);
    return it == m_propertyValueProviders.end() ? nullptr : it->second;
}

QMLibraryItemPtr QMGraphic::variableForProperty(const QString &key) const
{
    auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(valueProviderForProperty(key));
    if (!expression)
        return nullptr;
    // An expression may use several variables; the first in the set's order stands for them.
    QMLibraryItemSet variables = expression->allFreeVariables();
    return variables.empty() ? nullptr : *variables.begin();
}

QStringList QMGraphic::propertiesAffectedByValueProvider(const QMValueProvider *provider) const
{
    QStringList keys;
    for (const auto &[key, p] : m_propertyValueProviders) {
        if (p.get() == provider)
            keys.append(key);
    }
    return keys;
}

double QMGraphic::doubleValueForProperty(const QString &key) const
{
    auto provider = valueProviderForProperty(key);
    // An unbound property gives 0, not its own current value, so callers that need the difference
    // ask hasVariableValueForProperty first.
    return provider ? provider->doubleValue() : 0;
}

Value QMGraphic::objectValueForProperty(const QString &key) const
{
    auto provider = valueProviderForProperty(key);
    return provider ? provider->value() : Value();
}

bool QMGraphic::canUseLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName) const
{
    // The item's library is tested for null on its own: an item without a library and a graphic
    // without a document would otherwise compare equal and pass.
    return item && item->library() && item->library() == library() && canUseType(item->type(), attributeName);
}

Value QMGraphic::valueForAttribute(const QString &name) const
{
    auto attribute = attributeWithName(name);
    if (!attribute || attribute->propertyExpressions().empty())
        return {};
    const auto &expressions = attribute->propertyExpressions();
    // Matches the end of the key without regard to case, so a key such as cropWidth answers for
    // "width". The first match wins, and a part with no matching key counts as 0.
    auto valueOfKeyEndingIn = [&](const char *suffix) {
        for (const auto &[key, format] : expressions) {
            if (key.toLower().endsWith(QLatin1String(suffix)))
                return valueForKey(key).toDouble();
        }
        return 0.0;
    };
    // A compound value is assembled just for attributes with one type: 11 gives a size, 10 a
    // rectangle, 9 a point. Otherwise the value of the attribute's first property stands for the
    // whole.
    if (attribute->types().size() == 1) {
        switch (attribute->types().front()) {
        case 11:
            return Size(valueOfKeyEndingIn("width"), valueOfKeyEndingIn("height"));
        case 10:
            return Rect(valueOfKeyEndingIn("x"), valueOfKeyEndingIn("y"), valueOfKeyEndingIn("width"),
                        valueOfKeyEndingIn("height"));
        case 9:
            return Point(valueOfKeyEndingIn("x"), valueOfKeyEndingIn("y"));
        default:
            break;
        }
    }
    return valueForKey(expressions.front().first);
}

// The central place where bindings change; attaching, detaching and undo go through it. It takes
// the complete new map, works out which keys differ, swaps the map between their notices and then
// pushes the values of new providers into the properties.
void QMGraphic::setPropertyValueProviders(Providers providers)
{
    Providers old = m_propertyValueProviders;
    registerUndo<QMGraphic>(QStringLiteral("Change Variable Attachment"), {},
                            [old](QMGraphic &g) { g.setPropertyValueProviders(old); });
    willChange();
    if (m_canvas)
        m_canvas->willChangeVariableUsage();

    // Collects keys that went away, are new or have a different provider object. From {x: P, y: Q}
    // to {width: R, y: Q} this gives width and x, while y is left alone. Providers are compared by
    // pointer, so one that was edited in place does not count as changed.
    QStringList changed;
    for (const auto &[key, provider] : old) {
        if (!providers.count(key))
            changed.append(key);
    }
    for (const auto &[key, provider] : providers) {
        auto it = old.find(key);
        if (it == old.end() || it->second != provider)
            changed.append(key);
    }
    changed.sort();

    // Sent while the old map is still in place, so observers can read the old values; the did
    // notices follow in reverse order after the swap.
    for (const QString &key : changed) {
        willChangeValueForKey(key + kVarSuffix);
        willChangeValueForKey(key + kUsesVarSuffix);
        willChangeValueForKey(key + kIsBeingLimitedSuffix);
    }
    willChangeValueForKey(QStringLiteral("hasFrame"));
    m_propertyValueProviders = std::move(providers);
    updateCensus();
    for (auto &[key, provider] : m_propertyValueProviders) {
        if (provider)
            provider->setDelegate(this);
    }
    // After the swap, because the frame compatibility depends on which properties are bound;
    // clearing earlier would let a reader cache the old answer again.
    clearFrameCaches();
    for (const QString &key : changed) {
        didChangeValueForKey(key + kIsBeingLimitedSuffix);
        didChangeValueForKey(key + kUsesVarSuffix);
        didChangeValueForKey(key + kVarSuffix);
        if (auto provider = valueProviderForProperty(key)) {
            bool wasSetting = m_isSettingVariableProperty;
            // Tells adjustValueOfVariableProperty that the write comes from the provider. Without
            // it a setter would take the new value for an edit by the user and shift the
            // expression's offset. The earlier value is put back since this can run inside another
            // provider-driven write.
            m_isSettingVariableProperty = true;
            setValueForKey(provider->value(), key);
            m_isSettingVariableProperty = wasSetting;
        }
    }
    // A visibility mode that loses its provider returns to 1; other properties keep the last value
    // their provider gave them.
    if (old.count(QStringLiteral("visibilityMode")) && !hasVariableValueForProperty(QStringLiteral("visibilityMode")))
        setVisibilityMode(1);
    didChangeValueForKey(QStringLiteral("hasFrame"));
    if (m_canvas)
        m_canvas->didChangeVariableUsage();
    didChange();
}

void QMGraphic::useLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName)
{
    if (!item) {
        Logger::assertFailed(QStringLiteral("Cannot use nil library item for attribute"));
        return;
    }
    if (auto variable = std::dynamic_pointer_cast<QMVariable>(item)) {
        useVariable(variable, attributeName);
        return;
    }
    auto attribute = attributeWithName(attributeName);
    if (!attribute || attribute->propertyExpressions().empty()) {
        Logger::assertFailed(QStringLiteral("No such attribute: %1").arg(attributeName));
        return;
    }
    const QString key = attribute->propertyExpressions().front().first;
    // An old binding goes first, or its provider would overwrite the new item at its next update.
    stopUsingVariableForProperty(key);
    // The null item is stored just for attributes with one of the types 5 to 8. For others
    // choosing it means detaching the variable, which has already happened.
    if (std::dynamic_pointer_cast<QMNullItem>(item) && !attribute->hasType(5) && !attribute->hasType(6) &&
        !attribute->hasType(7) && !attribute->hasType(8))
        return;
    setValueForKey(Value(std::static_pointer_cast<Object>(item)), key);
}

// Binds the properties behind an attribute to a variable by putting its identifier into their
// format texts and compiling the result. An unknown attribute name ends the program.
void QMGraphic::useVariable(const std::shared_ptr<QMVariable> &variable, const QString &attributeName)
{
    willChange();
    auto attribute = attributeWithName(attributeName);
    if (!attribute)
        qFatal("No such attribute, cannot connect variable");
    bool numeric = attribute->hasType(2) || attribute->hasType(10) || attribute->hasType(9) || attribute->hasType(11);
    Limits limits = propertyLimits();
    for (const auto &[key, format] : attribute->propertyExpressions()) {
        // With the format "%@" and the identifier margin a numeric attribute gets "margin + 0".
        // The added zero gives adjustableRoot a constant to work on, so a later drag by 5 can
        // become an offset of 5 and keep the variable attached.
        QString text = QString(format).replace(QStringLiteral("%@"), variable->identifier());
        if (numeric)
            text += QStringLiteral(" + 0");
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression(text, this, error);
        // A text that does not compile gives no provider; the property stays as it is.
        if (!provider)
            continue;
        auto limit = limits.find(key);
        provider->setLimit(limit == limits.end() ? nullptr : limit->second);
        // Read anew for every property because the previous round has replaced the map.
        Providers providers = m_propertyValueProviders;
        providers[key] = provider;
        setPropertyValueProviders(std::move(providers));
    }
    didChange();
}

void QMGraphic::stopUsingVariableForProperty(const QString &key)
{
    QM_PRECONDITION(!key.isNull());
    ChangeBatch batch(this);
    Providers providers = m_propertyValueProviders;
    providers.erase(key);
    setPropertyValueProviders(std::move(providers));
}

void QMGraphic::stopUsingVariableForAttribute(const QString &name)
{
    ChangeBatch batch(this);
    // The keys are removed from one copy and set once, so detaching an attribute with several
    // properties is a single change of the map and a single undo step.
    Providers providers = m_propertyValueProviders;
    if (auto attribute = attributeWithName(name)) {
        for (const auto &[key, format] : attribute->propertyExpressions())
            providers.erase(key);
    }
    setPropertyValueProviders(std::move(providers));
}

double QMGraphic::offsetOfValueProviderExpression(const QMValueProvider *provider)
{
    PLNode *root = adjustableRoot(provider);
    if (!root)
        return 0;
    double v = root->subnodes()[1]->value().toNumber();
    // The sign lives in the operator: "margin - 3" has the constant 3 and the offset -3.
    return root->nodeTag() == PLNodeSubtract ? -v : v;
}

double QMGraphic::offsetOfVariableProperty(const QString &key) const
{
    return offsetOfValueProviderExpression(valueProviderForProperty(key).get());
}

void QMGraphic::setOffsetOfValueProviderExpression(double offset, QMValueProvider *provider)
{
    PLNode *root = adjustableRoot(provider);
    if (!root)
        return;
    // The cast holds because adjustableRoot returns a root for expression providers alone.
    auto *expression = static_cast<QMValueProviderExpression *>(provider);
    QString operand = firstOperandText(*expression, *root);
    QString text;
    // The constant is written without a sign and the operator carries it: -2.5 becomes "margin -
    // 2.500". Zero keeps a "+ 0", since the bare operand would no longer have an adjustable root
    // and the offset could not be changed again.
    if (offset > 0)
        text = QStringLiteral("%1 + %2").arg(operand, NumberFormatter::qformat("%1.3f", offset));
    else if (offset < 0)
        text = QStringLiteral("%1 - %2").arg(operand, NumberFormatter::qformat("%1.3f", -offset));
    else
        text = QStringLiteral("%1 + 0").arg(operand);
    expression->setExpression(text, QMFunctionArgumentPreferences());
}

// Lets a bound property be edited directly by moving the difference into the constant of its
// expression. With "margin + 4" and a delta of -6 the offset becomes -2, so the constant is set to
// 2, the operator to a subtraction and the text to "margin - 2".
void QMGraphic::adjustValueOfVariableProperty(const QString &key, double delta)
{
    // Written as a negated comparison so that a delta that is not a number is refused along with
    // tiny ones. Writes that come from a provider are not edits and leave the offset alone.
    if (m_isSettingVariableProperty || !m_canvas || !(std::abs(delta) >= 0.001))
        return;
    auto provider = valueProviderForProperty(key);
    // While the limit holds the value back the offset stays put; otherwise continued dragging
    // would pile up an offset with no visible effect.
    if (!provider || provider->isBeingLimited())
        return;
    PLNode *root = adjustableRoot(provider.get());
    if (!root)
        return;
    auto *expression = static_cast<QMValueProviderExpression *>(provider.get());
    double offset = offsetOfValueProviderExpression(provider.get()) + delta;
    if (!std::isfinite(offset))
        return;
    QString operand = firstOperandText(*expression, *root);
    root->subnodes()[1]->setValue(PLValue::number(std::abs(offset)));
    root->setNodeTag(offset < 0 ? PLNodeSubtract : PLNodeAdd);
    // Makes didChangeValueOfProvider ignore the reports caused by the update and the new text
    // below. The caller is in the middle of setting the property and reads the result itself.
    m_valueProviderBeingAdjusted = provider.get();
    provider->update();
    // The text follows the tree, so a later compile from the text keeps the offset.
    UndoManager *manager = undoManager();
    // Rewriting the text is a consequence of the edit, so no undo step is registered for it here.
    // The same manager pointer serves both calls, which keeps disabling and enabling balanced.
    if (manager)
        manager->disableUndoRegistration();
    QString number = offset == 0 ? QStringLiteral("0") : PLNode::stringFromFloat(std::abs(offset), 5);
    expression->setExpression(QStringLiteral("%1 %2 %3").arg(operand, offset < 0 ? "-" : "+", number));
    if (manager)
        manager->enableUndoRegistration();
    m_valueProviderBeingAdjusted = nullptr;
}

// Gives a setter the value it should store. Unbound, that is the new value within its limit.
// Bound, the expression is shifted and its result returned: with margin at 10 and "margin + 0",
// going from 10 to 15 gives "margin + 5" and 15. An expression that cannot be adjusted, such as
// "margin * 2", returns its unchanged value.
double QMGraphic::adjustedValueOfVariableProperty(const QString &key, double oldValue, double newValue)
{
    if (!hasVariableValueForProperty(key))
        return limitValue(newValue, key);
    adjustValueOfVariableProperty(key, newValue - oldValue);
    return doubleValueForProperty(key);
}

// Virtual keys -------------------------------------------------------------------------------

Value QMGraphic::valueForUndefinedKey(const QString &key) const
{
    if (key.startsWith(kBoxPrefix)) {
        // The first underscore is the one that ends the prefix, so a box name may contain
        // underscores itself.
        QString box = key.mid(key.indexOf(QLatin1Char('_')) + 1);
        QMGraphicDocument *doc = document();
        return doc && doc->visibleInspectorBoxes().contains(box);
    }
    if (key.endsWith(kUsesVarSuffix))
        return hasVariableValueForProperty(key.chopped(kUsesVarSuffix.size()));
    if (key.endsWith(kVarSuffix)) {
        QString p = key.chopped(kVarSuffix.size());
        // A bound property answers with the first library item its provider uses, or a null value
        // if it uses none. An unbound one answers with the property's own value, so a control can
        // be tied to this one key in both cases.
        if (auto provider = valueProviderForProperty(p)) {
            QMLibraryItemSet items = provider->usedLibraryItems();
            return items.empty() ? Value() : Value(std::static_pointer_cast<Object>(*items.begin()));
        }
        return valueForKey(p);
    }
    if (key.endsWith(kVarOffsetSuffix)) {
        QString p = key.chopped(kVarOffsetSuffix.size());
        return hasVariableValueForProperty(p) ? Value(offsetOfVariableProperty(p)) : Value(0);
    }
    if (key.endsWith(kIsBeingLimitedSuffix)) {
        auto provider = valueProviderForProperty(key.chopped(kIsBeingLimitedSuffix.size()));
        return provider && provider->isBeingLimited();
    }
    return KVObject::valueForUndefinedKey(key);
}

void QMGraphic::setValueForUndefinedKey(const Value &value, const QString &key)
{
    if (key.startsWith(kBoxPrefix)) {
        QString box = key.mid(key.indexOf(QLatin1Char('_')) + 1);
        if (QMGraphicDocument *doc = document()) {
            QSet<QString> boxes = doc->visibleInspectorBoxes();
            if (value.toBool())
                boxes.insert(box);
            else
                boxes.remove(box);
            doc->setVisibleInspectorBoxes(boxes);
        }
        return;
    }
    if (key.endsWith(kVarSuffix)) {
        QString p = key.chopped(kVarSuffix.size());
        // A plain number (the visibility pop-up's modes) detaches the variable and sets the
        // property itself.
        if (value.isNumber()) {
            // Joins detaching and setting into one batch of canvas changes. The order matters:
            // while the binding exists, a setter may turn the number into an offset of the
            // expression.
            ChangeBatch batch(this);
            if (hasVariableValueForProperty(p))
                stopUsingVariableForProperty(p);
            setValueForKey(value, p);
            return;
        }
        auto item = value.toObject<QMLibraryItem>();
        if (value.isNull() || !item) {
            Logger::assertFailed(QStringLiteral("Value of property with attached variable must not be nil"));
            return;
        }
        // The inverse re-attaches the item in use. A plain value before the change needs no
        // step of its own: the binding's and the property's setters restore it.
        Value current = valueForKey(key);
        if (current.toObject<QMLibraryItem>())
            registerUndo<QMGraphic>(QStringLiteral("Change %1").arg(unidentifierString(p)), {},
                                    [current, key](QMGraphic &g) { g.setValueForKey(current, key); });
        useLibraryItem(item, p);
        return;
    }
    if (key.endsWith(kVarOffsetSuffix)) {
        auto provider = valueProviderForProperty(key.chopped(kVarOffsetSuffix.size()));
        if (provider)
            setOffsetOfValueProviderExpression(value.toDouble(), provider.get());
        return;
    }
    KVObject::setValueForUndefinedKey(value, key);
}

QStringList QMGraphic::keyPathsForValuesAffectingValueForKey(const QString &key) const
{
    QStringList paths = KVObject::keyPathsForValuesAffectingValueForKey(key);
    // The virtual keys have no storage, so a change of the underlying property is what tells their
    // observers: x__VAR and x__VAROFFSET both follow x.
    if (key.endsWith(kVarOffsetSuffix))
        paths.append(key.chopped(kVarOffsetSuffix.size()));
    else if (key.endsWith(kVarSuffix))
        paths.append(key.chopped(kVarSuffix.size()));
    return paths;
}

// Value-provider delegate --------------------------------------------------------------------

PLContextProtocol *QMGraphic::context()
{
    return library();
}

QMLibraryItemPtr QMGraphic::variableWithIdentifier(const QString &identifier)
{
    // Without a document there is no library and an identifier resolves to nothing.
    QMLibrary *lib = library();
    return lib ? lib->itemWithIdentifier(identifier) : nullptr;
}

void QMGraphic::didChangeValueOfProvider(QMValueProvider &provider)
{
    // The report is an echo of adjustValueOfVariableProperty, which looks after the property
    // itself.
    if (&provider == m_valueProviderBeingAdjusted)
        return;
    UndoManager *manager = undoManager();
    // The property's value is derived from the provider, so writing it must not leave an undo step
    // that would set the property against its own binding.
    if (manager)
        manager->disableUndoRegistration();
    m_isSettingVariableProperty = true;
    // The keys are gathered into a list beforehand, so a setter that replaces the map of providers
    // does not disturb the loop. One provider may serve several keys.
    for (const QString &key : propertiesAffectedByValueProvider(&provider)) {
        willChangeValueForKey(key + kIsBeingLimitedSuffix);
        setValueForKey(provider.value(), key);
        didChangeValueForKey(key + kIsBeingLimitedSuffix);
    }
    m_isSettingVariableProperty = false;
    if (manager)
        manager->enableUndoRegistration();
}

// Library items ------------------------------------------------------------------------------

QMLibraryItemSet QMGraphic::usedLibraryItems()
{
    if (m_cachedUsedLibraryItems)
        return *m_cachedUsedLibraryItems;
    QMLibraryItemSet items;
    for (const auto &[key, provider] : m_propertyValueProviders) {
        if (provider) {
            for (const auto &item : provider->usedLibraryItems())
                items.insert(item);
        }
    }
    // Kept until invalidateUsedLibraryItemsCache, which didChange calls; code that changes what a
    // provider uses has to end in a didChange for the set to be renewed.
    setCachedUsedLibraryItems(items);
    return items;
}

bool QMGraphic::usesLibraryItem(const QMLibraryItemPtr &item)
{
    return usedLibraryItems().contains(item);
}

void QMGraphic::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    if (!oldItem || !usesLibraryItem(oldItem))
        return;
    ChangeBatch batch(this);
    if (newItem) {
        for (const auto &[key, provider] : m_propertyValueProviders) {
            auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(provider);
            if (expression && expression->usedLibraryItems().contains(oldItem))
                expression->replaceVariable(*oldItem, newItem);
        }
    } else {
        // Without a replacement the providers that use the item are dropped together through one
        // new map, and their properties fall back to plain values.
        Providers providers;
        for (const auto &[key, provider] : m_propertyValueProviders) {
            if (!(provider && provider->usedLibraryItems().contains(oldItem)))
                providers[key] = provider;
        }
        setPropertyValueProviders(std::move(providers));
    }
}

void QMGraphic::libraryDidChangeValuesOfItems(const QMLibraryItemSet &items)
{
    // Worked out before the providers update, because willChange has to precede the change of
    // values and because the updates may alter the set of used items.
    bool intersects = false;
    for (const auto &item : usedLibraryItems())
        intersects = intersects || items.contains(item);
    if (intersects)
        willChange();
    updateValueProvidersForChangedLibraryItems(items);
    if (intersects)
        didChange();
}

void QMGraphic::updateValueProvidersForChangedLibraryItems(const QMLibraryItemSet &items)
{
    Providers providers = m_propertyValueProviders; // an update may replace the dictionary
    for (const auto &[key, provider] : providers) {
        if (!provider)
            continue;
        bool intersects = false;
        for (const auto &item : provider->usedLibraryItems())
            intersects = intersects || items.contains(item);
        if (intersects)
            provider->update();
    }
}

void QMGraphic::libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
}

void QMGraphic::updateValueProvidersWithOldVariableIdentifier(const QString &oldIdentifier,
                                                              const QString &newIdentifier)
{
    // Works on a copy of the map, which also keeps the providers alive, because a renamed
    // expression may report back and lead to the map being replaced.
    Providers providers = m_propertyValueProviders;
    for (const auto &[key, provider] : providers) {
        if (auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(provider))
            expression->renameVariable(oldIdentifier, newIdentifier);
    }
}

// Moves the graphic into a canvas in a fixed order: a free name, the canvas, the renamed
// variables, then the group. The group gets a shared pointer, so the graphic has to be owned by
// one already.
void QMGraphic::importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                               const std::map<QString, QString> &libraryItemNameChanges)
{
    (void)library;
    if (canvas && canvas->document()) {
        // Most names stay: renaming to the same name would only recompute the identifier.
        const QString name = canvas->document()->firstAvailableNameForProposedName(m_name, defaultName(), canvas);
        // Done before the canvas is switched, so notices of the rename go to the canvas the
        // graphic leaves, if it has one.
        if (name != m_name)
            setName(name);
    }
    setCanvas(canvas);
    // After the switch, because identifiers are resolved through the library of the graphic's
    // current document.
    for (const auto &[oldIdentifier, newIdentifier] : libraryItemNameChanges)
        updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
    if (group)
        group->addGraphic(sharedGraphic());
}

// Takes over the bindings, not the plain values, of another graphic's style properties. A binding
// is taken if this graphic has an attribute named like the key that accepts the provider's type;
// existing bindings under other keys stay.
void QMGraphic::takeStyleFromGraphic(const QMGraphic &other)
{
    std::set<QString> style = styleProperties();
    Providers collected;
    for (const auto &[key, provider] : other.m_propertyValueProviders) {
        if (!provider || !style.count(key))
            continue;
        auto attribute = attributeWithName(key);
        // A copy with this graphic as delegate, so that it reports here and the source keeps its
        // own provider.
        if (attribute && attribute->hasType(provider->type()))
            collected[key] = provider->copyWithDelegate(this);
    }
    if (collected.empty())
        return;
    Providers providers = m_propertyValueProviders;
    for (auto &[key, provider] : collected) {
        if (provider)
            providers[key] = provider;
    }
    setPropertyValueProviders(std::move(providers));
}

namespace {
// Graphics live on worker threads too (imports, tiles): the tallies are atomic.
std::atomic<std::int64_t> graphicsUsingValueProviders{0};
std::atomic<std::int64_t> graphicsWithRetinaVisibilityMode{0};
} // namespace

void QMGraphic::Census::set(bool providers, bool retinaMode)
{
    // Counts transitions, not calls: a second call with the same state changes nothing, and a
    // graphic that loses its last provider subtracts the 1 it once added. Relaxed order is enough
    // because the tallies guard no other data.
    if (providers != m_providers)
        graphicsUsingValueProviders.fetch_add(providers ? 1 : -1, std::memory_order_relaxed);
    if (retinaMode != m_retinaMode)
        graphicsWithRetinaVisibilityMode.fetch_add(retinaMode ? 1 : -1, std::memory_order_relaxed);
    m_providers = providers;
    m_retinaMode = retinaMode;
}

void QMGraphic::updateCensus()
{
    m_census.set(!m_propertyValueProviders.empty(), m_visibilityMode == 2 || m_visibilityMode == 3);
}

bool QMGraphic::anyUsesValueProvider()
{
    // The tally spans the whole process, not one document or canvas. It can thus rule out
    // providers everywhere at little cost, while true does not say which graphic has one.
    return graphicsUsingValueProviders.load(std::memory_order_relaxed) > 0;
}

bool QMGraphic::anyHasRetinaVisibilityMode()
{
    return graphicsWithRetinaVisibilityMode.load(std::memory_order_relaxed) > 0;
}

// A diagnostic that compares bound properties with what their providers give and logs differences;
// it repairs nothing.
void QMGraphic::checkVariableConsistency()
{
    for (const auto &[key, provider] : m_propertyValueProviders) {
        if (!provider)
            continue;
        Value property = valueForKey(key);
        Value value = provider->value();
        if (!QMValueProviderValuesEqual(property, value))
            Logger::log(QStringLiteral("Inconsistent variable property %1 of graphic %2:   property: %3 provider: %4")
                            .arg(key, description(), property.toString(), value.toString()));
    }
}
