#pragma once

#include <memory>

#include <QString>

class QMDocument;

// The progress sheet of one document's imports: what the application shell's progress
// window controller offers.
class QMImportProgressSheet {
public:
    virtual ~QMImportProgressSheet();
    // Unless it is shown already: clears the cancel flag, shows progress 0.
    virtual void showProgressPanelOnWindow(QMDocument &document) = 0;
    // Ignored after Cancel; lets pending events through so that Cancel is seen in time.
    virtual void updateProgress(double progress, const QString &message) = 0;
    virtual bool didClickCancel() const = 0;
    virtual void hideProgressPanel() = 0;
};

// What the import progress controller shows the user, registered by the application shell.
// Without it imports show nothing: no sheet (nothing is cancelled), no alert (the failure
// stays readable from the controller).
class QMImportUserInterface {
public:
    virtual ~QMImportUserInterface();
    virtual std::unique_ptr<QMImportProgressSheet> makeProgressSheet(QMDocument &document) = 0;
    // A sheet alert on the document's window.
    virtual void showAlert(QMDocument &document, const QString &messageText, const QString &informativeText) = 0;

    static void setShared(std::shared_ptr<QMImportUserInterface> userInterface);
    static QMImportUserInterface *shared();
};
