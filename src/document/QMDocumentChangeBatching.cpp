// The document's change batching: will/did callbacks fill one record per outermost batch,
// and the outermost end brings derived state up to date and announces the record once.
#include <algorithm>

#include <QHash>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMRendererFactory.h"
#include "document/QMUndoManager.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

namespace {
// An observer that changes the model at every announcement would otherwise never stop.
constexpr int kMaximumDeferredRounds = 100;

// Every canvas of the desks, without a list of them: each batch of an import of many pages
// visits every canvas several times.
template <class Action>
void forEachCanvasOfDesks(const QMDocument::DeskList &desks, Action action)
{
    // The desks are walked through a reference to the caller's list, so the action must not add or
    // remove desks.
    for (const auto &desk : desks)
        for (const auto &canvas : desk->canvases())
            action(*canvas);
}
} // namespace

// Opens a batch or joins the one that is running. Only the first call of a nest makes a record and
// takes snapshots; the inner calls just raise the depth, and each needs a matching endChanges.
void QMDocument::beginChanges()
{
    if (m_isPostingNotification) {
        // A change made while the record is being delivered would skip the propagation of the
        // batch and never be announced: refused, and collected into a batch of its own.
        QM_ASSERT_PARAM(!m_isPostingNotification);
        // The comparison makes one new record per delivery: the first change by an observer
        // replaces the delivered record, and later ones find a different record and join it. The
        // loop in endChanges notices the difference and runs another round.
        if (m_changes == m_deliveredChanges)
            m_changes = QMDocumentChanges::documentChanges();
    }
    if (m_changeDepth == 0) {
        // The snapshots show the state before the batch until it ends.
        forEachCanvasOfDesks(m_desks, [](QMCanvas &canvas) { canvas.renderer(); });
        // A new record for each outermost batch, so nothing from an earlier announcement is
        // carried over.
        m_changes = QMDocumentChanges::documentChanges();
        // Stays set until runOutermostEnd has passed the library changes on to the canvases.
        m_isForbiddenToReadModifiedModelProperties = true;
    }
    ++m_changeDepth;
}

// Inner calls only lower the depth. The outermost call does the end work, then repeats it for as
// long as observers have made further changes, and clears the batch state last.
void QMDocument::endChanges()
{
    // Returning here keeps the depth from going below zero, which would make the next beginChanges
    // miss its role as the outermost one.
    if (m_changeDepth == 0) {
        qm::Logger::assertFailed(QStringLiteral("[QMDocument endChanges] called too many times."));
        return;
    }
    if (m_changeDepth >= 2) {
        --m_changeDepth;
        return;
    }
    // The depth is still 1 while the end work runs, so a stray call would otherwise pass the tests
    // above and start the same work again inside itself.
    if (m_isEndingOutermostBatch) {
        // Unmatched: the outermost end is already running further up the stack.
        qm::Logger::assertFailed(QStringLiteral("[QMDocument endChanges] called too many times."));
        return;
    }
    m_isEndingOutermostBatch = true;
    // Since the depth is not lowered first, changes that canvases make during this work nest at
    // depth 2 and go into the same record instead of opening a batch of their own.
    runOutermostEnd();
    int rounds = 0;
    // The two pointers are equal when no observer began a change during delivery. If one did,
    // m_changes holds its record, and the round below delivers that one in turn.
    while (m_changes != m_deliveredChanges) {
        // Up to a hundred extra rounds run after the first. Then the loop gives up, and the record
        // still waiting is dropped without being announced.
        if (++rounds > kMaximumDeferredRounds) {
            qm::Logger::assertFailed(QStringLiteral("Observers keep changing the document during its change notification."));
            break;
        }
        runOutermostEnd();
    }
    m_deliveredChanges.reset();
    m_isEndingOutermostBatch = false;
    // From here the next beginChanges is an outermost one again, and with no record left, values
    // reported outside a batch are not stored.
    m_changeDepth = 0;
    m_changes.reset();
}

