// The geometric edit actions: inset, flip, sharpen, select all, align and distribute, and the
// canvas's structure commands as the menus send them. Each runs on the current canvas in one
// change batch and names its undo step after the batch has closed.
#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "document/QMCanvas.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMCodeViewInterface.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMMenuItemCanvasSize.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/MenuItem.h"

namespace {

using GraphicSet = QMDocumentChanges::Set<QMGraphic>;

// A missing sender reads as tag 0, so calling insetOrExpand without one insets, and calling flip
// without one mirrors across a vertical line.
int tagOf(qm::ActionSender *sender)
{
    return sender ? sender->tag : 0;
}

// The union of the original platform: a rectangle without area does not take part.
bool hasNoArea(const qm::Rect &r)
{
    // The sizes are tested as !(x > 0) and not as x <= 0, so a NaN width or height counts as no
    // area, just like zero and negative ones.
    return r.isNull() || !(r.size.width > 0) || !(r.size.height > 0);
}

// Two rectangles without area give a default Rect, and one with area is returned unchanged when
// the other has none. Callers can therefore start from a default Rect and fold a whole selection
// into it.
qm::Rect unionIgnoringEmpty(const qm::Rect &a, const qm::Rect &b)
{
    if (hasNoArea(a))
        return hasNoArea(b) ? qm::Rect() : b;
    if (hasNoArea(b))
        return a;
    // The far edges are compared, not the sizes: (0, 0, 10, 10) and (20, 5, 10, 10) reach to x 30
    // and y 15, which gives (0, 0, 30, 15).
    const double minX = std::min(a.origin.x, b.origin.x);
    const double minY = std::min(a.origin.y, b.origin.y);
    const double maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return qm::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Moves each side outwards by amount, so (10, 10, 20, 20) grown by 1 is (9, 9, 22, 22). A negative
// amount shrinks, and nothing stops the size from going below zero.
qm::Rect grownBy(const qm::Rect &r, double amount)
{
    return qm::Rect(r.origin.x - amount, r.origin.y - amount, r.size.width + 2 * amount, r.size.height + 2 * amount);
}

// The bounding box of the graphic's outline on the canvas; none without an outline.
std::optional<qm::Rect> outlineBoxInCanvasSpace(const QMGraphic &graphic)
{
    // A graphic of another kind has no outline here, and flip then leaves it out of the common box
    // and does not move it.
    const auto *rectangular = dynamic_cast<const QMRectangularGraphic *>(&graphic);
    if (!rectangular)
        return std::nullopt;
    const auto path = rectangular->drawingPathInShape();
    if (!path)
        return std::nullopt;
    // The path is transformed before its bounds are taken. Transforming the bounds instead would
    // give a box that is too large for a rotated graphic.
    const qm::Rect box = path->transformed(rectangular->canvasFromShapeTransform()).bounds();
    if (box.isNull())
        return std::nullopt;
    return box;
}

// Moves by an offset in canvas space. moveByOffset moves the anchor in the space of the
// graphic's group, which may be rotated or scaled (graphics of an active group).
void moveUnlessStill(QMGraphic &graphic, qm::Point offset)
{
    // A zero offset returns before moveByOffset is called, so a graphic already in place is not
    // asked to change. Distribute and align round their offsets, which makes an exact zero common.
    if (offset.x == 0 && offset.y == 0)
        return;
    if (const auto *rectangular = dynamic_cast<const QMRectangularGraphic *>(&graphic)) {
        // The offset is converted as a size because it is a distance and not a position. In a
        // group scaled by 2, a canvas offset of 10 becomes 5 in the group.
        const qm::AffineTransform groupFromCanvas = rectangular->groupFromCanvasTransform();
        // A transform without finite values would spoil the anchor, so the canvas offset is then
        // used as it is.
        if (groupFromCanvas.isFinite()) {
            const qm::Size inGroup = groupFromCanvas.applyToSize(qm::Size(offset.x, offset.y));
            offset = qm::Point(inGroup.width, inGroup.height);
        }
    }
    graphic.moveByOffset(offset);
}

} // namespace

// Each rectangle grows by 1 before the union and the result shrinks by 1 at the end, which lets
// lines without width or height count. A line (10, 10, 0, 50) becomes (9, 9, 2, 52) and comes back
// as it was. The result means something only with a selection: distribute returns early without
// one, and align then has nothing to move.
qm::Rect QMDocument::boundingRectOfSelection() const
{
    qm::Rect bounds;
    for (const auto &graphic : selectedShapesAndGroups())
        bounds = unionIgnoringEmpty(bounds, grownBy(graphic->rectInCanvasSpace(), 1));
    return grownBy(bounds, -1);
}

double QMDocument::roundedToHalf(double value)
{
    const double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction < 0.25 && std::fabs(fraction - 0.25) >= 0.001)
        return whole;
    if (fraction < 0.75 || std::fabs(fraction - 0.75) < 0.001)
        return whole + 0.5;
    return whole + 1;
}

