#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Point.h"

class QMCanvas;
class QMCanvasViewTransformer;
class QMMoveCapInsetGizmo;

// Drags one cap-inset line of the selected canvas; the canvas keeps the pair ordered, on its
// snapping and apart, and the handle follows where the canvas put the line.
class QMCanvasCapInsetGesture : public QMCanvasGesture {
public:
    QMCanvasCapInsetGesture(QMCanvasView &view, QMCanvas &canvas, std::shared_ptr<QMMoveCapInsetGizmo> handle);
    ~QMCanvasCapInsetGesture() override;
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    void moveLine();

    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMMoveCapInsetGizmo> m_handle;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    qm::Point m_press;
    double m_start;
    double m_other;
};
