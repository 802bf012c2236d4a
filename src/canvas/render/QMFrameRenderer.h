#pragma once

#include "canvas/render/QMGraphicRenderer.h"

// The snapshot of a resizing frame: frames draw nothing on the canvas; lists show them as a
// dashed square.
class QMFrameRenderer : public QMGraphicRenderer {
public:
    static std::shared_ptr<QMFrameRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMFrameRenderer>(graphic);
    }

    qm::Image miniThumbnail() const override;

protected:
    friend class QMGraphicRenderer;
    QMFrameRenderer() = default;
};
