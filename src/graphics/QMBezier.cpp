/*
 * Implements the editable path graphic: a QMPath in shape space with line style codes, point data
 * keyed by point identifier, and an editing state made on demand. Moving, flipping, selecting and
 * splitting work on a copy of the path and end in setPath, which registers undo, swaps the path,
 * refreshes the frame, drops cached handles and prunes point data between its change notices. The
 * point selection is held by the path, so selecting takes the same route. Drawing derives the
 * outline and stroke rectangle from the path and the codes. Archiving stores path, styles and
 * point data, and reading restores them through the setters.
 */
#include "graphics/QMBezier.h"

#include <cmath>

#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// Has no content of its own: a marker is recognised by which object it is.
class BindingMarker : public Object {};

// Line style codes from outside outside their platform range read as the defaults.
std::int64_t sanitizedCode(std::int64_t code, std::int64_t max)
{
    // With max 2, code 2 stays 2, while 3 and -1 both become 0.
    return code >= 0 && code <= max ? code : 0;
}

} // namespace

const KVClass &QMBezier::staticKVClass()
{
    // Built once, on the first call. Values written through displayWidth and displayHeight pass
    // validateWidth or validateHeight before they reach the setter; a direct call of the setter
    // skips that step here.
    static const KVClass cls(
        "QMBezier", &QMPathGraphic::staticKVClass(),
        {
            kvProperty("miterLimit", &QMBezier::miterLimit, &QMBezier::setMiterLimit),
            kvProperty("lineCapStyle", &QMBezier::lineCapStyle, &QMBezier::setLineCapStyle),
            kvProperty("lineJoinStyle", &QMBezier::lineJoinStyle, &QMBezier::setLineJoinStyle),
            kvProperty("windingRule", &QMBezier::windingRule, &QMBezier::setWindingRule),
            kvProperty("isBeingEdited", &QMBezier::isBeingEdited, &QMBezier::setIsBeingEdited),
            kvProperty("wantsExtension", &QMBezier::wantsExtension, &QMBezier::setWantsExtension),
            kvCustom<QMBezier>(
                "displayWidth", Value::Type::Double, [](const QMBezier &b) { return Value(b.displayWidth()); },
                [](QMBezier &b, const Value &v) { b.setDisplayWidth(b.validateWidth(v.toDouble())); }, {"width"}),
            kvCustom<QMBezier>(
                "displayHeight", Value::Type::Double, [](const QMBezier &b) { return Value(b.displayHeight()); },
                [](QMBezier &b, const Value &v) { b.setDisplayHeight(b.validateHeight(v.toDouble())); },
                {"height"}),
        });
    return cls;
}

const KVClass &QMBezier::kvClass() const
{
    return staticKVClass();
}

void QMBezier::registerArchiveClasses()
{
    // The base class, the path and the point data are registered along with this class because a
    // bezier's archive contains them.
    QMPathGraphic::registerArchiveClasses();
    QMPath::registerArchiveClasses();
    QMBezierPathPointData::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMBezier>("QMBezier", "QMPathGraphic");
}

Value QMBezier::noSelectionMarker()
{
    // Lives as long as the program, so repeated calls return the same object and can be compared
    // by identity. multipleValuesMarker has a static of its own and therefore a different object.
    static const auto marker = std::make_shared<BindingMarker>();
    return Value(std::static_pointer_cast<Object>(marker));
}

Value QMBezier::multipleValuesMarker()
{
    static const auto marker = std::make_shared<BindingMarker>();
    return Value(std::static_pointer_cast<Object>(marker));
}

bool QMBezier::isNoSelectionMarker(const Value &value)
{
    // The type is tested first, so numbers, strings and the like are turned down before toObject()
    // is called.
    return value.type() == Value::Type::Object && value.toObject() == noSelectionMarker().toObject();
}

bool QMBezier::isMultipleValuesMarker(const Value &value)
{
    return value.type() == Value::Type::Object && value.toObject() == multipleValuesMarker().toObject();
}

// The path is dereferenced without a check in most methods, so it starts as an empty path, and
// setPath replaces null with one.
QMBezier::QMBezier() : m_path(QMPath::path()) {}

