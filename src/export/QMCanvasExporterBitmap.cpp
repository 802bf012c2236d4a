/*
 * Draws a canvas into a bitmap and encodes it as the bytes of one file. resourcesForCanvas runs
 * the two steps in order, bitmapImageRepForCanvas and then dataOfBitmap, and the subclass takes
 * part only in the second through fileType and bitmapForEncoding. Both steps write to the same
 * problem string, so one check for empty data at the end covers either failure.
 */
#include "export/QMCanvasExporterBitmap.h"

#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasSymbolCompiler.h"
#include "document/QMDocument.h"
#include "platform/DrawingContext.h"

qm::Image QMCanvasExporterBitmap::bitmapImageRepForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                          ParameterValues parameters, QString *problem) const
{
    ExportSize exportSize;
    if (!exportSizeForCanvas(canvas, &exportSize, problem))
        return {};
    const int w = exportSize.width, h = exportSize.height;
    const double s = exportSize.scale;
    // w and h already include s, so the context has scale 1 and magnification is left to the
    // transform below.
    auto context = qm::DrawingContext::makeBitmap(w, h, 1);
    if (!context) {
        if (problem)
            *problem = QStringLiteral("No bitmap of %1 × %2 pixels could be made for “%3”.")
                           .arg(w)
                           .arg(h)
                           .arg(filenameForCanvasName(canvas.identifier()));
        return {};
    }
    const qm::Size symbol = canvas.symbolSize();
    // The background is neither flipped nor stretched with the drawing.
    if (canvas.isBackgroundExported())
        if (const auto canvasRenderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas.renderer()))
            canvasRenderer->renderBackgroundInRect(*context, qm::Rect(qm::Point(), symbol), QMCanvasRenderer::kBackground, s);

    // Compiled drawing measures from the canvas's origin, downwards on a flipped canvas. A
    // canvas with a symbol frame is laid out at the export size instead of being magnified;
    // its origin is the corner the frame starts from.
    const bool flipped = canvas.isFlipped();
    const QMSymbolParameter::Ptr frame = canvas.symbolFrameParameter();
    double kx = 1, ky = 1;
    qm::Point origin = flipped ? qm::Point(0, h) : qm::Point();
    if (frame) {
        // Replaces a value the caller passed under the frame's identifier; parameters is taken by
        // value so this stays local.
        parameters.insert_or_assign(frame->identifier(), qm::Value(qm::Rect(0, 0, w, h)));
    } else {
        // A 100 × 50 symbol exported at 200 × 100 gives kx = ky = 2, and an origin of (10, 5)
        // lands on pixel (20, 10). The factors come from the rounded pixel size, not from s, so
        // they can differ slightly from it and from each other.
        kx = w / symbol.width;
        ky = h / symbol.height;
        origin = qm::Point(canvas.origin().x * kx, canvas.origin().y * ky);
    }
    context->saveGState();
    // The translation comes first because origin is in pixels; after scaling it would be magnified
    // again. With kx 2 and origin 20, x = 5 lands on pixel 30.
    bool placed = context->translateCTM(origin.x, origin.y) && context->scaleCTM(kx, ky);
    if (flipped)
        placed = placed && context->scaleCTM(1, -1);
    QMCanvasSymbolCompiler *compiler = QMCanvasSymbolCompiler::registeredCompiler();
    const std::shared_ptr<qm::Object> bytecode = compiler ? canvas.symbolBytecode() : nullptr;
    if (placed && bytecode) {
        const QMDocument *document = canvas.owningDocument();
        // With a frame the drawing is laid out in pixels, so its scale is 1.
        compiler->runBytecode(bytecode, *context, qm::ColorSpace::CalibratedRGB, std::move(parameters),
                              frame ? 1.0 : s, flipped, renderer, document && document->isIOS7());
    }
    context->restoreGState();
    return context->takeImage();
}

QMExportResources QMCanvasExporterBitmap::resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                             const ParameterValues &parameters,
                                                             QMCanvasExporterDelegate *delegate) const
{
    QString problem;
    const qm::Image bitmap = bitmapImageRepForCanvas(canvas, renderer, parameters, &problem);
    QByteArray data;
    if (!bitmap.isNull())
        data = dataOfBitmap(bitmap, &problem);
    if (data.isEmpty()) {
        reportProblem(delegate, QStringLiteral("“%1” was not exported: %2")
                                    .arg(filenameForCanvasName(canvas.identifier()), problem));
        return {};
    }
    return {{filenameForCanvasName(canvas.identifier()), data}};
}

QByteArray QMCanvasExporterBitmap::dataOfBitmap(const qm::Image &bitmap, QString *problem) const
{
    qm::ImageError error;
    QByteArray data = bitmapForEncoding(bitmap).encode(fileType(), {}, &error);
    if (data.isEmpty() && problem)
        *problem = error.message;
    return data;
}
