/*
 * Drags a guide by replacing it. A step removes the guide that the handle holds, adds one at the
 * rounded position and gives it to the handle, where the next step and the release find it. The
 * position comes from the press and the guide's start at that time, so rounding errors don't add
 * up. The release removes a guide that has left the canvas.
 */
#include "canvas/view/QMCanvasGuideGesture.h"

#include <cmath>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"

QMCanvasGuideGesture::QMCanvasGuideGesture(QMCanvasView &view, QMCanvas &canvas,
                                           std::shared_ptr<QMMoveCustomLineMagnetGizmo> handle)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_handle(std::move(handle)), m_transformer(view.canvasViewTransformerForCanvas(&canvas)),
      m_press(m_transformer->modelPointForViewPoint(mousePosition())), m_copyArmed(true)
{
    const QMLine line = m_handle->magnet()->line();
    m_start = line.start;
    m_direction = qm::Point(line.end.x - line.start.x, line.end.y - line.start.y);
    view.setHoverCursor(m_handle->dragCursorForPoint(mousePosition(), *m_transformer));
}

void QMCanvasGuideGesture::didStep()
{
    if (!m_handle->magnet())
        return;
    const bool option = isOptionPressed();
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    // Runs before the guide is moved, so the copy stays where the guide was; clearing the flag
    // keeps it to one copy per drag.
    if (m_copyArmed && option) {
        m_canvas->addCustomLineMagnetWithLine(m_handle->magnet()->line());
        m_copyArmed = false;
    }
    // With the guide's start at 10, the press at 3 and the pointer at 7.3, the sum is 14.3: 14 in
    // whole units, 14.5 in halves.
    const double unit = option ? 0.5 : 1;
    const qm::Point q = m_transformer->modelPointForViewPoint(mousePosition());
    const qm::Point p(std::round((q.x - m_press.x + m_start.x) / unit) * unit,
                      std::round((q.y - m_press.y + m_start.y) / unit) * unit);
    m_canvas->removeCustomLineMagnet(m_handle->magnet());
    auto moved = m_canvas->addCustomLineMagnetWithLine({p, qm::Point(p.x + m_direction.x, p.y + m_direction.y)});
    m_handle->setMagnet(moved);
    // The old guide is gone from the canvas, so the hover pointer has to move on to its
    // replacement.
    view().geometry()->hoveredMagnet = moved.get();
    if (document)
        document->endChanges();
    view().setHoverCursor(m_handle->dragCursorForPoint(mousePosition(), *m_transformer));
    view().refresh();
}

void QMCanvasGuideGesture::didFinish()
{
    const auto &magnet = m_handle->magnet();
    if (!magnet || QMMoveCustomLineMagnetGizmo::lineCrossesCanvas(magnet->line(), m_canvas->bounds().size))
        return;
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    m_canvas->removeCustomLineMagnet(magnet);
    if (document)
        document->endChanges();
    // An empty handle makes didStep() return at once.
    m_handle->setMagnet(nullptr);
    view().geometry()->hoveredMagnet = nullptr;
    view().refresh();
}