void QMBezier::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMPathGraphic::initWithCanvas(canvas);
    QMLibrary *lib = library();
    // Without a library, or with one that has no null item, the shared QMNullItem stands for "no
    // fill". The stroke below falls back to the same item when there is no black.
    QMLibraryItemPtr none = lib && lib->nullItem() ? QMLibraryItemPtr(lib->nullItem()) : QMNullItem::nullItem();
    setFill(none);
    setStrokeColor(lib && lib->blackColor() ? lib->blackColor() : none);
    // A new path has no selected points: what clearing the selection would add is this.
    setPath(QMPath::path());
    setStaticMagnetsForEditing({});
    setMiterLimit(10);
    setLineCapStyle(0);
    setLineJoinStyle(0);
    // Without an editing state the flag already reads as its default, so none is created just to
    // clear it.
    if (m_editing)
        m_editing->wantsExtension = false;
    setWindingRule(0);
    setPathPointData({});
}

QString QMBezier::defaultName() const
{
    return QStringLiteral("Bezier");
}

namespace {

QMBezier::Ptr bezierWithPath(const BezierPath &bezierPath, QMGraphicCanvas *canvas, bool inCanvasSpace)
{
    auto path = QMPath::pathFromBezierPath(bezierPath);
    // A path without elements gives no graphic, so callers of both factory methods must expect
    // null.
    if (!path || path->isEmpty())
        return nullptr;
    QMBezier::Ptr bezier = QMBezier::bezierWithCanvas(canvas);
    // Points are stored relative to the anchor. With the anchor at (100, 50), a canvas point (120,
    // 60) becomes (20, 10). A shape space path is already relative and is left as it is.
    if (inCanvasSpace)
        path->moveByOffset({-bezier->anchorX(), -bezier->anchorY()});
    bezier->setPath(path);
    bezier->setLineCapStyle(std::int64_t(bezierPath.lineCap()));
    bezier->setWindingRule(std::int64_t(bezierPath.windingRule()));
    return bezier;
}

} // namespace

QMBezier::Ptr QMBezier::bezierWithBezierPath(const BezierPath &bezierPath, QMGraphicCanvas *canvas)
{
    return bezierWithPath(bezierPath, canvas, true);
}

QMBezier::Ptr QMBezier::bezierWithShapeSpacePath(const BezierPath &bezierPath, QMGraphicCanvas *canvas)
{
    return bezierWithPath(bezierPath, canvas, false);
}

bool QMBezier::wantsInspectorForProtocol(const QString &protocol) const
{
    // The two protocols exclude each other: the position section belongs to a bezier at rest, the
    // control point section to one being edited with at least one point selected.
    if (protocol == QLatin1String("QMBezierPositionProtocol"))
        return !m_isBeingEdited;
    if (protocol == QLatin1String("QMControlPointProtocol"))
        return m_isBeingEdited && !selection().empty();
    return QMPathGraphic::wantsInspectorForProtocol(protocol);
}

bool QMBezier::isStraightTwoPointLine() const
{
    return m_path->isStraightTwoPointLine();
}

// Outline and rectangles ---------------------------------------------------------------------

std::optional<BezierPath> QMBezier::drawingPathInShape() const
{
    // Style is applied to a fresh outline on each call. Values equal to the defaults (limit 10,
    // codes 0) are not set, so the outline keeps what bezierPath() gave it.
    BezierPath p = m_path->bezierPath();
    if (m_miterLimit != 10)
        p.setMiterLimit(m_miterLimit);
    // The setter stores the code as given, so it is brought into range here, before the cast to
    // the enum: a stored 7 draws as cap 0.
    if (m_lineCapStyle != 0)
        p.setLineCap(LineCap(sanitizedCode(m_lineCapStyle, 2)));
    if (m_lineJoinStyle != 0)
        p.setLineJoin(LineJoin(sanitizedCode(m_lineJoinStyle, 2)));
    // Code 1 means even-odd; every other value, including one out of range, draws as non-zero.
    p.setWindingRule(m_windingRule == 1 ? WindingRule::EvenOdd : WindingRule::NonZero);
    return p;
}

Rect QMBezier::drawingRectInShapeSpace() const
{
    // The previewed extension can reach outside the outline, so its bounds are added while there
    // is one.
    const Rect r = rectInShapeSpace();
    const std::optional<BezierPath> proposed = proposedPath();
    return proposed && !proposed->isEmpty() ? r.unionWith(proposed->bounds()) : r;
}

