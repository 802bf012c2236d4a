#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "graphics/QMBezier.h"

// The rubber band over the points of the bezier being edited; with Shift at the press it
// toggles against the points selected then. A click without drag ends point editing and
// selects the graphic clicked.
class QMCanvasSubselectGesture : public QMCanvasGesture {
public:
    QMCanvasSubselectGesture(QMCanvasView &view, QMBezier &bezier, qm::Point press);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    std::shared_ptr<QMBezier> m_bezier;
    qm::Point m_press;
    bool m_toggles;
    QMBezier::ControlPoints m_start;
};
