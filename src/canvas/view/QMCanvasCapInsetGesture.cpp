/*
 * Moves one cap-inset line with the pointer. The constructor records the press, the line's start
 * and the position of its partner; each step and the finish then hand the canvas a new position
 * computed from those, and the handle takes the position the canvas returns.
 */
#include "canvas/view/QMCanvasCapInsetGesture.h"

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMMoveCapInsetGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"

QMCanvasCapInsetGesture::QMCanvasCapInsetGesture(QMCanvasView &view, QMCanvas &canvas,
                                                 std::shared_ptr<QMMoveCapInsetGizmo> handle)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_handle(std::move(handle)), m_transformer(view.canvasViewTransformerForCanvas(&canvas)),
      m_press(m_transformer->modelPointForViewPoint(mousePosition())), m_start(m_handle->positionFromOrigin())
{
    // The partner is whichever line of the pair does not stand at the handle's start. If both
    // stand at the same place, the second is taken, which gives the same number.
    if (m_handle->isVertical())
        m_other = m_start != canvas.capLeftPosition() ? canvas.capLeftPosition() : canvas.capRightPosition();
    else
        m_other = m_start != canvas.capTopPosition() ? canvas.capTopPosition() : canvas.capBottomPosition();
    view.setHoverCursor(m_handle->dragCursorForPoint(mousePosition(), *m_transformer));
    // The canvas draws the dragged line from the handle.
    canvas.setDraggedCapInsetGizmo(m_handle.get());
}

QMCanvasCapInsetGesture::~QMCanvasCapInsetGesture()
{
    // Repeats what didFinish does, for a gesture destroyed without finishing: the canvas holds a
    // raw pointer to the handle.
    m_canvas->setDraggedCapInsetGizmo(nullptr);
}

void QMCanvasCapInsetGesture::moveLine()
{
    const qm::Point q = m_transformer->modelPointForViewPoint(mousePosition());
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    // Measured from the press, not from the last step, so corrections by the canvas do not add up:
    // start 10, press 12 and pointer 17 ask for 15.
    const double dragged = m_handle->isVertical()
                               ? m_canvas->setVerticalCap1(m_other, m_start + q.x - m_press.x)
                               : m_canvas->setHorizontalCap1(m_other, m_start + q.y - m_press.y);
    if (document)
        document->endChanges();
    m_handle->setPositionFromOrigin(dragged);
}

void QMCanvasCapInsetGesture::didStep()
{
    moveLine();
    view().refresh();
}

void QMCanvasCapInsetGesture::didFinish()
{
    moveLine();
    m_canvas->setDraggedCapInsetGizmo(nullptr);
}
