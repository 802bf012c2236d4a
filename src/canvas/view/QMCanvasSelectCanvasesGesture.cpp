/*
 * Selects canvases with a rubber band that is drawn in view coordinates and tested in desk
 * coordinates. The constructor keeps the selection at the press, each step works out the whole
 * selection anew from it and the present band, and didFinish takes the band away. The view must
 * have a desk throughout.
 */
#include "canvas/view/QMCanvasSelectCanvasesGesture.h"

#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"

QMCanvasSelectCanvasesGesture::QMCanvasSelectCanvasesGesture(QMCanvasView &view, qm::Point press)
    : QMCanvasGesture(view), m_press(press)
{
    QMDesk &desk = *view.desk();
    if (!isShiftPressed())
        desk.setSelectedCanvases({});
    m_start = desk.selectedCanvases();
    view.setSelectionRect(qm::Rect());
}

void QMCanvasSelectCanvasesGesture::didStep()
{
    QMDesk &desk = *view().desk();
    const qm::Point now = mousePosition();
    const qm::Rect band(m_press, qm::Size(now.x - m_press.x, now.y - m_press.y));
    view().setSelectionRect(band);
    const qm::Rect r = view().deskViewTransformer()->modelRectForViewRect(band).standardized();
    QMDesk::CanvasSet selection = isShiftPressed() ? m_start : QMDesk::CanvasSet();
    for (const auto &canvas : desk.canvases()) {
        // Touching an edge is no hit: the overlap needs an area.
        const qm::Rect overlap = canvas->bounds().intersection(r);
        if (overlap.isNull() || !(overlap.width() > 0) || !(overlap.height() > 0))
            continue;
        // With A and B selected at the press and a Shift band over B and C, B is erased and C
        // inserted, which leaves A and C.
        if (!selection.erase(canvas))
            selection.insert(canvas);
    }
    // Equal sizes and no member missing make the two sets equal.
    bool same = selection.size() == desk.selectedCanvases().size();
    for (const auto &canvas : selection)
        same = same && desk.selectedCanvases().contains(canvas);
    if (!same)
        desk.setSelectedCanvases(selection);
    view().refresh();
}

void QMCanvasSelectCanvasesGesture::didFinish()
{
    view().setSelectionRect(qm::Rect());
    view().refresh();
}
