/*
 * Moves the selected canvases by one common offset. The constructor records the pointer, the
 * scroll offset, the desk bounds and the canvases. At the first step begin() puts copies in their
 * place if asked, notes where they start, locks the desk bounds and collects the snap targets.
 * Steps work from those starts, and didFinish() gives the old bounds and offset to the view, which
 * ends the drag.
 */
#include "canvas/view/QMCanvasMoveCanvasesGesture.h"

#include <algorithm>
#include <cmath>

#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"

QMCanvasMoveCanvasesGesture::QMCanvasMoveCanvasesGesture(QMCanvasView &view)
    : QMCanvasGesture(view), m_startOnScreen(view.screenMousePosition()), m_startOffset(view.offset()),
      m_optionAtPress(isOptionPressed())
{
    QMDesk &desk = *view.desk();
    m_startDeskBounds = desk.bounds();
    // Desk order, so that copies come out in the order of the originals.
    for (const auto &canvas : desk.canvases())
        if (desk.selectedCanvases().contains(canvas))
            m_canvases.push_back(canvas);
    for (const auto &canvas : m_canvases)
        if (!canvas->selection().empty()) {
            // Happens at the press, even if no step follows. Canvases without selected graphics
            // are skipped and get no empty change.
            canvas->beginChanges();
            canvas->setSelection({});
            canvas->endChanges();
        }
    view.setHoverCursor(QMGizmoCursor::closedHand());
}

void QMCanvasMoveCanvasesGesture::begin(bool copies)
{
    m_begun = true;
    QMDocument *document = view().document();
    QMDesk &desk = *view().desk();
    if (copies && document) {
        const QByteArray data = QMDocument::pasteboardDataWithCanvases(m_canvases, document->library());
        // Once copies are dragged, the originals are no longer in m_canvases, so they count among
        // the others below and become snap targets.
        auto added = document->addCanvasesWithPasteboardData(data, false);
        if (!added.empty())
            m_canvases = std::move(added);
    }
    // The null rectangle adds nothing to a union, so the bounds don't stretch to the desk's
    // origin.
    m_bounds = qm::Rect::null();
    for (const auto &canvas : m_canvases) {
        m_bounds = m_bounds.unionWith(canvas->bounds());
        m_startOrigins[canvas->key()] = canvas->bounds().origin;
    }
    desk.lockBounds();
    std::vector<QMCanvas *> others;
    for (const auto &canvas : desk.canvases())
        if (std::find(m_canvases.begin(), m_canvases.end(), canvas) == m_canvases.end())
            others.push_back(canvas.get());
    view().setDeskStaticMagnets(QMCanvasView::staticMagnetsForCanvases(others));
}

void QMCanvasMoveCanvasesGesture::didStep()
{
    if (!m_begun)
        begin(m_optionAtPress && isOptionPressed());
    const double zoom = view().zoom();
    // Guards the division below; written this way it also stops a zoom that is not a number.
    if (!(zoom > 0))
        return;
    const qm::Point now = view().screenMousePosition();
    // The pointer's way on screen in desk units: 31 at zoom 2 is 15.5, which rounds to 16.
    const qm::Point d(std::round((now.x - m_startOnScreen.x) / zoom), std::round((now.y - m_startOnScreen.y) / zoom));
    const auto magnet = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(m_bounds.offsetBy(d.x, d.y), nullptr);
    const auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, view().deskStaticMagnets(), false, true,
                                                                  *view().deskViewTransformer());
    const qm::Point a = aligned->origin();
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    for (const auto &canvas : m_canvases) {
        // The canvases share one offset and keep their distances: if the common bounds started at
        // 100 and were aligned to 130, a canvas that started at 150 goes to 180.
        const qm::Point start = m_startOrigins[canvas->key()];
        canvas->setBounds(qm::Rect(qm::Point(start.x + a.x - m_bounds.origin.x, start.y + a.y - m_bounds.origin.y),
                                   canvas->bounds().size));
    }
    if (document)
        document->endChanges();
    view().refresh();
}

void QMCanvasMoveCanvasesGesture::didFinish()
{
    // Without a step, begin() never locked the desk bounds, so there is no drag to end.
    if (m_begun)
        view().endCanvasDrag(m_startDeskBounds, m_startOffset);
}
