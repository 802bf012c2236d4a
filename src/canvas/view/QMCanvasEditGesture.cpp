#include "canvas/view/QMCanvasEditGesture.h"

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "graphics/QMBezier.h"
#include "graphics/QMBezierEditingSession.h"

QMCanvasEditGesture::QMCanvasEditGesture(QMCanvasView &view, std::shared_ptr<QMCanvasViewTransformer> transformer)
    : QMCanvasGesture(view), m_transformer(std::move(transformer))
{
}

QMCanvasEditGesture::~QMCanvasEditGesture() = default;

std::unique_ptr<QMCanvasEditGesture> QMCanvasEditGesture::start(QMCanvasView &view,
                                                                const std::shared_ptr<QMBezier> &bezier,
                                                                qm::Point point)
{
    auto transformer = view.selectedCanvasTransformer();
    if (!bezier || !transformer)
        return nullptr;
    std::unique_ptr<QMCanvasEditGesture> gesture(new QMCanvasEditGesture(view, std::move(transformer)));
    gesture->m_session = QMBezierEditingSession::pressAtPoint(bezier, point, *gesture->m_transformer);
    if (!gesture->m_session)
        return nullptr;
    return gesture;
}

void QMCanvasEditGesture::didStep()
{
    m_session->stepToPoint(mousePosition());
    view().refresh();
}

void QMCanvasEditGesture::didFinish()
{
    m_session->releaseAtPoint(mousePosition());
    view().refresh();
}
