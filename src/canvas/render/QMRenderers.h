#pragma once

#include "platform/Image.h"

#include "platform/Image.h"
#include "platform/Rect.h"

class QMCanvas;

// Puts the renderers in place at start-up, on the main thread: every renderer class with its
// thumbnail under the name graphics give (QMGraphicRendererRegistry), the canvas bitmap that
// canvas thumbnails and simulated controls draw with, and the factory of the document's and
// the canvases' renderers. Idempotent.
class QMRenderers {
public:
    QMRenderers() = delete;

    static void install();
    static void uninstall();

    // The canvas-space rectangle from the canvas's renderer at `scale` points per canvas
    // point, as an image whose own scale is the screen's pixels per point; null when nothing
    // can be drawn. Serves both canvas thumbnails and simulated controls.
    static qm::Image canvasImage(QMCanvas &canvas, const qm::Rect &rect, double scale, int mode);
};
