/*
 * Runs a canvas's exporters and gathers the files they produce into one collection keyed by file
 * name. Exporters are held as general objects and cast to the exporter interface at each use; an
 * object without that interface contributes no files or URLs. Each exporter's result passes
 * through a merge that drops unsafe and clashing names, and problems go to the log and to the
 * delegate if there is one. The maker of default exporters is shared by all canvases.
 */
#include "document/QMCanvas.h"

#include <algorithm>

#include "document/QMCanvasExporterDelegate.h"
#include "document/QMExportFileName.h"
#include "platform/Logger.h"

namespace {

// A function-local static is built on first use, so the maker can be set during static
// initialization of another source file.
QMCanvas::DefaultExportersMaker &defaultExportersMaker()
{
    static QMCanvas::DefaultExportersMaker maker;
    return maker;
}

} // namespace

QMCanvas::Objects QMCanvas::defaultExporters()
{
    const DefaultExportersMaker &maker = defaultExportersMaker();
    return maker ? maker() : Objects();
}

void QMCanvas::setDefaultExportersMaker(DefaultExportersMaker maker)
{
    defaultExportersMaker() = std::move(maker);
}

// Keeps the first of equal exporters and the order of the rest: A, B, A gives A, B. Objects
// without the exporter interface can't be compared and are all kept.
QMCanvas::Objects QMCanvas::uniqueExporters(const Objects &exporters)
{
    // A set: an exporter equal to an earlier one is the same exporter.
    Objects unique;
    for (const auto &exporter : exporters) {
        const auto *candidate = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get());
        const bool seen = candidate && std::any_of(unique.begin(), unique.end(), [&](const auto &kept) {
            const auto *other = dynamic_cast<const QMCanvasExporterInterface *>(kept.get());
            return other && other->isEqualToExporter(*candidate);
        });
        if (!seen)
            unique.push_back(exporter);
    }
    return unique;
}

void QMCanvas::reportExportProblem(QMCanvasExporterDelegate *delegate, const QString &message)
{
    qm::Logger::log(message);
    if (delegate)
        delegate->exportDidReportProblem(message);
}

bool QMCanvas::hasValidExporters() const
{
    return std::any_of(m_exporters.begin(), m_exporters.end(), [](const auto &exporter) {
        const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get());
        return e && e->isValid();
    });
}

QStringList QMCanvas::exportedURLs()
{
    QStringList urls;
    // Iterates over a copy, so a change to the canvas's exporters during the calls can't
    // invalidate the loop.
    const Objects exporters = m_exporters;
    for (const auto &exporter : exporters)
        if (const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get()))
            urls += e->urlsForCanvas(*this);
    return urls;
}

// With three exporters writing "a.png", the first adds it, the second removes it and records the
// clash, and the third is skipped silently. Without that record the third file would get in.
void QMCanvas::mergeExportedResources(QMExportResources &into, QMExportResources files,
                                      std::set<QString> &clashedNames, QMCanvasExporterDelegate *delegate)
{
    for (auto &[name, data] : files) {
        if (!QMExportFileName::isSafeRelativeName(name)) {
            // A NUL character in the name is shown as U+FFFD to keep the message readable.
            reportExportProblem(delegate, QStringLiteral("The file name “%1” leaves the export folder; it was not exported.")
                                              .arg(QString(name).replace(QChar(0), QChar(0xfffd))));
            continue;
        }
        if (clashedNames.count(name))
            continue;
        if (into.count(name)) {
            into.erase(name);
            clashedNames.insert(name);
            reportExportProblem(delegate,
                                QStringLiteral("Two exporters write the file “%1”; neither was exported.").arg(name));
            continue;
        }
        into.emplace(name, std::move(data));
    }
}

QMExportResources QMCanvas::exportedResourcesUsingRenderer(qm::Object &renderer, QMCanvasExporterDelegate *delegate,
                                                           std::set<QString> *clashedNames)
{
    std::set<QString> ownClashes;
    // A caller that passes one set to several calls carries clashes over: a name recorded earlier
    // is left out here too.
    std::set<QString> &clashes = clashedNames ? *clashedNames : ownClashes;
    // The exporters may change the canvas set while they run (a nested batch): run a copy.
    const Objects exporters = m_exporters;
    if (delegate)
        delegate->willExportCanvasOfName(m_name, int(exporters.size()));
    QMExportResources resources;
    for (const auto &exporter : exporters) {
        // Cancelling discards what earlier exporters produced, and didEndExportingCanvas isn't
        // called.
        if (delegate && delegate->exportShouldCancel())
            return {};
        if (const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get()))
            mergeExportedResources(resources, e->resourcesForCanvas(*this, renderer, delegate), clashes, delegate);
    }
    if (delegate)
        delegate->didEndExportingCanvas();
    return resources;
}
