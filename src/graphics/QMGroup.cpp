/*
 * Holds the group node of the graphic tree: an ordered list of shapes and subgroups, a separate
 * list of frames, an optional clip taken from among them, and the opacity, blend mode and shadow
 * laid over them. A group's rectangle follows from its content, so moving or resizing a group
 * means moving or resizing its members. A change of geometry is bracketed by willChangeDimensions
 * and didChangeDimensions, which count their depth, pass the notice up through the parents, and at
 * the outermost close bring the cached extent up to date. The list setters replace whole lists,
 * register undo with the former list, and drop the caches built on the members. Anchors are put
 * right later in a separate walk, which can follow marks left on changed members. Decoding and
 * copying end in the same setters, with the clip set after the lists.
 */
#include "graphics/QMGroup.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGraphicDocument.h"
#include "foundation/BezierPathGeometry.h"
#include "library/QMLimit.h"
#include "library/QMNullItem.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KVClass.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {


// The keys whose values follow from the group's rectangle. openDimensionsChange announces them in
// this order and didChangeDimensions closes them in reverse, so the notices nest; a key added here
// takes part in both.
const QStringList &dimensionKeys()
{
    static const QStringList keys = {"displayX",      "displayY",       "hasFrame",
                                     "displayHeight", "displayWidth",   "globalRotation",
                                     "globalRotationOfGroup"};
    return keys;
}

Rect boundingBoxInGroup(const QMGraphic &child)
{
    // The box of the shape rectangle's corners in the group, as the rectangle's path gives it
    // (its close repeats the first corner), without building the path: groups measure every
    // member at each change of their content.
    if (const QMRectangularGraphic *r = const_cast<QMGraphic &>(child).asRectangularGraphic()) {
        // Standardizing first gives minX and maxX their proper order. A null rectangle has no
        // corners worth mapping, so null is handed on, and Extent::include skips it.
        const Rect s = r->rectInShapeSpace().standardized();
        if (s.isNull())
            return Rect::null();
        const AffineTransform t = r->groupFromShapeTransform();
        // The edges start crossed at infinity so that the first corner sets all four. A 10 by 20
        // rectangle at the origin turned a quarter has corners (0, 0), (0, 10), (-20, 10) and
        // (-20, 0), which gives the box x -20, y 0, 20 wide and 10 high.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        const Point corners[] = {{s.minX(), s.minY()}, {s.maxX(), s.minY()}, {s.maxX(), s.maxY()},
                                 {s.minX(), s.maxY()}, {s.minX(), s.minY()}};
        for (const Point &corner : corners) {
            const Point p = t.apply(corner);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    return child.rectInGroupSpace();
}

bool isExactlyEmptyGroup(const QMGraphic &g)
{
    // Comparing the archive name leaves out kinds of group stored under another name: those are
    // measured even when they are empty.
    const QMGroup *group = g.asGroup();
    return group && group->archiveClassName() == QLatin1String("QMGroup") && group->isEmpty();
}

// A member's box as the content rectangle unites it: grown by a point each way, so that a
// box without width or height still counts; none for an empty plain group.
Rect grownMemberBox(const QMGraphic &member)
{
    return isExactlyEmptyGroup(member) ? Rect::null() : boundingBoxInGroup(member).insetBy(-1, -1);
}

// Beyond this many members changing at once every member is measured again.
constexpr std::size_t kMostChangingMembers = 32;

} // namespace

// Key-value -----------------------------------------------------------------------------------

const KVClass &QMGroup::staticKVClass()
{
    using G = QMGroup;
    static const KVClass cls("QMGroup", &QMRectangularGraphic::staticKVClass(),
                             {
                                 kvProperty("alpha", &G::alpha, &G::setAlpha),
                                 kvProperty("blendMode", &G::blendMode, &G::setBlendMode),
                                 kvProperty("isExpanded", &G::isExpanded, &G::setIsExpanded),
                                 kvProperty("shadow", &G::shadow, &G::setShadow),
                                 kvCustom<G>(
                                     "clip", Value::Type::Object,
                                     [](const G &g) { return Value(g.m_clip); },
                                     [](G &g, const Value &v) {
                                         const auto clip = v.toObject<QMGraphic>();
                                         // setClip makes no comparison of its own: setting the
                                         // same clip again would register an undo step and make
                                         // the whole content dirty for nothing.
                                         if (clip != g.m_clip)
                                             g.setClip(clip);
                                     }),
                                 kvCustom<G>("validClips", Value::Type::List,
                                             [](const G &g) {
                                                 // This key has a getter and no setter. Its value
                                                 // changes with either member list, which is why both
                                                 // list setters announce validClips.
                                                 ValueList clips;
                                                 for (const auto &clip : g.validClips())
                                                     clips.push_back(Value(clip));
                                                 return Value(std::move(clips));
                                             }),
                             });
    return cls;
}

const KVClass &QMGroup::kvClass() const
{
    return staticKVClass();
}

void QMGroup::registerArchiveClasses()
{
    // A group's archive holds its frames, so their classes are registered together with the
    // group's.
    QMFrame::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMGroup>("QMGroup", "QMRectangularGraphic");
}

// Pure helpers --------------------------------------------------------------------------------

Rect QMGroup::boundsOfChildRects(const std::vector<Rect> &childRects)
{
    // Each rectangle is grown by a point before the union and the result shrunk again. A flat line
    // at (0, 5), 10 wide and 0 high, enters as (-1, 4), 12 by 2, and comes back out as it was.
    // With an empty list, or one of nulls alone, the answer is the zero rectangle and not null.
    Rect united = Rect::null();
    for (const Rect &r : childRects) {
        if (r.isNull())
            continue;
        united = united.unionWith(r.insetBy(-1, -1));
    }
    if (united.isNull())
        return Rect::zero();
    return united.insetBy(1, 1);
}

Point QMGroup::scalePoint(Point p, const Rect &from, const Rect &to)
{
    // Maps each axis by its share of the old length: 15 on an axis starting at 10 with length 20
    // lies a quarter along, so on an axis from 0 with length 40 it becomes 10. An axis without
    // length has no such share and would divide by zero; there the point is only shifted by the
    // difference of the origins.
    const auto axis = [](double v, double fo, double fs, double too, double ts) {
        if (std::fabs(fs) < qm::kGeometryTolerance)
            return v - fo + too;
        return (v - fo) / fs * ts + too;
    };
    return {axis(p.x, from.origin.x, from.size.width, to.origin.x, to.size.width),
            axis(p.y, from.origin.y, from.size.height, to.origin.y, to.size.height)};
}

bool QMGroup::isAffectingEntireCanvasWithBlendMode(int blendMode)
{
    // The listed values are not an unbroken run: 20, 21 and 23 lie between them and fall to the
    // default.
    switch (blendMode) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 24:
        return true;
    default:
        return false;
    }
}

Rect QMGroup::rectSnappedToWholePointChanges(const Rect &n, const Rect &r0)
{
    // Rounds the changes and not the results, so a rectangle that began off the whole points keeps
    // its fraction. From x 0.5 a proposed 3.2 is a change of 2.7, rounded to 3, which gives 3.5; a
    // width going from 10.25 to 14.1 ends at 14.25.
    return {r0.origin.x + std::round(n.origin.x - r0.origin.x), r0.origin.y + std::round(n.origin.y - r0.origin.y),
            r0.size.width + std::round(n.size.width - r0.size.width),
            r0.size.height + std::round(n.size.height - r0.size.height)};
}

// Life ----------------------------------------------------------------------------------------

QMGroup::QMGroup() : m_shadow(QMNullItem::nullItem())
{
    // Runs for each group constructed, so the installation has to bear being repeated. The shadow
    // starts as the shared null item, and setShadow also puts that item in place of a null
    // pointer.
    QMFrame::installAutoresizingRule();
}

void QMGroup::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMGraphicContainer::initWithCanvas(canvas);
    // The fields are written directly and not through the setters, so the starting state leaves no
    // undo steps behind.
    m_shapesAndGroups.clear();
    m_frames.clear();
    m_clip.reset();
    ++m_membersVersion;
    forgetMembersDrawn();
    membersDidChange();
    m_alpha = 1.0;
    m_blendMode = 0;
    m_shadow = QMNullItem::nullItem();
    m_isExpanded = true;
    // Goes to the base setter, past the group's own, which would walk the members to make them
    // dirty.
    QMRectangularGraphic::setAnchorY(0);
}

QString QMGroup::nextAvailableName()
{
    if (!canvas() || !canvas()->document())
        return QStringLiteral("Canvas Group");
    return QMGraphicContainer::nextAvailableName();
}

void QMGroup::calculateBoundaries()
{
    // The group has no outline of its own: its boundary in the canvas is an empty path, and the
    // area it draws on comes from its members or its clip.
    setBoundaryInCanvasSpace(BezierPath());
}

// Collections ---------------------------------------------------------------------------------

bool QMGroup::contains(const Graphics &list, const QMGraphic *graphic)
{
    // Compares addresses, so an equal copy of a member does not count as one.
    return std::any_of(list.begin(), list.end(), [&](const QMGraphic::Ptr &g) { return g.get() == graphic; });
}

QMGroup::Graphics QMGroup::shapesAndGroupsAndFrames() const
{
    // Answers a copy, shapes and subgroups first and frames after them. Callers loop over it while
    // they change members, which would not be sound on the live lists if a setter replaced them
    // midway.
    Graphics all = m_shapesAndGroups;
    all.insert(all.end(), m_frames.begin(), m_frames.end());
    return all;
}