// Brings everything derived from the model up to date in a fixed order: library changes, symbols,
// anchors, the canvases' closing work, then the renderer. The notification is posted last, so
// observers read finished state.
void QMDocument::runOutermostEnd()
{
    // A pointer of its own keeps this record in use to the end, because an observer's change puts
    // another one into m_changes during the post.
    const std::shared_ptr<QMDocumentChanges> record = m_changes;

    // Library changes reach every canvas; each canvas reads the record anew, so items that an
    // earlier canvas changes reach the later ones.
    if (!record->libraryItemsWithChangedValue.empty())
        for (const auto &canvas : allCanvases())
            canvas->libraryDidChangeValuesOfItems(QMDocumentChanges::Set<QMLibraryItem>(record->libraryItemsWithChangedValue));
    // Each of these tests reads the record when its turn comes, so usage changes caused by the
    // value pass above are handled here. Moving a pass further up would lose what the passes
    // before it add.
    if (!record->libraryItemsWithChangedUsage.empty())
        for (const auto &canvas : allCanvases())
            canvas->libraryDidChangeUsageOfItems(QMDocumentChanges::Set<QMLibraryItem>(record->libraryItemsWithChangedUsage));
    if (!record->variablesWithChangedKind.empty())
        for (const auto &canvas : allCanvases())
            canvas->libraryDidChangeKindOfVariables(QMDocumentChanges::Set<QMVariable>(record->variablesWithChangedKind));
    if (!record->libraryClassesWithChangedStructure.empty())
        for (const auto &canvas : allCanvases())
            canvas->libraryDidChangeStructureOfClasses(QMDocumentChanges::ClassSet(record->libraryClassesWithChangedStructure));
    // The canvases have taken in the library changes by now, and the steps below may read the
    // properties that were closed to readers during the batch.
    m_isForbiddenToReadModifiedModelProperties = false;

    // A symbol can look different after a change to its provider's content, variable usage or
    // other attributes, so the three sets are joined and each canvas with symbols is told once.
    QMDocumentChanges::Set<QMCanvas> providers = record->canvasesWithChangedContent;
    providers.insertAll(record->canvasesWithChangedVariableUsage);
    providers.insertAll(record->canvasesWithChangedOtherSymbolProviderAttribute);
    // Only canvases holding symbols act on it.
    if (!providers.empty())
        for (const auto &canvas : inDependencyOrder(canvasesHoldingSymbols()))
            canvas->symbolProvidersDidChange(providers);

    // Read after the symbols were updated, so that canvases whose content changed through a symbol
    // get their anchors updated too.
    const auto changedContent = record->canvasesWithChangedContent.values();
    // Anchors read variables, library items and their canvas besides their own graphic.
    const bool beyondGraphics =
        !record->libraryItemsWithChangedValue.empty() || !record->libraryItemsWithChangedUsage.empty()
        || !record->libraryItemsWithChangedName.empty() || !record->variablesWithChangedKind.empty()
        || !record->libraryClassesWithChangedStructure.empty() || record->libraryChangedUsageStructure
        || record->libraryChangedColorsHierarchy || record->desksStructureDidChange
        || !record->desksWithChangedStructure.empty() || !record->canvasesWithChangedOwnContent.empty()
        || !record->canvasesWithChangedEntireContent.empty() || !record->canvasesWithChangedSize.empty()
        || !record->canvasesWithChangedDisplaySize.empty() || !record->canvasesWithChangedVariableUsage.empty()
        || !record->canvasesWithChangedOtherSymbolProviderAttribute.empty();
    // A content change that came through a graphic sets none of these conditions by itself, so the
    // update below can stay with the anchors marked dirty. A changed variable, for example, makes
    // each canvas walk all its anchors the next time.
    if (beyondGraphics)
        forEachCanvasOfDesks(m_desks, [](QMCanvas &canvas) { canvas.walkEveryAnchorNextTime(); });
    for (const auto &canvas : changedContent)
        canvas->updateDirtyAnchors();
    // The set is read again here and not taken from changedContent, because updating anchors can
    // change further canvases, and these need the closing call as well.
    for (const auto &canvas : record->canvasesWithChangedContent.values())
        canvas->documentFinishedAllModelChanges();
    // A rename changes no content, yet a selected graphic deferred its name notice: without this
    // the inspector and other observers would keep showing the old name.
    if (!record->graphicsWithChangedNameInCanvases.empty())
        for (const auto &canvas : allCanvases())
            if (record->graphicsWithChangedNameInCanvases.contains(canvas->key())
                && !record->canvasesWithChangedContent.contains(canvas))
                canvas->documentFinishedAllModelChanges();

    const QMDocumentChanges::Set<QMDesk> desks(m_desks.begin(), m_desks.end());
    // Drops desks that were removed from the document after they had been recorded, so that
    // observers are not handed a desk that no longer belongs to it.
    auto keepLiving = [&desks](QMDocumentChanges::Set<QMDesk> &set) {
        set.eraseIf([&desks](const std::shared_ptr<QMDesk> &desk) { return !desks.contains(desk); });
    };
    keepLiving(record->desksWithChangedName);
    keepLiving(record->desksWithChangedSelectedCanvas);
    keepLiving(record->desksWithChangedStructure);

    // Symbols snapshot the document's renderer, so it comes first. A canvas's snapshot is
    // made when first needed: a run that never draws (or draws once after other work) does
    // not hold it meanwhile.
    updateRenderer(*record);
    // The snapshots made in beginChanges show the state before the batch, so they must go before
    // observers start to draw.
    forEachCanvasOfDesks(m_desks, [](QMCanvas &canvas) { canvas.dropRenderer(); });

    // Both values must be in place before the post: beginChanges uses the flag to recognise a
    // change made by an observer, and the delivered record to decide whether a new one is needed.
    m_isPostingNotification = true;
    m_deliveredChanges = record;
    qm::ValueMap userInfo{{QStringLiteral("changes"), qm::Value(std::static_pointer_cast<qm::Object>(record))}};
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMDocumentDidChangeNotification), this,
                                                 userInfo);
    m_isPostingNotification = false;
    // An observer that began a batch without ending it would leave the depth above 1. Setting it
    // back lets the next round in endChanges start from the same depth as the first.
    m_changeDepth = 1;
}

