#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Point.h"

class QMCanvas;
class QMCanvasViewTransformer;
class QMMoveCustomLineMagnetGizmo;

// Drags a user guide of the selected canvas in whole units, or half units with Option. The
// first step that finds Option down, at the press or later, leaves one copy where the guide
// was then. A guide dropped where it no longer crosses the canvas is removed.
class QMCanvasGuideGesture : public QMCanvasGesture {
public:
    QMCanvasGuideGesture(QMCanvasView &view, QMCanvas &canvas, std::shared_ptr<QMMoveCustomLineMagnetGizmo> handle);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMMoveCustomLineMagnetGizmo> m_handle;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    qm::Point m_press;
    qm::Point m_start;
    qm::Point m_direction;
    bool m_copyArmed;
};