std::vector<QMGroup *> QMGroup::groups() const
{
    // The pointers do not own their groups: they hold while the list keeps its members. Derived
    // kinds of group are included, since the cast accepts them.
    std::vector<QMGroup *> result;
    for (const auto &g : m_shapesAndGroups)
        if (auto *group = dynamic_cast<QMGroup *>(g.get()))
            result.push_back(group);
    return result;
}

QMGroup::Graphics QMGroup::shapes() const
{
    Graphics result;
    for (const auto &g : m_shapesAndGroups)
        if (!dynamic_cast<QMGroup *>(g.get()))
            result.push_back(g);
    return result;
}

QMGroup::Graphics QMGroup::visibleShapesAndGroups() const
{
    Graphics result;
    for (const auto &g : m_shapesAndGroups)
        if (g->isTransitivelyVisible())
            result.push_back(g);
    return result;
}

QMGroup::Graphics QMGroup::visibleShapesAndGroupsAndFrames() const
{
    Graphics result;
    for (const auto &g : shapesAndGroupsAndFrames())
        if (g->isTransitivelyVisible())
            result.push_back(g);
    return result;
}

QMGroup::Graphics QMGroup::validClips() const
{
    // Frames come first, then the shapes that are no groups. Groups are not offered as clips, in
    // keeping with initWithCoder, which refuses an archive whose clip is a group.
    Graphics result = m_frames;
    const Graphics s = shapes();
    result.insert(result.end(), s.begin(), s.end());
    return result;
}

bool QMGroup::isRootGroup() const
{
    return canvas() && static_cast<const QMGraphic *>(canvas()->rootGroup()) == this;
}

// Climbs from the graphic through its parents, so a direct member counts as well as a deep one. A
// graphic is not its own parent, and null gives false.
bool QMGroup::isTransitiveParentGroupOf(const QMGraphic *graphic) const
{
    // Bounded by the depth of the tree, which decoding and the setters keep acyclic.
    for (const QMGraphic *g = graphic; g; g = g->group())
        if (g->group() == this)
            return true;
    return false;
}

namespace {

void collectNonHidden(const QMGroup &group, std::vector<QMGraphic *> &out,
                      std::unordered_set<const QMGroup *> &entered)
{
    // Decoding keeps the tree acyclic; a group met twice is not entered again all the same.
    if (!entered.insert(&group).second)
        return;
    for (const auto &g : group.shapesAndGroups()) {
        if (!g->isVisible())
            continue;
        // A group is listed before its content. Skipping a hidden group above also leaves out what
        // lies in it, and a group with another archive name is listed without being entered.
        out.push_back(g.get());
        if (auto *sub = dynamic_cast<const QMGroup *>(g.get()); sub && sub->archiveClassName() == QLatin1String("QMGroup"))
            collectNonHidden(*sub, out, entered);
    }
    // Frames follow the shapes of their own level and are listed without asking whether they are
    // visible.
    for (const auto &f : group.frames())
        out.push_back(f.get());
}

// The distinct members of the set, or none when one is not a shape or subgroup of the list.
bool areAtEnd(const QMGroup::Graphics &list, const std::vector<QMGraphic *> &graphics, bool front)
{
    // Repeated pointers collapse in the set, so the window examined is as long as the number of
    // distinct graphics. With the list a, b, c, d, the graphics d and c are at the front: the
    // window from index 2 holds both. For b and d the same window holds one of two, so the answer
    // is false. An empty set gives true.
    const std::unordered_set<const QMGraphic *> set(graphics.begin(), graphics.end());
    // Keeps the subtraction below from wrapping around, as the sizes are unsigned, and the window
    // from reaching past the list.
    if (set.size() > list.size())
        return false;
    // Index 0 is the back of the group and the last index its front.
    const std::size_t begin = front ? list.size() - set.size() : 0;
    std::size_t found = 0;
    for (std::size_t i = begin; i < begin + set.size(); ++i)
        found += set.count(list[i].get());
    return found == set.size();
}

} // namespace

std::vector<QMGraphic *> QMGroup::allNonHiddenGraphicsRecursive() const
{
    std::vector<QMGraphic *> result;
    std::unordered_set<const QMGroup *> entered;
    collectNonHidden(*this, result, entered);
    return result;
}

bool QMGroup::hasTransitiveFrame()
{
    // Asks this group and its direct parent, and climbs no further.
    return hasFrame() || (group() && group()->hasFrame());
}

bool QMGroup::areBackmostShapesAndGroups(const std::vector<QMGraphic *> &graphics) const
{
    return areAtEnd(m_shapesAndGroups, graphics, false);
}

bool QMGroup::areFrontmostShapesAndGroups(const std::vector<QMGraphic *> &graphics) const
{
    return areAtEnd(m_shapesAndGroups, graphics, true);
}

// Membership ----------------------------------------------------------------------------------

void QMGroup::addGraphic(const QMGraphic::Ptr &graphic)
{
    if (!graphic)
        return;
    // The type decides the list: frames are kept apart from shapes and subgroups. The list is
    // copied, extended and handed to the setter, so that undo, notices and caches are dealt with
    // in one place.
    if (dynamic_cast<QMFrame *>(graphic.get())) {
        Graphics frames = m_frames;
        frames.push_back(graphic);
        setFrames(frames);
    } else {
        Graphics list = m_shapesAndGroups;
        list.push_back(graphic);
        setShapesAndGroups(list);
    }
}

void QMGroup::addGraphics(const Graphics &graphics)
{
    Graphics frames = m_frames;
    Graphics list = m_shapesAndGroups;
    for (const auto &graphic : graphics) {
        if (!graphic)
            continue;
        if (dynamic_cast<QMFrame *>(graphic.get()))
            frames.push_back(graphic);
        else
            list.push_back(graphic);
    }
    // Each list is set once for the whole batch, giving one undo step and one round of notices per
    // list however many graphics come in. A list that gained nothing is left alone.
    if (frames.size() != m_frames.size())
        setFrames(frames);
    if (list.size() != m_shapesAndGroups.size())
        setShapesAndGroups(list);
}

void QMGroup::addShapeOrGroup(const QMGraphic::Ptr &graphic, std::size_t index)
{
    if (!graphic)
        return;
    if (dynamic_cast<QMFrame *>(graphic.get()))
        Logger::assertFailed(QStringLiteral("The graphic shouldn't be a frame"));
    Graphics list = m_shapesAndGroups;
    // An index past the end is cut to the end: 9 in a list of three puts the graphic at position
    // 3, in front of the others.
    list.insert(list.begin() + std::min(index, list.size()), graphic);
    setShapesAndGroups(list);
}

void QMGroup::removeGraphics(const std::vector<QMGraphic *> &graphics)
{
    // Graphics that are not members are passed over. Those taken out lose their group and, if need
    // be, their role as clip in detachRemoved, which both setters call.
    const auto without = [&](const Graphics &list) {
        Graphics result;
        for (const auto &g : list)
            if (std::find(graphics.begin(), graphics.end(), g.get()) == graphics.end())
                result.push_back(g);
        return result;
    };
    setShapesAndGroups(without(m_shapesAndGroups));
    setFrames(without(m_frames));
}

void QMGroup::detachRemoved(const Graphics &oldList, const Graphics &newList)
{
    // Works from the two lists it is given, not from the fields. The addresses kept go into a set,
    // so that replacing a long list costs a single pass.
    std::unordered_set<const QMGraphic *> kept;
    kept.reserve(newList.size());
    for (const auto &g : newList)
        kept.insert(g.get());
    for (const auto &g : oldList) {
        if (kept.count(g.get()))
            continue;
        // A clip has to be a member, so it is given up before its graphic leaves. setClip
        // registers an undo step of its own, which lets undo bring the clip back along with the
        // member.
        if (m_clip == g)
            setClip(nullptr);
        g->setGroup(nullptr);
    }
}

void QMGroup::setShapesAndGroups(const Graphics &proposed)
{
    // A group inside itself would make every walk of the tree endless: the group itself and
    // the groups around it are refused.
    Graphics list;
    for (const auto &g : proposed) {
        const QMGroup *sub = g ? g->asGroup() : nullptr;
        if (sub && (sub == this || sub->isTransitiveParentGroupOf(this))) {
            QM_ASSERT_PARAM(!"A group cannot hold itself or a group around it");
            continue;
        }
        list.push_back(g);
    }
    const Graphics old = m_shapesAndGroups;
    // The step holds the former list by value, and its shared pointers keep removed graphics alive
    // for as long as undo may need them. Undo comes back through this setter, which registers the
    // way forward again.
    registerUndo<QMGroup>(QStringLiteral("Change Group Shapes and Subgroups"), QString(),
                          [old](QMGroup &g) { g.setShapesAndGroups(old); });
    // The notices opened from here on are closed below in exactly the opposite order, with the
    // content notice outermost. Keep the two sequences mirrored when adding one.
    if (canvas())
        canvas()->groupWillChangeContent(*this);
    willChange();
    // Opened without naming a member, this counts as a change of the whole content, so the closing
    // call measures the new list. It stands before detachRemoved so that a setClip in there only
    // nests inside it.
    willChangeDimensions();
    if (canvas())
        canvas()->willChangeVariableUsage();
    willChangeValueForKey(QStringLiteral("validClips"));
    detachRemoved(old, list);
    m_shapesAndGroups = list;
    // What was derived from the former list is given up at once, before members join and notices
    // run that could read it.
    ++m_membersVersion;
    forgetMembersDrawn();
    membersDidChange();
    // Members that stay keep their place in the canvas: only those that join change.
    Graphics joined;
    for (const auto &g : list) {
        if (!g || g->group() == this)
            continue;
        // Callers take a graphic out of its former group first.
        QM_ASSERT_PARAM(g->group() == nullptr && "Graphic is already in other group!");
        // The group is set before the canvas. The canvas is set only where it differs, because for
        // a subgroup that call goes through its whole subtree.
        g->setGroup(this);
        if (g->canvas() != canvas())
            g->setCanvas(canvas());
        joined.push_back(g);
    }
    makeDirty(std::move(joined));
    didChangeValueForKey(QStringLiteral("validClips"));
    if (canvas())
        canvas()->didChangeVariableUsage();
    didChangeDimensions();
    didChange();
    if (canvas())
        canvas()->groupDidChangeContent(*this);
}

