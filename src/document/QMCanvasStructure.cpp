// Structural editing of the canvas's graphic tree: grouping, ungrouping, stacking order,
// deleting and replacing. Each operation is one change batch, so observers see one record.
#include <algorithm>
#include <typeinfo>

#include "document/QMCanvas.h"
#include "document/QMUndoManager.h"
#include "graphics/QMFrame.h"

namespace {

// Null entries are left out. The pointers do not own anything, so the set they come from has to
// outlive their use.
std::vector<QMGraphic *> rawPointers(const QMCanvas::GraphicSet &graphics)
{
    std::vector<QMGraphic *> result;
    result.reserve(graphics.size());
    for (const auto &graphic : graphics)
        if (graphic)
            result.push_back(graphic.get());
    return result;
}

// Turns a raw group pointer into an owning one. The result is null for a null group and also for
// one that no shared pointer holds.
QMGroup::Ptr sharedGroup(QMGroup *group)
{
    return group ? std::static_pointer_cast<QMGroup>(group->weak_from_this().lock()) : nullptr;
}

} // namespace

QMGroup::Ptr QMCanvas::groupGraphics(const GraphicSet &graphics)
{
    if (graphics.empty())
        return nullptr;
    // The parent of an arbitrary member; members of other groups cannot join a group with
    // the others and stay where they are.
    QMGroup *parent = nullptr;
    // Looks for the first member that sits in a group; null entries and graphics without a group
    // are passed over. If that parent belongs to another canvas, nothing is grouped.
    for (const auto &graphic : graphics) {
        if (graphic && (parent = dynamic_cast<QMGroup *>(graphic->group())))
            break;
    }
    if (!parent || parent->canvas() != this)
        return nullptr;
    GraphicSet members;
    for (const auto &graphic : graphics)
        if (graphic && graphic->group() == parent)
            members.insert(graphic);

    beginChanges();
    QMGroup::Ptr group = QMGroup::groupWithCanvas(this);
    std::ptrdiff_t frameCount = 0;
    std::ptrdiff_t topmostIndex = 0;
    const Graphics &siblings = parent->shapesAndGroups();
    for (const auto &member : members) {
        if (isFrame(*member)) {
            ++frameCount;
            continue;
        }
        // Positions are taken before anything is removed, and frames are left out because they
        // live in a separate list and have no place in this one.
        const auto found = std::find(siblings.begin(), siblings.end(), member);
        if (found != siblings.end())
            topmostIndex = std::max(topmostIndex, std::ptrdiff_t(found - siblings.begin()));
    }
    // Walking the parent's lists, and not the set, preserves the stacking order inside the new
    // group. This must happen before the removal, after which the members are no longer in those
    // lists.
    Graphics groupedShapes, groupedFrames;
    for (const auto &graphic : parent->shapesAndGroups())
        if (members.contains(graphic))
            groupedShapes.push_back(graphic);
    for (const auto &frame : parent->frames())
        if (members.contains(frame))
            groupedFrames.push_back(frame);

    parent->removeGraphics(rawPointers(members));
    // The place of the topmost grouped graphic once the others are gone. Only frames give 1,
    // which a parent without shapes does not have: the index stays within the list.
    const std::ptrdiff_t index = frameCount + topmostIndex + 1 - std::ptrdiff_t(members.size());
    // With A, B, C, D and a grouping of B and D, the topmost index is 3, so 0 + 3 + 1 - 2 gives 2
    // and the result is A, C, group. A grouped frame raises both the frame count and the member
    // count and cancels out.
    const auto size = std::ptrdiff_t(parent->shapesAndGroups().size());
    // The group enters the tree while still empty and receives its members afterwards, when they
    // have already left the parent. No graphic is thus listed in two groups at once.
    parent->addShapeOrGroup(group, std::size_t(std::clamp<std::ptrdiff_t>(index, 0, size)));
    group->setShapesAndGroups(groupedShapes);
    group->setFrames(groupedFrames);
    setSelection(GraphicSet{group});
    endChanges();
    return group;
}

void QMCanvas::groupSelection()
{
    if (m_selection.empty())
        return;
    // A copy, because groupGraphics replaces the selection with the new group. The undo step is
    // named only if a group was really made.
    const GraphicSet selection = m_selection;
    if (!groupGraphics(selection))
        return;
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Group Selection"));
}

