/*
 * Registers the exporter class names with the archive registry, each parent name ahead of the
 * classes that refer to it, then gives QMCanvas a callback that builds its default exporters.
 */
#include "export/QMExporters.h"

#include "document/QMCanvas.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterTIFF.h"
#include "platform/ArchiveClassRegistry.h"

void QMExporters::install()
{
    using qm::ArchiveClassRegistry;
    const QString base = QStringLiteral("QMCanvasExporter"), bitmap = QStringLiteral("QMCanvasExporterBitmap");
    // The two parent names get an empty factory, as only the five concrete formats below are tied
    // to a C++ type.
    ArchiveClassRegistry::registerClass(base, QStringLiteral("NSObject"), {});
    ArchiveClassRegistry::registerClass(bitmap, base, {});
    ArchiveClassRegistry::registerClass<QMCanvasExporterPNG>(QStringLiteral("QMCanvasExporterPNG"), bitmap);
    ArchiveClassRegistry::registerClass<QMCanvasExporterTIFF>(QStringLiteral("QMCanvasExporterTIFF"), bitmap);
    ArchiveClassRegistry::registerClass<QMCanvasExporterGIF>(QStringLiteral("QMCanvasExporterGIF"), bitmap);
    ArchiveClassRegistry::registerClass<QMCanvasExporterPDF>(QStringLiteral("QMCanvasExporterPDF"), base);
    ArchiveClassRegistry::registerClass<QMCanvasExporterSVG>(QStringLiteral("QMCanvasExporterSVG"), base);
    // The lambda captures nothing, so it can be kept after install() returns; the PNG exporter is
    // made when the callback runs, not here.
    QMCanvas::setDefaultExportersMaker([]() -> QMCanvas::Objects {
        return {QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QString(QLatin1String("")), 1.0,
                                                                          QMCanvasExporter::kScale)};
    });
}

void QMExporters::uninstall()
{
    QMCanvas::setDefaultExportersMaker({});
}
