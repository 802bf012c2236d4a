#pragma once

#include "export/QMCanvasExporterSequence.h"

// A frame sequence as one animated GIF that loops for ever, 0.05 s a frame. Only the frame
// exporter's bitmaps are used, not its own (dithered) GIF data.
class QMCanvasExporterSequenceGIF : public QMCanvasExporterSequence {
public:
    // Hundredths of a second each frame shows.
    static constexpr int kFrameDelayCentiseconds = 5;

    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterSequenceGIF"); }
    QString extension() const override { return QStringLiteral(".gif"); }
    // The name, the suffix and ".gif": no frame number.
    QString filenameForCanvasName(const QString &canvasName) const override;
    // The one file, also without a variable.
    QStringList urlsForCanvas(QMCanvas &canvas) const override;
    // The animated GIF; nothing, reported, when a frame cannot be drawn or the GIF not written.
    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                         QMCanvasExporterDelegate *delegate) const override;

protected:
    Ptr makeEmpty() const override { return std::make_shared<QMCanvasExporterSequenceGIF>(); }
};
