/*
 * Prepares a document for its loaded window and carries out the view switches of the menus. The
 * set-up puts nested will and did announcements inside one change batch, going from the library
 * classes through the desks down to each canvas and back out. One check of the code part's
 * visibility serves both the set-up and later collapsing or expanding. The settings themselves
 * live in the document, and nothing is stored here.
 */
#include "document/QMDocumentWindowSetUp.h"

#include "document/QMDocument.h"

#include "document/QMAreaVisibilityController.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "library/QMLibrary.h"
#include "platform/MenuItem.h"

void QMDocumentWindowSetUp::initializeDocumentInLoadedNib(QMDocument &document, const std::function<void()> &connectViews)
{
    QMLibrary *library = document.library();
    QMUndoManager *undoManager = document.undoManager();
    document.beginChanges();
    updateCodeGenerationStatus(document);
    // Registration stays off until after endChanges(), so the end of the batch is covered as well.
    // A return added between here and the last line would leave undo switched off and the batch
    // open.
    undoManager->disableUndoRegistration();
    if (connectViews)
        connectViews();
    library->setObserver(&document);

    // Everything announced once, so every view starts from the state any edit leaves.
    static const char *const libraryClasses[] = {"QMColor", "QMGradient", "QMShadow", "QMImage", "QMVariable"};
    // Each Will call has its Did call at the mirrored place, so the pairs nest: code generation
    // opens first and closes last, and the classes opened from QMColor to QMVariable close from
    // QMVariable to QMColor. A new announcement needs both halves in matching places.
    document.codeGenerationAttributeWillChange();
    for (const char *name : libraryClasses)
        document.libraryWillChangeStructureOfClass(library, QString::fromLatin1(name));
    document.desksWillChange();
    document.selectedDeskWillChange();
    for (const auto &desk : document.desks()) {
        // The links back to the document and the desk are set before the object is announced, so
        // whoever receives the announcement can already follow them upwards.
        desk->setDocument(&document);
        document.deskWillChangeStructure(desk.get());
        document.deskWillChangeSelectedCanvas(desk.get());
        for (const auto &canvas : desk->canvases()) {
            canvas->setDesk(desk.get());
            document.canvasWillChangeStructure(canvas.get());
            // Taken once and handed to both calls, so the pair describes the same selection
            // although nothing is being selected.
            const auto selection = canvas->selection();
            document.canvasWillChangeSelectionTo(canvas.get(), selection);
            document.canvasDidChangeSelectionTo(canvas.get(), selection);
            document.canvasDidChangeStructure(canvas.get());
        }
        document.deskDidChangeSelectedCanvas(desk.get());
        document.deskDidChangeStructure(desk.get());
    }
    document.selectedDeskDidChange();
    document.desksDidChange();
    for (auto it = std::rbegin(libraryClasses); it != std::rend(libraryClasses); ++it)
        document.libraryDidChangeStructureOfClass(library, QString::fromLatin1(*it));
    document.codeGenerationAttributeDidChange();
    document.endChanges();
    undoManager->enableUndoRegistration();
}

void QMDocumentWindowSetUp::updateCodeGenerationStatus(QMDocument &document)
{
    // No preview window asks for code yet, so a collapsed code part stops generation.
    const QMAreaVisibilityController *areas = document.areaVisibilityController();
    // Without a controller the code part counts as visible and generation stays on.
    const bool wanted = !areas || areas->isCodeVisible();
    // The setter runs only on a real difference, so a repeated call with the same visibility
    // leaves the document alone.
    if (wanted != document.shouldGenerateCode())
        document.setShouldGenerateCode(wanted);
}

namespace {

void giveSenderState(qm::ActionSender *sender, bool on)
{
    // The sender may be null; the setting is flipped all the same.
    if (sender)
        sender->state = on ? 1 : 0;
}

} // namespace

void QMDocumentWindowSetUp::toggleGrid(QMDocument &document, qm::ActionSender *sender)
{
    // The state is read back after the setter, so the sender shows what the document holds and not
    // what was asked for. The other toggles keep this order.
    document.setDrawGrid(!document.drawGrid());
    giveSenderState(sender, document.drawGrid());
}

void QMDocumentWindowSetUp::toggleDrawOutlinesOnly(QMDocument &document, qm::ActionSender *sender)
{
    document.setDrawOutlinesOnly(!document.drawOutlinesOnly());
    giveSenderState(sender, document.drawOutlinesOnly());
}

void QMDocumentWindowSetUp::toggleUsePixelGrid(QMDocument &document, qm::ActionSender *sender)
{
    document.setUsePixelGrid(!document.usePixelGrid());
    giveSenderState(sender, document.usePixelGrid());
}

void QMDocumentWindowSetUp::toggleUseGuides(QMDocument &document, qm::ActionSender *sender)
{
    document.setUseGuides(!document.useGuides());
    giveSenderState(sender, document.useGuides());
}

void QMDocumentWindowSetUp::toggleCustomGuides(QMDocument &document, qm::ActionSender *sender)
{
    document.setShowCustomGuides(!document.showCustomGuides());
    giveSenderState(sender, document.showCustomGuides());
}

void QMDocumentWindowSetUp::toggleShowContourOrientation(QMDocument &document, qm::ActionSender *sender)
{
    // Through a change batch of the selected canvas, so the views redraw the arrows.
    const auto canvas = document.singleSelectedCanvas();
    if (canvas)
        canvas->canvasWillChangeInterface();
    // The setting flips even when there is no single selected canvas. The local variable makes
    // sure that both halves of the batch reach the same canvas.
    document.setShowContourOrientation(!document.showContourOrientation());
    if (canvas)
        canvas->canvasDidChangeInterface();
    giveSenderState(sender, document.showContourOrientation());
}

void QMDocumentWindowSetUp::toggleVariables(QMDocument &document, qm::ActionSender *sender)
{
    document.setVariableShowMode(document.variableShowMode() == 1 ? 0 : 1);
    // Any mode but 0 shows as on: mode 2 becomes 1 with state 1, and the next call gives mode 0
    // with state 0.
    giveSenderState(sender, document.variableShowMode() != 0);
}

void QMDocumentWindowSetUp::purgeRedo(QMDocument &document)
{
    document.undoManager()->removeAllRedoActions();
}
