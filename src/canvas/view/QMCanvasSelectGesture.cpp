/*
 * Selects a canvas's graphics with a rubber band. The constructor clears the selection unless
 * Shift is held and keeps what remains; each step toggles the band's hits against that, so a
 * graphic the band leaves again returns to its starting state. didFinish deals with an empty
 * result, then takes the band away.
 */
#include "canvas/view/QMCanvasSelectGesture.h"

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/handles/QMMagnetController.h"

QMCanvasSelectGesture::QMCanvasSelectGesture(QMCanvasView &view, QMCanvas &canvas, qm::Point press)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())), m_press(press),
      m_toggles(isShiftPressed())
{
    if (!m_toggles) {
        m_canvas->beginChanges();
        m_canvas->setSelection({});
        m_canvas->endChanges();
    }
    m_start = m_canvas->selection();
    view.setSelectionRect(qm::Rect());
}

void QMCanvasSelectGesture::didStep()
{
    QMDesk *desk = view().desk().get();
    if (desk && !desk->singleSelectedCanvas())
        if (QMCanvas *nearest = view().geometry()->nearestCanvasToViewPoint(m_press))
            desk->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(nearest->shared_from_this()));
    const qm::Point now = mousePosition();
    const qm::Rect band(m_press, qm::Size(now.x - m_press.x, now.y - m_press.y));
    view().setSelectionRect(band);
    const auto transformer = view().canvasViewTransformerForCanvas(m_canvas.get());
    // The path stays in view coordinates and the transformer relates it to the canvas. It is
    // standardized because a drag to the left or downwards gives the band a negative size.
    const auto hits =
        m_canvas->graphicsIntersectingWithBezierPath(qm::BezierPath::rect(band.standardized()), *transformer);
    QMCanvas::GraphicSet selection = m_toggles ? m_start : QMCanvas::GraphicSet();
    for (QMGraphic *hit : hits) {
        const auto shared = std::static_pointer_cast<QMGraphic>(hit->shared_from_this());
        if (!selection.erase(shared))
            selection.insert(shared);
    }
    // The canvas leaves an unchanged selection alone.
    m_canvas->beginChanges();
    m_canvas->setSelection(selection);
    m_canvas->endChanges();
    view().refresh();
}

void QMCanvasSelectGesture::didFinish()
{
    // Tests for an empty selection and not for the absence of steps, so a band that caught nothing
    // also goes back to the root group and selects what lies under the pointer at the release.
    if (m_canvas->selection().empty()) {
        m_canvas->setActiveGroup(m_canvas->rootGroup());
        const auto transformer = view().canvasViewTransformerForCanvas(m_canvas.get());
        if (QMGraphic *under = m_canvas->graphicAtPoint(mousePosition(), false, *transformer)) {
            m_canvas->beginChanges();
            m_canvas->setSelection({std::static_pointer_cast<QMGraphic>(under->shared_from_this())});
            m_canvas->endChanges();
        }
    }
    view().setSelectionRect(qm::Rect());
    view().refresh();
}