// ---- Inset, flip, sharpen, select all -------------------------------------------------------

void QMDocument::insetOrExpand(qm::ActionSender *sender)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // Tag 0 insets by one point; any other tag passes -1, which expands.
    const double amount = tagOf(sender) == 0 ? 1.0 : -1.0;
    // Held by value, so the loop walks a fixed set whatever happens to the canvas's selection
    // while the graphics change.
    const GraphicSet selection = canvas->selection();
    // Counted before the batch opens, so that the naming call below can tell whether this batch
    // registered anything.
    const auto registered = undoManager()->registeredActionCount();
    canvas->beginChanges();
    for (const auto &graphic : selection)
        graphic->insetByAmount(amount);
    canvas->endChanges();
    const bool several = canvas->selection().size() >= 2;
    QString name;
    if (amount > 0)
        name = several ? QStringLiteral("Inset Graphics") : QStringLiteral("Inset Graphic");
    else
        name = several ? QStringLiteral("Expand Graphics") : QStringLiteral("Expand Graphic");
    undoManager()->setActionNameIfRegisteredSince(registered, name);
}

// Works in two passes: the first finds the common centre of the selection, the second flips each
// graphic on its own and then moves it to the mirrored place. Without the move each graphic would
// turn where it stands and the arrangement would not be mirrored.
void QMDocument::flip(qm::ActionSender *sender)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // Tag 0 means a vertical mirror line, so graphics travel along x; other tags mean a horizontal
    // line and travel along y.
    const bool vertical = tagOf(sender) == 0;
    const GraphicSet selection = canvas->selection();

    // Boxes grow by a point so that lines without width or height take part in the union.
    qm::Rect box;
    // The extra point is added to the size alone, so the origins stay exact and each far edge lies
    // one point too far.
    for (const auto &graphic : selection)
        if (const auto outline = outlineBoxInCanvasSpace(*graphic))
            box = unionIgnoringEmpty(box, qm::Rect(outline->origin, qm::Size(outline->size.width + 1,
                                                                                outline->size.height + 1)));
    // Takes back the extra point of the far edges. A horizontal line of length 10 went in as 11 by
    // 1 and comes out as 10 by 0.
    box.size.width -= 1;
    box.size.height -= 1;
    // With the centre on a whole or half point, twice the centre is a whole number, so mirroring
    // leaves whole coordinates whole. A centre at 50.3 becomes 50.5.
    const qm::Point centre(roundedToHalf(box.origin.x + box.size.width / 2),
                           roundedToHalf(box.origin.y + box.size.height / 2));

    const auto registered = undoManager()->registeredActionCount();
    canvas->beginChanges();
    for (const auto &graphic : selection) {
        graphic->flipVertical(vertical, !vertical);
        // Measured again after the flip, so that a shift caused by the flip itself is made good by
        // the move.
        const auto outline = outlineBoxInCanvasSpace(*graphic);
        if (!outline)
            continue;
        const qm::Point own = outline->center();
        // Moving by twice the distance puts the graphic equally far on the other side: with the
        // centre at 50 and its own at 20 the offset is 60, and it ends at 80.
        moveUnlessStill(*graphic, vertical ? qm::Point(-2 * (own.x - centre.x), 0)
                                           : qm::Point(0, -2 * (own.y - centre.y)));
    }
    canvas->endChanges();
    // Named as the menu, the toolbar's picture and vector editors name it: a mirror across a
    // vertical line turns the drawing horizontally.
    undoManager()->setActionNameIfRegisteredSince(
        registered, vertical ? QStringLiteral("Flip Horizontally") : QStringLiteral("Flip Vertically"));
}

