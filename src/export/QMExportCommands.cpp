/*
 * Fills a table of functions and hands it to the document, which can then export without depending
 * on the exporters, the renderer or the writer. The lambdas capture nothing and work only on their
 * arguments, so they stay valid after install returns. Two entries adapt results to what the
 * document expects: empty canvas data becomes no value, and a writing failure becomes a message
 * with one explanatory text.
 */
#include "export/QMExportCommands.h"

#include "canvas/render/QMDocumentRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterSequence.h"
#include "export/QMExportProgressController.h"
#include "export/QMExportWriter.h"
#include "export/QMExportedCode.h"

void QMExportCommands::install()
{
    QMCanvasExporterSequence::registerArchiveClasses();
    QMDocument::ExportServices services;
    services.makeProgressController = [](QMDocument &document) -> std::shared_ptr<QMCanvasExporterDelegate> {
        return std::make_shared<QMExportProgressController>(document);
    };
    services.makeRenderer = [](QMDocument &document, const QMDocument::CanvasList &canvases) {
        // The raw pointers are borrowed from the list passed in, which owns the canvases during
        // this call.
        std::vector<QMCanvas *> included;
        for (const auto &canvas : canvases)
            included.push_back(canvas.get());
        return std::static_pointer_cast<qm::Object>(QMDocumentRenderer::rendererWithDocument(document, included));
    };
    services.stylebookResources = QMExportedCode::stylebookResources;
    services.svgResources = QMExportedCode::svgResourcesForCanvas;
    services.dataOfCanvas = [](QMDocument &, QMCanvas &canvas, int type, double scale) -> std::optional<QByteArray> {
        QByteArray data = QMCanvasExporterPDF::dataOfCanvas(canvas, type, scale);
        // Empty bytes mean that no data could be made; the caller tests the optional instead of
        // the length.
        if (data.isEmpty())
            return std::nullopt;
        return data;
    };
    services.writeResources = [](const QMDocument::ExportResources &files, const QString &folder,
                                 QMCanvasExporterDelegate *delegate) {
        // After a cancel the texts are all empty and completed is false, which tells a cancel from
        // a failure that has a message to show.
        const QMExportWriter::Result written = QMExportWriter::writeResources(files, folder, delegate);
        // The alert says what failed and, below, why.
        const QString explained = written.reason.isEmpty()
                                      ? written.informativeText
                                      : written.informativeText + QStringLiteral("\n\n") + written.reason;
        return QMDocument::ExportWriteResult{written.completed, written.message, explained};
    };
    QMDocument::setExportServices(std::move(services));
}
