#include "ui/shell/QMDocumentController.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMCommandTable.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "import/QMImportIssue.h"
#include "import/QMImportProgressController.h"
#include "import/QMImportUserInterface.h"
#include "import/QMImporter.h"
#include "library/QMLibrary.h"
#include "QMShortVersion.h"
#include "ui/controls/QMAlert.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/QMProgressWindowController.h"
#include "ui/browsers/QMLibraryItemDeleteWindowController.h"
#include "ui/shell/QMApplicationEventMonitor.h"
#include "ui/shell/QMDocumentEditedState.h"
#include "ui/shell/QMDocumentFileDialog.h"
#include "ui/shell/QMDocumentInterface.h"
#include "ui/shell/QMDocumentWindow.h"
#include "ui/shell/QMMainInterface.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMMenuBridge.h"
#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMShellExportUserInterface.h"

namespace {

// Imports report here: the progress sheet on the document's window, failures as a window-modal
// alert, warnings in the window's notice.
class QMShellImportUserInterface : public QMImportUserInterface {
public:
    std::unique_ptr<QMImportProgressSheet> makeProgressSheet(QMDocument &) override
    {
        return QMShellExportUserInterface::makeProgressWindowController();
    }
    void showAlert(QMDocument &document, const QString &messageText, const QString &informativeText) override
    {
        // A file opened from the menu or the command line that fails leaves no empty window.
        if (QMDocumentController::shared().closeWindowOfFailedOpen(document, messageText, informativeText))
            return;
        QMShellExportUserInterface::openAlert(document, QStringLiteral("importAlert"), QMessageBox::Warning, messageText,
                                              informativeText);
    }
    void showWarnings(QMDocument &document, const QString &text, bool foundNothing) override
    {
        // A file opened for itself that holds nothing is a failed open: no blank window is left.
        if (foundNothing
            && QMDocumentController::shared().closeWindowOfFailedOpen(document, QMImportIssue::emptyDocument(), text))
            return;
        if (auto *window = qobject_cast<QMDocumentWindow *>(QMShellExportUserInterface::windowOfDocument(document)))
            window->showNotice(QStringLiteral("importNotice"), text);
    }
};

// Whether the view would take the point-editing tool now: one selected bezier, or one shape
// that holds text.
bool viewTakesEditTool(const QMDocument &document)
{
    const auto canvas = document.singleSelectedCanvas();
    if (!canvas || canvas->selection().size() != 1)
        return false;
    const QMGraphic::Ptr &graphic = canvas->selection().front();
    if (std::dynamic_pointer_cast<QMBezier>(graphic))
        return true;
    const auto shape = std::dynamic_pointer_cast<QMPathGraphic>(graphic);
    return shape && shape->supportsText();
}

} // namespace

QMDocumentController &QMDocumentController::shared()
{
    static QMDocumentController *controller = new QMDocumentController();
    return *controller;
}

void QMDocumentController::installUserInterfaceServices()
{
    QMApplicationEventMonitor::install();
    QMInterfacePalette::install();
    QMImportProgressController::registerWithDocuments();
    QMImportUserInterface::setShared(std::make_shared<QMShellImportUserInterface>());
    QMExportUserInterface::setShared(std::make_shared<QMShellExportUserInterface>());
    QMDocument::setBeepHandler([] { QApplication::beep(); });
    QMLibraryItemDeleteWindowController::registerWithDocuments(&QMShellExportUserInterface::windowOfDocument);
}

QMDocumentWindow *QMDocumentController::showWindowForDocument(const std::shared_ptr<QMDocument> &document)
{
    QMDocumentWindow *window = QMDocumentInterface::makeWindow(document);
    QMMenuBridge::fillMenuBar(
        window->menuBar(), QMMainInterface::makeMainMenu(),
        [this, window](const qm::MenuItem::Ptr &item) { performMenuItem(item, window); },
        [this, window](qm::MenuItem &item, bool *hidden) { return validateMenuItem(item, window, hidden); },
        &QMMainInterface::shortcutForItem);
    if (document->filePath().isEmpty())
        window->setUntitledName(nextUntitledName());
    m_windows.push_back(window);
    window->show();
    window->windowControllerDidLoadNib();
    return window;
}