void QMGroup::setFrames(const Graphics &list)
{
    // Compares the pointers in order, so the same frames in another order are a change, while
    // setting the list already held leaves no undo step.
    if (list == m_frames)
        return;
    const Graphics old = m_frames;
    registerUndo<QMGroup>(QStringLiteral("Change Frames"), QString(), [old](QMGroup &g) { g.setFrames(old); });
    if (canvas())
        canvas()->groupWillChangeContent(*this);
    willChange();
    willChangeValueForKey(QStringLiteral("validClips"));
    willChangeDimensions();
    if (canvas())
        canvas()->willChangeVariableUsage();
    // Runs inside the open change, since it may clear the clip. As with the shapes, this must be
    // done while the former list is still at hand.
    detachRemoved(old, list);
    m_frames = list;
    membersDidChange();
    forgetMembersDrawn();
    for (const auto &f : list) {
        if (!f)
            continue;
        f->setGroup(this);
        if (f->canvas() != canvas())
            f->setCanvas(canvas());
    }
    if (canvas())
        canvas()->didChangeVariableUsage();
    didChangeDimensions();
    didChangeValueForKey(QStringLiteral("validClips"));
    didChange();
    if (canvas())
        canvas()->groupDidChangeContent(*this);
}

void QMGroup::setClip(const QMGraphic::Ptr &clip)
{
    // Takes the clip as given: callers pass a member or null, and initWithCoder checks this for
    // archives before it calls here.
    const QMGraphic::Ptr old = m_clip;
    registerUndo<QMGroup>(QStringLiteral("Change Group Clip Shape"), QString(), [old](QMGroup &g) { g.setClip(old); });
    if (canvas())
        canvas()->groupWillChangeContent(*this);
    willChange();
    // With a clip set, measuredExtent looks at the clip alone, so setting or clearing one can
    // change the group's rectangle though no member moved.
    willChangeDimensions();
    willChangeValueForKey(QStringLiteral("clip"));
    m_clip = clip;
    ++m_membersVersion;
    forgetMembersDrawn();
    didChangeValueForKey(QStringLiteral("clip"));
    didChangeDimensions();
    didChange();
    // The clip bears on how the entire content is drawn, so members that did not change themselves
    // are reported too.
    makeAllShapesAndGroupsAndFramesDirty();
    if (canvas())
        canvas()->groupDidChangeContent(*this);
}

void QMGroup::replaceShape(QMGraphic *graphic, const Graphics &shapes)
{
    replaceShapes({{graphic, shapes}});
}

void QMGroup::replaceShapes(const Replacements &replacements)
{
    QMGraphicCanvas *c = canvas();
    // The vector keeps the order of the selection and the set tells who is still in it. Both are
    // worked out in advance, and the canvas gets the result after the members have changed.
    std::vector<QMGraphic *> selection = c ? c->selectedGraphics() : std::vector<QMGraphic *>();
    std::unordered_set<const QMGraphic *> selected(selection.begin(), selection.end());
    std::unordered_set<const QMGraphic *> members;
    members.reserve(m_shapesAndGroups.size());
    for (const auto &g : m_shapesAndGroups)
        members.insert(g.get());
    // Membership, selection and clip follow the replacements one after another.
    std::vector<const Replacements::value_type *> applied;
    bool clipGoes = false;
    for (const auto &replacement : replacements) {
        QMGraphic *graphic = replacement.first;
        // Checked against the membership as earlier replacements leave it. With a replaced by b
        // and then b by c, the second is accepted although b was no member at the start.
        if (!graphic || !members.count(graphic)) {
            Logger::assertFailed(QStringLiteral("The graphic to replace is not a member of the group"));
            continue;
        }
        applied.push_back(&replacement);
        members.erase(graphic);
        for (const auto &g : replacement.second)
            if (g)
                members.insert(g.get());
        // Remembered here because the graphic may come back through a later replacement, in which
        // case detachRemoved would not see it leave.
        clipGoes = clipGoes || m_clip.get() == graphic;
        // Shapes standing in for a selected graphic become selected in its place. insert tells
        // whether a shape is new to the set, so one that was selected already is not appended
        // twice.
        if (selected.erase(graphic))
            for (const auto &g : replacement.second)
                if (g && selected.insert(g.get()).second)
                    selection.push_back(g.get());
    }
    if (applied.empty())
        return;
    // While no replacement takes another's shapes or graphic, each graphic's place simply
    // holds its shapes and the shapes leave every other place.
    std::unordered_map<const QMGraphic *, const Graphics *> shapesOf;
    // Gathers the shapes brought in by the replacements. A shape claimed by two of them, or a
    // replaced graphic that is itself brought in, makes the outcome depend on the order. For a to
    // b and then b to c, the set holds b, which is also replaced, so the short way is ruled out.
    std::unordered_set<const QMGraphic *> moving;
    bool independent = true;
    for (const auto *replacement : applied) {
        shapesOf.emplace(replacement->first, &replacement->second);
        std::unordered_set<const QMGraphic *> own;
        for (const auto &g : replacement->second)
            if (own.insert(g.get()).second && !moving.insert(g.get()).second)
                independent = false;
    }
    for (const auto *replacement : applied)
        if (moving.count(replacement->first))
            independent = false;
    Graphics list;
    if (independent) {
        // One pass is enough here. In the list a, x, c with a replaced by c and d, the place of a
        // yields c and d, x stays, and c is skipped at its old place: the result is c, d, x.
        list.reserve(m_shapesAndGroups.size() + moving.size());
        for (const auto &g : m_shapesAndGroups) {
            auto found = shapesOf.find(g.get());
            if (found != shapesOf.end())
                list.insert(list.end(), found->second->begin(), found->second->end());
            else if (!moving.count(g.get()))
                list.push_back(g);
        }
    } else {
        // Replays the replacements in order, with a pass over the list for each. From a, x with a
        // to b and then b to c and d, the list becomes b, x and then c, d, x.
        list = m_shapesAndGroups;
        for (const auto *replacement : applied) {
            const Graphics &shapes = replacement->second;
            Graphics next;
            for (const auto &g : list) {
                if (g.get() == replacement->first)
                    next.insert(next.end(), shapes.begin(), shapes.end());
                else if (!contains(shapes, g.get()))
                    next.push_back(g);
            }
            list = std::move(next);
        }
    }
    std::vector<QMGraphic *> stillSelected;
    // Erasing while reading lets each graphic through once, in the order of the selection, and
    // drops those that were replaced.
    for (QMGraphic *g : selection)
        if (selected.erase(g))
            stillSelected.push_back(g);
    setShapesAndGroups(list);
    if (c)
        c->setSelectedGraphics(stillSelected);
    // A clip that left the list was already cleared by detachRemoved. What remains is a replaced
    // clip that is a member again through one of the replacements: it gives up its role as well.
    if (clipGoes && m_clip)
        setClip(nullptr);
}

void QMGroup::setCanvas(QMGraphicCanvas *canvas)
{
    // The group itself changes canvas before its members do, and subgroups pass the canvas on, so
    // the whole subtree ends up on the same one.
    QMGraphicContainer::setCanvas(canvas);
    for (const auto &g : shapesAndGroupsAndFrames())
        g->setCanvas(canvas);
}

// Z-order -------------------------------------------------------------------------------------

// Moves the members in set to the front or the back, keeping their order, in this group
// and every nested one.
static void moveToEnd(QMGroup &group, const std::vector<QMGraphic *> &set, bool front)
{
    const auto inSet = [&](const QMGraphic::Ptr &g) { return std::find(set.begin(), set.end(), g.get()) != set.end(); };
    QMGroup::Graphics rest, selected;
    for (const auto &g : group.shapesAndGroups())
        (inSet(g) ? selected : rest).push_back(g);
    if (!selected.empty()) {
        // Joins the two parts with the order kept inside each. From a, b, c, d, bringing a and c
        // to the front gives b, d, a, c, and sending them to the back gives a, c, b, d.
        QMGroup::Graphics &first = front ? rest : selected;
        const QMGroup::Graphics &second = front ? selected : rest;
        first.insert(first.end(), second.begin(), second.end());
        group.setShapesAndGroups(first);
    }
    // A graphic is moved within its own group and does not leave it. Groups without a member in
    // the set are not set again, so they register no undo step.
    for (QMGroup *g : group.groups())
        moveToEnd(*g, set, front);
}

void QMGroup::bringToFront(const std::vector<QMGraphic *> &set)
{
    moveToEnd(*this, set, true);
}

void QMGroup::sendToBack(const std::vector<QMGraphic *> &set)
{
    moveToEnd(*this, set, false);
}