Rect QMBezier::calculateDrawingRectForStrokeInCanvasSpace() const
{
    Rect r = QMPathGraphic::calculateDrawingRectForStrokeInCanvasSpace();
    // Join code 0 is the miter join. Other joins have no spikes that reach past the base rectangle
    // by the miter limit.
    if (m_lineJoinStyle != 0)
        return r;
    // The miter limit bounds the miter length relative to the stroke width, and half of that
    // length lies on the outer side. Width 2 and limit 10 give 10 units on each side.
    double grow = strokeWidth() * m_miterLimit * 0.5;
    // An infinite or overflowing width would make the rectangle useless, so the base rectangle is
    // returned.
    if (!std::isfinite(grow))
        return r;
    return r.insetBy(-grow, -grow);
}

// Moving and flipping ------------------------------------------------------------------------

void QMBezier::moveByOffset(Point offset)
{
    // Goes straight to QMRectangularGraphic, past QMPathGraphic, and changes no points here;
    // moveRelativeToAnchorByOffset is the one that shifts the path itself.
    QMRectangularGraphic::moveByOffset(offset);
}

void QMBezier::moveRelativeToAnchorByOffset(Point offset)
{
    ChangeBatch batch(this);
    // The undo step registered by setPath holds the old path object itself. Moving m_path in place
    // would alter what undo restores, so a copy is changed and handed over.
    PathPtr copy = m_path->copy();
    copy->moveByOffset(offset);
    setPath(copy);
}

void QMBezier::flipVertical(bool vertical, bool horizontal)
{
    ChangeBatch batch(this);
    // The flag names the mirror axis: a vertical flip negates x, a horizontal one negates y, and
    // both together amount to a half turn.
    double sx = vertical ? -1 : 1;
    double sy = horizontal ? -1 : 1;
    // About the centre of the outline the arranging commands measure: frame() holds the control
    // points and pads a line without width or height, and a mirror about another centre would
    // shift the graphic at every flip.
    const Point c = m_path->bezierPath().bounds().center();
    // Moving the centre to the origin, scaling and moving back must stay in this order. With the
    // centre at x = 10, a point at 4 goes to -6, then 6, and ends at 16.
    PathPtr copy = m_path->copy();
    copy->moveByOffset({-c.x, -c.y});
    copy->scaleX(sx, sy);
    copy->moveByOffset(c);
    setPath(copy);
    QMPathGraphic::flipVertical(vertical, horizontal);
}

// Path and line style ------------------------------------------------------------------------

void QMBezier::setPath(PathPtr path)
{
    if (!path)
        path = QMPath::path();
    // Shares the old path with the undo step instead of copying it, so a path once handed to this
    // method must not be edited in place afterwards.
    PathPtr old = m_path;
    registerUndo<QMBezier>(QStringLiteral("Change Path"), QStringLiteral("QMBezierPath"),
                           [old](QMBezier &b) { b.setPath(old); });
    static const QStringList keys = {"x",           "y",           "displayX",       "displayY",
                                     "displayWidth", "displayHeight", "displayAnchorX", "displayAnchorY"};
    ChangeBatch batch(this);
    willChange();
    QMGraphicContainer *container = group();
    {
        ChangeScope scope(this, keys);
        // The container is told before the frame changes and again after the new path and point
        // data are in place, so its two calls bracket the whole change.
        if (container)
            container->willChangeDimensionsOfMember(*this);
        // Must come before the swap: the selection is read from m_path, and this call records
        // whether the old one was empty.
        willChangeSelection();
        setHasDirtyAnchor(true);
        m_path = path;
        // The cached handles were computed from the old path; controlPointGizmos() rebuilds them
        // from the new one when asked.
        dropControlPointGizmos();
        m_frame = m_path->bounds();
        // Data of points the path no longer holds (deleted, or renumbered by a rebuilt path)
        // goes; undo brings it back together with the path that held them.
        PathPointData pruned = prunedPathPointData(pathPointData(), m_path.get());
        // Equal sizes count as nothing pruned, which spares an undo step and a store for ordinary
        // path changes.
        if (pruned.size() != pathPointData().size()) {
            if (UndoManager *manager = undoManager()) {
                // The undo step holds a shared pointer, which keeps the bezier alive as long as
                // the step exists. When no shared pointer is to be had, no step is registered, but
                // the data is pruned all the same.
                auto self = std::static_pointer_cast<QMBezier>(sharedGraphic());
                // Copied before the store below replaces the map that pathPointData() refers to.
                PathPointData kept = pathPointData();
                if (self)
                    manager->registerUndo(this, [self, kept]() { self->storePathPointData(kept); });
            }
            storePathPointData(std::move(pruned));
        }
        // While the canvas is flipping, the point data is left as it stands and is not recomputed
        // from the mirrored path.
        if (!(canvas() && canvas()->isFlippingInProgress()))
            updatePathPointDataForCurrentPath();
        didChangeSelection();
        if (container)
            container->didChangeDimensions();
    }
    didChange();
    // The insertion place was found on the old path and says nothing about the new one.
    if (m_editing)
        m_editing->insertionIsPossible = false;
}

