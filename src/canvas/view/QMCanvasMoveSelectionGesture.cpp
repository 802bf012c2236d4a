/*
 * Moves the selected rectangular graphics of a canvas together and snaps their joint bounds. At
 * the first step begin() settles which graphics are dragged, which of them are moved directly, and
 * where they start. A step turns the pointer's way into an offset, lets the magnet controller
 * correct it and brings the graphics to start plus offset. Graphics that depend on a selected
 * frame are left to follow it unless Command is held. The steps leave a target canvas in the view,
 * and the release moves the graphics there.
 */
#include "canvas/view/QMCanvasMoveSelectionGesture.h"

#include <algorithm>
#include <typeinfo>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"

QMCanvasMoveSelectionGesture::QMCanvasMoveSelectionGesture(QMCanvasView &view, QMCanvas &canvas, qm::Point press)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_transformer(view.canvasViewTransformerForCanvas(&canvas)), m_press(press),
      m_optionAtPress(isOptionPressed())
{
}

void QMCanvasMoveSelectionGesture::begin(bool duplicates)
{
    m_begun = true;
    QMDocument *document = view().document();
    std::vector<std::shared_ptr<QMGraphic>> selection(m_canvas->selection().begin(), m_canvas->selection().end());
    if (duplicates && document) {
        const QByteArray data = QMDocument::pasteboardDataWithGraphics(selection, document->library());
        // From here on the selection means the copies; the originals stay where they are and take
        // no further part.
        selection = document->addGraphicsWithPasteboardData(data, true, 0, false);
    }
    for (const auto &graphic : selection)
        if (auto rectangular = std::dynamic_pointer_cast<QMRectangularGraphic>(graphic))
            m_selection.push_back(rectangular);
    m_pressInCanvas = m_transformer->modelPointForViewPoint(m_press);

    // Graphics that follow a selected frame (of that very class) are its dependants.
    std::vector<std::shared_ptr<QMRectangularGraphic>> dependants;
    for (const auto &frame : m_selection) {
        // typeid needs a reference to the object to give its actual class. A dynamic_cast would
        // also let classes derived from QMFrame through.
        const QMRectangularGraphic &candidate = *frame;
        if (typeid(candidate) != typeid(QMFrame))
            continue;
        auto *group = dynamic_cast<QMGroup *>(frame->group());
        if (!group)
            continue;
        // Looks only at the frame's own group, and finds members that aren't selected as well. A
        // member that depends on two selected frames is listed twice, which does no harm, as the
        // starts are kept by key.
        for (const auto &member : group->shapesAndGroupsAndFrames())
            if (member->transitivelyDependsOnFrame(frame.get()))
                if (auto rectangular = std::dynamic_pointer_cast<QMRectangularGraphic>(member))
                    dependants.push_back(rectangular);
    }
    // With frame F, its dependant S and an unrelated T selected, F and T are the movers. Moving S
    // directly as well would shift it in addition to what it does as F's dependant.
    for (const auto &graphic : m_selection)
        if (std::find(dependants.begin(), dependants.end(), graphic) == dependants.end())
            m_movers.push_back(graphic);
    // Only the movers shape the rectangle that snaps; a selected dependant doesn't widen it.
    m_bounds = qm::Rect::null();
    for (const auto &graphic : m_movers)
        m_bounds = m_bounds.unionWith(graphic->rectInCanvasSpace());
    // Dependants need a start too, because Command can be pressed at any step and then moves the
    // selected ones directly.
    for (const auto &list : {m_movers, dependants})
        for (const auto &graphic : list)
            m_starts[graphic->key()] = {qm::Point(graphic->x(), graphic->y()), graphic->canvasFromGroupTransform()};

    std::vector<QMGraphic *> moving;
    for (const auto &graphic : m_selection)
        moving.push_back(graphic.get());
    // Covers the whole selection, dependants included, and comes after the copying so that it is
    // the copies that are locked. didFinish() unlocks.
    m_canvas->lockAutoresizingOfGraphics(moving);
    m_canvas->updateStaticMagnetsWithGraphics(moving);
}

void QMCanvasMoveSelectionGesture::prepare()
{
    // With Option held the first step may drag copies, whose targets differ.
    if (m_begun || m_optionAtPress)
        return;
    // Picks graphics by the same test as begin(), so the targets are collected for the set that
    // the first step will drag.
    std::vector<QMGraphic *> moving;
    for (const auto &graphic : m_canvas->selection())
        if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get()))
            moving.push_back(rectangular);
    m_canvas->prepareStaticMagnetsWithGraphics(moving, m_transformer.get());
}