QMDocument::CanvasList QMDocument::canvasesInDependencyOrder() const
{
    return inDependencyOrder(allCanvases());
}

// Puts each canvas after the canvases whose symbols it shows, by repeatedly taking out those that
// wait for nothing. If A shows B and B shows C, the rounds yield C, then B, then A, so A is
// updated from a finished B.
QMDocument::CanvasList QMDocument::inDependencyOrder(const CanvasList &canvases)
{
    // Only other canvases of the document order a canvas: one alone need not ask what it shows.
    if (canvases.size() < 2)
        return canvases;
    qm::OrderedMap<std::uint64_t, qm::OrderedSet<std::uint64_t>> dependencies;
    QHash<std::uint64_t, std::shared_ptr<QMCanvas>> byKey;
    for (const auto &canvas : canvases) {
        byKey.insert(canvas->key(), canvas);
        dependencies[canvas->key()];
    }
    // A second loop, because the test below needs byKey to hold all canvases already.
    for (const auto &canvas : canvases) {
        auto &entry = dependencies[canvas->key()];
        // A canvas that shows itself and providers outside the given list are left out. Such an
        // entry could not be removed in time, and the canvas would look like part of a circle.
        for (const auto &provider : canvas->usedSymbolProviders())
            if (provider && provider != canvas && byKey.contains(provider->key()))
                entry.insert(provider->key());
    }
    CanvasList order;
    while (!dependencies.empty()) {
        // The keys are collected first and erased afterwards, because erasing from the map while
        // walking it would disturb the loop.
        std::vector<std::uint64_t> ready;
        for (const auto &entry : dependencies)
            if (entry.second.empty())
                ready.push_back(entry.first);
        // Canvases are left but each waits for another, so they form a circle or depend on one.
        // The list is returned in the order it came in and not as a partial result, so no canvas
        // is missing for the caller.
        if (ready.empty()) {
            qm::Logger::log(QStringLiteral("circular dependency"));
            return canvases;
        }
        for (std::uint64_t key : ready) {
            order.push_back(byKey.value(key));
            dependencies.erase(key);
        }
        // What was just placed no longer holds anyone back, which frees the canvases of the next
        // round.
        for (auto &entry : dependencies)
            for (std::uint64_t key : ready)
                entry.second.erase(key);
    }
    return order;
}

// ---- Recording ------------------------------------------------------------------------------

template <class Member>
void QMDocument::addToSet(Member QMDocumentChanges::*field, const typename Member::value_type &value)
{
    // The pointer to member lets one function serve all the sets of the record. Without an open
    // batch the value is ignored.
    if (m_changes)
        ((*m_changes).*field).insert(value);
}

// The flag is set before endChanges, because that call may be the outermost one, which delivers
// the record and lets it go. The same order holds for the other did callbacks below.
#define QM_FLAG_CALLBACKS(will, did, flag)                                                         \
    void QMDocument::will() { beginChanges(); }                                                    \
    void QMDocument::did()                                                                         \
    {                                                                                              \
        if (m_changes)                                                                             \
            m_changes->flag = true;                                                                \
        endChanges();                                                                              \
    }

