#pragma once

#include "export/QMCanvasExporter.h"
#include "platform/DrawingContext.h"

// The canvas as a one-page PDF at scale 1 (its size and size type play no part), titled with
// the canvas's name, by the user, made by this application.
class QMCanvasExporterPDF : public QMCanvasExporter {
public:
    // Kinds of dataOfCanvas.
    enum DataType { kPNG = 1, kPDF = 2, kTIFF = 3, kEPS = 5 };

    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterPDF"); }
    QString extension() const override { return QStringLiteral(".pdf"); }
    QString defaultSuffix() const override { return QString(QLatin1String("")); }
    Ptr copy() const override { return exporterWithSuffix<QMCanvasExporterPDF>(suffix(), size(), sizeType()); }

    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer, const ParameterValues &parameters,
                                         QMCanvasExporterDelegate *delegate) const override;
    using QMCanvasExporter::resourcesForCanvas;

    // The document's data of a canvas at a scale, drawn by its renderer: PNG and TIFF (without
    // alpha when opaque), PDF and EPS with the document information; empty for other types
    // and when nothing can be drawn.
    static QByteArray dataOfCanvas(QMCanvas &canvas, int type, double scale);
    // Title (the canvas's name), author (the user's full name) and creator ("Quillmark" and
    // the short version).
    static qm::DocumentInfo documentInfoOfCanvas(const QMCanvas &canvas);
    // The user's full name from the password database (its first comma-separated field);
    // empty when there is none.
    static QString userFullName();
    static QString creator();

protected:
    bool usesSize() const override { return false; }
};