void QMGroup::bringForward(const std::vector<QMGraphic *> &set)
{
    const auto inSet = [&](const QMGraphic::Ptr &g) { return std::find(set.begin(), set.end(), g.get()) != set.end(); };
    Graphics selected;
    for (const auto &g : m_shapesAndGroups)
        if (inSet(g))
            selected.push_back(g);
    if (!selected.empty()) {
        // The sibling directly in front of the front-most selected child.
        QMGraphic *anchor = nullptr;
        // Comes down from the front until it meets a selected member, and so ends on the one just
        // in front of it. In a, b, c, d with a and c selected the anchor is d, and the result is
        // b, d, a, c: the selected members gather in front of it.
        for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend() && !inSet(*it); ++it)
            anchor = it->get();
        Graphics result;
        for (const auto &g : m_shapesAndGroups) {
            if (inSet(g))
                continue;
            result.push_back(g);
            if (g.get() == anchor)
                result.insert(result.end(), selected.begin(), selected.end());
        }
        // No anchor means that the front-most member is itself selected. The selected members then
        // gather at the front: b and d in a, b, c, d give a, c, b, d.
        if (!anchor)
            result.insert(result.end(), selected.begin(), selected.end());
        setShapesAndGroups(result);
    }
    for (QMGroup *g : groups())
        g->bringForward(set);
}

void QMGroup::sendBackward(const std::vector<QMGraphic *> &set)
{
    const auto inSet = [&](const QMGraphic::Ptr &g) { return std::find(set.begin(), set.end(), g.get()) != set.end(); };
    Graphics selected;
    for (const auto &g : m_shapesAndGroups)
        if (inSet(g))
            selected.push_back(g);
    if (!selected.empty()) {
        // The sibling directly behind the back-most selected child.
        QMGraphic *anchor = nullptr;
        // The mirror of bringForward, coming up from the back. In a, b, c, d with b and d selected
        // the anchor is a, and the result is b, d, a, c.
        for (auto it = m_shapesAndGroups.begin(); it != m_shapesAndGroups.end() && !inSet(*it); ++it)
            anchor = it->get();
        Graphics result;
        // Reads from front to back and inserts each member at the beginning, which keeps the
        // order. The selected ones go in right after the anchor has been placed, and so end up
        // directly behind it.
        for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it) {
            if (inSet(*it))
                continue;
            result.insert(result.begin(), *it);
            if (it->get() == anchor)
                result.insert(result.begin(), selected.begin(), selected.end());
        }
        // The back-most member is itself selected, so the selected members gather at the back.
        if (!anchor)
            result.insert(result.begin(), selected.begin(), selected.end());
        setShapesAndGroups(result);
    }
    for (QMGroup *g : groups())
        g->sendBackward(set);
}

// Properties ----------------------------------------------------------------------------------