// Each will must be followed by its did, or the depth stays raised and the batch is not announced.
QM_FLAG_CALLBACKS(codeGenerationAttributeWillChange, codeGenerationAttributeDidChange, codeGenerationAttributeDidChange)
QM_FLAG_CALLBACKS(stylebookModeWillChange, stylebookModeDidChange, stylebookModeDidChange)
QM_FLAG_CALLBACKS(beginInspectorRefresh, endInspectorRefresh, inspectorDidChange)
QM_FLAG_CALLBACKS(selectedDeskWillChange, selectedDeskDidChange, selectedDeskDidChange)
#undef QM_FLAG_CALLBACKS

void QMDocument::desksWillChange()
{
    beginChanges();
}

void QMDocument::desksDidChange()
{
    // Both caches depend on which desks and canvases exist. They are dropped before the batch
    // closes, so the end work and the observers do not read old entries.
    m_symbolProviderCache.reset();
    m_namesAroundCanvases.reset();
    if (m_changes)
        m_changes->desksStructureDidChange = true;
    endChanges();
}

// A null desk records nothing but still closes the batch, which keeps the pair balanced.
#define QM_DESK_CALLBACKS(will, did, field)                                                        \
    void QMDocument::will(QMDesk *) { beginChanges(); }                                            \
    void QMDocument::did(QMDesk *desk)                                                             \
    {                                                                                              \
        if (desk)                                                                                  \
            addToSet(&QMDocumentChanges::field, deskPointer(desk));                               \
        endChanges();                                                                              \
    }

// Only this pair needs nothing beyond the record; the other desk callbacks also drop caches and
// are therefore written out.
QM_DESK_CALLBACKS(deskWillChangeSelectedCanvas, deskDidChangeSelectedCanvas, desksWithChangedSelectedCanvas)
#undef QM_DESK_CALLBACKS

void QMDocument::deskWillChangeName(QMDesk *)
{
    beginChanges();
}

void QMDocument::deskDidChangeName(QMDesk *desk)
{
    // Only the names are dropped here: renaming a desk does not change which canvases can provide
    // symbols.
    m_namesAroundCanvases.reset();
    if (desk)
        addToSet(&QMDocumentChanges::desksWithChangedName, deskPointer(desk));
    endChanges();
}


// Same pattern as for desks: the raw pointer is turned into a shared one for the record, and a
// null canvas just closes the batch.
#define QM_CANVAS_CALLBACKS(will, did, field)                                                      \
    void QMDocument::will(QMCanvas *) { beginChanges(); }                                          \
    void QMDocument::did(QMCanvas *canvas)                                                         \
    {                                                                                              \
        if (canvas)                                                                                \
            addToSet(&QMDocumentChanges::field, canvasPointer(canvas));                           \
        endChanges();                                                                              \
    }

QM_CANVAS_CALLBACKS(canvasWillChangeSize, canvasDidChangeSize, canvasesWithChangedSize)
QM_CANVAS_CALLBACKS(canvasWillChangeDisplaySize, canvasDidChangeDisplaySize, canvasesWithChangedDisplaySize)
QM_CANVAS_CALLBACKS(canvasWillChangeEntireContent, canvasDidChangeEntireContent, canvasesWithChangedEntireContent)
QM_CANVAS_CALLBACKS(canvasWillChangeInterface, canvasDidChangeInterface, canvasesWithChangedInterfaces)
QM_CANVAS_CALLBACKS(canvasWillChangeStructure, canvasDidChangeStructure, canvasesWithChangedStructure)
QM_CANVAS_CALLBACKS(canvasWillChangeOtherSymbolProviderAttribute, canvasDidChangeOtherSymbolProviderAttribute,
                    canvasesWithChangedOtherSymbolProviderAttribute)
QM_CANVAS_CALLBACKS(canvasWillChangeUsage, canvasDidChangeUsage, canvasesWithChangedUsage)
QM_CANVAS_CALLBACKS(canvasWillInvalidateSymbolCache, canvasDidInvalidateSymbolCache, canvasesWithInvalidatedSymbolCache)
#undef QM_CANVAS_CALLBACKS

void QMDocument::canvasWillChange(QMCanvas *)
{
    beginChanges();
}