void QMCanvasMoveSelectionGesture::didStep()
{
    if (!m_begun)
        begin(m_optionAtPress && isOptionPressed());
    view().setIsModifyingGraphics(true);
    QMDocument *document = view().document();
    const qm::Point now = mousePosition();
    const qm::Point q = m_transformer->modelPointForViewPoint(now);
    const qm::Point delta(q.x - m_pressInCanvas.x, q.y - m_pressInCanvas.y);
    // No moving graphic snaps to its own magnets.
    qm::ValueList keys;
    for (const auto &graphic : m_selection)
        keys.push_back(qm::Value(std::int64_t(graphic->key())));
    const auto magnet =
        QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(m_bounds.offsetBy(delta.x, delta.y), nullptr, keys);
    const auto aligned =
        QMMagnetController::alignedDynamicMagnet(magnet, m_canvas->staticMagnetIndex(), document && document->usePixelGrid(),
                                                 document && document->useGuides(), *m_transformer);
    // The offset after snapping: if the pointer went 37 and the bounds would start at 137 but were
    // aligned to 140, the graphics go 40.
    const qm::Point d(delta.x + aligned->origin().x - magnet->origin().x,
                      delta.y + aligned->origin().y - magnet->origin().y);
    m_canvas->beginChanges();
    // Each step sets absolute positions from the start, so nothing drifts.
    for (const auto &graphic : isCommandPressed() ? m_selection : m_movers) {
        const auto start = m_starts.find(graphic->key());
        if (start == m_starts.end())
            continue;
        // c is where the graphic is now and s where it started, both on the canvas. The start goes
        // through the group transform saved by begin(), so it stays put even if the group's
        // transform changes during the drag.
        const qm::Point c = graphic->canvasFromShapeTransform().apply(qm::Point(graphic->x(), graphic->y()));
        const qm::Point s =
            start->second.canvasFromGroup.apply(graphic->groupFromShapeTransform().apply(start->second.position));
        // Only the rest of the way is added: with an offset of 40 and 30 already covered, the
        // graphic moves by 10.
        graphic->fineMoveByOffset(qm::Point(d.x - (c.x - s.x), d.y - (c.y - s.y)));
    }
    QMCanvas *target = view().canvasAtPoint(now, true);
    std::vector<QMGraphic *> moving;
    for (const auto &graphic : m_selection)
        moving.push_back(graphic.get());
    // One refused symbol rules out the canvas for the whole selection; without a target the
    // release leaves the graphics where they are.
    if (target && !view().canvasAcceptsSymbolsOfGraphics(target, moving))
        target = nullptr;
    view().setTargetCanvas(target);
    m_canvas->endChanges();
    view().refresh();
}

void QMCanvasMoveSelectionGesture::didFinish()
{
    // A click that never moved: nothing to snap, lock or carry to another canvas.
    if (!m_begun) {
        m_canvas->beginChanges();
        // prepare() may have collected magnets for a first step that never came.
        m_canvas->clearStaticMagnets();
        view().setIsModifyingGraphics(false);
        view().setTargetCanvas(nullptr);
        m_canvas->endChanges();
        view().refresh();
        return;
    }
    QMCanvas *target = view().targetCanvas();
    QMDesk *desk = m_canvas->desk();
    m_canvas->beginChanges();
    if (target && target != m_canvas.get() && desk) {
        std::vector<std::shared_ptr<QMGraphic>> moved;
        // Walks the canvas's own list so that the graphics are handed over in its order and not in
        // that of the selection.
        for (const auto &graphic : m_canvas->allGraphics())
            if (std::find(m_selection.begin(), m_selection.end(), graphic) != m_selection.end())
                moved.push_back(graphic);
        desk->moveGraphics(moved, m_canvas.get(), target);
    }
    m_canvas->clearStaticMagnets();
    // Pairs with the lock in begin(), which is why a click without steps returns before this
    // point.
    m_canvas->unlockAutoresizing();
    view().setIsModifyingGraphics(false);
    // Also runs when the target is the graphics' own canvas. With no target, the desk's selected
    // canvas stays as it is.
    if (target && desk)
        desk->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(target->shared_from_this()));
    // Comes last because the move and the canvas selection above depend on the target; a later
    // gesture must not find it still set.
    view().setTargetCanvas(nullptr);
    m_canvas->endChanges();
    view().refresh();
}
