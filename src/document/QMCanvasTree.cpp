// The canvas's graphic tree: collections over it, the selection and the active group.
#include <deque>

#include "document/QMCanvas.h"
#include "document/QMUndoManager.h"
#include "graphics/QMFrame.h"
#include "graphics/QMPathGraphic.h"
#include "platform/Logger.h"

// The root's members start the queue; a group met later has its frames visited at once and its
// other members queued. With root members A and G, a root frame F, and G holding frame H and shape
// B, the visits run A, G, H, F, B. The root group itself is not visited. The visitor must not
// remove graphics, since the queue holds plain pointers.
void QMCanvas::forEachGraphic(const std::function<void(QMGraphic &)> &visit) const
{
    if (!m_rootGroup)
        return;
    // Breadth first without touching reference counts: this runs over the whole tree at the
    // end of every change batch.
    std::vector<QMGraphic *> queue;
    for (const auto &g : m_rootGroup->shapesAndGroups())
        queue.push_back(g.get());
    for (const auto &f : m_rootGroup->frames())
        queue.push_back(f.get());
    // An index rather than an iterator, because push_back inside the loop can reallocate the
    // queue; the reference below names the graphic itself, not its slot, and so survives that.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        QMGraphic &graphic = *queue[head];
        visit(graphic);
        if (QMGroup *group = graphic.asGroup()) {
            for (const auto &f : group->frames())
                visit(*f);
            for (const auto &member : group->shapesAndGroups())
                queue.push_back(member.get());
        }
    }
}

// Returns owning pointers in visiting order, so a caller may change the tree while walking the
// result. shared_from_this needs the graphics to be held by a shared_ptr already.
QMCanvas::Graphics QMCanvas::allGraphics() const
{
    Graphics result;
    forEachGraphic([&result](QMGraphic &graphic) { result.push_back(std::static_pointer_cast<QMGraphic>(graphic.shared_from_this())); });
    return result;
}

namespace {
template <class Keep>
QMCanvas::Graphics filtered(const QMCanvas::Graphics &graphics, Keep keep)
{
    QMCanvas::Graphics result;
    for (const auto &graphic : graphics)
        if (keep(*graphic))
            result.push_back(graphic);
    return result;
}

bool isGroup(const QMGraphic &g)
{
    return g.asGroup() != nullptr;
}
} // namespace

bool QMCanvas::isFrame(const QMGraphic &graphic)
{
    return const_cast<QMGraphic &>(graphic).asFrame() != nullptr;
}

QMCanvas::Graphics QMCanvas::allShapes() const
{
    return filtered(allGraphics(), [](const QMGraphic &g) { return !isGroup(g) && !isFrame(g); });
}

QMCanvas::Graphics QMCanvas::allGroups() const
{
    return filtered(allGraphics(), isGroup);
}

// Compares the exact type, so a class derived from QMFrame is left out here although isFrame may
// accept it.
QMCanvas::Graphics QMCanvas::allFrames() const
{
    return filtered(allGraphics(), [](const QMGraphic &g) { return typeid(g) == typeid(QMFrame); });
}

QMCanvas::Graphics QMCanvas::allNonHiddenShapes() const
{
    return filtered(allShapes(), [](const QMGraphic &g) { return g.isTransitivelyNonHidden(); });
}

QMCanvas::Graphics QMCanvas::allNonHiddenGraphics() const
{
    return filtered(allGraphics(), [](const QMGraphic &g) { return g.isTransitivelyNonHidden(); });
}

QMCanvas::Graphics QMCanvas::allNonHiddenGroupsAndFrames() const
{
    Graphics result = filtered(allGroups(), [](const QMGraphic &g) { return g.isTransitivelyNonHidden(); });
    const Graphics frames = allFrames();
    result.insert(result.end(), frames.begin(), frames.end());
    return result;
}

// Walks the breadth-first list from its end, so a nested text is found before one at root level:
// with root members A and G and a text B inside G, B is tried first.
QMGraphic::Ptr QMCanvas::topmostGraphicWithTextContent() const
{
    const Graphics all = allGraphics();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto *path = dynamic_cast<QMPathGraphic *>(it->get()); path && path->hasTextContent())
            return *it;
    return nullptr;
}

// ---- Selection and active group --------------------------------------------------------------

namespace {
// Equal sizes and every member of one found in the other suffice, because a set holds no member
// twice; order does not count.
bool sameMembers(const QMCanvas::GraphicSet &a, const QMCanvas::GraphicSet &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &g : a)
        if (!b.contains(g))
            return false;
    return true;
}
} // namespace