const QMBezier::PathPointData &QMBezier::pathPointData() const
{
    // Beziers without point data share this one empty map, so callers can search and iterate
    // without a null check and without an allocation.
    static const PathPointData none;
    return m_pathPointData ? *m_pathPointData : none;
}

const QMBezier::EditingState &QMBezier::editing() const
{
    // Reading through this gives the defaults and creates nothing. Use editingState() only where
    // something is to be written.
    static const EditingState none;
    return m_editing ? *m_editing : none;
}

QMBezier::EditingState &QMBezier::editingState() const
{
    // Works from const methods too, as the handle cache is filled during reads. A reference
    // obtained from editing() before this call may still be the shared default and would not show
    // what is written here.
    if (!m_editing)
        m_editing = std::make_unique<EditingState>();
    return *m_editing;
}

const QMBezier::ControlPoints &QMBezier::controlPointGizmos() const
{
    // Computed on the first request and kept until setPath drops it. The separate flag tells a
    // path without handles from a list that was not computed yet.
    if (!editing().hasControlPointGizmos) {
        editingState().controlPointGizmos = m_path->controlPoints();
        editingState().hasControlPointGizmos = true;
    }
    return editing().controlPointGizmos;
}

void QMBezier::dropControlPointGizmos()
{
    if (m_editing) {
        m_editing->controlPointGizmos = ControlPoints();
        m_editing->hasControlPointGizmos = false;
    }
}

void QMBezier::setMiterLimit(double miterLimit)
{
    willChange();
    // Undo runs the same setter with the old value, so the undo itself registers the step that
    // redoes the change. The other style setters follow this pattern.
    double old = m_miterLimit;
    registerUndo<QMBezier>(QStringLiteral("Change Miter Limit"), QStringLiteral("QMMiterLimit"),
                           [old](QMBezier &b) { b.setMiterLimit(old); });
    {
        ChangeScope scope(this, QStringLiteral("miterLimit"));
        // Nothing from outside may make the stroke rectangle infinite.
        m_miterLimit = std::isfinite(miterLimit) ? miterLimit : 10;
    }
    didChange();
}

void QMBezier::setLineCapStyle(std::int64_t style)
{
    willChange();
    std::int64_t old = m_lineCapStyle;
    registerUndo<QMBezier>(QStringLiteral("Change Line Cap Style"), {},
                           [old](QMBezier &b) { b.setLineCapStyle(old); });
    {
        ChangeScope scope(this, QStringLiteral("lineCapStyle"));
        // Stored unchecked, also when out of range; drawingPathInShape reads codes outside 0 to 2
        // as 0. Code from an archive is checked before it gets here.
        m_lineCapStyle = style;
    }
    didChange();
}

void QMBezier::setLineJoinStyle(std::int64_t style)
{
    willChange();
    std::int64_t old = m_lineJoinStyle;
    registerUndo<QMBezier>(QStringLiteral("Change Line Join Style"), {},
                           [old](QMBezier &b) { b.setLineJoinStyle(old); });
    {
        ChangeScope scope(this, QStringLiteral("lineJoinStyle"));
        // Besides the drawn join, this code decides whether the stroke rectangle is grown by the
        // miter limit.
        m_lineJoinStyle = style;
    }
    didChange();
}

void QMBezier::setWindingRule(std::int64_t rule)
{
    willChange();
    std::int64_t old = m_windingRule;
    registerUndo<QMBezier>(QStringLiteral("Change Winding Rule"), {}, [old](QMBezier &b) { b.setWindingRule(old); });
    {
        ChangeScope scope(this, QStringLiteral("windingRule"));
        m_windingRule = rule;
    }
    didChange();
}

