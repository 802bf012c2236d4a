#pragma once

#include "platform/Image.h"
#include "platform/Rect.h"

class QMCanvas;

// Renders a canvas into a bitmap for thumbnails. The canvas renderers sit above the document
// and register their implementation at start-up; until then thumbnails show the background
// only.
class QMCanvasBitmapRenderer {
public:
    // Bits of the mode.
    static constexpr int kBackground = 1;
    static constexpr int kContent = 2;

    virtual ~QMCanvasBitmapRenderer() = default;

    // The canvas-space rectangle at `scale` points per model unit; the image's own scale is the
    // screen's pixels per point. A null image when nothing can be drawn.
    virtual qm::Image bitmapForRect(QMCanvas &canvas, const qm::Rect &rect, double scale, int mode) = 0;

    // Not owned; null unregisters.
    static void registerRenderer(QMCanvasBitmapRenderer *renderer);
    static QMCanvasBitmapRenderer *registeredRenderer();
};
