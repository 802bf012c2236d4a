#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Point.h"

class QMCanvas;
class QMCanvasViewTransformer;

// Drags the origin of the selected canvas in half units, snapping to the canvas's targets.
// Released where it started, it leaves nothing behind; elsewhere the view asks whether to
// keep the move, with the drag's undo group still open.
class QMCanvasOriginGesture : public QMCanvasGesture {
public:
    QMCanvasOriginGesture(QMCanvasView &view, QMCanvas &canvas);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;
    void didCancel() override;

private:
    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    qm::Point m_start;
    bool m_moved = false;
};
