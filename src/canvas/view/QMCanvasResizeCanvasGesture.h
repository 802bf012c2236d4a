#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Rect.h"

class QMCanvas;
class QMResizeCanvasGizmo;

// Drags one of the eight resize handles of the single selected canvas in whole units. The
// dragged side snaps to the other canvases, to where the canvas becomes square and to its
// content; the graphics keep their place on the desk, and a side dragged past the opposite
// one leaves the canvas one unit wide with that side in place.
class QMCanvasResizeCanvasGesture : public QMCanvasGesture {
public:
    QMCanvasResizeCanvasGesture(QMCanvasView &view, QMCanvas &canvas, std::shared_ptr<QMResizeCanvasGizmo> handle,
                                qm::Point press);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMResizeCanvasGizmo> m_handle;
    qm::Point m_startOnScreen;
    qm::Rect m_startBounds;
    qm::Rect m_startDeskBounds;
    qm::Point m_startOffset;
};