QString QMDocumentController::nextUntitledName() const
{
    // The lowest number no open untitled window has: "Untitled", then "Untitled 2", …
    QSet<QString> taken;
    for (QMDocumentWindow *window : windows())
        if (window->document() && window->document()->filePath().isEmpty())
            taken.insert(window->displayName());
    QString name = QStringLiteral("Untitled");
    for (int number = 2; taken.contains(name); ++number)
        name = QStringLiteral("Untitled %1").arg(number);
    return name;
}

QMDocumentWindow *QMDocumentController::openUntitledDocument()
{
    return showWindowForDocument(QMDocument::makeDocument());
}

QMDocumentWindow *QMDocumentController::openDocumentAtPath(const QString &path, QString *error)
{
    QMDocument::FileError fileError;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto document = QMDocument::makeDocumentWithContentsOfPath(absolute, QMDocument::typeOfFileAtPath(absolute),
                                                               &fileError);
    if (!document) {
        // A document of a newer version says so in its reason alone; a file that cannot be
        // read says why after what failed.
        const QString &description = fileError.localizedDescription, &reason = fileError.localizedFailureReason;
        if (error)
            *error = !description.isEmpty() && !reason.isEmpty() ? QStringLiteral("%1: %2").arg(description, reason)
                     : !description.isEmpty()                    ? description
                     : !reason.isEmpty()                         ? reason
                                                                 : QStringLiteral("The document could not be opened.");
        return nullptr;
    }
    QMDocumentWindow *window = showWindowForDocument(document);
    if (const QString notice = noticeForOpenedDocument(*document); !notice.isEmpty())
        window->showNotice(QStringLiteral("openNotice"), notice);
    return window;
}

QString QMDocumentController::noticeForOpenedDocument(const QMDocument &document)
{
    const QMLibrary *library = document.library();
    if (!library)
        return {};
    // A hostile file may hold thousands: the first few are named, the rest counted.
    constexpr qsizetype kNamed = 5;
    auto listed = [&](bool onCycle) {
        QStringList names;
        qsizetype count = 0;
        for (const auto &variable : library->variablesReadWithoutExpression())
            if (variable.onCycle == onCycle && count++ < kNamed)
                names << QStringLiteral("\u201C%1\u201D").arg(variable.name);
        if (count > kNamed)
            names << QStringLiteral("%1 more").arg(count - kNamed);
        return names.join(QStringLiteral(", "));
    };
    QStringList sentences;
    if (const QString names = listed(true); !names.isEmpty())
        sentences << QStringLiteral("Variables that depended on themselves lost their expressions: %1.").arg(names);
    if (const QString names = listed(false); !names.isEmpty())
        sentences << QStringLiteral("Variables whose expressions could not be read lost them: %1.").arg(names);
    return sentences.join(QLatin1Char(' '));
}

bool QMDocumentController::isOwnDocumentFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // Opening a pipe or a device to peek at it may never return; the import refuses them.
    if (!info.isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArrayLiteral("bplist00");
}

bool QMDocumentController::openFile(const QString &path)
{
    // A file named as our own documents opens as one, and a damaged one is an alert: no import
    // is tried, so no window is left behind for it.
    if (isOwnDocumentFile(path) || QFileInfo(path).suffix().compare(QLatin1String("qmvd"), Qt::CaseInsensitive) == 0) {
        QString error;
        if (!openDocumentAtPath(path, &error))
            showOpenAlert(QFileInfo(path).fileName(), error, QFileInfo(path).fileName());
        return true;
    }
    // The empty first canvas would write its code only for the import to replace it: the code
    // waits until the import has ended (a scheduled import defers it further by itself).
    const auto opened = QMDocument::makeDocument();
    opened->beginDeferringCodeUpdates();
    QMDocumentWindow *window = showWindowForDocument(opened);
    m_windowsOpenedForImport.insert(window, QFileInfo(path).fileName());
    connect(window, &QObject::destroyed, this, [this, window] { m_windowsOpenedForImport.remove(window); });
    QMDocument &document = *window->document();
    const auto controller = QMImportProgressController::forDocument(document);
    controller->deleteInitialCanvasAfterImport();
    const bool scheduled = QMImporter::importURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), document,
                                                 nullptr, qm::Point(0, 0), controller);
    document.endDeferringCodeUpdates();
    return scheduled;
}

