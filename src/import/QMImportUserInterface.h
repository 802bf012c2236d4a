#pragma once

#include <memory>

#include <QString>

#include "document/QMProgressSheet.h"

class QMDocument;

// The progress sheet of one document's imports.
class QMImportProgressSheet : public QMProgressSheet {
public:
    ~QMImportProgressSheet() override;
};

// What the import progress controller shows the user, registered by the application shell.
// Without it imports show nothing: no sheet (nothing is cancelled), no alert, no warnings (they
// stay readable from the controller).
class QMImportUserInterface {
public:
    virtual ~QMImportUserInterface();
    virtual std::unique_ptr<QMImportProgressSheet> makeProgressSheet(QMDocument &document) = 0;
    // A sheet alert on the document's window.
    virtual void showAlert(QMDocument &document, const QString &messageText, const QString &informativeText) = 0;
    // The warnings of an import that ended, one line each, in the notice of the document's
    // window. foundNothing: the input held nothing to import (a PDF without pages).
    virtual void showWarnings(QMDocument &document, const QString &text, bool foundNothing) = 0;

    static void setShared(std::shared_ptr<QMImportUserInterface> userInterface);
    static QMImportUserInterface *shared();
};
