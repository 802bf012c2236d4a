#pragma once

#include <memory>
#include <optional>

#include "canvas/view/QMCanvasGesture.h"
#include "graphics/QMGraphicContext.h"

class QMCanvas;
class QMCanvasViewTransformer;
class QMGizmo;
class QMGraphic;

// Drags one graphic, or one of its handles, through the graphic's modification protocol.
// Option at the press and at the first step drags a copy; a Command-click without movement
// selects the next graphic below; a moving graphic released over another canvas goes there.
class QMCanvasModifyGesture : public QMCanvasGesture {
public:
    QMCanvasModifyGesture(QMCanvasView &view, QMCanvas &canvas, std::shared_ptr<QMGraphic> graphic,
                          bool allowSelectionChange, bool onlyAllowMoving, qm::Point press);
    bool modifiesSelection() const override { return true; }
    void prepare() override;

protected:
    void didStep() override;
    void didFinish() override;

private:
    void begin(bool duplicates, bool locksAutoresizing);

    std::shared_ptr<QMCanvas> m_canvas;
    std::shared_ptr<QMGraphic> m_graphic;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    bool m_allowSelectionChange;
    bool m_onlyAllowMoving;
    qm::Point m_press;
    qm::Point m_last;
    unsigned m_keysAtPress;
    bool m_duplicationArmed;
    bool m_begun = false;
    bool m_moved = false;
    bool m_lockedAutoresizing = false;
    std::optional<QMGraphicContext> m_context;
};