// An unchanged selection returns early and so leaves neither an undo step nor notifications.
// Undoing calls this method again, which registers the redo.
void QMCanvas::setSelection(const GraphicSet &selection)
{
    if (sameMembers(selection, m_selection))
        return;
    registerUndo(QStringLiteral("Change Selection"), [old = m_selection](QMCanvas &canvas) { canvas.setSelection(old); });
    canvasSelectionWillChangeTo(selection);
    canvasWillChangeInterface();
    m_selection = selection;
    // Taken from m_selection, which keeps the single graphic alive while this plain pointer refers
    // to it.
    m_templateGraphic = m_selection.size() == 1 ? m_selection.begin()->get() : nullptr;
    canvasDidChangeInterface();
    canvasSelectionDidChangeTo(m_selection);
}

void QMCanvas::selectGraphic(const QMGraphic::Ptr &graphic)
{
    if (!graphic) {
        setSelection(GraphicSet());
        return;
    }
    GraphicSet selection = m_selection;
    selection.insert(graphic);
    setSelection(selection);
}

void QMCanvas::setActiveGroup(QMGroup *group)
{
    if (!group) {
        qm::Logger::assertFailed(QStringLiteral("nonGroup is being set as new active group of the canvas"));
        return;
    }
    if (group == m_activeGroup || (group->isEmpty() && group != m_rootGroup.get()))
        return;
    // The group must lie in this canvas's tree, and an undo must find it alive.
    QMGroup::Ptr shared = std::static_pointer_cast<QMGroup>(group->weak_from_this().lock());
    if (!shared || (group != m_rootGroup.get() && !(m_rootGroup && m_rootGroup->isTransitiveParentGroupOf(group))))
        return;
    QMGroup::Ptr old = m_activeGroup ? std::static_pointer_cast<QMGroup>(m_activeGroup->weak_from_this().lock())
                                     : nullptr;
    registerUndo(QStringLiteral("Change Active Group"), [old](QMCanvas &canvas) {
        if (old)
            canvas.setActiveGroup(old.get());
    });
    canvasWillChangeInterface();
    canvasWillChangeStructure();
    // Groups opened merely by becoming active are closed again once the active group no longer
    // lies inside them. Say G contains H, both contracted: activating G, then H, expands both and
    // leaves both waiting; activating the root then contracts both and empties the list.
    std::vector<std::weak_ptr<QMGroup>> stillWaiting;
    for (const auto &weak : m_groupsWaitingForContraction) {
        auto waiting = weak.lock();
        if (!waiting)
            continue;
        if (waiting->isTransitiveParentGroupOf(group))
            stillWaiting.push_back(waiting);
        else
            waiting->setIsExpanded(false);
    }
    m_groupsWaitingForContraction = std::move(stillWaiting);
    m_activeGroup = group;
    // Must be read before the expansion below, else a contracted group would look as if it had
    // been open already and would stay open.
    if (!group->isExpanded() && group != m_rootGroup.get())
        m_groupsWaitingForContraction.push_back(shared);
    group->setIsExpanded(true);
    GraphicSet selection;
    const auto visible = group->visibleShapesAndGroupsAndFrames();
    if (!visible.empty())
        selection.insert(visible.front());
    setSelection(selection);
    canvasDidChangeStructure();
    canvasDidChangeInterface();
}

// Moves only graphics directly in the root group; nested members of the set are skipped.
void QMCanvas::moveGraphics(const GraphicSet &graphics, qm::Point offset)
{
    beginChanges();
    for (const auto &graphic : graphics)
        if (graphic->group() == m_rootGroup.get())
            graphic->moveByOffset(offset);
    endChanges();
}

void QMCanvas::moveGraphics(qm::Point offset)
{
    if (!m_rootGroup)
        return;
    beginChanges();
    for (const auto &graphic : m_rootGroup->shapesAndGroupsAndFrames())
        graphic->moveByOffset(offset);
    endChanges();
}

// The pointers own nothing; they hold only as long as the selection or another owner keeps the
// graphics.
std::vector<QMGraphic *> QMCanvas::selectedGraphics() const
{
    std::vector<QMGraphic *> graphics;
    graphics.reserve(m_selection.size());
    for (const auto &graphic : m_selection)
        graphics.push_back(graphic.get());
    return graphics;
}

// Nulls are skipped and duplicates merge in the set; the rest must already be owned by a
// shared_ptr.
void QMCanvas::setSelectedGraphics(const std::vector<QMGraphic *> &graphics)
{
    GraphicSet selection;
    for (QMGraphic *graphic : graphics)
        if (graphic)
            selection.insert(std::static_pointer_cast<QMGraphic>(graphic->shared_from_this()));
    setSelection(selection);
}
