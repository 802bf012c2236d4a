/*
 * Feeds a bezier editing session from the view's pointer. The static start builds the gesture and
 * its session together, so a gesture it returns has a session for the later steps and the release.
 */
#include "canvas/view/QMCanvasEditGesture.h"

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "graphics/QMBezier.h"
#include "graphics/QMBezierEditingSession.h"

QMCanvasEditGesture::QMCanvasEditGesture(QMCanvasView &view, std::shared_ptr<QMCanvasViewTransformer> transformer)
    : QMCanvasGesture(view), m_transformer(std::move(transformer))
{
}

// Defined here, where QMBezierEditingSession is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
QMCanvasEditGesture::~QMCanvasEditGesture() = default;

std::unique_ptr<QMCanvasEditGesture> QMCanvasEditGesture::start(QMCanvasView &view,
                                                                const std::shared_ptr<QMBezier> &bezier,
                                                                qm::Point point, int clickCount)
{
    auto transformer = view.selectedCanvasTransformer();
    if (!bezier || !transformer)
        return nullptr;
    std::unique_ptr<QMCanvasEditGesture> gesture(new QMCanvasEditGesture(view, std::move(transformer)));
    gesture->m_session = QMBezierEditingSession::pressAtPoint(bezier, point, *gesture->m_transformer);
    if (!gesture->m_session)
        return nullptr;
    gesture->m_press = point;
    // Exactly 2: a third click in a row starts an ordinary drag.
    gesture->m_endsEditing = clickCount == 2;
    return gesture;
}

void QMCanvasEditGesture::didStep()
{
    if (m_endsEditing)
        return;
    m_session->stepToPoint(mousePosition());
    view().refresh();
}

void QMCanvasEditGesture::didFinish()
{
    // A double click releases where it was pressed, so a slight movement of the pointer does not
    // shift the edit. The release comes before cancelOperation, while the editing is still on.
    m_session->releaseAtPoint(m_endsEditing ? m_press : mousePosition());
    if (m_endsEditing)
        view().cancelOperation();
    view().refresh();
}
