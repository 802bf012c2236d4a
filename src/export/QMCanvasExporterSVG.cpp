/*
 * Exports a canvas as the files the SVG generator returns, keeping their names. Listing the names
 * and exporting both go through svgOfCanvas, so they agree.
 */
#include "export/QMCanvasExporterSVG.h"

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMExportedCode.h"

namespace {

// A canvas without an owning document gives no files.
QMExportResources svgOfCanvas(QMCanvas &canvas)
{
    QMDocument *document = canvas.owningDocument();
    return document ? QMExportedCode::svgResourcesForCanvas(*document, &canvas, true, true) : QMExportResources();
}

} // namespace

// Generates the whole document just to read its names, so it costs as much as an export.
QStringList QMCanvasExporterSVG::urlsForCanvas(QMCanvas &canvas) const
{
    QStringList names;
    for (const auto &entry : svgOfCanvas(canvas))
        names.push_back(entry.first);
    return names;
}

QMExportResources QMCanvasExporterSVG::resourcesForCanvas(QMCanvas &canvas, qm::Object &, const ParameterValues &,
                                                          QMCanvasExporterDelegate *delegate) const
{
    QMExportResources resources = svgOfCanvas(canvas);
    if (resources.empty())
        reportProblem(delegate, QStringLiteral("“%1” was not exported: no SVG document could be made.").arg(canvas.name()));
    return resources;
}
