#pragma once

#include "export/QMCanvasExporter.h"

// The canvas's SVG document with the images it refers to, under the names the SVG generator
// gives them: its suffix, size and size type play no part.
class QMCanvasExporterSVG : public QMCanvasExporter {
public:
    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterSVG"); }
    QString extension() const override { return QStringLiteral(".svg"); }
    QString defaultSuffix() const override { return QString(QLatin1String("")); }
    Ptr copy() const override { return exporterWithSuffix<QMCanvasExporterSVG>(suffix(), size(), sizeType()); }

    QStringList urlsForCanvas(QMCanvas &canvas) const override;
    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer, const ParameterValues &parameters,
                                         QMCanvasExporterDelegate *delegate) const override;
    using QMCanvasExporter::resourcesForCanvas;
    // The suffix plays no part in the names.
    bool isValid() const override { return true; }

protected:
    bool usesSize() const override { return false; }
};
