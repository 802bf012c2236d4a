/*
 * Turns a canvas whose variable runs over a range of frames into a single animated GIF, kept in
 * memory and returned under its file name. For each frame the variable's parameters go to the
 * frame exporter, which draws a bitmap, and the writer encodes that bitmap at once. The delegate
 * hears of the start, of each frame and of the end, and every way out after the start closes the
 * progress level opened there.
 */
#include "export/QMCanvasExporterSequenceGIF.h"

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterDelegate.h"
#include "export/QMCanvasExporterBitmap.h"
#include "library/QMVariable.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/GifWriter.h"

void QMCanvasExporterSequence::registerArchiveClasses()
{
    // The second registration names the first class as its parent, so both use the same string.
    const QString sequence = QStringLiteral("QMCanvasExporterSequence");
    qm::ArchiveClassRegistry::registerClass<QMCanvasExporterSequence>(sequence, QStringLiteral("NSObject"));
    qm::ArchiveClassRegistry::registerClass<QMCanvasExporterSequenceGIF>(QStringLiteral("QMCanvasExporterSequenceGIF"),
                                                                         sequence);
}

// For the name "icon" and the suffix "-anim" this gives "icon-anim.gif".
QString QMCanvasExporterSequenceGIF::filenameForCanvasName(const QString &canvasName) const
{
    return canvasName + suffix() + extension();
}

QStringList QMCanvasExporterSequenceGIF::urlsForCanvas(QMCanvas &canvas) const
{
    return {filenameForCanvasName(canvas.identifier())};
}

QMExportResources QMCanvasExporterSequenceGIF::resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                                  QMCanvasExporterDelegate *delegate) const
{
    const auto animated = variableForExport(canvas, delegate);
    if (!animated)
        return {};
    const QString name = filenameForCanvasName(canvas.identifier());
    // The cast gives null for a frame exporter that draws no bitmaps and also when there is none,
    // so one test covers both. The delegate has not been told of a start yet, so this exit reports
    // no end.
    const auto *bitmapExporter = dynamic_cast<const QMCanvasExporterBitmap *>(frameExporter().get());
    if (!bitmapExporter) {
        QMCanvasExporter::reportProblem(
            delegate, QStringLiteral("The sequence “%1” of “%2” has no bitmap to draw its frames; nothing was exported.")
                          .arg(name, canvas.name()));
        return {};
    }
    // For use only after willUseExporterWithFrames, because it also ends the level opened there.
    // It returns the empty result, so a caller can report and leave in one statement.
    const auto fail = [&](const QString &reason) {
        QMCanvasExporter::reportProblem(
            delegate, QStringLiteral("The animation “%1” of “%2” could not be made: %3").arg(name, canvas.name(), reason));
        if (delegate)
            delegate->didEndUsingExporter();
        return QMExportResources();
    };

    // Frames go into the GIF as they are drawn; none is kept.
    qm::GifWriter writer(0);
    if (delegate)
        delegate->willUseExporterWithFrames(int(numberOfFrames()));
    for (std::int64_t k = 0; k < numberOfFrames(); ++k) {
        // Asked before each frame, so a cancel takes effect once the frame in hand is done. The
        // partial GIF is dropped without a problem being reported.
        if (delegate && delegate->exportShouldCancel()) {
            delegate->didEndUsingExporter();
            return {};
        }
        QString problem;
        const qm::Image bitmap = bitmapExporter->bitmapImageRepForCanvas(canvas, renderer,
                                                                         parametersOfFrame(*animated, k), &problem);
        if (bitmap.isNull())
            return fail(problem);
        qm::ImageError error;
        // Each frame is cleared before the next is shown; otherwise earlier frames would show
        // through the transparent parts of later ones. At 5 hundredths of a second a frame, 40
        // frames last 2 seconds.
        if (!writer.addFrame(bitmap, kFrameDelayCentiseconds, qm::GifWriter::Disposal::RestoreToBackground, &error))
            return fail(error.message);
        if (delegate)
            delegate->didGenerateFrameWithinExporter();
    }
    qm::ImageError error;
    QByteArray data = writer.finish(&error);
    if (data.isEmpty())
        return fail(error.message);
    if (delegate)
        delegate->didEndUsingExporter();
    // The key is built as in urlsForCanvas, so the announced name and the written one agree.
    return {{name, std::move(data)}};
}
