/*
 * Drags a library variable's point or rectangle through its handle. Two factories set up the one
 * class: moving measures on the screen and locks the desk's bounds until didFinish, while resizing
 * measures in view coordinates from the press and takes no lock. didStep works out each value from
 * the rectangle kept at the start, so rounding does not build up, and writes it between the
 * document's beginChanges and endChanges. m_resized tells the two kinds apart.
 */
#include "canvas/view/QMCanvasVariableGesture.h"

#include <cmath>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMMoveRectVariableGizmo.h"
#include "canvas/tiles/QMResizeRectVariableGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "library/QMVariable.h"

QMCanvasVariableGesture::QMCanvasVariableGesture(QMCanvasView &view, std::shared_ptr<QMMovePointVariableGizmo> handle)
    : QMCanvasGesture(view), m_handle(std::move(handle))
{
}

std::unique_ptr<QMCanvasVariableGesture> QMCanvasVariableGesture::moving(QMCanvasView &view,
                                                                         std::shared_ptr<QMMovePointVariableGizmo> handle)
{
    // Gives null for a handle without a variable or canvas, since both are dereferenced below.
    if (!handle || !handle->variable() || !handle->canvas())
        return nullptr;
    std::unique_ptr<QMCanvasVariableGesture> gesture(new QMCanvasVariableGesture(view, std::move(handle)));
    QMVariable &variable = *gesture->m_handle->variable();
    // The kind of handle, not the variable, decides whether a rectangle or a point is moved.
    gesture->m_isRect = dynamic_cast<QMMoveRectVariableGizmo *>(gesture->m_handle.get());
    gesture->m_start = view.screenMousePosition();
    // A point is kept as a rectangle without size, so didStep starts from the same field for both.
    gesture->m_startRect = gesture->m_isRect ? variable.rectValue() : qm::Rect(variable.pointValue(), qm::Size());
    if (view.desk())
        view.desk()->lockBounds();
    QMCanvas &canvas = *gesture->m_handle->canvas();
    view.setHoverCursor(
        gesture->m_handle->dragCursorForPoint(view.mousePosition(), *view.canvasViewTransformerForCanvas(&canvas)));
    return gesture;
}

std::unique_ptr<QMCanvasVariableGesture>
QMCanvasVariableGesture::resizing(QMCanvasView &view, std::shared_ptr<QMResizeRectVariableGizmo> handle, qm::Point press)
{
    if (!handle || !handle->canvas())
        return nullptr;
    std::unique_ptr<QMCanvasVariableGesture> gesture(new QMCanvasVariableGesture(view, handle));
    gesture->m_resized = std::move(handle);
    gesture->m_isRect = true;
    gesture->m_start = press;
    if (QMVariable *variable = gesture->m_handle->variable())
        gesture->m_startRect = variable->rectValue();
    return gesture;
}

void QMCanvasVariableGesture::didStep()
{
    QMVariable *variable = m_handle->variable();
    const double zoom = view().zoom();
    if (!variable || !(zoom > 0))
        return;
    const qm::Point now = m_resized ? mousePosition() : view().screenMousePosition();
    // At zoom 2 a pointer 7 points further right gives round(3.5) = 4 units.
    qm::Point d(std::round((now.x - m_start.x) / zoom), std::round((now.y - m_start.y) / zoom));
    // A flipped canvas's variables count y downwards.
    const bool flipped = m_handle->canvas()->isFlipped();
    if (flipped)
        d.y = -d.y;
    const qm::Rect r0 = m_startRect;
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    if (m_resized) {
        // A yOffset of 1 means the side of greater y. In flipped axes the same side on screen is
        // the one of smaller y, so the sign turns along with d.y.
        const std::int64_t xo = m_resized->xOffset(), yo = flipped ? -m_resized->yOffset() : m_resized->yOffset();
        variable->setRectValue(QMCanvasView::rectDraggedBySides(r0, xo, yo, d));
    } else if (m_isRect) {
        variable->setRectValue(r0.offsetBy(d.x, d.y));
    } else {
        variable->setPointValue(qm::Point(r0.origin.x + d.x, r0.origin.y + d.y));
    }
    if (document)
        document->endChanges();
    view().refresh();
}

void QMCanvasVariableGesture::didFinish()
{
    // Pairs with the lockBounds in moving.
    if (!m_resized && view().desk())
        view().desk()->unlockBounds();
}