void QMDocument::sharpen(qm::ActionSender *)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const GraphicSet selection = canvas->selection();
    // Sharp graphics change nothing: the step before keeps its name.
    const auto registered = undoManager()->registeredActionCount();
    canvas->beginChanges();
    for (const auto &graphic : selection)
        if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get()))
            rectangular->sharpen();
    canvas->endChanges();
    undoManager()->setActionNameIfRegisteredSince(registered, QStringLiteral("Sharpen"));
}

// Has two meanings. While the single selected graphic is a bezier being edited, its control points
// are selected; otherwise the visible content of the active group is.
void QMDocument::selectAll(qm::ActionSender *)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // The size test also guards front(), which needs an element.
    if (canvas->selection().size() == 1) {
        auto *bezier = dynamic_cast<QMBezier *>(canvas->selection().front().get());
        if (bezier && bezier->isBeingEdited()) {
            canvas->beginChanges();
            bezier->setSelection(bezier->controlPointGizmos());
            canvas->endChanges();
            return;
        }
    }
    const QMGroup *active = canvas->activeGroup();
    if (!active)
        return;
    // Taken from the active group and not from the whole canvas, so hidden graphics and those
    // outside the group are not added to the selection.
    const auto visible = active->visibleShapesAndGroupsAndFrames();
    canvas->beginChanges();
    canvas->setSelection(GraphicSet(visible.begin(), visible.end()));
    canvas->endChanges();
}

// ---- Distribute and align -----------------------------------------------------------------

void QMDocument::distributeHorizontally(qm::ActionSender *)
{
    distribute(true);
}

void QMDocument::distributeVertically(qm::ActionSender *)
{
    distribute(false);
}

// Orders the graphics along one axis, then lays them out from the start of their common box with
// equal gaps, using their lengths and not their centres for the spacing.
void QMDocument::distribute(bool horizontally)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const GraphicSet set = selectedShapesAndGroups();
    if (set.empty())
        return;
    auto start = [horizontally](const qm::Rect &r) { return horizontally ? r.origin.x : r.origin.y; };
    auto length = [horizontally](const qm::Rect &r) { return horizontally ? r.size.width : r.size.height; };

    // By the exact centre, stably: graphics whose centres are close keep their canvas order.
    std::vector<std::pair<double, QMGraphic::Ptr>> ordered;
    double sumOfLengths = 0;
    for (const auto &graphic : set) {
        const qm::Rect r = graphic->rectInCanvasSpace();
        double centre = start(r) + length(r) / 2;
        // NaN compares false with everything and would break the ordering that stable_sort
        // requires, so such a graphic is sorted to the front.
        if (std::isnan(centre))
            centre = -std::numeric_limits<double>::infinity();
        ordered.emplace_back(centre, graphic);
        sumOfLengths += length(r);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    const qm::Rect bounds = boundingRectOfSelection();
    const std::size_t n = ordered.size();
    // Lengths of 10, 20 and 10 in a box of 100 leave 60 for two gaps, so 30 each. The gap is
    // negative when the graphics need more room than the box has, and they then overlap evenly.
    // The test for n avoids dividing by zero for a single graphic.
    const double gap = n > 1 ? (length(bounds) - sumOfLengths) / double(n - 1) : 0;
    double cursor = start(bounds);
    const auto registered = undoManager()->registeredActionCount();
    canvas->beginChanges();
    for (const auto &[centre, graphic] : ordered) {
        // The move is rounded but the cursor is not, so rounding errors do not add up along the
        // row.
        const double offset = std::round(cursor - start(graphic->rectInCanvasSpace()));
        moveUnlessStill(*graphic, horizontally ? qm::Point(offset, 0) : qm::Point(0, offset));
        cursor += length(graphic->rectInCanvasSpace()) + gap;
    }
    canvas->endChanges();
    undoManager()->setActionNameIfRegisteredSince(registered, horizontally ? QStringLiteral("Distribute Horizontally")
                                                                           : QStringLiteral("Distribute Vertically"));
}

