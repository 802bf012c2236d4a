#pragma once

#include <QImage>
#include <QPainter>

#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace pdftest {

// The canvas drawn by the canvas renderer at the scale, onto white, y down.
inline QImage canvasPicture(QMCanvas &canvas, double scale)
{
    const auto renderer = QMCanvasRenderer::rendererWithCanvas(canvas);
    const auto bitmap =
        renderer->bitmapForRect(qm::Rect(0, 0, canvas.width(), canvas.height()), scale, QMCanvasRenderer::kContent);
    if (!bitmap)
        return {};
    const QImage content = qm::toQImage(bitmap->makeImage());
    QImage picture(content.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, content);
    painter.end();
    return picture;
}

} // namespace pdftest