void QMDocumentController::showOpenAlert(const QString &title, const QString &text, const QString &informative)
{
    auto alert = QMAlert::alertWithError(text, informative);
    alert->setObjectName(QStringLiteral("openAlert"));
    alert->setWindowTitle(title);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert.release()->open();
}

bool QMDocumentController::closeWindowOfFailedOpen(QMDocument &document, const QString &message,
                                                   const QString &informative)
{
    QMDocumentWindow *window = nullptr;
    for (QMDocumentWindow *open : windows())
        if (open->document().get() == &document)
            window = open;
    if (!window || !m_windowsOpenedForImport.contains(window))
        return false;
    const QString fileName = m_windowsOpenedForImport.take(window);
    // Only a window the failed file left as it was made goes: anything in it is the user's.
    const auto &desks = document.desks();
    const bool untouched = !window->isDocumentEdited() && desks.size() == 1 && desks.front()->canvases().size() == 1
                           && desks.front()->canvases().front()->rootGroup()->shapesAndGroups().empty();
    if (!untouched)
        return false;
    // Gone from the screen with the alert; closed once the import has finished with the document.
    window->hide();
    showOpenAlert(fileName, message, informative);
    QTimer::singleShot(0, window, [window] { window->close(); });
    return true;
}

bool QMDocumentController::saveDocument(QMDocumentWindow *window, bool askForPath)
{
    if (!window)
        return false;
    QMDocument &document = *window->document();
    QString path = document.filePath();
    QString type = document.fileType().isEmpty() ? QMDocument::flatType() : document.fileType();
    if (askForPath || path.isEmpty()) {
        QMDocumentFileDialog dialog(window, QMDocumentFileDialog::Purpose::Save);
        dialog.selectNameFilter(type == QMDocument::packageType() ? QMDocumentFileDialog::packageFilter()
                                                                  : QMDocumentFileDialog::flatFilter());
        dialog.selectFile(path.isEmpty() ? window->displayName() + QStringLiteral(".qmvd") : path);
        if (dialog.exec() != QDialog::Accepted || dialog.chosenPaths().isEmpty())
            return false;
        path = dialog.chosenPaths().first();
        type = dialog.choosesPackage() ? QMDocument::packageType() : QMDocument::flatType();
    }
    QMDocument::FileError error;
    if (!document.saveToPath(path, type, &error)) {
        auto alert = QMAlert::alertWithError(error.localizedDescription, error.localizedFailureReason, window);
        alert->exec();
        return false;
    }
    window->editedState().clearChanges();
    window->synchronizeWindowTitle();
    return true;
}

// ---- Unsaved changes ----

