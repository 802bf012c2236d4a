#pragma once

#include "canvas/view/QMCanvasGesture.h"
#include "document/QMDesk.h"

// The rubber band over the desk's canvases; Shift, read at every step, toggles against the
// canvases selected at the press.
class QMCanvasSelectCanvasesGesture : public QMCanvasGesture {
public:
    QMCanvasSelectCanvasesGesture(QMCanvasView &view, qm::Point press);

protected:
    void didStep() override;
    void didFinish() override;

private:
    qm::Point m_press;
    QMDesk::CanvasSet m_start;
};