// The content set is filled in both cases, the own-content set only when the change did not come
// through a graphic. runOutermostEnd uses that difference to decide whether anchors have to be
// walked in full.
void QMDocument::canvasDidChange(QMCanvas *canvas, bool throughGraphic)
{
    if (canvas) {
        addToSet(&QMDocumentChanges::canvasesWithChangedContent, canvasPointer(canvas));
        if (!throughGraphic)
            addToSet(&QMDocumentChanges::canvasesWithChangedOwnContent, canvasPointer(canvas));
        // Done before endChanges, since the end work hands this canvas to the canvases that show
        // it as a symbol.
        canvas->invalidateSymbolCache();
    }
    endChanges();
}


void QMDocument::canvasWillChangeAvailabilityAsSymbol(QMCanvas *)
{
    beginChanges();
}

void QMDocument::canvasDidChangeAvailabilityAsSymbol(QMCanvas *)
{
    // Nothing is recorded for this change; the list of providers is just built again when next
    // needed.
    m_symbolProviderCache.reset();
    endChanges();
}

void QMDocument::canvasWillChangeName(QMCanvas *)
{
    beginChanges();
}

void QMDocument::canvasDidChangeName(QMCanvas *canvas)
{
    // Unlike a desk's name, a canvas's name also invalidates the symbol providers.
    m_symbolProviderCache.reset();
    m_namesAroundCanvases.reset();
    if (canvas)
        addToSet(&QMDocumentChanges::canvasesWithChangedName, canvasPointer(canvas));
    endChanges();
}

void QMDocument::canvasWillChangeSelectionTo(QMCanvas *, const QMDocumentChanges::Set<QMGraphic> &)
{
    beginChanges();
}

void QMDocument::canvasDidChangeSelectionTo(QMCanvas *canvas, const QMDocumentChanges::Set<QMGraphic> &selection)
{
    // The last selection wins: if a canvas changes its selection twice in one batch, the record
    // holds the second one. The set is copied, so it stays as it was at the time of the call.
    if (canvas && m_changes)
        m_changes->changedSelectionInCanvases.insertOrAssign(canvas->key(), QMDocumentChanges::Set<QMGraphic>(selection));
    endChanges();
}

void QMDocument::canvasWillChangeGraphic(QMCanvas *, const std::shared_ptr<QMGraphic> &)
{
    beginChanges();
}

// Sorts a graphic's changes into appearance changes and, among those, moves in place. A graphic
// counts as moved in place only if each of its reports in the batch said so.
void QMDocument::canvasDidChangeGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic, bool inPlace)
{
    // A graphic reports each of its setters, and a move of a group every member again: the
    // graphic's own mark answers a repeat, where a lookup in a set that an import fills with
    // every graphic would miss the cache.
    if (canvas && graphic && m_changes) {
        // The mark carries the record's serial and the canvas key, so a mark left by an earlier
        // batch or another canvas does not match, and the graphic is recorded afresh.
        if (!graphic->isInChangeRecord(m_changes->serial, canvas->key())) {
            m_changes->graphicsWithChangedAppearanceInCanvases[canvas->key()].insert(graphic);
            if (inPlace)
                m_changes->graphicsMovedInPlaceInCanvases[canvas->key()].insert(graphic);
            graphic->setInChangeRecord(m_changes->serial, canvas->key(), inPlace);
        } else if (!inPlace && graphic->isMovedInPlaceInChangeRecord()) {
            // Moved in place first, then changed for real.
            m_changes->graphicsMovedInPlaceInCanvases[canvas->key()].erase(graphic);
            // The mark must follow the set. A move in place followed by a real change leaves the
            // graphic in the appearance set alone, and a later move in place does not put it back.
            graphic->setInChangeRecord(m_changes->serial, canvas->key(), false);
        }
    }
    endChanges();
}

void QMDocument::canvasWillChangeNameOfGraphic(QMCanvas *, const std::shared_ptr<QMGraphic> &)
{
    beginChanges();
}

void QMDocument::canvasDidChangeNameOfGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic)
{
    // Kept apart from the content changes; runOutermostEnd uses this map to reach canvases where
    // nothing but a name changed.
    if (canvas && graphic && m_changes)
        m_changes->graphicsWithChangedNameInCanvases[canvas->key()].insert(graphic);
    endChanges();
}

void QMDocument::libraryWillChangeStructureOfClass(QMLibrary *, const QString &)
{
    beginChanges();
}

