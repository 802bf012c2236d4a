#pragma once

#include <map>
#include <memory>
#include <vector>

#include "canvas/view/QMCanvasGesture.h"
#include "platform/AffineTransform.h"
#include "platform/Rect.h"

class QMCanvas;
class QMCanvasViewTransformer;
class QMRectangularGraphic;

// Moves two or more selected graphics as one block that snaps by its bounding rectangle.
// Graphics that follow a selected frame move with it only while Command is held; Option at
// the press and at the first step moves copies.
class QMCanvasMoveSelectionGesture : public QMCanvasGesture {
public:
    QMCanvasMoveSelectionGesture(QMCanvasView &view, QMCanvas &canvas, qm::Point press);
    bool modifiesSelection() const override { return true; }
    void prepare() override;

protected:
    void didStep() override;
    void didFinish() override;

private:
    struct Start {
        qm::Point position;
        qm::AffineTransform canvasFromGroup;
    };
    void begin(bool duplicates);

    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    qm::Point m_press;
    bool m_optionAtPress;
    bool m_begun = false;
    qm::Point m_pressInCanvas;
    std::vector<std::shared_ptr<QMRectangularGraphic>> m_selection, m_movers;
    qm::Rect m_bounds;
    std::map<std::uint64_t, Start> m_starts;
};
