// The export commands: images of the exported canvases and the Stylebook's files, written
// into a folder the user picks, with the question before files are replaced, the progress
// sheet, alerts and the repetition into the same folder.
#include "document/QMDocument.h"

#include <set>

#include <QDir>
#include <QFileInfo>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterDelegate.h"
#include "document/QMExportFileName.h"
#include "document/QMExportUserInterface.h"
#include "platform/Logger.h"

namespace {

QMDocument::ExportServices &registeredExportServices()
{
    // One set of services for all documents. A service that was not set is an empty function, so
    // the methods below test each one before calling it.
    static QMDocument::ExportServices services;
    return services;
}

QString quotedNameList(const QStringList &names)
{
    // Only the quotes between names are added here, because the caller's text already has the
    // outer pair around %1: the names a and b come out as “a”, “b”.
    return names.join(QStringLiteral("\u201D, \u201C"));
}

// The cause below the alert's text, when the file system shows one.
QString whyFolderCannotBeMade(const QString &folder)
{
    const QString reason = QMExportFileName::reasonFolderCannotBeMade(folder);
    return reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason;
}

} // namespace

void QMDocument::setExportServices(ExportServices services)
{
    registeredExportServices() = std::move(services);
}

const QMDocument::ExportServices &QMDocument::exportServices()
{
    return registeredExportServices();
}

void QMDocument::reportExportFailure(const QString &messageText, const QString &informativeText)
{
    // The failure is stored and logged before the alert, so it can be looked up even when no user
    // interface is registered.
    m_lastExportFailure = ExportFailure{messageText, informativeText};
    qm::Logger::log(messageText + QLatin1Char(' ') + informativeText);
    if (auto *userInterface = QMExportUserInterface::shared())
        userInterface->showAlert(*this, messageText, informativeText);
}

void QMDocument::beginExport(bool stylebook)
{
    // These fields are what exportAgain works from. With the folder cleared, an export given up in
    // the dialog leaves nothing to repeat; saveMultipleFiles sets the folder again once one is
    // known.
    m_lastExportWasStylebook = stylebook;
    m_lastExportURL.clear();
    m_lastExportFailure.reset();
    // A controller's cancel is sticky: one cancelled export must not stop the next.
    m_exportProgressController =
        exportServices().makeProgressController ? exportServices().makeProgressController(*this) : nullptr;
}

void QMDocument::exportImagesWithDestination(const std::optional<QString> &folder)
{
    beginExport(false);
    CanvasList exported;
    for (const auto &canvas : allCanvases())
        if (canvas->isExported())
            exported.push_back(canvas);
    const auto renderer =
        exportServices().makeRenderer ? exportServices().makeRenderer(*this, exported) : std::shared_ptr<qm::Object>();

    // The names serve only the question about existing files. Duplicates are dropped so that a
    // file is not listed twice in that question.
    QStringList names;
    for (const auto &canvas : exported)
        for (const QString &name : canvas->exportedURLs())
            if (!names.contains(name))
                names.push_back(name);

    // The block holds its own copies of the canvas list, the renderer and the controller, so it
    // does not depend on the member staying the same. It runs only in saveMultipleFiles, after a
    // folder is settled, so cancelling the dialog costs no rendering.
    const auto delegate = m_exportProgressController;
    ExportResourcesBlock block = [exported, renderer, delegate]() {
        ExportResources files;
        if (delegate)
            delegate->willGenerateResourcesWithCanvases(int(exported.size()));
        // A name two exporters or two canvases write is reported, and neither file is written.
        std::set<QString> clashes;
        // The set of clashes lives outside this loop, so a name found to clash in one canvas is
        // still known when later canvases are merged. Without a renderer the result stays empty,
        // but the controller still hears the start and the end.
        for (const auto &canvas : exported)
            if (renderer)
                QMCanvas::mergeExportedResources(
                    files, canvas->exportedResourcesUsingRenderer(*renderer, delegate.get(), &clashes), clashes,
                    delegate.get());
        if (delegate)
            delegate->didEndGeneratingResources();
        return files;
    };
    // A folder given by the caller skips the dialog and with it the question about replacing
    // files.
    if (folder)
        saveMultipleFiles(block, *folder);
    else
        saveDialogWithNames(names, block);
}

void QMDocument::exportStylebookWithDestination(const std::optional<QString> &folder)
{
    beginExport(true);
    // Capturing this is enough because the block is never stored: it is run, if at all, before
    // this method returns.
    ExportResourcesBlock block = [this]() { return stylebookResources(true, true); };
    if (folder) {
        saveMultipleFiles(block, *folder);
        return;
    }
    if (!QMExportUserInterface::shared())
        return; // no one to ask for a folder: generating the names would be wasted
    // The Stylebook is generated once for its file names, and once more when it is written.
    QStringList names;
    for (const auto &entry : stylebookResources(true, true))
        names.push_back(entry.first);
    saveDialogWithNames(names, block);
}

