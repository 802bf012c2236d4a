#pragma once

#include <optional>

#include <QImage>
#include <QPainter>

#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace pdftest {

// The canvas (or the part of it in the rectangle, in canvas coordinates) drawn by the canvas
// renderer at the scale, onto white, y down.
inline QImage canvasPicture(QMCanvas &canvas, double scale, std::optional<qm::Rect> part = std::nullopt)
{
    const auto renderer = QMCanvasRenderer::rendererWithCanvas(canvas);
    const auto bitmap = renderer->bitmapForRect(part.value_or(qm::Rect(0, 0, canvas.width(), canvas.height())), scale,
                                                QMCanvasRenderer::kContent);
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
