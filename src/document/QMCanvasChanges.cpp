// Change forwarding: graphics, groups and the canvas's own setters report to the canvas, which
// turns each report into its document's callback and keeps the work that waits for the end of
// the batch.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "graphics/QMFrame.h"
#include "platform/UndoManager.h"

namespace {
std::shared_ptr<QMGraphic> sharedGraphic(QMGraphic &graphic)
{
    return std::static_pointer_cast<QMGraphic>(graphic.weak_from_this().lock());
}
} // namespace

QMDocument *QMCanvas::reportingDocument() const
{
    return owningDocument();
}

void QMCanvas::beginChanges()
{
    if (QMDocument *document = reportingDocument())
        document->beginChanges();
}

void QMCanvas::endChanges()
{
    if (QMDocument *document = reportingDocument())
        document->endChanges();
}

bool QMCanvas::isBeingChanged() const
{
    QMDocument *document = reportingDocument();
    return document && document->isBeingChanged();
}

#define QM_FORWARD(method, documentMethod)                                                        \
    void QMCanvas::method()                                                                        \
    {                                                                                              \
        if (QMDocument *document = reportingDocument())                                            \
            document->documentMethod(this);                                                        \
    }

QM_FORWARD(canvasWillChangeEntireContent, canvasWillChangeEntireContent)
QM_FORWARD(canvasDidChangeEntireContent, canvasDidChangeEntireContent)
QM_FORWARD(canvasDidChangeInterface, canvasDidChangeInterface)
QM_FORWARD(canvasWillChangeStructure, canvasWillChangeStructure)
QM_FORWARD(canvasDidChangeStructure, canvasDidChangeStructure)
QM_FORWARD(canvasWillChangeOtherSymbolProviderAttribute, canvasWillChangeOtherSymbolProviderAttribute)
QM_FORWARD(canvasDidChangeOtherSymbolProviderAttribute, canvasDidChangeOtherSymbolProviderAttribute)
QM_FORWARD(canvasWillChangeName, canvasWillChangeName)
QM_FORWARD(canvasDidChangeName, canvasDidChangeName)

// Snap targets collected ahead of a drag went by the canvas as it was.
void QMCanvas::canvasWillChange()
{
    m_preparedStaticMagnets.reset();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChange(this);
}

void QMCanvas::canvasWillChangeInterface()
{
    m_preparedStaticMagnets.reset();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeInterface(this);
}
QM_FORWARD(willChangeVariableUsage, canvasWillChangeVariableUsage)
QM_FORWARD(didChangeVariableUsage, canvasDidChangeVariableUsage)
#undef QM_FORWARD

void QMCanvas::contentDidChange(bool throughGraphic)
{
    m_hasCachedThumbnail = false;
    if (QMDocument *document = reportingDocument())
        document->canvasDidChange(this, throughGraphic);
}

// A size change is an entire-content change too: entire content opens first and closes last.
void QMCanvas::canvasWillChangeSize()
{
    canvasWillChangeEntireContent();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeSize(this);
}

void QMCanvas::canvasDidChangeSize()
{
    if (QMDocument *document = reportingDocument())
        document->canvasDidChangeSize(this);
    canvasDidChangeEntireContent();
}

void QMCanvas::canvasWillChangeDisplaySize()
{
    canvasWillChangeEntireContent();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeDisplaySize(this);
}

void QMCanvas::canvasDidChangeDisplaySize()
{
    if (QMDocument *document = reportingDocument())
        document->canvasDidChangeDisplaySize(this);
    canvasDidChangeEntireContent();
}

void QMCanvas::canvasSelectionWillChangeTo(const GraphicSet &selection)
{
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeSelectionTo(this, selection);
}

void QMCanvas::canvasSelectionDidChangeTo(const GraphicSet &selection)
{
    if (QMDocument *document = reportingDocument())
        document->canvasDidChangeSelectionTo(this, selection);
}

void QMCanvas::forceSelectionChange()
{
    const GraphicSet selection = m_selection;
    canvasSelectionWillChangeTo(selection);
    canvasSelectionDidChangeTo(selection);
}

// ---- Reports of graphics ----------------------------------------------------------------------

void QMCanvas::graphicWillChange(QMGraphic &graphic)
{
    canvasWillChange();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeGraphic(this, sharedGraphic(graphic));
}