QMDocumentController::SaveChangesAnswer QMDocumentController::askToSaveChanges(QMDocumentWindow *window)
{
    const QString path = window->document()->filePath();
    const QString name = window->displayName();
    auto alert = QMAlert::alert(window);
    alert->setObjectName(QStringLiteral("saveChangesAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(QStringLiteral("Do you want to save the changes made to the document \u201C%1\u201D?").arg(name));
    alert->setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
    alert->setWindowTitle(QStringLiteral("Unsaved Changes"));
    // S and D answer from the keyboard, Return saves and Escape cancels.
    QPushButton *save = alert->addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton *dontSave = alert->addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("save"));
    dontSave->setObjectName(QStringLiteral("dontSave"));
    cancel->setObjectName(QStringLiteral("cancel"));
    alert->setDefaultButton(save);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->exec();
    if (alert->clickedButton() == save)
        return SaveChangesAnswer::Save;
    if (alert->clickedButton() == dontSave)
        return SaveChangesAnswer::DontSave;
    return SaveChangesAnswer::Cancel;
}

bool QMDocumentController::askToRevert(QMDocumentWindow *window)
{
    auto alert = QMAlert::alert(window);
    alert->setObjectName(QStringLiteral("revertAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(QStringLiteral("Revert to the saved version?"));
    alert->setInformativeText(QStringLiteral("Your changes will be lost."));
    alert->setWindowTitle(QStringLiteral("Revert to Saved"));
    QPushButton *revert = alert->addButton(QStringLiteral("&Revert"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    revert->setObjectName(QStringLiteral("revert"));
    cancel->setObjectName(QStringLiteral("cancel"));
    alert->setDefaultButton(revert);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->exec();
    return alert->clickedButton() == revert;
}

bool QMDocumentController::revertDocumentToSaved(QMDocumentWindow *window)
{
    QMDocument &document = *window->document();
    if (document.filePath().isEmpty() || !askToRevert(window))
        return false;
    QMDocument::FileError error;
    if (!document.revertToContentsOfPath(document.filePath(), document.fileType(), &error)) {
        QMAlert::alertWithError(error.localizedDescription, error.localizedFailureReason, window)->exec();
        return false;
    }
    window->editedState().clearChanges();
    window->synchronizeWindowTitle();
    return true;
}

bool QMDocumentController::windowShouldClose(QMDocumentWindow *window)
{
    // Answered already while quitting.
    if (m_closingConfirmed.remove(window))
        return true;
    if (!window || !window->isDocumentEdited())
        return true;
    switch (askToSaveChanges(window)) {
    case SaveChangesAnswer::Save:
        return saveDocument(window, false);
    case SaveChangesAnswer::DontSave:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool QMDocumentController::terminate()
{
    // Every question first: a Cancel leaves all windows open.
    const std::vector<QMDocumentWindow *> open = windows();
    for (QMDocumentWindow *window : open) {
        if (!windowShouldClose(window)) {
            m_closingConfirmed.clear();
            return false;
        }
        m_closingConfirmed.insert(window);
    }
    for (QMDocumentWindow *window : open)
        window->close();
    m_closingConfirmed.clear();
    QApplication::quit();
    return true;
}

void QMDocumentController::exportAgain(QMDocument *document)
{
    if (!document)
        return;
    if (document->lastExportURL().isEmpty()) {
        document->openExportSheet();
        return;
    }
    if (document->lastExportWasStylebook())
        document->exportStylebookWithDestination(document->lastExportURL());
    else
        document->exportImagesWithDestination(document->lastExportURL());
}

QUrl QMDocumentController::helpPageURL(const QString &key)
{
    static const QHash<QString, QString> builtIn = {
        {QStringLiteral("documentation"), QStringLiteral("https://www.quillmark.app/documentation")},
        {QStringLiteral("examples"), QStringLiteral("https://www.quillmark.app/examples")},
        {QStringLiteral("videos"), QStringLiteral("https://www.quillmark.app/videos")},
        {QStringLiteral("wyrdlink"), QStringLiteral("https://www.quillmark.app/documentation/wyrdlink")},
    };
    const QString address = QSettings().value(QStringLiteral("HelpPages/") + key, builtIn.value(key)).toString();
    return QUrl(address);
}

void QMDocumentController::showAboutPanel(QWidget *parent)
{
    auto panel = QMAlert::alert(parent);
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setWindowTitle(QStringLiteral("About Quillmark"));
    panel->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    panel->setText(QStringLiteral("Quillmark %1").arg(QStringLiteral(QM_SHORT_VERSION)));
    panel->setInformativeText(QStringLiteral("Draws vector graphics and turns them into source code.\n\n"
                                             "No licence has been granted for this copy: all rights reserved."));
    panel->addButton(QMessageBox::Ok);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel.release()->open();
}

void QMDocumentController::openHelpPage(const QString &key, QWidget *parent)
{
    const QUrl address = helpPageURL(key);
    // The desktop's opener ends with an error when no browser takes the page (none installed,
    // or one that refuses to run as root); it may also run as long as the browser does.
    auto *opener = new QProcess(qApp);
    const QPointer<QWidget> guarded(parent);
    const auto tell = [opener, guarded, address] {
        opener->deleteLater();
        auto alert = QMAlert::alert(guarded);
        alert->setObjectName(QStringLiteral("helpPageAlert"));
        alert->setWindowTitle(QStringLiteral("Help"));
        alert->setIcon(QMessageBox::Warning);
        alert->setText(QStringLiteral("The help page could not be opened in a web browser."));
        alert->setInformativeText(QStringLiteral("Open %1 in a browser to read it.").arg(address.toString()));
        alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
        alert->addButton(QMessageBox::Ok);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert.release()->open();
    };
    connect(opener, &QProcess::errorOccurred, opener, [tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            tell();
    });
    connect(opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            opener->deleteLater();
        else
            tell();
    });
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(QStringLiteral("xdg-open"), {address.toString()});
}

std::vector<QMDocumentWindow *> QMDocumentController::windows() const
{
    std::vector<QMDocumentWindow *> open;
    for (const QPointer<QMDocumentWindow> &window : m_windows)
        if (window)
            open.push_back(window);
    return open;
}

QMDocumentWindow *QMDocumentController::currentWindow() const
{
    if (auto *active = qobject_cast<QMDocumentWindow *>(QApplication::activeWindow()))
        return active;
    const auto open = windows();
    return open.empty() ? nullptr : open.back();
}

QMDocument *QMDocumentController::currentDocument() const
{
    QMDocumentWindow *window = currentWindow();
    return window ? window->document().get() : nullptr;
}

void QMDocumentController::importIntoDocument(QMDocumentWindow *window)
{
    // Only files that some importer takes are offered.
    QStringList patterns;
    for (const QString &extension : QMImporter::supportedFileExtensions())
        patterns << QStringLiteral("*.%1").arg(extension);
    QFileDialog dialog(window, QStringLiteral("Import"));
    dialog.setObjectName(QStringLiteral("importDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("Importable Files (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QMDocument &document = *window->document();
    // Each file becomes a canvas of its own that shows the whole drawing, margins included:
    // a canvas is always selected, so importing into it would never give one.
    QMImporter::importPaths(dialog.selectedFiles(), document, nullptr, qm::Point(0, 0),
                            QMImportProgressController::forDocument(document));
}

struct QMDocumentController::CommandScope {
    QMDocumentController &controller;
    QMDocumentWindow *window;
    QMDocument *document;
    QMCanvasView *view;
    const qm::MenuItem::Ptr &item;
};

const std::unordered_map<QString, QMDocumentController::ShellCommand> &QMDocumentController::shellCommands()
{
    using Scope = const CommandScope &;
    static const std::unordered_map<QString, ShellCommand> commands = {
        {QStringLiteral("newDocument:"), [](Scope s) { s.controller.openUntitledDocument(); }},
        {QStringLiteral("openDocument:"),
         [](Scope s) {
             QMDocumentFileDialog dialog(s.window, QMDocumentFileDialog::Purpose::Open);
             if (dialog.exec() == QDialog::Accepted)
                 for (const QString &path : dialog.chosenPaths())
                     s.controller.openFile(path);
         }},
        {QStringLiteral("terminate:"), [](Scope s) { s.controller.terminate(); }},
        {QStringLiteral("showDocumentation:"),
         [](Scope s) { s.controller.openHelpPage(QStringLiteral("documentation"), s.window); }},
        {QStringLiteral("showExamples:"), [](Scope s) { s.controller.openHelpPage(QStringLiteral("examples"), s.window); }},
        {QStringLiteral("showVideos:"), [](Scope s) { s.controller.openHelpPage(QStringLiteral("videos"), s.window); }},
        {QStringLiteral("showAboutPanel:"), [](Scope s) { s.controller.showAboutPanel(s.window); }},
        {QStringLiteral("togglePreviewWindow:"),
         [](Scope s) {
             // Preview window: one for the application.
             QMPreviewController::shared().togglePreviewWindow();
             s.item->state = QMPreviewController::shared().isPreviewWindowVisible() ? 1 : 0;
         }},
        {QStringLiteral("importDocument:"), [](Scope s) { s.controller.importIntoDocument(s.window); }},
        {QStringLiteral("performClose:"), [](Scope s) { s.window->close(); }},
        {QStringLiteral("saveDocument:"), [](Scope s) { s.controller.saveDocument(s.window, false); }},
        {QStringLiteral("saveDocumentAs:"), [](Scope s) { s.controller.saveDocument(s.window, true); }},
        {QStringLiteral("revertDocumentToSaved:"),
         [](Scope s) { s.controller.revertDocumentToSaved(s.window); }},
        {QStringLiteral("openExportSheet:"), [](Scope s) { s.document->openExportSheet(); }},
        {QStringLiteral("exportAgain:"), [](Scope s) { exportAgain(s.document); }},
        {QStringLiteral("undo:"),
         [](Scope s) {
             if (s.document->undoManager()->canUndo())
                 s.document->undoManager()->undo();
         }},
        {QStringLiteral("redo:"),
         [](Scope s) {
             if (s.document->undoManager()->canRedo())
                 s.document->undoManager()->redo();
         }},
        {QStringLiteral("zoomIn:"), [](Scope s) { s.view->zoomIn(); }},
        {QStringLiteral("zoomOut:"), [](Scope s) { s.view->zoomOut(); }},
        {QStringLiteral("zoomActual:"), [](Scope s) { s.view->zoomActual(); }},
        {QStringLiteral("zoomToFitDesk:"), [](Scope s) { s.view->zoomToFitDesk(); }},
        {QStringLiteral("insertShape:"), [](Scope s) { s.view->insertShape(s.item.get()); }},
        {QStringLiteral("addCustomLineGuide:"), [](Scope s) { s.view->addCustomLineGuide(s.item.get()); }},
        // The symbol menu opens under the toolbar's symbol button, as a click on it opens it.
        {QStringLiteral("addSymbol:"),
         [](Scope s) {
             for (QMMainToolbarButton *button : s.window->outlets().toolbarButtons)
                 if (button->tag == QMMainToolbarButton::kIndependentTag && button->isVisible())
                     QMCommandTable::perform(*s.document, s.item->action, button);
         }},
        // Hidden by the window: its size is the user's.
        {QStringLiteral("changeToDefaultSize:"), [](Scope) {}},
    };
    return commands;
}

bool QMDocumentController::runs(const QMCommandTable::Command &command)
{
    return command.perform || shellCommands().count(QString::fromLatin1(command.action));
}

void QMDocumentController::performMenuItem(const qm::MenuItem::Ptr &item, QMDocumentWindow *window)
{
    if (!window)
        window = currentWindow();
    const QMCommandTable::Command *command = QMCommandTable::find(item->action);
    QMDocument *document = window ? window->document().get() : nullptr;
    QMCanvasView *view = window ? window->canvasView() : nullptr;
    if (!command || (command->target != QMCommandTable::Target::Application && !document))
        return;
    if (command->target == QMCommandTable::Target::View && !view)
        return;
    const auto shell = shellCommands().find(item->action);
    if (shell != shellCommands().end())
        shell->second({*this, window, document, view, item});
    else if (command->perform)
        command->perform(*document, item.get());
}

bool QMDocumentController::validateMenuItem(qm::MenuItem &item, QMDocumentWindow *window, bool *hidden)
{
    if (!window)
        window = currentWindow();
    QMDocument *document = window ? window->document().get() : nullptr;
    const QString &action = item.action;
    if (window && !window->validateWindowMenuItem(item, hidden))
        return false;
    // Preview window: checked while it shows.
    if (action == QLatin1String("togglePreviewWindow:")) {
        item.state = QMPreviewController::shared().isPreviewWindowVisible() ? 1 : 0;
        return true;
    }
    const QMCommandTable::Command *command = QMCommandTable::find(action);
    const auto target = command ? command->target : QMCommandTable::Target::Document;
    if (target == QMCommandTable::Target::Application)
        return true;
    if (!document) {
        if (action == QLatin1String("undo:") || action == QLatin1String("redo:"))
            item.title = action == QLatin1String("undo:") ? QStringLiteral("Undo") : QStringLiteral("Redo");
        return false;
    }
    // "Undo Change Stroke Width": the name of the step each command would take back.
    if (action == QLatin1String("undo:")) {
        item.title = document->undoManager()->undoMenuItemTitle();
        return document->undoManager()->canUndo();
    }
    if (action == QLatin1String("redo:")) {
        item.title = document->undoManager()->redoMenuItemTitle();
        return document->undoManager()->canRedo();
    }
    if (action == QLatin1String("revertDocumentToSaved:"))
        return !document->filePath().isEmpty();
    if (target == QMCommandTable::Target::Window)
        return true;
    // The canvas view's commands: while it is shown (not the Stylebook).
    QMCanvasView *view = window ? window->canvasView() : nullptr;
    if (action == QLatin1String("insertShape:")) {
        item.state = view && view->tool() == item.tag ? 1 : 0;
        if (!view || !document->showCanvas())
            return false;
        return item.tag != QMCanvasView::kEditTool || item.state || viewTakesEditTool(*document);
    }
    if (action == QLatin1String("addCustomLineGuide:"))
        return view && document->showCanvas() && document->singleSelectedCanvas();
    return document->validateMenuItem(item);
}
