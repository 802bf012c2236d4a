#pragma once

#include <memory>

#include <QMessageBox>

#include "document/QMExportUserInterface.h"

class QMDocument;
class QMProgressWindowController;
class QWidget;

// What exports show on the document windows: the progress sheets (shared with imports), the
// folder panel, the replace question and the failure alert.
class QMShellExportUserInterface : public QMExportUserInterface {
public:
    // The window showing the document; null when it has none.
    static QWidget *windowOfDocument(QMDocument &document);
    // A progress sheet that goes on the window of the document it is shown for.
    static std::unique_ptr<QMProgressWindowController> makeProgressWindowController();
    // An alert with OK on the document's window (application-modal without one), not waited for.
    static void openAlert(QMDocument &document, const QString &name, QMessageBox::Icon icon,
                          const QString &messageText, const QString &informativeText);

    std::unique_ptr<QMProgressSheet> makeProgressSheet(QMDocument &document) override;
    std::optional<QString> chooseExportFolder(QMDocument &document) override;
    bool confirmReplace(QMDocument &document, const QString &messageText, const QString &informativeText) override;
    void showAlert(QMDocument &document, const QString &messageText, const QString &informativeText) override;
    // The window's export sheet, made on first use; nothing without a window.
    void openExportSheet(QMDocument &document) override;
    void showProgressBar(QMDocument &document, const QString &label) override;
    void hideProgressBar(QMDocument &document) override;
    // A notice on the document's window names the folder.
    void exportDidFinish(QMDocument &document, const QString &folder, int fileCount) override;
};