namespace {
// The order must match the table of names in align, which is indexed by these values. AlignRight
// has no case of its own there and is handled by the default branch.
enum AlignEdge { AlignTop, AlignCenterVertically, AlignBottom, AlignLeft, AlignCenterHorizontally, AlignRight };
} // namespace

void QMDocument::alignToTop(qm::ActionSender *)
{
    align(AlignTop);
}

void QMDocument::alignToCenterVertically(qm::ActionSender *)
{
    align(AlignCenterVertically);
}

void QMDocument::alignToBottom(qm::ActionSender *)
{
    align(AlignBottom);
}

void QMDocument::alignToLeft(qm::ActionSender *)
{
    align(AlignLeft);
}

void QMDocument::alignToCenterHorizontally(qm::ActionSender *)
{
    align(AlignCenterHorizontally);
}

void QMDocument::alignToRight(qm::ActionSender *)
{
    align(AlignRight);
}

void QMDocument::align(int edge)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // Read once before anything moves. Reading it inside the loop would shift the target as
    // graphics leave their places.
    const qm::Rect b = boundingRectOfSelection();
    const GraphicSet graphics = selectedShapesAndGroups();
    const auto registered = undoManager()->registeredActionCount();
    canvas->beginChanges();
    for (const auto &graphic : graphics) {
        const qm::Rect r = graphic->rectInCanvasSpace();
        qm::Point offset;
        switch (edge) {
        case AlignTop:
            // Top is the larger y in canvas space. With a box from 0 to 100, a graphic at 20 with
            // height 30 ends at 50 and moves up by 50.
            offset.y = std::round((b.origin.y + b.size.height) - (r.origin.y + r.size.height));
            break;
        case AlignCenterVertically:
            // Centring uses floor where the edges use round, so halves go towards the lower
            // coordinate in both directions: 2.5 becomes 2 and -2.5 becomes -3.
            offset.y = std::floor((b.origin.y + b.size.height / 2) - (r.origin.y + r.size.height / 2));
            break;
        case AlignBottom:
            offset.y = std::round(b.origin.y - r.origin.y);
            break;
        case AlignLeft:
            offset.x = std::round(b.origin.x - r.origin.x);
            break;
        case AlignCenterHorizontally:
            offset.x = std::floor((b.origin.x + b.size.width / 2) - (r.origin.x + r.size.width / 2));
            break;
        default:
            offset.x = std::round((b.origin.x + b.size.width) - (r.origin.x + r.size.width));
            break;
        }
        moveUnlessStill(*graphic, offset);
    }
    canvas->endChanges();
    // Both centre alignments share one text. The clamp below keeps the index within the six
    // entries.
    static const char *const names[] = {"Align to Top",  "Align to Center", "Align to Bottom",
                                        "Align to Left", "Align to Center", "Align to Right"};
    undoManager()->setActionNameIfRegisteredSince(registered, QString::fromLatin1(names[std::clamp(edge, 0, 5)]));
}

// ---- Canvases and structure ----------------------------------------------------------------

namespace {
// The desk an item names: a shared desk, or a plain pointer to one.
std::shared_ptr<QMDesk> deskOfItem(const qm::ActionSender &sender)
{
    // The pointer form of any_cast returns null for another type instead of throwing, so both ways
    // of storing a desk can be tried in turn.
    if (const auto *shared = std::any_cast<std::shared_ptr<QMDesk>>(&sender.representedObject))
        return *shared;
    // A plain pointer is turned into a shared owner through shared_from_this, which requires the
    // desk to be owned by a shared pointer already.
    if (const auto *plain = std::any_cast<QMDesk *>(&sender.representedObject); plain && *plain)
        return std::static_pointer_cast<QMDesk>((*plain)->shared_from_this());
    return nullptr;
}
} // namespace

