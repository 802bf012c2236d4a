#pragma once

#include <QPointF>

#include "canvas/view/QMCanvasGesture.h"

// Drags the desk with the pointer while the space bar is held.
class QMCanvasPanGesture : public QMCanvasGesture {
public:
    explicit QMCanvasPanGesture(QMCanvasView &view);
    bool stepsOnModifierChange() const override { return false; }

protected:
    void didStep() override;

private:
    // The pointer's start in window terms: view points move with the scrolling.
    qm::Point m_startInWindow;
    qm::Point m_startOffset;
};
