#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Rect.h"

class QMMovePointVariableGizmo;
class QMResizeRectVariableGizmo;

// Changes a point or rectangle variable of the library through its handle on the canvas, in
// whole units of the variable's own axes (y down on a flipped canvas). Moving follows the
// pointer on the screen; resizing follows it in the view from the press, with no lower
// bound, so a side dragged past the opposite one gives a negative size.
class QMCanvasVariableGesture : public QMCanvasGesture {
public:
    static std::unique_ptr<QMCanvasVariableGesture> moving(QMCanvasView &view,
                                                           std::shared_ptr<QMMovePointVariableGizmo> handle);
    static std::unique_ptr<QMCanvasVariableGesture> resizing(QMCanvasView &view,
                                                             std::shared_ptr<QMResizeRectVariableGizmo> handle,
                                                             qm::Point press);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    QMCanvasVariableGesture(QMCanvasView &view, std::shared_ptr<QMMovePointVariableGizmo> handle);

    std::shared_ptr<QMMovePointVariableGizmo> m_handle;
    std::shared_ptr<QMResizeRectVariableGizmo> m_resized;
    bool m_isRect = false;
    qm::Point m_start;
    qm::Rect m_startRect;
};
