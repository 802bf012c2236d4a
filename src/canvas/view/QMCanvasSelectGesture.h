#pragma once

#include "canvas/view/QMCanvasGesture.h"
#include "document/QMCanvas.h"

// The rubber band over the graphics of the selected canvas's active group. Every step
// selects from the band as a whole; with Shift at the press it toggles against the starting
// selection. A click without drag on an empty spot leaves any entered group.
class QMCanvasSelectGesture : public QMCanvasGesture {
public:
    QMCanvasSelectGesture(QMCanvasView &view, QMCanvas &canvas, qm::Point press);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    std::shared_ptr<QMCanvas> m_canvas;
    qm::Point m_press;
    bool m_toggles;
    QMCanvas::GraphicSet m_start;
};