void QMDocument::libraryDidChangeStructureOfClass(QMLibrary *, const QString &className)
{
    // No test for an open record is needed here, because addToSet makes it.
    addToSet(&QMDocumentChanges::libraryClassesWithChangedStructure, className);
    endChanges();
}

void QMDocument::libraryWillChangeUsageStructure(QMLibrary *)
{
    beginChanges();
}

void QMDocument::libraryDidChangeUsageStructure(QMLibrary *)
{
    if (m_changes)
        m_changes->libraryChangedUsageStructure = true;
    endChanges();
}

void QMDocument::libraryWillChangeColorsHierarchy(QMLibrary *)
{
    beginChanges();
}

void QMDocument::libraryDidChangeColorsHierarchy(QMLibrary *)
{
    if (m_changes)
        m_changes->libraryChangedColorsHierarchy = true;
    endChanges();
}

// The item arrives as a reference, and sharedItem supplies the shared pointer that the record
// keeps, so the item lives at least as long as the record.
#define QM_ITEM_CALLBACKS(will, did, type, field)                                                  \
    void QMDocument::will(QMLibrary *, type &) { beginChanges(); }                                \
    void QMDocument::did(QMLibrary *, type &item)                                                 \
    {                                                                                              \
        addToSet(&QMDocumentChanges::field, std::static_pointer_cast<type>(item.sharedItem()));    \
        endChanges();                                                                              \
    }

QM_ITEM_CALLBACKS(libraryWillChangeNameOfItem, libraryDidChangeNameOfItem, QMLibraryItem, libraryItemsWithChangedName)
QM_ITEM_CALLBACKS(libraryWillChangeValueOfItem, libraryDidChangeValueOfItem, QMLibraryItem, libraryItemsWithChangedValue)
QM_ITEM_CALLBACKS(libraryWillChangeUsageOfItem, libraryDidChangeUsageOfItem, QMLibraryItem, libraryItemsWithChangedUsage)
QM_ITEM_CALLBACKS(libraryWillChangeKindOfVariable, libraryDidChangeKindOfVariable, QMVariable, variablesWithChangedKind)
#undef QM_ITEM_CALLBACKS

void QMDocument::libraryDidChangeItemOldIdentifier(QMLibrary *, const QString &oldIdentifier,
                                                   const QString &newIdentifier)
{
    // Passed on at once and not at the end of the batch, as value changes are.
    for (const auto &canvas : allCanvases())
        canvas->libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
}

// Reaches the canvases before the exchange, while the old item is still in place.
void QMDocument::libraryWillReplaceItem(QMLibrary *, const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    for (const auto &canvas : allCanvases())
        canvas->willReplaceItem(item, replacement);
}

// The lists are joined without removing duplicates, so an item used on two canvases appears at
// least twice and the result can be used for counting.
std::vector<QMLibraryItemPtr> QMDocument::libraryCountedSetOfUsedLibraryItems(QMLibrary *)
{
    std::vector<QMLibraryItemPtr> uses;
    for (const auto &canvas : allCanvases()) {
        auto canvasUses = canvas->countedSetOfUsedLibraryItems();
        uses.insert(uses.end(), canvasUses.begin(), canvasUses.end());
    }
    return uses;
}

QString QMDocument::libraryFirstAvailableNameForProposedName(QMLibrary *, const QString &proposedName,
                                                             const QString &defaultName, bool useSpaceBeforeNumber)
{
    return firstAvailableNameForProposedName(proposedName, defaultName, useSpaceBeforeNumber, nullptr);
}

// The library shares the document's undo manager, so its steps stand in one history with those of
// the canvases. The document keeps ownership of the returned pointer.
qm::UndoManager *QMDocument::libraryUndoManager(QMLibrary *)
{
    return m_undoManager.get();
}

// Outside objects (desks, canvases) change which items they use: the library drops its use
// counts and reports a change of its usage structure.
void QMDocument::deskWillChangeStructure(QMDesk *)
{
    // The batch opens before the library is told, so the library's own report nests inside it and
    // ends up in the same record.
    beginChanges();
    if (m_library)
        m_library->externalObjectWillChangeLibraryItemUsage();
}

