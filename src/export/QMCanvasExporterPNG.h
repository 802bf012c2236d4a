/*
 * Supplies the bitmap base with the PNG file type, name and extension. bitmapForEncoding is not
 * overridden, so the drawn bitmap reaches the encoder as it is.
 */
#pragma once

#include "export/QMCanvasExporterBitmap.h"

// PNG of the canvas bitmap, straight RGBA.
class QMCanvasExporterPNG : public QMCanvasExporterBitmap {
public:
    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterPNG"); }
    QString extension() const override { return QStringLiteral(".png"); }
    Ptr copy() const override { return exporterWithSuffix<QMCanvasExporterPNG>(suffix(), size(), sizeType()); }

protected:
    qm::ImageFileType fileType() const override { return qm::ImageFileType::PNG; }
};
