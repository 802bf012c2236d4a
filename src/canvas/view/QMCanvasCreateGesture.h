#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"
#include "graphics/QMGraphicContext.h"

class QMCanvas;
class QMCanvasViewTransformer;
class QMRectangularGraphic;

// Spans a new graphic from its snapped start to the snapped pointer; a click without
// movement gives it its default size (a symbol its master's), a text's and a symbol's
// top-left corner at the click.
class QMCanvasCreateGesture : public QMCanvasGesture {
public:
    QMCanvasCreateGesture(QMCanvasView &view, std::shared_ptr<QMRectangularGraphic> graphic,
                          std::shared_ptr<QMCanvasViewTransformer> transformer, QMGraphicContext context,
                          qm::Point start, qm::Point press);

    // The default size of a click, by tool and code target.
    static qm::Size defaultSizeForTool(int tool, bool osxTarget, bool iosTarget);

protected:
    void didStep() override;
    void didFinish() override;
    void didCancel() override;

private:
    QMCanvas &canvas() const;

    std::shared_ptr<QMRectangularGraphic> m_graphic;
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    QMGraphicContext m_context;
    qm::Point m_start; // snapped, view
    qm::Point m_press; // view
    int m_tool;
};