// Editing state ------------------------------------------------------------------------------

void QMBezier::setIsBeingEdited(bool editing)
{
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isBeingEdited"));
        m_isBeingEdited = editing;
    }
    // Starting to edit collects the magnets; ending it stops the path extension, so no preview
    // remains when editing starts again.
    if (editing)
        updateStaticMagnetsForEditing();
    else
        if (m_editing)
            m_editing->wantsExtension = false;
    didChange();
}

void QMBezier::setStaticMagnetsForEditing(MagnetList magnets)
{
    // A bezier without editing state already has an empty list, so clearing it needs no
    // allocation.
    if (!m_editing && magnets.empty())
        return;
    // The list given now is the current one, so a postponed computation must not replace it later.
    editingState().staticMagnetsForEditingPending = false;
    editingState().staticMagnetsForEditing = std::move(magnets);
}

std::function<QMBezier::MagnetList(QMBezier &)> &QMBezier::staticMagnetsForEditingBuilder()
{
    // One builder serves all beziers. It is returned by reference so that other code can install
    // it, and it is empty until then; as a function static it exists whenever it is first asked
    // for.
    static std::function<MagnetList(QMBezier &)> builder;
    return builder;
}

void QMBezier::updateStaticMagnetsForEditing()
{
    auto &builder = staticMagnetsForEditingBuilder();
    // Without a builder the bezier's own magnets are still collected. Null entries from the
    // builder are removed before those are added and the whole list is sorted.
    MagnetList magnets = builder ? builder(*this) : MagnetList();
    std::erase(magnets, nullptr);
    for (auto &magnet : editingMagnets())
        magnets.push_back(std::move(magnet));
    setStaticMagnetsForEditing(QMMagnetController::sortMagnets(magnets));
}

std::optional<QMControlPoint> QMBezier::selectedControlPointGizmo() const
{
    // With several points selected, the first in handle order is returned. Unlike selection(),
    // this does not ask whether the bezier is being edited.
    for (const QMControlPoint &c : controlPointGizmos()) {
        if (m_path->isSelected(c))
            return c;
    }
    return std::nullopt;
}

Point QMBezier::positionOfSelectedControlPointGizmo() const
{
    auto c = selectedControlPointGizmo();
    // No selection gives the origin, which looks the same as a point selected at (0, 0). Callers
    // that must tell them apart need selectedControlPointGizmo().
    return c ? c->position : Point();
}

std::optional<QMControlPoint> QMBezier::hoveredBezierControlPointGizmo() const
{
    // The hovered gizmo may be of another kind, which the cast turns into null. The result is a
    // value built from the gizmo, so it does not depend on the gizmo's lifetime.
    const auto *gizmo = dynamic_cast<const QMBezierControlPointGizmo *>(hoveredGizmo());
    if (!gizmo)
        return std::nullopt;
    return QMControlPoint::controlPointAtPosition(gizmo->position(), gizmo->index(), gizmo->contourIndex(),
                                                  gizmo->type());
}

std::optional<BezierPath> QMBezier::proposedPath() const
{
    // A preview exists only during editing and while an extension is wanted.
    if (!m_isBeingEdited || !editing().wantsExtension || !m_path)
        return std::nullopt;
    const std::optional<QMControlPoint> hovered = hoveredBezierControlPointGizmo();
    // Where a click could insert a point into the path, no extension is previewed, unless a handle
    // is hovered, which takes precedence.
    if (!hovered && editing().insertionIsPossible)
        return std::nullopt;
    // The pointer refers to the local above and is good for the duration of this call only.
    return m_path->proposedBezierPathExtensionForPoint(editing().modelMousePoint, hovered ? &*hovered : nullptr);
}

// Selection ----------------------------------------------------------------------------------

QMBezier::ControlPoints QMBezier::selection() const
{
    // The path may still carry selected points after editing ends; they are reported as no
    // selection until it starts again.
    return m_isBeingEdited ? m_path->selectedControlPoints() : ControlPoints();
}

