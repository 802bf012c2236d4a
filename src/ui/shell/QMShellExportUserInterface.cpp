/*
 * Supplies the dialogs, alerts, notices and progress displays of an export. Callers name a
 * document, and windowOfDocument finds the window to attach the interface to. Choosing a folder
 * and confirming a replacement block until the user answers, whereas error alerts open and return
 * at once. Progress bars and the export sheet are passed on to their own controllers.
 */
#include "ui/shell/QMShellExportUserInterface.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

#include "ui/controls/QMAlert.h"
#include "ui/QMProgressBarWindowController.h"
#include "ui/QMProgressWindowController.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/shell/QMCanvasExportWindowController.h"
#include "ui/shell/QMDocumentController.h"
#include "ui/shell/QMDocumentWindow.h"

// Compares documents by address among the open windows. It returns null for a document shown in
// none of them, so callers must cope with that.
QWidget *QMShellExportUserInterface::windowOfDocument(QMDocument &document)
{
    for (QMDocumentWindow *window : QMDocumentController::shared().windows())
        if (window->document().get() == &document)
            return window;
    return nullptr;
}

// Hands over the lookup function rather than a window, so the controller can find the window for
// whichever document it is given.
std::unique_ptr<QMProgressWindowController> QMShellExportUserInterface::makeProgressWindowController()
{
    return std::make_unique<QMProgressWindowController>(&QMShellExportUserInterface::windowOfDocument);
}

std::unique_ptr<QMProgressSheet> QMShellExportUserInterface::makeProgressSheet(QMDocument &)
{
    return makeProgressWindowController();
}

std::optional<QString> QMShellExportUserInterface::chooseExportFolder(QMDocument &document)
{
    QFileDialog dialog(windowOfDocument(document), QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("exportFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    dialog.setWindowModality(Qt::WindowModal);
    // exec runs its own event loop until the dialog closes. Cancelling, or accepting with nothing
    // selected, gives nullopt, which callers must tell apart from a folder path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QMShellExportUserInterface::confirmReplace(QMDocument &document, const QString &messageText,
                                                const QString &informativeText)
{
    auto alert = QMAlert::alert(windowOfDocument(document));
    alert->setObjectName(QStringLiteral("exportReplaceAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(messageText);
    alert->setInformativeText(informativeText);
    QPushButton *replace = alert->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setWindowModality(Qt::WindowModal);
    alert->exec();
    // Only the Replace button counts as consent: Cancel, Escape or closing the alert all give
    // false.
    return alert->clickedButton() == replace;
}

void QMShellExportUserInterface::openAlert(QMDocument &document, const QString &name, QMessageBox::Icon icon,
                                           const QString &messageText, const QString &informativeText)
{
    QWidget *window = windowOfDocument(document);
    // open() returns immediately, so a unique_ptr would destroy the alert while it is still on
    // screen. Ownership is released here and WA_DeleteOnClose deletes the alert once it closes.
    QMAlert *alert = QMAlert::alert(window).release();
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(name);
    alert->setIcon(icon);
    alert->setText(messageText);
    alert->setInformativeText(informativeText);
    alert->addButton(QMessageBox::Ok);
    // Window modality needs a parent window to block; without one the alert blocks the whole
    // application instead.
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->open();
}

void QMShellExportUserInterface::showAlert(QMDocument &document, const QString &messageText,
                                           const QString &informativeText)
{
    openAlert(document, QStringLiteral("exportAlert"), QMessageBox::Critical, messageText, informativeText);
}

void QMShellExportUserInterface::exportDidFinish(QMDocument &document, const QString &folder, int fileCount)
{
    // The cast also accepts null, so an export whose document has no window ends without a notice.
    auto *window = qobject_cast<QMDocumentWindow *>(windowOfDocument(document));
    if (!window)
        return;
    // Tidies the path for display only: "/a/b/../c/" reads "/a/c", with the platform's separators.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // Only a count of 1 takes the singular; 0 reads "0 files". The count is turned into a string
    // so that both values go into one arg call, which substitutes in a single pass. With chained
    // calls, a "%2" inside a value inserted earlier would be replaced as well.
    window->showNotice(QStringLiteral("exportNotice"),
                       fileCount == 1 ? QStringLiteral("Exported 1 file to \u201C%1\u201D.").arg(where)
                                      : QStringLiteral("Exported %1 files to \u201C%2\u201D.").arg(QString::number(fileCount), where));
}

// Does nothing when the lookup yields no sheet for the window.
void QMShellExportUserInterface::openExportSheet(QMDocument &document)
{
    if (auto *sheet = QMCanvasExportWindowController::sheetOfWindow(windowOfDocument(document)))
        sheet->beginSheetForDocument(&document);
}

// The second argument is ignored, so the bar shows no text from the caller.
void QMShellExportUserInterface::showProgressBar(QMDocument &document, const QString &)
{
    QMProgressBarWindowController::showOnWindow(windowOfDocument(document));
}

void QMShellExportUserInterface::hideProgressBar(QMDocument &document)
{
    QMProgressBarWindowController::hideOnWindow(windowOfDocument(document));
}