void QMCanvas::graphicDidChange(QMGraphic &graphic)
{
    if (QMDocument *document = reportingDocument())
        document->canvasDidChangeGraphic(this, sharedGraphic(graphic), m_movesInPlaceDepth > 0);
    contentDidChange(true);
}

void QMCanvas::graphicWillChangeName(QMGraphic &graphic, const QString &, const QString &)
{
    // The parameters are read under the old names, so the rename can find the old identifier.
    if (dynamic_cast<QMFrame *>(&graphic))
        (void)symbolParameters();
    if (QMDocument *document = reportingDocument())
        document->canvasWillChangeNameOfGraphic(this, sharedGraphic(graphic));
}

void QMCanvas::graphicDidChangeName(QMGraphic &graphic, const QString &oldIdentifier, const QString &newIdentifier)
{
    QMDocument *document = reportingDocument();
    if (!dynamic_cast<QMFrame *>(&graphic)) {
        if (document)
            document->canvasDidChangeNameOfGraphic(this, sharedGraphic(graphic));
        return;
    }
    // A renamed frame may be a symbol parameter: symbols that set it follow the new name. The
    // rename and what follows from it are announced together.
    beginChanges();
    if (document)
        document->canvasDidChangeNameOfGraphic(this, sharedGraphic(graphic));
    const auto parameters = symbolParameters();
    const bool isParameter = std::any_of(parameters.begin(), parameters.end(),
                                         [&](const auto &p) { return p->identifier() == oldIdentifier; });
    if (isParameter && document)
        document->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
    invalidateSymbolCache();
    endChanges();
}

void QMCanvas::graphicWillChangeInterface(QMGraphic &)
{
    canvasWillChangeInterface();
}

void QMCanvas::graphicDidChangeInterface(QMGraphic &)
{
    canvasDidChangeInterface();
}

void QMCanvas::graphicHasPendingKeyChange(QMGraphic &graphic)
{
    auto shared = sharedGraphic(graphic);
    if (!shared)
        return;
    if (std::find(m_graphicsWithPendingKeyChanges.begin(), m_graphicsWithPendingKeyChanges.end(), shared)
        == m_graphicsWithPendingKeyChanges.end())
        m_graphicsWithPendingKeyChanges.push_back(std::move(shared));
}

bool QMCanvas::isSelected(const QMGraphic &graphic) const
{
    // Asked at every change of every graphic: most canvases select nothing.
    if (m_selection.empty())
        return false;
    auto shared = std::static_pointer_cast<QMGraphic>(
        std::const_pointer_cast<qm::Object>(graphic.weak_from_this().lock()));
    return shared && m_selection.contains(shared);
}

QMGizmo *QMCanvas::hoveredGizmoOfGraphic(const QMGraphic &graphic) const
{
    // Gizmos name their graphic once the handles exist; until then nothing is hovered.
    (void)graphic;
    return nullptr;
}

// ---- Autoresizing locks and invalid graphics ----------------------------------------------------

void QMCanvas::lockAutoresizing()
{
    m_isAutoresizingLockPartial = false;
    if (m_rootGroup)
        m_rootGroup->lockAutoresizing();
    m_isAutoresizingInProgress = true;
}

// While autoresizing is locked a graphic without a lock follows no frame and is laid out by
// none, so the lock has to reach every graphic a change of these can ask about, and no further:
// - the changing graphics themselves, and the selection: a frame's outline asks the one
//   selected graphic whether it follows the frame;
// - every member of a group it reaches: a resized group lays its members out;
// - every member of the group of a frame it reaches: each is asked whether it follows the
//   frame, and those that do are laid out with it, so they reach further in turn.
// Whether a member follows is asked before the lock starts, of a member just locked, so it
// answers as it would under a lock of the whole canvas.
void QMCanvas::lockAutoresizingOfGraphics(const std::vector<QMGraphic *> &changing)
{
    // Within another lock, the whole canvas as before.
    if (m_isAutoresizingInProgress) {
        lockAutoresizing();
        return;
    }
    std::unordered_set<const QMGraphic *> locked, reached;
    const auto lock = [&](QMGraphic &graphic) {
        if (!locked.insert(&graphic).second)
            return;
        graphic.lockOwnAutoresizing();
        m_autoresizingLockedGraphics.push_back(sharedGraphic(graphic));
    };
    std::vector<QMGraphic *> work;
    work.reserve(changing.size() + m_selection.size());
    for (const auto &graphic : m_selection)
        work.push_back(graphic.get());
    std::reverse(work.begin(), work.end());
    work.insert(work.end(), changing.rbegin(), changing.rend());
    while (!work.empty()) {
        QMGraphic *graphic = work.back();
        work.pop_back();
        if (!graphic || !reached.insert(graphic).second)
            continue;
        lock(*graphic);
        if (QMGroup *group = graphic->asGroup()) {
            const QMGroup::Graphics members = group->shapesAndGroupsAndFrames();
            for (auto it = members.rbegin(); it != members.rend(); ++it)
                work.push_back(it->get());
        }
        QMGroup *container = graphic->group() ? graphic->group()->asGroup() : nullptr;
        if (!container || std::none_of(container->frames().begin(), container->frames().end(),
                                       [&](const QMGraphic::Ptr &frame) { return frame.get() == graphic; }))
            continue;
        const QMGroup::Graphics siblings = container->shapesAndGroupsAndFrames();
        for (const auto &sibling : siblings)
            lock(*sibling);
        for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
            if (it->get() != graphic && (*it)->dependsOnFrame(graphic))
                work.push_back(it->get());
    }
    m_isAutoresizingLockPartial = true;
    m_isAutoresizingInProgress = true;
}

