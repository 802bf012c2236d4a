#pragma once

#include <memory>

#include "canvas/view/QMCanvasGesture.h"

class QMBezier;
class QMBezierEditingSession;
class QMCanvasViewTransformer;

// The edit tool's drag on the points of the bezier being edited: the bezier's own editing
// session, fed with the view's pointer at every step. None starts when the press edits nothing.
// The second press of a double click makes its one edit at the press and then ends point editing.
class QMCanvasEditGesture : public QMCanvasGesture {
public:
    static std::unique_ptr<QMCanvasEditGesture> start(QMCanvasView &view, const std::shared_ptr<QMBezier> &bezier,
                                                      qm::Point point, int clickCount = 1);
    ~QMCanvasEditGesture() override;

protected:
    void didStep() override;
    void didFinish() override;

private:
    QMCanvasEditGesture(QMCanvasView &view, std::shared_ptr<QMCanvasViewTransformer> transformer);

    // The session keeps a reference to the transformer: it lives here, declared first.
    std::shared_ptr<QMCanvasViewTransformer> m_transformer;
    std::unique_ptr<QMBezierEditingSession> m_session;
    qm::Point m_press;
    bool m_endsEditing = false;
};