void QMDocument::exportAgain()
{
    if (m_lastExportURL.isEmpty())
        return;
    // This must be a copy. Both export methods call beginExport, which clears m_lastExportURL, and
    // a reference to it would be empty by the time the folder is used.
    const QString folder = m_lastExportURL;
    if (m_lastExportWasStylebook)
        exportStylebookWithDestination(folder);
    else
        exportImagesWithDestination(folder);
}

void QMDocument::saveDialogWithNames(const QStringList &names, const ExportResourcesBlock &block)
{
    auto *userInterface = QMExportUserInterface::shared();
    if (!userInterface)
        return;
    const auto folder = userInterface->chooseExportFolder(*this);
    // No folder means the user cancelled. The block has not run yet, so nothing was generated.
    if (!folder)
        return;
    const QDir directory(*folder);
    QStringList existing;
    // A name that isSafeRelativeName refuses is not looked up on disk and so never appears in the
    // question.
    for (const QString &name : names)
        if (QMExportFileName::isSafeRelativeName(name) && QFileInfo::exists(directory.filePath(name)))
            existing.push_back(name);
    if (!existing.isEmpty()) {
        const QString path = directory.path();
        const bool one = existing.size() == 1;
        const QString message = one ? QStringLiteral("The file already exists.") : QStringLiteral("Files already exist.");
        const QString information =
            one ? QStringLiteral("The file \u201C%1\u201D already exists in directory \u201C%2\u201D. Do you want to "
                                 "replace it?")
                      .arg(existing.front(), path)
                : QStringLiteral("The files \u201C%1\u201D already exist in directory \u201C%2\u201D. Do you want to "
                                 "replace them?")
                      .arg(quotedNameList(existing), path);
        // The answer covers all the files at once: declining ends the export before anything is
        // generated or written, including files that do not exist yet.
        if (!userInterface->confirmReplace(*this, message, information))
            return;
    }
    saveMultipleFiles(block, *folder);
}

void QMDocument::saveMultipleFiles(const ExportResourcesBlock &block, const QString &folder)
{
    // The files are generated before the folder is checked or made. An empty block counts as an
    // export without files.
    const ExportResources files = block ? block() : ExportResources();
    // The folder is remembered before anything can fail, so exportAgain can try the same folder
    // after an error.
    m_lastExportURL = folder;
    // mkpath also creates missing parent folders.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        reportExportFailure(QStringLiteral("Unable to create directory."),
                            QStringLiteral("It was not possible to create directory \u201C%1\u201D. Export has been "
                                           "aborted.")
                                .arg(folder)
                                + whyFolderCannotBeMade(folder));
        // The writer, which otherwise receives the controller, is not reached on this path, so the
        // end of saving is announced here.
        if (m_exportProgressController)
            m_exportProgressController->didEndSavingResources();
        return;
    }
    if (!exportServices().writeResources) {
        qm::Logger::log(QStringLiteral("No export writer: nothing was written."));
        return;
    }
    const ExportWriteResult result =
        exportServices().writeResources(files, folder, m_exportProgressController.get());
    // A message wins over the completed flag: a result with both is reported as a failure. A
    // result with neither ends quietly. The count passed on success is that of the generated
    // files.
    if (!result.messageText.isEmpty())
        reportExportFailure(result.messageText, result.informativeText);
    else if (result.completed)
        if (auto *userInterface = QMExportUserInterface::shared())
            userInterface->exportDidFinish(*this, folder, int(files.size()));
}

QMDocument::ExportResources QMDocument::stylebookResources(bool exportSources, bool exportImages)
{
    return exportServices().stylebookResources ? exportServices().stylebookResources(*this, exportSources, exportImages)
                                               : ExportResources();
}

QMDocument::ExportResources QMDocument::svgResourcesForCanvas(QMCanvas *canvas, bool exportSources, bool exportImages)
{
    return exportServices().svgResources ? exportServices().svgResources(*this, canvas, exportSources, exportImages)
                                         : ExportResources();
}

std::optional<QByteArray> QMDocument::dataOfCanvas(QMCanvas &canvas, int type, double scale)
{
    // Types 1, 2, 3 and 5 are accepted. Any other value, 4 included, is logged as a failed
    // assertion and gives no data, before the service is even looked at.
    if (type != 1 && type != 2 && type != 3 && type != 5) {
        qm::Logger::assertFailed(QStringLiteral("export type not implemented"));
        return std::nullopt;
    }
    if (!exportServices().dataOfCanvas)
        return std::nullopt;
    return exportServices().dataOfCanvas(*this, canvas, type, scale);
}

void QMDocument::openExportSheet()
{
    if (auto *userInterface = QMExportUserInterface::shared())
        userInterface->openExportSheet(*this);
}

void QMDocument::showProgressBarWithLabel(const QString &label)
{
    if (auto *userInterface = QMExportUserInterface::shared())
        userInterface->showProgressBar(*this, label);
}

void QMDocument::hideProgressBar()
{
    if (auto *userInterface = QMExportUserInterface::shared())
        userInterface->hideProgressBar(*this);
}