void QMBezier::setSelection(const ControlPoints &selection)
{
    // The argument may be this bezier's own handle list, which setPath drops.
    const bool clearing = selection.empty();
    // Selected points are part of the path, so a selection change goes through a copy and setPath,
    // and with it through undo.
    PathPtr copy = m_path->copy();
    // setPath announces the selection change once more inside this pair. Both announcements come
    // before the swap, so they record the same answer about the old selection.
    willChangeSelection();
    // Done before setPath, while a list borrowed from the handle cache is still filled.
    copy->setSelectedControlPoints(selection);
    setPath(copy);
    if (clearing)
        if (m_editing)
            m_editing->wantsExtension = false;
    setStaticMagnetsForEditing({});
    didChangeSelection();
}

namespace {
const QStringList &selectionKeys()
{
    static const QStringList keys = {"displayControlPointX",
                                     "displayControlPointY",
                                     "displayControlPointX__USESVAR",
                                     "displayControlPointY__USESVAR",
                                     "displayControlPointX__ISBEINGLIMITED",
                                     "displayControlPointY__ISBEINGLIMITED",
                                     "flexibleControlPointMinX",
                                     "flexibleControlPointMaxX",
                                     "flexibleControlPointMinY",
                                     "flexibleControlPointMaxY",
                                     "hasFrame",
                                     "globalRotation"};
    return keys;
}
} // namespace

void QMBezier::willChangeSelection()
{
    willChangeInterface();
    // The state's default is an empty selection, so a bezier whose points are never selected makes none.
    const bool wasEmpty = selection().empty();
    if (m_editing || !wasEmpty)
        editingState().selectionWasEmptyBeforeChange = wasEmpty;
    for (const QString &key : selectionKeys())
        willChangeValueForKey(key);
}

void QMBezier::didChangeSelection()
{
    const QStringList &keys = selectionKeys();
    // Closes the keys in reverse, so the notices nest: the key announced first is finished last.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        didChangeValueForKey(*it);
    // The inspector swaps the position section for the control point section, and back.
    if (canvas() && selection().empty() != editing().selectionWasEmptyBeforeChange)
        canvas()->forceSelectionChange();
    didChangeInterface();
}

void QMBezier::toggleSelectionOfControlPointGizmo(const QMControlPoint &controlPoint)
{
    // Outside editing the current selection reads as empty, so the given point becomes the whole
    // selection.
    ControlPoints current = selection();
    ControlPoints result;
    bool found = false;
    for (const QMControlPoint &c : current) {
        // Compared by which control point it stands for, so a handle built separately, as from a
        // hovered gizmo, still matches the selected one.
        if (c.representsSameControlPointAs(controlPoint))
            found = true;
        else
            result.push_back(c);
    }
    if (!found)
        result.push_back(controlPoint);
    setSelection(result);
}

// Point operations that change identifiers ---------------------------------------------------

void QMBezier::duplicatePointAndOpenPath(const QMControlPoint &controlPoint)
{
    ChangeBatch batch(this);
    // A stroked shape loses its fill when it is opened. One that has a fill and no stroke keeps
    // it, as nothing else would be drawn of it.
    if (m_path->areAllContoursClosed() && hasFill() && hasStroke()) {
        QMLibrary *lib = library();
        setFill(lib && lib->nullItem() ? QMLibraryItemPtr(lib->nullItem()) : QMNullItem::nullItem());
    }
    // Asked of the current path, before opening the copy can shift the indices that controlPoint
    // refers to.
    std::int64_t original = m_path->identifierOfControlPoint(controlPoint);
    PathPtr copy = m_path->copy();
    auto duplicate = copy->openPathDuplicatingControlPoint(controlPoint);
    if (!duplicate)
        return;
    setPath(copy);
    // The duplicate has a fresh identifier; it keeps the alignment and bindings of the point
    // it was made from, through providers of its own.
    auto it = pathPointData().find(original);
    if (it != pathPointData().end()) {
        // The map is changed as a copy and handed to the setter, so the const reference from
        // pathPointData() is never written through.
        PathPointData data = pathPointData();
        data[*duplicate] = it->second->copyWithProvidersDelegate(this);
        setPathPointData(data);
    }
}