void QMDocument::deskDidChangeStructure(QMDesk *desk)
{
    m_symbolProviderCache.reset();
    m_namesAroundCanvases.reset();
    if (desk)
        addToSet(&QMDocumentChanges::desksWithChangedStructure, deskPointer(desk));
    // Must come before endChanges: afterwards the record may already have been delivered, and the
    // library's report would open a second batch and cause a second notification.
    if (m_library)
        m_library->externalObjectDidChangeLibraryItemUsage();
    endChanges();
}

void QMDocument::canvasWillChangeVariableUsage(QMCanvas *)
{
    beginChanges();
    if (m_library)
        m_library->externalObjectWillChangeLibraryItemUsage();
}

// Mirrors canvasWillChangeVariableUsage: the library gets its closing call inside the batch. The
// canvas's symbol cache is dropped first, because the end work counts this canvas among the
// changed symbol providers.
void QMDocument::canvasDidChangeVariableUsage(QMCanvas *canvas)
{
    if (canvas) {
        canvas->invalidateSymbolCache();
        addToSet(&QMDocumentChanges::canvasesWithChangedVariableUsage, canvasPointer(canvas));
    }
    if (m_library)
        m_library->externalObjectDidChangeLibraryItemUsage();
    endChanges();
}

// ---- Undo and redo --------------------------------------------------------------------------

void QMDocument::willUndoChange()
{
    // Read first, because steps registered while the change is being undone could alter the name.
    m_undoActionName = m_undoManager->undoActionName();
    // The group encloses the whole batch, so that whatever is registered during the undo becomes
    // one step.
    m_undoManager->beginUndoGrouping();
    beginChanges();
}

void QMDocument::didUndoChange()
{
    // The batch is closed inside the group, since its end work and the observers may register
    // steps too. The name is set after that, so it stands last, and then the group is closed.
    endChanges();
    m_undoManager->setActionName(m_undoActionName);
    m_undoManager->endUndoGrouping();
}

void QMDocument::willRedoChange()
{
    // As for undo, but with the name of the step to redo. Both use the same member, so each will
    // call needs its did call before the next one starts.
    m_undoActionName = m_undoManager->redoActionName();
    m_undoManager->beginUndoGrouping();
    beginChanges();
}

void QMDocument::didRedoChange()
{
    // Closes in the reverse order of willRedoChange, with the name set between the batch and the
    // group.
    endChanges();
    m_undoManager->setActionName(m_undoActionName);
    m_undoManager->endUndoGrouping();
}

const std::shared_ptr<qm::Object> &QMDocument::renderer()
{
    // Notes which library the coming snapshot is made from. The pointer serves for comparison in
    // updateRenderer and owns nothing.
    if (!m_renderer)
        m_rendererLibrary = m_library.get();
    return QMRendererFactory::cachedRenderer(m_renderer, *this);
}

namespace {
// Whether the batch may have changed what the renderer takes from the library: item values,
// names and kinds, the set of items, the colour hierarchy, and the modes colours resolve in.
bool mayHaveChangedLibrary(const QMDocumentChanges &changes)
{
    // An empty batch is how callers ask for fresh snapshots after changes made around batches.
    return changes.isEmpty() || !changes.libraryItemsWithChangedName.empty() || !changes.libraryItemsWithChangedValue.empty()
        || !changes.libraryItemsWithChangedUsage.empty() || !changes.variablesWithChangedKind.empty()
        || !changes.libraryClassesWithChangedStructure.empty() || changes.libraryChangedUsageStructure
        || changes.libraryChangedColorsHierarchy || changes.stylebookModeDidChange
        || changes.codeGenerationAttributeDidChange || changes.desksStructureDidChange;
}
} // namespace

// Renews the document's snapshot after a batch, either with the library part kept or from scratch.
void QMDocument::updateRenderer(const QMDocumentChanges &changes)
{
    // A drag changes one canvas's content per move: the library part of a large document is
    // not made again for it.
    QMRendererFactory *factory = QMRendererFactory::registeredFactory();
    // The library part can be kept only if there is a snapshot to take it from, a factory to do
    // it, the same library object as before, and no change that could touch it. Moving a graphic
    // meets this, while a changed colour value or an empty batch leads to a full rebuild.
    if (m_renderer && factory && m_rendererLibrary == m_library.get() && !mayHaveChangedLibrary(changes)) {
        m_renderer = factory->rendererWithDocumentKeepingLibrary(*this, m_renderer);
        return;
    }
    // Cleared first, so that renderer() finds no snapshot and notes the current library again.
    m_renderer.reset();
    renderer();
}
