#pragma once

#include <map>
#include <memory>
#include <vector>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/Rect.h"

class QMCanvas;

// Drags the selected canvases on the desk by their move band, in whole units, snapping
// their common bounds to the other canvases' edges and gaps. Option held at the press and
// at the first step drags copies instead. The desk keeps its bounds meanwhile, and at the
// end the view scrolls so that the canvases stay where they are on screen.
class QMCanvasMoveCanvasesGesture : public QMCanvasGesture {
public:
    explicit QMCanvasMoveCanvasesGesture(QMCanvasView &view);
    // Only the first step comes from a modifier key as well.
    bool stepsOnModifierChange() const override { return numberOfSteps() == 0; }

protected:
    void didStep() override;
    void didFinish() override;

private:
    void begin(bool copies);

    std::vector<std::shared_ptr<QMCanvas>> m_canvases;
    qm::Point m_startOnScreen;
    qm::Rect m_startDeskBounds;
    qm::Point m_startOffset;
    bool m_optionAtPress;
    bool m_begun = false;
    qm::Rect m_bounds;
    std::map<std::uint64_t, qm::Point> m_startOrigins;
};