void QMDocument::addNewCanvas(qm::ActionSender *sender)
{
    // A plain sender (the menu's Canvas ▸ New) asks for a canvas of the default preset.
    QMMenuItemCanvasSize plain;
    plain.canvasWidth = kDefaultNewCanvasSize;
    plain.canvasHeight = kDefaultNewCanvasSize;
    // The cast of a null sender is null too, so a missing sender also falls back to the default
    // preset.
    const auto *preset = dynamic_cast<const QMMenuItemCanvasSize *>(sender);
    if (!preset)
        preset = &plain;
    std::shared_ptr<QMDesk> desk = sender ? deskOfItem(*sender) : nullptr;
    if (!desk)
        desk = m_selectedDesk;
    // The desk that receives the canvas decides, and it must be one of ours.
    if (!desk || desk->document() != this || !desk->canUserAddOrRemoveCanvases())
        return;
    beginChanges();
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    canvas->setOriginType(1);
    const qm::Size size(preset->canvasWidth, preset->canvasHeight);
    canvas->setSize(size);
    if (preset->isIcon)
        canvas->setEnabledMagnets(1);
    // The position is looked up after setSize, because it depends on the size, and before
    // addCanvas, so the new canvas is not yet on the desk during the search.
    canvas->setPosition(preset->hasPosition ? desk->bestPositionForNewCanvasOfSizeNearToPoint(canvas->size(), preset->position)
                                            : desk->bestPositionForNewCanvasOfSize(canvas->size()));
    desk->addCanvas(canvas);
    desk->setSingleSelectedCanvas(canvas);
    endChanges();
    undoManager()->setActionName(QStringLiteral("New Canvas"));
    // Runs after the batch has closed, and only when the canvas went to the selected desk; the
    // point (0.5, 0.5) is the middle of the canvas.
    if (desk == m_selectedDesk && m_canvasView)
        m_canvasView->focusOnNormalizedPoint(qm::Point(0.5, 0.5), canvas.get(), 0.5);
}


void QMDocument::group(qm::ActionSender *)
{
    // With the focus in the code view the command is ignored and the selection on the canvas stays
    // ungrouped.
    if (m_codeViewController && m_codeViewController->isFirstResponder())
        return;
    if (const auto canvas = singleSelectedCanvas())
        canvas->groupSelection();
}

void QMDocument::ungroup(qm::ActionSender *)
{
    if (const auto canvas = singleSelectedCanvas())
        canvas->ungroupSelection();
}

void QMDocument::bringToFront(qm::ActionSender *)
{
    if (const auto canvas = singleSelectedCanvas())
        canvas->bringToFront(selectedShapesAndGroups());
}

void QMDocument::sendToBack(qm::ActionSender *)
{
    if (const auto canvas = singleSelectedCanvas())
        canvas->sendToBack(selectedShapesAndGroups());
}

void QMDocument::bringForward(qm::ActionSender *)
{
    if (const auto canvas = singleSelectedCanvas())
        canvas->bringForward(selectedShapesAndGroups());
}

void QMDocument::sendBackward(qm::ActionSender *)
{
    if (const auto canvas = singleSelectedCanvas())
        canvas->sendBackward(selectedShapesAndGroups());
}

void QMDocument::changeOrder(qm::ActionSender *sender)
{
    // The segments stand in the order front, forward, back, backward. Without a sender the value
    // is -1, which matches no case.
    switch (sender ? sender->selectedSegment : -1) {
    case 0:
        bringToFront(sender);
        break;
    case 1:
        bringForward(sender);
        break;
    case 2:
        sendToBack(sender);
        break;
    case 3:
        sendBackward(sender);
        break;
    default:
        break;
    }
}