void QMCanvas::unlockAutoresizing()
{
    m_isAutoresizingInProgress = false;
    // A lock of some graphics also frees those that left the canvas meanwhile.
    for (const auto &graphic : std::exchange(m_autoresizingLockedGraphics, {}))
        graphic->unlockOwnAutoresizing();
    if (m_rootGroup && !std::exchange(m_isAutoresizingLockPartial, false))
        m_rootGroup->unlockAutoresizing();
    if (!m_invalidGraphics.empty()) {
        canvasWillChangeInterface();
        m_invalidGraphics.clear();
        canvasDidChangeInterface();
    }
}

bool QMCanvas::isGraphicInvalid(const QMGraphic &graphic) const
{
    return m_invalidGraphics.count(&graphic) != 0;
}

void QMCanvas::setGraphicInvalid(QMGraphic &graphic, bool invalid)
{
    if (invalid == isGraphicInvalid(graphic))
        return;
    canvasWillChangeInterface();
    if (invalid)
        m_invalidGraphics.insert(&graphic);
    else
        m_invalidGraphics.erase(&graphic);
    canvasDidChangeInterface();
}

// ---- End of the batch ----------------------------------------------------------------------------

void QMCanvas::updateDirtyAnchors()
{
    if (!m_rootGroup)
        return;
    // Flexibility is not checked while undoing: the next walk checks every graphic again.
    qm::UndoManager *undo = m_rootGroup->undoManager();
    // The anchors follow the change the user made: its step keeps that change's name rather
    // than take the name of the anchors' own setters.
    const bool inStep = undo && undo->groupingLevel() > 0 && !undo->isUndoing() && !undo->isRedoing();
    const QString name = inStep ? undo->undoActionName() : QString();
    const std::uint64_t registered = undo ? undo->registeredActionCount() : 0;
    if (std::exchange(m_walksEveryAnchor, undo && undo->isUndoing()))
        m_rootGroup->updateDirtyAnchors();
    else
        m_rootGroup->updateMarkedAnchors();
    if (!name.isEmpty() && undo->registeredActionCount() != registered)
        undo->setActionName(name);
}

void QMCanvas::walkEveryAnchorIfDue()
{
    // Outside a batch: an anchor that moves opens its own, and one that stays changes nothing.
    QMDocument *document = owningDocument();
    if (m_walksEveryAnchor && m_rootGroup && document && !document->isBeingChanged())
        updateDirtyAnchors();
}

void QMCanvas::documentFinishedAllModelChanges()
{
    std::vector<QMGraphic::Ptr> pending;
    pending.swap(m_graphicsWithPendingKeyChanges);
    for (const auto &graphic : pending)
        graphic->flushPendingKeyChanges();
    // Only a graphic with a value provider can be inconsistent: most drawings have none.
    if (QMGraphic::anyUsesValueProvider())
        forEachGraphic([](QMGraphic &graphic) { graphic.checkVariableConsistency(); });
}

void QMCanvas::documentDidChangeCodeGenSetting()
{
    if (m_rootGroup)
        m_rootGroup->documentDidChangeCodeGenSetting();
}

void QMCanvas::clearInvalidGraphics()
{
    if (m_invalidGraphics.empty())
        return;
    canvasWillChangeInterface();
    m_invalidGraphics.clear();
    canvasDidChangeInterface();
}
