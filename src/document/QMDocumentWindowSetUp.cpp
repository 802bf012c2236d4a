#include "document/QMDocument.h"

#include "document/QMAreaVisibilityController.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "library/QMLibrary.h"
#include "platform/MenuItem.h"

void QMDocument::initializeDocumentInLoadedNib(const std::function<void()> &connectViews)
{
    beginChanges();
    updateCodeGenerationStatus();
    m_undoManager->disableUndoRegistration();
    if (connectViews)
        connectViews();
    m_library->setObserver(this);

    // Everything announced once, so every view starts from the state any edit leaves.
    static const char *const libraryClasses[] = {"QMColor", "QMGradient", "QMShadow", "QMImage", "QMVariable"};
    codeGenerationAttributeWillChange();
    for (const char *name : libraryClasses)
        libraryWillChangeStructureOfClass(m_library.get(), QString::fromLatin1(name));
    desksWillChange();
    selectedDeskWillChange();
    for (const auto &desk : m_desks) {
        desk->setDocument(this);
        deskWillChangeStructure(desk.get());
        deskWillChangeSelectedCanvas(desk.get());
        for (const auto &canvas : desk->canvases()) {
            canvas->setDesk(desk.get());
            canvasWillChangeStructure(canvas.get());
            const auto selection = canvas->selection();
            canvasWillChangeSelectionTo(canvas.get(), selection);
            canvasDidChangeSelectionTo(canvas.get(), selection);
            canvasDidChangeStructure(canvas.get());
        }
        deskDidChangeSelectedCanvas(desk.get());
        deskDidChangeStructure(desk.get());
    }
    selectedDeskDidChange();
    desksDidChange();
    for (auto it = std::rbegin(libraryClasses); it != std::rend(libraryClasses); ++it)
        libraryDidChangeStructureOfClass(m_library.get(), QString::fromLatin1(*it));
    codeGenerationAttributeDidChange();
    endChanges();
    m_undoManager->enableUndoRegistration();
}

void QMDocument::updateCodeGenerationStatus()
{
    // No preview window asks for code yet, so a collapsed code part stops generation.
    const bool wanted = !m_areaVisibilityController || m_areaVisibilityController->isCodeVisible();
    if (wanted != m_shouldGenerateCode)
        setShouldGenerateCode(wanted);
}

namespace {

void giveSenderState(qm::ActionSender *sender, bool on)
{
    if (sender)
        sender->state = on ? 1 : 0;
}

} // namespace

void QMDocument::toggleGrid(qm::ActionSender *sender)
{
    setDrawGrid(!drawGrid());
    giveSenderState(sender, drawGrid());
}

void QMDocument::toggleDrawOutlinesOnly(qm::ActionSender *sender)
{
    setDrawOutlinesOnly(!drawOutlinesOnly());
    giveSenderState(sender, drawOutlinesOnly());
}

void QMDocument::toggleUsePixelGrid(qm::ActionSender *sender)
{
    setUsePixelGrid(!usePixelGrid());
    giveSenderState(sender, usePixelGrid());
}

void QMDocument::toggleUseGuides(qm::ActionSender *sender)
{
    setUseGuides(!useGuides());
    giveSenderState(sender, useGuides());
}

void QMDocument::toggleCustomGuides(qm::ActionSender *sender)
{
    setShowCustomGuides(!showCustomGuides());
    giveSenderState(sender, showCustomGuides());
}

void QMDocument::toggleShowContourOrientation(qm::ActionSender *sender)
{
    // Through a change batch of the selected canvas, so the views redraw the arrows.
    const auto canvas = singleSelectedCanvas();
    if (canvas)
        canvas->canvasWillChangeInterface();
    setShowContourOrientation(!showContourOrientation());
    if (canvas)
        canvas->canvasDidChangeInterface();
    giveSenderState(sender, showContourOrientation());
}

void QMDocument::toggleVariables(qm::ActionSender *sender)
{
    setVariableShowMode(variableShowMode() == 1 ? 0 : 1);
    giveSenderState(sender, variableShowMode() != 0);
}

void QMDocument::purgeRedo()
{
    m_undoManager->removeAllRedoActions();
}
