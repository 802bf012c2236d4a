#pragma once

#include "document/QMCanvasExporterInterface.h"
#include "document/QMGeneratedCode.h"

class QMCanvas;
class QMDocument;

// Generated code as export files: the SVG documents of canvases and the Stylebook's sources
// and images, as the bytes the export writes.
class QMExportedCode {
public:
    QMExportedCode() = delete;

    // Images (".png", ".jpg", ".gif") unchanged when `images`; texts whose names end in a
    // source extension (".m", ".swift", ".html", ".h", ".js", ".cs", ".css", ".svg") as UTF-8
    // when `sources`; nothing else.
    static QMExportResources dataOfResources(const QMCodeResources &resources, bool sources, bool images);
    // The SVG of the canvas's non-hidden graphics with the images it refers to; of every
    // canvas of the document when `canvas` is null.
    static QMExportResources svgResourcesForCanvas(QMDocument &document, QMCanvas *canvas, bool sources, bool images);
    // The document's Stylebook in its target's language; empty for a target without one.
    static QMExportResources stylebookResources(QMDocument &document, bool sources, bool images);
};