// Dissolves a group into its parent, with the children taking its place in the stacking order. The
// root group has no parent and is refused, as is a group of another canvas.
void QMCanvas::ungroupGroup(QMGroup *group)
{
    auto *parent = group ? dynamic_cast<QMGroup *>(group->group()) : nullptr;
    if (!parent || group->canvas() != this)
        return;
    const QMGroup::Ptr keep = sharedGroup(group); // alive until the end, whatever undo holds
    Graphics list = parent->shapesAndGroups();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const QMGraphic::Ptr &g) { return g.get() == group; });
    if (found == list.end())
        return;

    // All early returns lie before this call, so the batch is always closed again.
    beginChanges();
    // Inside the batch, so the anchor move is part of the same record and undo step.
    group->setAnchorWithoutMovingCanvasShapeTo(qm::Point(0, 0));
    Graphics frames = parent->frames();
    frames.insert(frames.end(), group->frames().begin(), group->frames().end());
    const Graphics children = group->shapesAndGroupsAndFrames();
    // The children are remembered now, since the group's own lists are emptied before the
    // selection is set.
    const GraphicSet selection(children.begin(), children.end());

    const auto index = found - list.begin();
    list.erase(found);
    // Read while the group is still in place in its parent. Each rectangular child is then
    // converted with this transform to the coordinates of its new parent; other graphics are not
    // converted.
    const qm::AffineTransform canvasFromGroup = group->canvasFromShapeTransform();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(it->get()))
            rectangular->changeTransformationUsingCanvasFromOldGroupTransform(canvasFromGroup, parent);
    const Graphics &shapes = group->shapesAndGroups();
    // In a parent holding A, the group and D, the group's index is 1. With the group erased, its
    // children B and C are inserted there, giving A, B, C, D.
    list.insert(list.begin() + index, shapes.begin(), shapes.end());

    // The group gives up its children before the parent takes them over, so they never belong to
    // both. The reference to its shapes must not be used after this point.
    group->setShapesAndGroups({});
    group->setFrames({});
    parent->setShapesAndGroups(list);
    parent->setFrames(frames);
    // The emptied group leaves the tree; an active group must stay inside it.
    if (m_activeGroup == group)
        setActiveGroup(parent);
    setSelection(selection);
    endChanges();
}

void QMCanvas::ungroupSelection()
{
    std::vector<QMGroup::Ptr> groups;
    // Only plain groups qualify; the exact type comparison leaves out classes derived from
    // QMGroup. They are gathered beforehand, as each ungrouping replaces the selection being read
    // here.
    for (const auto &graphic : m_selection)
        if (const auto *raw = graphic.get(); raw && typeid(*raw) == typeid(QMGroup))
            groups.push_back(std::static_pointer_cast<QMGroup>(graphic));
    if (groups.empty())
        return;
    // The outer batch joins the separate ungroupings, each of which opens one of its own, into a
    // single change.
    beginChanges();
    for (const auto &group : groups)
        ungroupGroup(group.get());
    endChanges();
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Ungroup Selection"));
}

// Shared body of the four stacking commands, which differ only in the group method passed in. The
// call goes to the root group and not to the active one, whichever group the graphics are in.
void QMCanvas::changeStackingOrder(const GraphicSet &graphics, void (QMGroup::*operation)(const std::vector<QMGraphic *> &),
                                   const QString &actionName)
{
    if (graphics.empty() || !m_rootGroup)
        return;
    beginChanges();
    (m_rootGroup.get()->*operation)(rawPointers(graphics));
    endChanges();
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(actionName);
}

void QMCanvas::bringToFront(const GraphicSet &graphics)
{
    changeStackingOrder(graphics, &QMGroup::bringToFront, QStringLiteral("Bring to Front"));
}

void QMCanvas::sendToBack(const GraphicSet &graphics)
{
    changeStackingOrder(graphics, &QMGroup::sendToBack, QStringLiteral("Send to Back"));
}

void QMCanvas::bringForward(const GraphicSet &graphics)
{
    changeStackingOrder(graphics, &QMGroup::bringForward, QStringLiteral("Bring Forward"));
}

void QMCanvas::sendBackward(const GraphicSet &graphics)
{
    changeStackingOrder(graphics, &QMGroup::sendBackward, QStringLiteral("Send Backward"));
}

void QMCanvas::deleteGraphics(const GraphicSet &graphics)
{
    if (graphics.empty() || !m_activeGroup)
        return;
    beginChanges();
    // The selection is reduced before the graphics are removed, so it does not refer to graphics
    // that have left the tree. Selected graphics that are not being deleted stay selected.
    GraphicSet remaining = m_selection;
    remaining.eraseIf([&](const QMGraphic::Ptr &g) { return graphics.contains(g); });
    setSelection(remaining);
    m_activeGroup->removeGraphics(rawPointers(graphics));
    endChanges();
    // A single graphic is mentioned by name, as in Delete Circle; the set still holds it, so the
    // name can be read after the removal.
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(graphics.size() == 1 ? QStringLiteral("Delete %1").arg((*graphics.begin())->name())
                                                 : QStringLiteral("Delete Graphics"));
}

void QMCanvas::deleteSelection()
{
    if (m_selection.empty())
        return;
    beginChanges();
    // Passes a copy because deleteGraphics changes the selection while still reading its argument.
    // The action name it sets is then replaced by the one for the selection.
    deleteGraphics(GraphicSet(m_selection));
    endChanges();
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Delete Selection"));
}

// Puts any number of shapes in the place of one, within the group that directly contains it. A
// null shape or one outside a group is ignored, and naming the undo step is left to the caller.
void QMCanvas::replaceShape(QMGraphic *shape, const Graphics &shapes)
{
    auto *group = shape ? dynamic_cast<QMGroup *>(shape->group()) : nullptr;
    if (!group)
        return;
    beginChanges();
    group->replaceShape(shape, shapes);
    endChanges();
}
