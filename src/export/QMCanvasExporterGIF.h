#pragma once

#include "export/QMCanvasExporterBitmap.h"

// GIF of the canvas bitmap through giflib, its transparency dithered (GIF has one transparent index).
class QMCanvasExporterGIF : public QMCanvasExporterBitmap {
public:
    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterGIF"); }
    QString extension() const override { return QStringLiteral(".gif"); }
    Ptr copy() const override { return exporterWithSuffix<QMCanvasExporterGIF>(suffix(), size(), sizeType()); }

protected:
    qm::ImageFileType fileType() const override { return qm::ImageFileType::GIF; }
    qm::Image bitmapForEncoding(const qm::Image &bitmap) const override;
};