QMBezier::Ptr QMBezier::bezierOfContour(std::int64_t contourIndex) const
{
    // The whole path is copied and the other contours are removed, which leaves the points of the
    // wanted one with their identifiers.
    PathPtr piece = m_path->copy();
    piece->setSelectedPathPoints({});
    // Runs from the last contour down, so a deletion does not shift the indices still to be
    // visited. With three contours and index 1, contour 2 goes first, then contour 0.
    for (std::int64_t c = piece->numberOfContours() - 1; c >= 0; --c) {
        if (c != contourIndex)
            piece->deleteContourAtIndex(c);
    }
    // An index that matches no contour deletes them all and ends here with null.
    if (piece->isEmpty())
        return nullptr;
    Ptr bezier = bezierWithCanvas(canvas());
    // Keeping the identifiers keeps the point data attached; the piece sits where the contour
    // was on the canvas, so display positions (and bound expressions) stay right.
    piece->moveByOffset({-bezier->anchorX(), -bezier->anchorY()});
    bezier->setPath(piece);
    bezier->setLineCapStyle(m_lineCapStyle);
    bezier->setWindingRule(m_windingRule);
    PathPointData data;
    // Data is copied only for points in the piece, with the new bezier as delegate, so it does not
    // keep pointing at this one.
    for (const auto &contour : piece->contours()) {
        for (const auto &point : contour) {
            auto it = pathPointData().find(point->identifier());
            if (it != pathPointData().end())
                data[point->identifier()] = it->second->copyWithProvidersDelegate(bezier.get());
        }
    }
    bezier->setPathPointData(data);
    return bezier;
}

void QMBezier::breakIntoMultipleBeziers()
{
    ChangeBatch batch(this);
    PathPtr rest = m_path->copy();
    std::vector<Ptr> pieces;
    // Pieces are cut from m_path, which stays whole during the loop, so the index counts up, while
    // rest loses its second contour each time. With contours A, B, C: pass 1 takes B and leaves A,
    // C; pass 2 takes C and leaves A. A path with one contour yields no pieces.
    for (std::int64_t contour = 1; rest->numberOfContours() > 1; ++contour) {
        Ptr piece = bezierOfContour(contour);
        rest->deleteContourAtIndex(1);
        if (piece)
            pieces.push_back(piece);
    }
    for (const Ptr &piece : pieces) {
        piece->takeStyleFromGraphic(*this);
        if (QMGraphicDocument *doc = document())
            piece->setName(doc->firstAvailableNameForProposedName(name(), defaultName(), canvas()));
        // The piece's points were shifted by its own anchor, so this bezier's anchor is added to
        // it. Take a point at 30 in this shape, a piece anchor of 10 and an anchor here of 100:
        // the point is stored as 20, and 20 + 110 gives the former 130.
        piece->setAnchorX(piece->anchorX() + anchorX());
        piece->setAnchorY(piece->anchorY() + anchorY());
        // The contour is in this bezier's shape space: without the same turn and scale it
        // would jump on a transformed bezier.
        piece->setRotation(rotation());
        piece->setScaleX(scaleX());
        piece->setScaleY(scaleY());
        // Comes after anchor, rotation and scale, so the point data is updated for the piece's
        // final placement.
        piece->updatePathPointDataForCurrentPath();
        if (QMGraphicContainer *container = group())
            container->addGraphic(piece);
    }
    // This bezier keeps the first contour. The swap waits until the pieces exist, because setPath
    // prunes the point data they were copied from.
    setPath(rest);
}

// Archive ------------------------------------------------------------------------------------

void QMBezier::encodeWithCoder(KeyedArchiver &coder)
{
    QMPathGraphic::encodeWithCoder(coder);
    coder.encodeObject(ArchiveValue(m_path), QStringLiteral("path"));
    coder.encodeDouble(m_miterLimit, QStringLiteral("miterLimit"));
    coder.encodeInteger(m_lineCapStyle, QStringLiteral("lineCapStyle"));
    coder.encodeInteger(m_lineJoinStyle, QStringLiteral("lineJoinStyle"));
    coder.encodeInteger(m_windingRule, QStringLiteral("windingRule"));
    ArchiveValue::Dictionary pairs;
    // The identifiers become integer keys, the one kind of key that reading accepts.
    for (const auto &[identifier, data] : pathPointData())
        pairs.emplace_back(ArchiveValue(static_cast<long long>(identifier)), ArchiveValue(data));
    coder.encodeObject(ArchiveValue::dictionary(std::move(pairs)), QStringLiteral("pathPointData"));
}

