/*
 * Keeps one process-wide renderer pointer in a function-local static, so it is ready whenever
 * start-up code first registers.
 */
#include "document/QMCanvasBitmapRenderer.h"

namespace {
QMCanvasBitmapRenderer *&rendererSlot()
{
    static QMCanvasBitmapRenderer *renderer = nullptr;
    return renderer;
}
} // namespace

void QMCanvasBitmapRenderer::registerRenderer(QMCanvasBitmapRenderer *renderer)
{
    rendererSlot() = renderer;
}

QMCanvasBitmapRenderer *QMCanvasBitmapRenderer::registeredRenderer()
{
    return rendererSlot();
}
