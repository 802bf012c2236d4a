#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "document/QMProgressSheet.h"

class QMDocument;

// What the export commands show the user, registered by the application shell. Without it an
// export needs a folder and shows nothing: no panel, no question, no sheet, no alert (the
// failure stays readable from the document).
class QMExportUserInterface {
public:
    virtual ~QMExportUserInterface();
    virtual std::unique_ptr<QMProgressSheet> makeProgressSheet(QMDocument &document) = 0;
    // An open panel as a sheet, titled and prompted "Save", choosing one folder and allowed to
    // create folders; the chosen folder's path, nothing when the user cancelled.
    virtual std::optional<QString> chooseExportFolder(QMDocument &document) = 0;
    // A sheet alert with the buttons "Replace" and "Cancel"; whether the user chose "Replace".
    virtual bool confirmReplace(QMDocument &document, const QString &messageText, const QString &informativeText) = 0;
    // A critical sheet alert with the button "OK".
    virtual void showAlert(QMDocument &document, const QString &messageText, const QString &informativeText) = 0;
    // The export sheet of the document, made on first use.
    virtual void openExportSheet(QMDocument &document) = 0;
    // The simple progress sheet (showProgressBarWithLabel) and its end.
    virtual void showProgressBar(QMDocument &document, const QString &label) = 0;
    virtual void hideProgressBar(QMDocument &document) = 0;
    // An export wrote every file it had (fileCount of them) into the folder.
    virtual void exportDidFinish(QMDocument &document, const QString &folder, int fileCount);

    static void setShared(std::shared_ptr<QMExportUserInterface> userInterface);
    static QMExportUserInterface *shared();
};