void QMBezier::initWithCoder(KeyedUnarchiver &coder)
{
    QMPathGraphic::initWithCoder(coder);
    PathPtr path = coder.decodeObjectOfClass<QMPath>(QStringLiteral("path"));
    // An archive without a path gives an empty one. The path is set before the point data, which
    // refers to its identifiers.
    setPath(path ? path : QMPath::path());
    setMiterLimit(coder.decodeDouble(QStringLiteral("miterLimit")));
    setLineCapStyle(sanitizedCode(coder.decodeInteger(QStringLiteral("lineCapStyle")), 2));
    setLineJoinStyle(sanitizedCode(coder.decodeInteger(QStringLiteral("lineJoinStyle")), 2));
    // An archive without this key reads as code 0, the non-zero rule; a stored code other than 0
    // or 1 does too.
    setWindingRule(coder.containsValueForKey(QStringLiteral("windingRule"))
                       ? sanitizedCode(coder.decodeInteger(QStringLiteral("windingRule")), 1)
                       : 0);
    PathPointData data;
    if (coder.containsValueForKey(QStringLiteral("pathPointData"))) {
        ArchiveValue stored = coder.decodeObject(QStringLiteral("pathPointData"));
        // A nil entry under the key counts as no point data and does not start the migration
        // below, which is for archives that lack the key.
        if (!stored.isNil()) {
            for (const auto &[key, value] : stored.toDictionary()) {
                if (key.kind() != ArchiveValue::Kind::Integer)
                    throw ArchiveError(QStringLiteral("Path point data keyed by something other than an integer"));
                auto entry = value.toObjectOfClass<QMBezierPathPointData>();
                if (!entry)
                    throw ArchiveError(QStringLiteral("Path point data without data"));
                // A hostile archive may share one entry between points: each point owns its own.
                data[key.toInteger()] = entry->copy();
            }
        }
    } else {
        // Without the key, alignments kept per contour in the path are turned into point data.
        // They are then cleared, so the path holds no second copy that could disagree.
        data = migratedPathPointDataFromPathContoursAlignment(*m_path);
        m_path->setContoursAlignment(std::nullopt);
    }
    // Points that shared an identifier in the archive were renumbered: each copy keeps the
    // data of the point it was duplicated from.
    for (const auto &[original, fresh] : m_path->identifiersDuplicatedWhenRead()) {
        auto it = data.find(original);
        if (it != data.end())
            data[fresh] = it->second->copyWithProvidersDelegate(this);
    }
    // The list of renumbered points has served its purpose once the data is assigned.
    m_path->clearIdentifiersDuplicatedWhenRead();
    setPathPointData(data);
    // Entries copied from the archive were not given a delegate, so it is set on the stored ones
    // after the setter has run.
    for (const auto &[identifier, entry] : pathPointData())
        entry->setProvidersDelegate(this);
}

QMBezier::PathPointData QMBezier::migratedPathPointDataFromPathContoursAlignment(const QMPath &path)
{
    PathPointData result;
    const auto &alignment = path.contoursAlignment();
    if (!alignment)
        return result;
    // Alignment and path come from the same archive but need not agree in size. Both loops stop at
    // the shorter side, so surplus codes are ignored and surplus points get no entry.
    for (std::size_t c = 0; c < alignment->size() && std::int64_t(c) < path.numberOfContours(); ++c) {
        const auto &codes = (*alignment)[c];
        for (std::size_t i = 0; i < codes.size() && std::int64_t(i) < path.numberOfPointsInContour(std::int64_t(c));
             ++i) {
            // Codes from outside: truncated toward zero, and nothing past 32 bits.
            auto code = [](double v) {
                // Converting a double outside the integer's range is undefined in C++, so such
                // values become 0 first. 2.9 gives 2, -1.7 gives -1, and 3000000000 or NaN gives
                // 0.
                return std::isfinite(v) && std::abs(v) < 2147483648.0 ? std::int32_t(v) : std::int32_t(0);
            };
            std::int32_t x = code(codes[i].x), y = code(codes[i].y);
            // Points with this pair of codes get no entry, so the map holds only those that differ
            // from it.
            if (x == 1 && y == 0)
                continue;
            result[path.identifierOfPointAtIndex(std::int64_t(i), std::int64_t(c))] =
                QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(x, y);
        }
    }
    return result;
}
