#pragma once

#include "export/QMCanvasExporterBitmap.h"

// TIFF of the canvas bitmap: 8-bit RGBA with associated (premultiplied) alpha.
class QMCanvasExporterTIFF : public QMCanvasExporterBitmap {
public:
    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterTIFF"); }
    QString extension() const override { return QStringLiteral(".tiff"); }
    Ptr copy() const override { return exporterWithSuffix<QMCanvasExporterTIFF>(suffix(), size(), sizeType()); }

protected:
    qm::ImageFileType fileType() const override { return qm::ImageFileType::TIFF; }
};
