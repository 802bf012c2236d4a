#pragma once

#include <functional>

#include <QString>

class QMDocument;
namespace qm {
class ActionSender;
}

// What the document does for its window: the set-up once the window's parts exist, whether code
// is generated while the code part is collapsed, the view toggles of the menus, emptying the
// redo stack and the name of an untitled document.
class QMDocumentWindowSetUp {
public:
    // One change batch that announces everything as changed (one notification, no undo step).
    // connectViews runs inside the batch, before the announcement, to hand the document and its
    // selected desk to the views.
    static void initializeDocumentInLoadedNib(QMDocument &document, const std::function<void()> &connectViews = {});
    // Code is generated unless the window's code part is collapsed.
    static void updateCodeGenerationStatus(QMDocument &document);
    static void didCollapseCodePart(QMDocument &document) { updateCodeGenerationStatus(document); }
    static void didExpandCodePart(QMDocument &document) { updateCodeGenerationStatus(document); }
    // Each flips its setting and gives the sender the new state.
    static void toggleGrid(QMDocument &document, qm::ActionSender *sender);
    static void toggleDrawOutlinesOnly(QMDocument &document, qm::ActionSender *sender);
    static void toggleUsePixelGrid(QMDocument &document, qm::ActionSender *sender);
    static void toggleUseGuides(QMDocument &document, qm::ActionSender *sender);
    static void toggleCustomGuides(QMDocument &document, qm::ActionSender *sender);
    static void toggleShowContourOrientation(QMDocument &document, qm::ActionSender *sender);
    // Mode 1 becomes 0, any other becomes 1.
    static void toggleVariables(QMDocument &document, qm::ActionSender *sender);
    // Empties the redo stack and keeps the undo stack.
    static void purgeRedo(QMDocument &document);
    // The name of a document that has no file yet.
    static QString defaultDisplayName() { return QStringLiteral("Stylebook"); }
};