void QMGroup::setAlpha(double alpha)
{
    const double old = m_alpha;
    registerUndo<QMGroup>(QStringLiteral("Change Group Opacity"), QStringLiteral("QMGroupAlpha"),
                          [old](QMGroup &g) { g.setAlpha(old); });
    willChange();
    {
        // The inner block ends the scope, and with it the notice for the key, before the members
        // are made dirty. They are reported because they are drawn under the group's opacity.
        ChangeScope scope(this, QStringLiteral("alpha"));
        m_alpha = adjustedValueOfVariableProperty(QStringLiteral("alpha"), m_alpha, alpha);
    }
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

void QMGroup::setShadow(const QMLibraryItemPtr &shadow)
{
    const QMLibraryItemPtr old = m_shadow;
    registerUndo<QMGroup>(QStringLiteral("Change Group Shadow"), QString(), [old](QMGroup &g) { g.setShadow(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("shadow"));
        // Keeps the field from becoming null: no shadow is represented by the null item.
        m_shadow = shadow ? shadow : QMLibraryItemPtr(QMNullItem::nullItem());
    }
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

void QMGroup::setBlendMode(int blendMode)
{
    const int old = m_blendMode;
    registerUndo<QMGroup>(QStringLiteral("Change Group Blend Mode"), QString(),
                          [old](QMGroup &g) { g.setBlendMode(old); });
    // Opens a change of dimensions and not a plain change, so the notice also reaches the parent
    // groups. The members are made dirty while it is still open.
    willChangeDimensions();
    {
        ChangeScope scope(this, QStringLiteral("blendMode"));
        m_blendMode = blendMode;
    }
    makeAllShapesAndGroupsAndFramesDirty();
    didChangeDimensions();
}

void QMGroup::setIsHidden(bool hidden)
{
    // The outer pair keeps the group's change open around both the base setter and the walk over
    // the members.
    willChange();
    QMGraphicContainer::setIsHidden(hidden);
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

void QMGroup::setVisibilityMode(int mode)
{
    willChange();
    QMGraphicContainer::setVisibilityMode(mode);
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

bool QMGroup::isSimpleGroup() const
{
    // The root group counts as simple whatever its properties say. For others a stored opacity of
    // 1 is not enough, since a variable may supply another value later. A blend mode on a direct
    // subgroup also rules it out.
    if (isRootGroup())
        return true;
    if (std::fabs(m_alpha - 1) >= qm::kGeometryTolerance || m_blendMode != 0 || (m_shadow && !m_shadow->isNull())
        || hasVariableValueForProperty(QStringLiteral("alpha")) || m_clip)
        return false;
    for (QMGroup *g : groups())
        if (g->blendMode() != 0)
            return false;
    return true;
}

namespace {
// Beyond this many changed members the next renderer asks every member anyway.
constexpr std::size_t kMaxReusedRendererChanges = 32;
} // namespace

void QMGroup::keepDroppedRenderer(std::shared_ptr<QMGraphicRenderer> renderer)
{
    // The list of changed members belongs to the renderer kept here, so it starts anew with each
    // one: it names those that changed since that renderer was dropped.
    m_rendererReuse.previous = std::move(renderer);
    m_rendererReuse.changedMembers.clear();
}

void QMGroup::memberRendererDidChange(QMGraphic &member)
{
    // The cache is invalidated in every case; the steps after it matter only while a former
    // renderer is held for reuse.
    invalidateRendererCache();
    if (!m_rendererReuse.previous)
        return;
    auto &changed = m_rendererReuse.changedMembers;
    // A member reports each of its setters in turn.
    if (std::find(changed.begin(), changed.end(), &member) != changed.end())
        return;
    if (changed.size() >= kMaxReusedRendererChanges) {
        // Gives up the former renderer along with the list. Later reports then return at the check
        // above until another renderer is kept.
        m_rendererReuse = RendererReuse();
        return;
    }
    changed.push_back(&member);
}

// Geometry ------------------------------------------------------------------------------------

void QMGroup::Extent::include(const Rect &r)
{
    if (r.isNull())
        return;
    // Edges only move outwards here. An extent cannot shrink by taking in a box, which is why
    // updateBoundsAfterChange has to detect members that move inwards.
    x0 = std::min(x0, r.minX());
    y0 = std::min(y0, r.minY());
    x1 = std::max(x1, r.maxX());
    y1 = std::max(y1, r.maxY());
}

Rect QMGroup::Extent::bounds() const
{
    // Written as a negation so that an edge that is not a number also ends here. Otherwise the
    // point by which members were grown is taken off again: a member without size at (5, 5) spans
    // 4 to 6 and yields (5, 5) with zero size.
    if (!(x0 <= x1 && y0 <= y1))
        return Rect::zero();
    return Rect(x0, y0, x1 - x0, y1 - y0).insetBy(1, 1);
}

QMGroup::Extent QMGroup::measuredExtent() const
{
    Extent extent;
    // A clip alone decides the extent: members reaching beyond it do not widen the group.
    if (m_clip) {
        extent.include(boundingBoxInGroup(*m_clip).insetBy(-1, -1));
        return extent;
    }
    for (const auto *members : {&m_shapesAndGroups, &m_frames})
        for (const auto &g : *members)
            if (g)
                extent.include(grownMemberBox(*g));
    return extent;
}

Rect QMGroup::bounds() const
{
    // Measures anew at each call and leaves the cache alone, which costs a pass over the members.
    // cachedBounds is the cheaper way outside an open change.
    return measuredExtent().bounds();
}

Rect QMGroup::cachedBounds() const
{
    if (!m_extentIsStale)
        return m_bounds;
    // Measured while a change is open, the members may be half changed: only a measure taken
    // between changes is kept.
    const Extent extent = measuredExtent();
    if (m_dimensionsChangeDepth > 0)
        return extent.bounds();
    m_extent = extent;
    m_bounds = extent.bounds();
    m_extentIsStale = false;
    return m_bounds;
}

Rect QMGroup::currentBounds() const
{
    // While a change with noted members is open the cache still describes the state before it, so
    // the members are measured as they stand. In the other cases the cache will do.
    const bool pending = m_dimensionsChangeDepth > 0 && (m_wholeChange || !m_changingMembers.empty());
    return pending ? bounds() : cachedBounds();
}

void QMGroup::willChangeDimensions()
{
    openDimensionsChange(nullptr);
}

void QMGroup::willChangeDimensionsOfMember(const QMGraphic &member)
{
    openDimensionsChange(&member);
}

void QMGroup::openDimensionsChange(const QMGraphic *member)
{
    // Only the outermost call sends notices; inner ones count the depth and note their member. The
    // running count of inner changes lets walkAnchors find out whether anything opened one while
    // it worked.
    if (++m_dimensionsChangeDepth != 1) {
        ++m_nestedDimensionChanges;
        noteChangingMember(member);
        return;
    }
    m_changingMembers.clear();
    m_wholeChange = false;
    // Has to run before the member changes, because its former box is measured here and compared
    // with the new one when the change closes.
    noteChangingMember(member);
    willChange();
    willChangeInterface();
    // The parent opens a change of its own, with this group as the changing member, and so on up
    // to the root. didChangeDimensions closes it through group() again, so the parent must be the
    // same at both ends.
    if (auto *parent = group())
        parent->willChangeDimensionsOfMember(*this);
    for (const QString &key : dimensionKeys())
        willChangeValueForKey(key);
}

void QMGroup::noteChangingMember(const QMGraphic *member)
{
    if (m_wholeChange)
        return;
    // A single member's box can be compared before and after only if it is a direct member and no
    // clip decides the extent. Otherwise, or with too many members noted, the whole content is
    // measured when the change closes.
    const bool alone = member && member->group() == this && !m_clip;
    if (!alone || m_changingMembers.size() >= kMostChangingMembers) {
        m_wholeChange = true;
        m_changingMembers.clear();
        return;
    }
    // The first box noted is the one the cached extent was built from. A second report within the
    // same change must not replace it with a box from halfway.
    for (const ChangingMember &changing : m_changingMembers)
        if (changing.member == member)
            return;
    m_changingMembers.push_back({member, grownMemberBox(*member)});
}

void QMGroup::updateBoundsAfterChange()
{
    // Takes the notes and empties the field in one step, so that they do not carry over into the
    // next change.
    const std::vector<ChangingMember> changing = std::exchange(m_changingMembers, {});
    // A whole change is measured at once. Short of that, a stale extent is left for cachedBounds
    // to measure when someone asks.
    if (std::exchange(m_wholeChange, false)) {
        m_extent = measuredExtent();
        m_bounds = m_extent.bounds();
        m_extentIsStale = false;
        return;
    }
    if (m_extentIsStale)
        return;
    Extent extent = m_extent;
    for (const ChangingMember &c : changing) {
        const Rect now = grownMemberBox(*c.member);
        // Take members at x 0 to 10 and 5 to 20, an extent of -1 to 21 with the grown point. If
        // the second ends at 15 instead, it held the right edge and no longer covers its old box,
        // so the extent is stale. If it ends at 30, it covers the old box and the edge simply
        // moves to 31. Edges are compared exactly because they are copied from the boxes. A box
        // that was null held no edge.
        if (!c.box.isNull()) {
            // A member that bounded the content and moved in leaves the next one unknown.
            const bool on = c.box.minX() == extent.x0 || c.box.minY() == extent.y0 || c.box.maxX() == extent.x1
                            || c.box.maxY() == extent.y1;
            const bool stays = !now.isNull() && now.minX() <= c.box.minX() && now.minY() <= c.box.minY()
                               && now.maxX() >= c.box.maxX() && now.maxY() >= c.box.maxY();
            if (on && !stays) {
                m_extentIsStale = true;
                return;
            }
        }
        extent.include(now);
    }
    m_extent = extent;
    m_bounds = extent.bounds();
}

void QMGroup::didChangeDimensions()
{
    // A call without an open change is ignored, and inner calls only count the depth down. The
    // rest runs once, at the outermost close.
    if (m_dimensionsChangeDepth <= 0 || --m_dimensionsChangeDepth != 0)
        return;
    // The flag comes from walkAnchors, holds for this one close, and is taken back while it is
    // read. The notes are then dropped without measuring.
    if (!std::exchange(m_boundsStayThisChange, false)) {
        updateBoundsAfterChange();
    } else {
        m_changingMembers.clear();
        m_wholeChange = false;
    }
    const QStringList &keys = dimensionKeys();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        didChangeValueForKey(*it);
    if (auto *parent = group()) {
        // A changed rectangle may leave the anchor away from its default place, so it is marked
        // for the next anchor walk. The parent is told after the group's own bounds are up to
        // date, since it measures this group as a member.
        setHasDirtyAnchor(true);
        parent->didChangeDimensions();
    }
    didChangeInterface();
    didChange();
}

void QMGroup::makeAllShapesAndGroupsAndFramesDirty()
{
    makeDirty(shapesAndGroupsAndFrames());
}

void QMGroup::makeDirty(Graphics work)
{
    // Only groups can lead back into the tree: the walk remembers those alone.
    std::unordered_set<const QMGraphic *> visitedGroups{this};
    // A work list takes the place of recursion, so deep trees need no deep call stack. Entries
    // must not be null. The shared pointer moved out of the list keeps the graphic alive while its
    // notices run.
    while (!work.empty()) {
        QMGraphic::Ptr g = std::move(work.back());
        work.pop_back();
        QMGroup *group = g->asGroup();
        if (group && !visitedGroups.insert(group).second)
            continue;
        // Nothing changes between the two calls: the pair merely reports the graphic as changed to
        // those who watch it.
        g->willChange();
        g->didChange();
        if (group) {
            const Graphics children = group->shapesAndGroupsAndFrames();
            work.insert(work.end(), children.begin(), children.end());
        }
    }
}

bool QMGroup::hasTransitiveDirtyAnchor() const
{
    // Asks the members in turn, through all subgroups, and stops at the first dirty anchor.
    // hasMarkedDirtyAnchor below is the cheaper question, as it follows the marks.
    if (hasDirtyAnchor())
        return true;
    for (const auto &f : m_frames)
        if (auto *r = f->asRectangularGraphic(); r && r->hasDirtyAnchor())
            return true;
    for (const auto &g : m_shapesAndGroups) {
        if (const QMGroup *group = g->asGroup()) {
            if (group->hasTransitiveDirtyAnchor())
                return true;
        } else if (auto *r = g->asRectangularGraphic(); r && r->hasDirtyAnchor()) {
            return true;
        }
    }
    return false;
}

void QMGroup::updateDirtyAnchors()
{
    // Visits each member, whatever its marks say.
    walkAnchors(false);
}

namespace {
// A marked graphic that is no group has its anchor dirty only if it says so; a group, if one of
// its marked graphics has (a group that took new members asks every one).
bool hasMarkedDirtyAnchor(QMGraphic &graphic)
{
    if (const QMGroup *group = graphic.asGroup()) {
        if (group->anchorWalkMarks() & QMGraphic::kAnchorWalkAllMembers)
            return group->hasTransitiveDirtyAnchor();
        if (group->hasDirtyAnchor())
            return true;
        // A listed member may have lost its marks or moved to another group since it was listed,
        // so both are asked again here.
        for (QMGraphic *g : group->markedMembers())
            if (g->anchorWalkMarks() && g->group() == group && hasMarkedDirtyAnchor(*g))
                return true;
        return false;
    }
    const QMRectangularGraphic *r = graphic.asRectangularGraphic();
    return r && r->hasDirtyAnchor();
}
} // namespace

void QMGroup::updateMarkedAnchors()
{
    // Marks are enough unless the group took in new members: those may carry dirty anchors without
    // being marked, and then the walk covers every member.
    walkAnchors(!(anchorWalkMarks() & kAnchorWalkAllMembers));
}

void QMGroup::walkAnchors(bool markedOnly)
{
    // Has to be asked before the marks are taken in the next step, because the marked form of the
    // question reads them.
    const bool dirty = markedOnly ? hasMarkedDirtyAnchor(*this) : hasTransitiveDirtyAnchor();
    takeAnchorWalkMarks();
    // Members marked from here on are listed for the next walk.
    const std::vector<QMGraphic *> marked = takeMarkedMembers();
    // Only a walk that opens the outermost change may later declare the bounds unchanged. Inside
    // another change that claim would also cover what the outer one did.
    const bool opensChange = dirty && m_dimensionsChangeDepth == 0;
    const std::int64_t nestedBefore = m_nestedDimensionChanges;
    if (dirty)
        willChangeDimensions();
    // The group's own anchor comes first. Putting it right moves the members, whose own anchors
    // are looked at afterwards.
    if (hasDirtyAnchor())
        updateAnchorToDefaultPosition();
    Graphics members;
    // One marked member is walked alone; several, in the members' order, which finding them
    // in the list would cost as much as reading every member's marks.
    QMGraphic *only = nullptr;
    std::size_t markedCount = 0;
    if (markedOnly)
        for (QMGraphic *g : marked)
            if (g->anchorWalkMarks() && g->group() == this && g != only) {
                // The comparison with the last one found skips immediate repeats only. Marks
                // listed as a, b, a count as three, which does no harm: more than one leads to a
                // pass over the lists, where each member turns up once.
                only = g;
                ++markedCount;
            }
    if (!markedOnly)
        members = shapesAndGroupsAndFrames();
    else if (markedCount == 1)
        members.push_back(std::static_pointer_cast<QMGraphic>(only->shared_from_this()));
    else if (markedCount > 1)
        for (const auto *list : {&m_shapesAndGroups, &m_frames})
            for (const auto &g : *list)
                if (g && g->anchorWalkMarks())
                    members.push_back(g);
    // The list holds shared pointers, so a member stays alive while it is visited. A marked walk
    // goes on by marks in subgroups, and a graphic without an anchor just has its marks taken so
    // that they do not linger.
    for (const auto &g : members) {
        if (QMGroup *group = markedOnly ? g->asGroup() : nullptr)
            group->updateMarkedAnchors();
        else if (auto *r = g->asRectangularGraphic())
            r->updateDirtyAnchors();
        else
            g->takeAnchorWalkMarks();
    }
    // Anchors that were all in place moved nothing: the members measure as before.
    if (opensChange && m_nestedDimensionChanges == nestedBefore)
        m_boundsStayThisChange = true;
    if (dirty)
        didChangeDimensions();
    updateAnchorVariableOffsets();
    validateFlexibility();
    // Must come after didChangeDimensions, which marks the anchor of a group with a parent as
    // dirty again. Cleared earlier, the group would stay dirty after each walk.
    setHasDirtyAnchor(false);
}

namespace {
// Ties the two canvas calls to a block, so that the mode ends however the block is left. Without a
// canvas it does nothing, and copying is ruled out because a copy would end the mode a second
// time.
struct MovesInPlace {
    explicit MovesInPlace(QMGraphicCanvas *canvas) : canvas(canvas)
    {
        if (canvas)
            canvas->beginMovesInPlace();
    }
    ~MovesInPlace()
    {
        if (canvas)
            canvas->endMovesInPlace();
    }
    MovesInPlace(const MovesInPlace &) = delete;
    MovesInPlace &operator=(const MovesInPlace &) = delete;
    QMGraphicCanvas *canvas;
};
} // namespace

void QMGroup::updateAnchorToDefaultPosition()
{
    if (isRootGroup())
        return;
    // walkAnchors calls this within an open change, when the cache may lag behind the members;
    // currentBounds takes that into account.
    const Rect b = currentBounds();
    double ox = b.origin.x, oy = b.origin.y;
    // On a flipped canvas the default corner lies at the far end of the content's height.
    if (isFlippedCanvas())
        oy += height();
    if (!shouldMoveAnchorToDefaultPosition())
        return;
    // Turns the offset into the parent's space, where the anchor is kept. With content starting at
    // (30, 40) and no rotation, the members move by (-30, -40) and the anchor by (30, 40). At a
    // scale of 2 the anchor has to move by (60, 80) for the drawing to stay in place.
    const Size d = groupFromShapeTransform().applyToSize({ox, oy});
    {
        // The anchor moves back what the members move: the canvas shows them where they were.
        const MovesInPlace inPlace(canvas());
        moveRelativeToAnchorByOffset({-ox, -oy});
    }
    // The base setters are called because the group's own would report every member as changed,
    // though none has moved on the canvas.
    QMRectangularGraphic::setAnchorX(anchorX() + d.width);
    QMRectangularGraphic::setAnchorY(anchorY() + d.height);
}

void QMGroup::moveRelativeToAnchorByOffset(Point offset)
{
    ChangeBatch batch(this);
    // Opened around the loop so that the members' own reports nest inside it: the group's bounds
    // are worked out once and not for each member.
    willChangeDimensions();
    for (const auto &g : shapesAndGroupsAndFrames())
        g->moveByOffset(offset);
    didChangeDimensions();
}

void QMGroup::setX(double v)
{
    // The group's position follows from its content, so the difference is given to the members:
    // from x 10 to 25, each moves by 15 and the anchor stays.
    moveRelativeToAnchorByOffset({v - x(), 0});
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setY(double v)
{
    moveRelativeToAnchorByOffset({0, v - y()});
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setAnchorX(double v)
{
    // An anchor left where it was moves no member: a walk over them all would only report
    // changes that did not happen.
    if (v == anchorX())
        return;
    QMGraphicContainer::setAnchorX(v);
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setAnchorY(double v)
{
    // An anchor left where it was moves no member: a walk over them all would only report
    // changes that did not happen.
    if (v == anchorY())
        return;
    QMGraphicContainer::setAnchorY(v);
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setRotation(double v)
{
    QMGraphicContainer::setRotation(v);
    // The members' places on the canvas follow from this group's transform, so they are reported
    // as changed though their own values are the same. The scale setters do this too.
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setScaleX(double v)
{
    QMGraphicContainer::setScaleX(v);
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setScaleY(double v)
{
    QMGraphicContainer::setScaleY(v);
    makeAllShapesAndGroupsAndFramesDirty();
}

void QMGroup::setXYWidthHeight(double px, double py, double w, double h, int anchorHandling,
                               const QMGraphicContext &context)
{
    // Goes back to the anchor recorded in the context before anything else. Repeated calls with
    // the same context then do not add up their anchor shifts.
    const Point a = context.anchorPoint();
    QMRectangularGraphic::setAnchorX(a.x);
    QMRectangularGraphic::setAnchorY(a.y);
    const Rect r0 = context.shapeRect();
    const Size m = minimalValidSizeByInvalidatingForProposedRect({px + a.x, py + a.y, w, h});
    // A group that was already smaller than its minimal size is not forced to grow: with a minimum
    // of 50 and a starting width of 30, the limit is 30.
    const double minW = std::min(m.width, r0.size.width);
    const double minH = std::min(m.height, r0.size.height);
    const Rect ar = autoresizingRectInShape();
    double W = std::max(minW, w);
    double H = std::max(minH, h);
    // When the limit widens the proposal, the edge that was not moved has to hold. With the group
    // at 0 to 100, its left edge brought to 90 and a minimum of 40, the right edge still matches,
    // so x goes from 90 to 60 and the group spans 60 to 100. If the right edge moved instead, x
    // stays.
    const double x1 = std::fabs(ar.maxX() - (px + w)) < qm::kGeometryTolerance ? px - (W - w) : px;
    const double y1 = std::fabs(ar.maxY() - (py + h)) < qm::kGeometryTolerance ? py - (H - h) : py;

    double x = px, y = py;
    // Makes up for what the group's transform has changed since the context was recorded: the
    // distance between where the starting origin lay on the canvas and where it lies now is
    // brought into shape space and added.
    if (!context.isAutoresizing) {
        const Point then = QMGraphicContext::map(context.canvasFromShapeTransform, r0.origin);
        const Point now = canvasFromShapeTransform().apply(r0.origin);
        const Size d = shapeFromCanvasTransform().applyToSize({then.x - now.x, then.y - now.y});
        x = x1 + d.width;
        y = y1 + d.height;
    }

    // With the size unchanged this is a plain move, and no member needs resizing. Depending on the
    // handling, either the anchor takes the members along or the members move against a resting
    // anchor.
    if (std::fabs(W - r0.size.width) < qm::kGeometryTolerance && std::fabs(H - r0.size.height) < qm::kGeometryTolerance) {
        if (anchorHandling == QMAnchorHandlingMoveWithShape) {
            // Two points are mapped and subtracted, which cancels the translation and leaves the
            // bare offset, first on the canvas and then in the parent's space.
            const Point c0 = QMGraphicContext::map(context.canvasFromShapeTransform, {0, 0});
            const Point c1 = QMGraphicContext::map(context.canvasFromShapeTransform, {x - r0.origin.x, y - r0.origin.y});
            const Size s = QMGraphicContext::mapSize(context.groupFromCanvasTransform, {c1.x - c0.x, c1.y - c0.y});
            QMRectangularGraphic::setAnchorX(a.x + s.width);
            QMRectangularGraphic::setAnchorY(a.y + s.height);
            // The members moved on the canvas with the anchor: they are drawn elsewhere now.
            makeAllShapesAndGroupsAndFramesDirty();
        } else {
            moveRelativeToAnchorByOffset({x - this->x(), y - this->y()});
        }
        return;
    }

    Rect n(x, y, W, H);
    bool snapped = false;
    // Read before the loop and kept, because the group's rectangle changes with each member
    // resized. All members must be scaled from the same starting rectangle.
    const Rect from = autoresizingRectInShape();
    willChangeDimensions();
    for (const auto &child : shapesAndGroupsAndFrames()) {
        if (!child->dependsOnFrame(this))
            continue;
        auto *c = dynamic_cast<QMRectangularGraphic *>(child.get());
        // A rotated or scaled member cannot simply be fitted into the new rectangle along the
        // group's axes. Its corners are taken to the group's space, scaled there, and taken back
        // to give the member a rectangle in its own space.
        if (c && c->isLocallyTransformed() && c->lockedAutoresizingContext()) {
            const QMGraphicContext &cc = *c->lockedAutoresizingContext();
            const Rect r = c->autoresizingRectInShape();
            // Both directions use the transforms recorded in the contexts and not the live ones,
            // which shift while members are being resized.
            const auto toGroup = [&](Point p) {
                return QMGraphicContext::map(context.shapeFromCanvasTransform,
                                             QMGraphicContext::map(cc.canvasFromShapeTransform, p));
            };
            const auto back = [&](Point p) {
                return QMGraphicContext::map(cc.shapeFromCanvasTransform,
                                             QMGraphicContext::map(context.canvasFromShapeTransform, p));
            };
            const Point p1 = back(scalePoint(toGroup({r.minX(), r.minY()}), from, n));
            const Point p2 = back(scalePoint(toGroup({r.maxX(), r.maxY()}), from, n));
            c->setXYWidthHeight(p1.x, p1.y, p2.x - p1.x, p2.y - p1.y, QMAnchorHandlingProportional, cc);
        } else {
            // Snapping happens once, at the first member that is resized directly, and n stays
            // snapped for the members after it.
            if (!snapped) {
                n = rectSnappedToWholePointChanges(n, r0);
                snapped = true;
            }
            child->resizeWithFrame(this, from, n);
        }
    }
    didChangeDimensions();
}

void QMGroup::smartResizeToRect(const Rect &r)
{
    ChangeBatch batch(this);
    QMGraphicCanvas *c = canvas();
    // The lock has to be in place before the context is read and the members are resized, since
    // transformed members are handled through their locked contexts. Without a canvas the group
    // locks itself and its members.
    if (c)
        c->lockAutoresizing();
    else
        lockAutoresizing();
    const QMGraphicContext context = lockedAutoresizingContext() ? *lockedAutoresizingContext() : autoresizingContext();
    setXYWidthHeight(r.origin.x, r.origin.y, r.size.width, r.size.height, QMAnchorHandlingKeep, context);
    if (c)
        c->unlockAutoresizing();
    else
        unlockAutoresizing();
}

void QMGroup::forceZeroOriginIfGroupDoesNotNeedTransformation()
{
    if (isRootGroup())
        return;
    // Afterwards the content starts at the anchor, while the drawing on the canvas stays where it
    // was. The root group is left alone.
    setAnchorWithoutMovingCanvasShapeTo(groupFromShapeTransform().apply(cachedBounds().origin));
}

void QMGroup::flipVertical(bool vertical, bool horizontal)
{
    ChangeBatch batch(this);
    QMGraphicCanvas *c = canvas();
    if (c)
        c->lockAutoresizing();
    // Taken once, before the first member flips, so that all members are mirrored about the same
    // line.
    const Point center = bounds().center();
    for (const auto &g : visibleShapesAndGroupsAndFrames()) {
        g->flipVertical(vertical, horizontal);
        auto *r = dynamic_cast<QMRectangularGraphic *>(g.get());
        if (!r)
            continue;
        // The member has flipped by itself and now goes to the mirrored place. With the group's
        // center at x 50 and the member's at 20, it moves by 60 to 80. The vertical flag mirrors
        // along x and the horizontal one along y.
        const Point k = r->groupFromShapeTransform().apply(r->rectInShapeSpace().center());
        r->moveByOffset({vertical ? 2 * (center.x - k.x) : 0, horizontal ? 2 * (center.y - k.y) : 0});
    }
    QMGraphicContainer::flipVertical(vertical, horizontal);
    if (c)
        c->unlockAutoresizing();
}

void QMGroup::recursiveFlipDefaultAnchors()
{
    // The direction read here is the one whose default anchors are to be given up. Anchors found
    // on that direction's default corner move to the opposite one, and anchors placed elsewhere
    // stay. On an unflipped canvas a child at y 0 with height 20 gets its anchor at its y 20
    // corner.
    const bool flipped = isFlippedCanvas();
    for (const auto &g : shapesAndGroupsAndFrames()) {
        auto *c = dynamic_cast<QMRectangularGraphic *>(g.get());
        if (!c)
            continue;
        if (flipped && std::fabs(c->x()) < qm::kGeometryTolerance && std::fabs(c->y() + c->height()) < qm::kGeometryTolerance)
            c->setAnchorWithoutMovingCanvasShapeTo(c->groupFromShapeTransform().apply({c->x(), c->y()}));
        else if (!flipped && std::fabs(c->x()) < qm::kGeometryTolerance && std::fabs(c->y()) < qm::kGeometryTolerance)
            c->setAnchorWithoutMovingCanvasShapeTo(c->groupFromShapeTransform().apply({c->x(), c->y() + c->height()}));
        if (auto *group = dynamic_cast<QMGroup *>(c))
            group->recursiveFlipDefaultAnchors();
    }
}

Size QMGroup::minimalValidSizeByInvalidatingForProposedRect(const Rect &rect)
{
    // Members that do not depend on this group's frame put no limit on its size. Those that need a
    // transformation are left out too, as their extent does not run along the group's axes.
    std::vector<QMGraphic *> content;
    for (const auto &g : shapesAndGroupsAndFrames()) {
        auto *r = dynamic_cast<QMRectangularGraphic *>(g.get());
        if (g->dependsOnFrame(this) && !(r && r->needsTransformation()))
            content.push_back(g.get());
    }
    return QMFrame::minimalValidSizeOfFrame(this, autoresizingRectInShape(), rect, content);
}

bool QMGroup::needsTransformation() const
{
    if (isLocallyTransformed())
        return true;
    // Code generation asks for every graphic's group: the keys are made once.
    static const QString keys[] = {QStringLiteral("displayRotation"), QStringLiteral("displayScaleX"),
                                   QStringLiteral("displayScaleY"), QStringLiteral("displayAnchorX"),
                                   QStringLiteral("displayAnchorY")};
    // A transform supplied by a variable counts even if the present value is neutral, since the
    // value may change later.
    for (const QString &key : keys)
        if (hasVariableValueForProperty(key))
            return true;
    return false;
}

bool QMGroup::containsTransformedGraphic() const
{
    // Subgroups are searched even if they are not transformed themselves, and the search ends at
    // the first match.
    for (const auto &g : m_shapesAndGroups) {
        if (auto *r = dynamic_cast<QMRectangularGraphic *>(g.get()); r && r->isLocallyTransformed())
            return true;
        if (auto *group = dynamic_cast<QMGroup *>(g.get()); group && group->containsTransformedGraphic())
            return true;
    }
    return false;
}

std::optional<BezierPath> QMGroup::drawingPathInShape() const
{
    if (auto *clip = dynamic_cast<QMRectangularGraphic *>(m_clip.get())) {
        // The clip's path is in the clip's own space. Its parent is this group, so the transform
        // to its group brings the path into this group's shape space. A clip without a path gives
        // no path and does not fall back to the rectangle.
        if (auto path = clip->drawingPathInShape())
            return path->transformed(clip->groupFromShapeTransform());
        return std::nullopt;
    }
    return BezierPath::rect(rectInShapeSpace());
}

Rect QMGroup::calculateDrawingRectInCanvasSpace() const
{
    // No finite rectangle covers such a mode, so the members are not measured at all.
    if (isAffectingEntireCanvasWithBlendMode())
        return Rect::infinite();
    Rect r;
    // A rectangular clip stands for the whole content, so its own drawing rectangle is enough and
    // the union of the members is left untouched.
    if (auto *clip = dynamic_cast<QMRectangularGraphic *>(m_clip.get())) {
        r = BezierPath::rect(clip->drawingRectInShapeSpace()).transformed(clip->canvasFromShapeTransform()).bounds();
    } else {
        // Each member's rectangle grown by a point, so that one without width or height still
        // counts; the edges are kept as they are, so that a member's can be told from them.
        Extent united;
        if (m_membersDrawnKnown) {
            // Extends the earlier union by the listed members alone. This is sound because
            // memberDrawingRectWillChange lists only members that held no edge: without them the
            // union would have been the same.
            united = m_membersDrawn;
            for (QMRectangularGraphic *c : m_membersDrawnChanged)
                if (!isExactlyEmptyGroup(*c))
                    united.include(c->drawingRectInCanvasSpace().insetBy(-1, -1));
        } else {
            // Read where the members are kept: on a large group a copy of the list costs more
            // than the union.
            for (const auto *members : {&m_shapesAndGroups, &m_frames})
                for (const auto &g : *members)
                    if (g && !isExactlyEmptyGroup(*g))
                        if (QMRectangularGraphic *c = g->asRectangularGraphic())
                            united.include(c->drawingRectInCanvasSpace().insetBy(-1, -1));
        }
        // Kept before the shadow is added, so that a change of shadow does not affect it, and
        // still grown by the point that bounds takes off.
        m_membersDrawn = united;
        m_membersDrawnKnown = true;
        m_membersDrawnChanged.clear();
        r = united.bounds();
    }
    return drawingRectWithShadow(r);
}

void QMGroup::memberDrawingRectWillChange(QMRectangularGraphic &member, const std::optional<Rect> &before)
{
    // Without a known union there is nothing to keep up to date: the next calculation reads the
    // members anyway.
    if (!m_membersDrawnKnown)
        return;
    // Already to be measured again, whatever it drew meanwhile.
    if (std::find(m_membersDrawnChanged.begin(), m_membersDrawnChanged.end(), &member) != m_membersDrawnChanged.end())
        return;
    // One that drew on an edge may have held it out: only every member tells where it is now.
    bool inside = before.has_value() && m_membersDrawnChanged.size() < kMostChangingMembers;
    if (inside && !before->isNull()) {
        const Rect grown = before->insetBy(-1, -1);
        const Extent &all = m_membersDrawn;
        // The comparison is strict because a member touching an edge may be the only one holding
        // it out. In a union from 0 to 100, a grown rectangle from 10 to 40 is merely listed,
        // while one from 0 to 40 has the whole union forgotten.
        inside = grown.minX() > all.x0 && grown.minY() > all.y0 && grown.maxX() < all.x1 && grown.maxY() < all.y1;
    }
    if (inside)
        m_membersDrawnChanged.push_back(&member);
    else
        forgetMembersDrawn();
}

void QMGroup::forgetMembersDrawn() const
{
    // The list holds plain pointers, so it is emptied together with the flag. The list setters
    // call this, which keeps members that left from being read later.
    m_membersDrawnKnown = false;
    m_membersDrawnChanged.clear();
}

// Tree-wide notices ---------------------------------------------------------------------------

void QMGroup::lockAutoresizing()
{
    // The group locks before its members and unlocks after them, so its own lock encloses theirs.
    lockOwnAutoresizing();
    for (const auto &g : shapesAndGroupsAndFrames())
        g->lockAutoresizing();
}

void QMGroup::unlockAutoresizing()
{
    for (const auto &g : shapesAndGroupsAndFrames())
        g->unlockAutoresizing();
    unlockOwnAutoresizing();
}

void QMGroup::documentDidChangeCodeGenSetting()
{
    for (const auto &g : shapesAndGroupsAndFrames())
        g->documentDidChangeCodeGenSetting();
}

void QMGroup::beginFlipnessChange()
{
    QMGraphicContainer::beginFlipnessChange();
    for (const auto &g : shapesAndGroupsAndFrames())
        g->beginFlipnessChange();
}

void QMGroup::endFlipnessChange()
{
    // The reverse of the beginning: members finish first and the group last.
    for (const auto &g : shapesAndGroupsAndFrames())
        g->endFlipnessChange();
    QMGraphicContainer::endFlipnessChange();
}

void QMGroup::libraryDidChangeValuesOfItems(const QMLibraryItemSet &items)
{
    QMGraphicContainer::libraryDidChangeValuesOfItems(items);
    for (const auto &g : shapesAndGroupsAndFrames())
        g->libraryDidChangeValuesOfItems(items);
}

void QMGroup::libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    QMGraphicContainer::libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    for (const auto &g : shapesAndGroupsAndFrames())
        g->libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
}

std::vector<QMGraphic *> QMGroup::orderedFrames() const
{
    std::vector<QMGraphic *> frames;
    for (const auto &f : m_frames)
        frames.push_back(f.get());
    return framesOrderedByArea(frames, [](QMGraphic *f) { return rectArea(f->rectInShapeSpace()); });
}

int QMGroup::calculatedFrameCompatibility()
{
    // The root group asks this after every change: every member is counted once, then only
    // those whose answer was dropped since.
    FrameCompatibilityCounts &counts = m_frameCompatibilityCounts;
    // Adds a member to the counts with 1 or takes it out with -1. It uses the answer stored on the
    // member when it was counted, so the same amount is taken out that was put in. A 2 enters
    // neither count.
    const auto count = [&counts](QMGraphic &member, int sign) {
        const std::int8_t c = member.frameCompatibilityCountedByGroup();
        counts.none += sign * (c == 0);
        counts.anchorOnly += sign * (c == 1);
    };
    if (!counts.counted) {
        // A full count reads each member, so members waiting to be counted again are already
        // covered by it.
        m_frameCompatibilityRecounts.clear();
        for (const auto *list : {&m_shapesAndGroups, &m_frames})
            for (const auto &g : *list) {
                g->setFrameCompatibilityCountedByGroup(std::int8_t(std::min(g->frameCompatibility(), 2)));
                count(*g, 1);
            }
        counts.counted = true;
    }
    // Made again as they are read; one listed twice is counted out and in again.
    for (QMGraphic *g : std::exchange(m_frameCompatibilityRecounts, {})) {
        // A member that has moved to another group, or whose stored answer is negative and so was
        // not counted, must not be taken out of the counts.
        if (g->group() != this || g->frameCompatibilityCountedByGroup() < 0)
            continue;
        count(*g, -1);
        g->setFrameCompatibilityCountedByGroup(std::int8_t(std::min(g->frameCompatibility(), 2)));
        count(*g, 1);
    }
    // The weakest answer wins. One member at 0 makes the group 0; members at 2, 2 and 1 with the
    // group's own answer at 2 give 1. The group's own answer is only worked out if no member is at
    // 0.
    if (counts.none > 0)
        return 0;
    const int own = QMGraphicContainer::calculatedFrameCompatibility();
    if (own == 0)
        return 0;
    return (own == 1 || counts.anchorOnly > 0) ? 1 : 2;
}

QMGraphic::Limits QMGroup::propertyLimits() const
{
    Limits limits = QMGraphicContainer::propertyLimits();
    // The same range to which initWithCoder clamps the stored opacity.
    limits[QStringLiteral("alpha")] = QMLimit::limitWithMinMax(0, 1);
    return limits;
}

const QMGraphicAttributeTable &QMGroup::classAttributes() const
{
    static const QMGraphicAttributeTable table(
        QMGraphicContainer::classAttributes(),
        {"displayWidth", "displayHeight", "displayX", "displayY", "displayFrameSize", "displayFrame", "position"},
        {QMGraphicAttribute::graphicAttributeWithName(QStringLiteral("alpha"), QStringLiteral("Alpha"), 2),
         QMGraphicAttribute::graphicAttributeWithName(QStringLiteral("shadow"), QStringLiteral("Shadow"), 7)});
    return table;
}

// Archive -------------------------------------------------------------------------------------

void QMGroup::encodeWithCoder(KeyedArchiver &coder)
{
    QMGraphicContainer::encodeWithCoder(coder);
    // The names and types written here have to match those read in initWithCoder. Opacity is
    // narrowed to single precision, so 0.1 comes back as about 0.1000000015.
    coder.encodeFloat(float(m_alpha), QStringLiteral("alpha"));
    coder.encodeInt32(m_blendMode, QStringLiteral("blendMode"));
    coder.encodeObject(ArchiveValue(m_shadow), QStringLiteral("shadow"));
    coder.encodeBool(m_isExpanded, QStringLiteral("isExpanded"));
    coder.encodeObject(ArchiveValue::arrayOf(m_shapesAndGroups), QStringLiteral("shapesAndGroups"));
    coder.encodeObject(ArchiveValue::arrayOf(m_frames), QStringLiteral("frames"));
    // Written as an object in its own right though it is also in one of the lists. On reading it
    // must come back as the same object, since initWithCoder looks for it among the children by
    // address.
    coder.encodeObject(ArchiveValue(m_clip), QStringLiteral("clip"));
}

void QMGroup::libraryItemsForDirectCopy(QMLibraryItemSet &items) const
{
    // Names the shadow in advance, so that it is among the items when copyStateFrom asks the
    // copier for its counterpart.
    if (m_shadow)
        items.insert(m_shadow);
}

QMGraphic::Ptr QMGroup::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMGroup>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMGroup::copyStateFrom(const QMGroup &other, QMGraphicCopier &copier)
{
    QMGraphicContainer::copyStateFrom(other, copier);
    // The archive keeps alpha in single precision.
    setAlpha(double(float(other.m_alpha)));
    setBlendMode(other.m_blendMode);
    setShadow(copier.item(other.m_shadow));
    setIsExpanded(other.m_isExpanded);
    Graphics shapesAndGroups;
    shapesAndGroups.reserve(other.m_shapesAndGroups.size());
    // A member for which the copier gives nothing is left out, so the copy may have fewer members
    // than the original.
    for (const auto &member : other.m_shapesAndGroups)
        if (auto copied = copier.copyOf(*member))
            shapesAndGroups.push_back(std::move(copied));
    Graphics frames;
    for (const auto &frame : other.m_frames)
        if (auto copied = copier.copyOf(*frame))
            frames.push_back(std::move(copied));
    setShapesAndGroups(shapesAndGroups);
    setFrames(frames);
    // Comes after both lists, as the copy's clip has to be one of its own members and not one of
    // the original's.
    if (other.m_clip)
        setClip(copier.copied(other.m_clip.get()));
}

void QMGroup::initWithCoder(KeyedUnarchiver &coder)
{
    QMGraphicContainer::initWithCoder(coder);
    const double alpha = coder.decodeFloat(QStringLiteral("alpha"));
    // A value that is not finite becomes 1, since clamp would let one that is not a number
    // through. Others are brought into range: 7 gives 1 and -0.5 gives 0.
    setAlpha(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0);
    setBlendMode(coder.decodeInt32(QStringLiteral("blendMode")));
    setShadow(coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("shadow")));
    setIsExpanded(coder.decodeBool(QStringLiteral("isExpanded")));

    const Graphics shapesAndGroups = coder.decodeArrayOfObjectsOfClass<QMGraphic>(QStringLiteral("shapesAndGroups"));
    const std::vector<std::shared_ptr<QMFrame>> frames =
        coder.decodeArrayOfObjectsOfClass<QMFrame>(QStringLiteral("frames"));
    const QMGraphic::Ptr clip = coder.decodeObjectOfClass<QMGraphic>(QStringLiteral("clip"));

    // A graphic has one place in the tree: a child listed twice, or already in another
    // group, is a damaged document. (Cycles cannot decode: an object never owns itself.)
    std::unordered_set<const QMGraphic *> seen;
    // The set is shared by both lists, so a graphic listed once among the shapes and once among
    // the frames is refused as well.
    const auto check = [&](const QMGraphic::Ptr &g) {
        if (!g)
            throw ArchiveError(QStringLiteral("A group lists a missing graphic"));
        if (!seen.insert(g.get()).second || (g->group() && g->group() != this))
            throw ArchiveError(QStringLiteral("Graphic is already in other group!"));
    };
    for (const auto &g : shapesAndGroups) {
        check(g);
        if (dynamic_cast<QMFrame *>(g.get()))
            throw ArchiveError(QStringLiteral("A frame is listed among a group's shapes"));
    }
    Graphics frameGraphics;
    for (const auto &f : frames) {
        check(f);
        frameGraphics.push_back(f);
    }
    // The checks all come before the list setters, so an archive refused here has not yet given
    // any graphic this group as its parent.
    if (clip && !contains(shapesAndGroups, clip.get()) && !contains(frameGraphics, clip.get()))
        throw ArchiveError(QStringLiteral("A group's clip is none of its children"));
    if (clip && dynamic_cast<QMGroup *>(clip.get()))
        throw ArchiveError(QStringLiteral("A group's clip is a group"));

    // The lists are set before the clip, which refers to one of their members.
    setShapesAndGroups(shapesAndGroups);
    setFrames(frameGraphics);
    setClip(clip);
}

void QMGroup::migrateFromVersion(int version)
{
    // Members migrate first because the group's rectangle, read below, is measured from them.
    for (const auto &g : shapesAndGroupsAndFrames())
        g->migrateFromVersion(version);
    // The group's own rule replaces the rectangular graphic's: its rectangle is its content.
    QMGraphic::migrateFromVersion(version);
    if (version > 199 || isRootGroup())
        return;
    // Read before anything moves. For content starting at (30, 40) on an unflipped canvas, the
    // anchor moves by (30, 40) and the members by (-30, -40), which puts the content's origin on
    // the anchor. On a flipped canvas the height is added to y, the same corner
    // updateAnchorToDefaultPosition uses.
    double dx = x(), dy = y();
    if (isFlippedCanvas())
        dy += height();
    QMRectangularGraphic::setAnchorX(anchorX() + dx);
    QMRectangularGraphic::setAnchorY(anchorY() + dy);
    moveRelativeToAnchorByOffset({-dx, -dy});
}
