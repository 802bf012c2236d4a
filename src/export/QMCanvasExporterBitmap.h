#pragma once

#include "export/QMCanvasExporter.h"
#include "platform/Image.h"

// The base of the exporters that draw the canvas into a bitmap: the canvas's compiled
// drawing run at the export size, over its background when it exports one.
class QMCanvasExporterBitmap : public QMCanvasExporter {
public:
    // A new bitmap of the canvas (premultiplied RGBA, 8 bits a sample, scale 1); null with
    // the reason for the user when the export size is out of bounds or nothing can draw.
    // `renderer` is the export's document renderer.
    qm::Image bitmapImageRepForCanvas(QMCanvas &canvas, qm::Object &renderer, ParameterValues parameters,
                                      QString *problem = nullptr) const;

    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer, const ParameterValues &parameters,
                                         QMCanvasExporterDelegate *delegate) const override;
    using QMCanvasExporter::resourcesForCanvas;

    // The file's bytes of the bitmap; empty with the reason on failure.
    QByteArray dataOfBitmap(const qm::Image &bitmap, QString *problem = nullptr) const;

protected:
    virtual qm::ImageFileType fileType() const = 0;
    // The bitmap as the codec takes it.
    virtual qm::Image bitmapForEncoding(const qm::Image &bitmap) const { return bitmap; }
};
