/*
 * Goes through the named byte arrays in order and puts each into the folder, after checking both
 * the name's text and where the path really leads once links are resolved. An unsuitable name is
 * reported and skipped, while a cancel or a failed directory or file ends the loop. The delegate
 * is told of the end in each case, so its progress is closed even after a failure.
 */
#include "export/QMExportWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterDelegate.h"
#include "document/QMExportFileName.h"

namespace {

// Whether the path, with its links resolved, lies inside the folder.
bool liesInside(const QString &path, const QString &canonicalFolder)
{
    // The resolved path is empty when nothing exists there, so a dangling link counts as outside.
    // The added slash keeps "/out2/a" from passing as part of "/out".
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return !resolved.isEmpty()
        && (resolved == canonicalFolder || resolved.startsWith(canonicalFolder + QLatin1Char('/')));
}

} // namespace

QMExportWriter::Result QMExportWriter::writeResources(const QMExportResources &resources, const QString &folder,
                                                      QMCanvasExporterDelegate *delegate)
{
    Result result;
    if (delegate)
        delegate->willSaveResources(int(resources.size()));
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    bool stopped = false;
    for (const auto &[name, data] : resources) {
        if (delegate && delegate->exportShouldCancel()) {
            stopped = true;
            break;
        }
        if (!QMExportFileName::isSafeRelativeName(name)) {
            // Null characters in the name are replaced so that the message can show where they
            // stood.
            QMCanvas::reportExportProblem(
                delegate, QStringLiteral("The file name “%1” leaves the export folder; it was not written.")
                              .arg(QString(name).replace(QChar(0), QChar(0xfffd))));
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        const QString directory = QFileInfo(path).path();
        // Nothing is made through a link that leads out: not the subfolders, not the file.
        QString existing = directory;
        // Climbs to the nearest ancestor that exists, since only an existing path can be resolved:
        // for "/out/a/b" with only "/out" present it stops at "/out". The second condition ends
        // the climb where a path is its own parent, as at the root.
        while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
            existing = QFileInfo(existing).path();
        if (canonicalFolder.isEmpty() || !liesInside(existing, canonicalFolder)
            || (QFileInfo(path).isSymLink() && !liesInside(path, canonicalFolder))) {
            QMCanvas::reportExportProblem(
                delegate, QStringLiteral("The file “%1” would be written outside the export folder; it was not written.")
                              .arg(name));
            continue;
        }
        // A plain name needs no directory, because the check above has already found the folder
        // itself to exist.
        if (name.contains(QLatin1Char('/')) && !QDir().mkpath(directory)) {
            result.message = QStringLiteral("Unable to create directory.");
            result.informativeText =
                QStringLiteral("It was not possible to create directory “%1”. Export has been aborted.").arg(directory);
            result.reason = QMExportFileName::reasonFolderCannotBeMade(directory);
            stopped = true;
            break;
        }
        // A subfolder that is a link to elsewhere must not carry the file out of the folder.
        if (canonicalFolder.isEmpty() || !liesInside(directory, canonicalFolder)) {
            QMCanvas::reportExportProblem(
                delegate, QStringLiteral("The file “%1” would be written outside the export folder; it was not written.")
                              .arg(name));
            continue;
        }
        QSaveFile file(path);
        // The data goes to a temporary file that replaces the target only on commit, so a failed
        // or short write leaves an earlier file of that name as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            result.message = QStringLiteral("Unable to create file.");
            result.informativeText =
                QStringLiteral("It was not possible to create file “%1”. Export has been aborted.").arg(path);
            result.reason = file.errorString();
            stopped = true;
            break;
        }
        ++result.written;
        if (delegate)
            delegate->didSaveResource();
    }
    // Skipped names do not count as a stop: of 3 names with 1 skipped, written is 2 and completed
    // is true.
    result.completed = !stopped;
    if (delegate)
        delegate->didEndSavingResources();
    return result;
}
