// The bezier's per-point data: storing it, the display space of control points, binding
// control points to variables, the virtual keys the inspector reads and writes, and keeping
// path and expressions in step both ways.
#include <cmath>
#include <set>

#include "foundation/StringAdditions.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "library/QMLimit.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"
#include "platform/NumberFormatter.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {


// The two axis keys have the same length, and controlPointValueForKey relies on it: it cuts the
// suffix of either one off with kX.size(). A renamed key has to keep that equality.
const QString kX = QStringLiteral("displayControlPointX");
const QString kY = QStringLiteral("displayControlPointY");
const QString kPosition = QStringLiteral("displayControlPointPosition");

// The keys storePathPointData announces as changed whenever the stored point data is replaced. A
// further key derived from the point data has to be added here to be announced with them.
const QStringList &pointDataKeys()
{
    static const QStringList keys = {"displayControlPointX__USESVAR",        "displayControlPointY__USESVAR",
                                     "displayControlPointX__ISBEINGLIMITED", "displayControlPointY__ISBEINGLIMITED",
                                     "flexibleControlPointMinX",            "flexibleControlPointMaxX",
                                     "flexibleControlPointMinY",            "flexibleControlPointMaxY"};
    return keys;
}

double axis(Point p, bool horizontal)
{
    return horizontal ? p.x : p.y;
}

// Where each path point with data sits: identifier to (index, contour).
std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> placesOfPoints(const QMPath &path)
{
    // Keyed by identifier because point data is stored that way, while getPosition on a path wants
    // index and contour. Building the map once spares a search through the path for every entry.
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> places;
    for (std::int64_t c = 0; c < path.numberOfContours(); ++c) {
        const auto &contour = path.contours()[std::size_t(c)];
        // emplace keeps the first place it is given, so if an identifier occurred twice the
        // earlier point would win.
        for (std::int64_t i = 0; i < std::int64_t(contour.size()); ++i)
            places.emplace(contour[std::size_t(i)]->identifier(), std::make_pair(i, c));
    }
    return places;
}

} // namespace

// Storing ------------------------------------------------------------------------------------

QMBezier::PathPointData QMBezier::prunedPathPointData(const PathPointData &data, const QMPath *path) const
{
    // Most beziers hold no point data: every new path would otherwise index its points for nothing.
    if (data.empty())
        return {};
    // Without a path this set stays empty, so every entry is dropped and the result is empty.
    std::set<std::int64_t> present;
    if (path) {
        for (const auto &contour : path->contours()) {
            for (const auto &point : contour)
                present.insert(point->identifier());
        }
    }
    // An entry survives only if it is non-null, differs from the default and belongs to a point
    // the path has. The surviving entries are the same objects as in data, not copies.
    PathPointData result;
    for (const auto &[identifier, entry] : data) {
        if (entry && !entry->isDefault() && present.count(identifier))
            result.emplace(identifier, entry);
    }
    return result;
}

// Both setPathPointData and restorePathPointData end here. No undo step is registered and nothing
// is compared with the path: the callers have done whatever of that they need. The canvas is told
// before and after the swap because the new data can bring in or drop variables.
void QMBezier::storePathPointData(PathPointData data)
{
    // Fetched once so that the will and did calls reach the same canvas; a bezier without a canvas
    // simply skips both.
    QMGraphicCanvas *c = canvas();
    if (c)
        c->willChangeVariableUsage();
    {
        ChangeScope scope(this, pointDataKeys());
        // Other loops over the stored data dereference each entry without a check, so null entries
        // must not get past this point. erase answers the next iterator, which is why only the
        // other branch advances.
        for (auto it = data.begin(); it != data.end();) {
            if (!it->second || it->second->isDefault())
                it = data.erase(it);
            else
                ++it;
        }
        // The map is held as const: a change means building a new map and swapping it in whole,
        // never editing the stored one. No data is stored as a null pointer rather than as an
        // empty map.
        m_pathPointData = data.empty() ? nullptr : std::make_unique<const PathPointData>(std::move(data));
        // Frames and the set of used library items both depend on the point data. Clearing them
        // before the scope closes keeps anyone who reads at that moment from getting values of the
        // old data.
        clearFrameCaches();
        invalidateUsedLibraryItemsCache();
    }
    if (c)
        c->didChangeVariableUsage();
}

// The way in for edits: it registers the inverse, then stores what is left after pruning against
// the current path. Passing data for points the path does not have yet loses it, so the path has
// to be set first.
void QMBezier::setPathPointData(const PathPointData &data)
{
    // Copies the map but shares the entries, so an entry must not be edited in place once it has
    // been stored; callers build changed copies instead.
    PathPointData old = pathPointData();
    // The inverse stores exactly what was there: the path it belongs to comes back through
    // its own undo step, so pruning it now against another path would lose it.
    registerUndo<QMBezier>(QStringLiteral("Change Path Settings"), QStringLiteral("QMBezierPathPointData"),
                           [old](QMBezier &b) { b.restorePathPointData(old); });
    storePathPointData(prunedPathPointData(data, m_path.get()));
}

// Registers itself with the data it is about to replace, so undo and redo alternate between the
// two maps. Unlike setPathPointData it does not prune against the path, which means that stored
// entries may name points the current path lacks.
void QMBezier::restorePathPointData(const PathPointData &data)
{
    PathPointData current = pathPointData();
    registerUndo<QMBezier>(QStringLiteral("Change Path Settings"), {},
                           [current](QMBezier &b) { b.restorePathPointData(current); });
    storePathPointData(data);
}

// Answers null both for a place outside the path and for a point without data, so callers need no
// range check of their own.
QMBezierPathPointData::Ptr QMBezier::pathPointDataForPointAtIndex(std::int64_t index, std::int64_t contourIndex) const
{
    if (contourIndex < 0 || contourIndex >= m_path->numberOfContours() || index < 0 ||
        index >= m_path->numberOfPointsInContour(contourIndex))
        return nullptr;
    // Data hangs on the identifier, not on the index, so it stays with its point when points
    // before it are added or removed.
    auto it = pathPointData().find(m_path->identifierOfPointAtIndex(index, contourIndex));
    return it == pathPointData().end() ? nullptr : it->second;
}

// The type of the control point plays no part: a point and its two handles share one entry, and
// slotProvider picks the slot within it.
QMBezierPathPointData::Ptr QMBezier::pathPointDataForControlPoint(const QMControlPoint &controlPoint) const
{
    return pathPointDataForPointAtIndex(controlPoint.index, controlPoint.contourIndex);
}

// Having entries is not enough to say yes, since an entry may hold nothing but alignment codes.
bool QMBezier::hasVariableValueForSomeControlPoint() const
{
    for (const auto &[identifier, data] : pathPointData()) {
        if (data->hasSomeProvider())
            return true;
    }
    return false;
}

// Display space ------------------------------------------------------------------------------

bool QMBezier::isFlippedCanvasForPoints() const
{
    return isFlippedCanvas();
}

bool QMBezier::needsTransformation() const
{
    // Rotation and scale only. A path that does not start at the anchor needs no transform:
    // its points show as anchor plus position either way. Counting that offset would switch
    // the display space (and the space bound expressions live in) the moment bound points
    // pull the path off its anchor corner, which the anchor then never returns to.
    if (std::abs(scaleX() - 1) >= qm::kGeometryTolerance || std::abs(scaleY() - 1) >= qm::kGeometryTolerance ||
        std::abs(rotation()) >= qm::kGeometryTolerance)
        return true;
    // Asked for every point and every anchor move: most paths bind nothing, and the keys are
    // literals, so neither case makes a string.
    if (propertyValueProviders().empty())
        return false;
    // A bound rotation, scale or anchor counts even while its present value is neutral. Otherwise
    // the display space would switch each time the variable passed through 0 or 1.
    for (const QString &key : {QStringLiteral("displayRotation"), QStringLiteral("displayScaleX"),
                               QStringLiteral("displayScaleY"), QStringLiteral("displayAnchorX"),
                               QStringLiteral("displayAnchorY")}) {
        if (hasVariableValueForProperty(key))
            return true;
    }
    return false;
}

// Path space to display space. With the anchor at (100, 50), the point (10, 20) shows at (110,
// 70), or at (110, 30) on a flipped canvas. If a transformation is needed the anchor is left out
// and the answers are (10, 20) and (10, -20).
Point QMBezier::displayPositionForControlPointPosition(Point p) const
{
    bool flipped = isFlippedCanvasForPoints();
    if (needsTransformation())
        return {p.x, flipped ? -p.y : p.y};
    Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return {a.x + p.x, flipped ? a.y - p.y : a.y + p.y};
}

// The exact inverse of displayPositionForControlPointPosition: with the anchor at (100, 50) on a
// flipped canvas, (110, 30) gives back (10, 20). The two must change together, and a round trip
// only holds while flip, anchor and transformation stay the same between the calls.
Point QMBezier::controlPointPositionForDisplayPosition(Point d) const
{
    bool flipped = isFlippedCanvasForPoints();
    if (needsTransformation())
        return {d.x, flipped ? -d.y : d.y};
    Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return {d.x - a.x, flipped ? a.y - d.y : d.y - a.y};
}

// Path and expressions in step ---------------------------------------------------------------

QMBezier::PathPtr QMBezier::pathForPathPointData(const PathPtr &path, bool *changed) const
{
    // The work is done on a copy so that the caller can hand the result to setPath as a new path.
    // Entries are looked up by the copy's identifiers, so copy() has to preserve them.
    PathPtr copy = path->copy();
    bool flipped = isFlippedCanvasForPoints();
    bool any = false;
    for (std::int64_t c = 0; c < copy->numberOfContours(); ++c) {
        for (std::int64_t i = 0; i < copy->numberOfPointsInContour(c); ++i) {
            auto it = pathPointData().find(copy->identifierOfPointAtIndex(i, c));
            if (it == pathPointData().end())
                continue;
            Point p, e, x;
            copy->getPosition(&p, &e, &x, i, c);
            Point d = displayPositionForControlPointPosition(p);
            // Handles are offsets from their point, so the anchor does not concern them; on a
            // flipped canvas only the sign of y changes. The same flip is undone on the results
            // before they go back into the path.
            if (flipped) {
                e.y = -e.y;
                x.y = -x.y;
            }
            Point nd, ne, nx;
            it->second->getPosition(&nd, &ne, &nx, d, e, x);
            if (flipped) {
                ne.y = -ne.y;
                nx.y = -nx.y;
            }
            // The finite test covers the point and both handles together: one bad coordinate
            // leaves the whole point where it was, while the other points are still updated.
            Point np = controlPointPositionForDisplayPosition(nd);
            // Nothing that is not a finite number may reach the document.
            if (!std::isfinite(np.x) || !std::isfinite(np.y) || !std::isfinite(ne.x) || !std::isfinite(ne.y) ||
                !std::isfinite(nx.x) || !std::isfinite(nx.y))
                continue;
            copy->setPathPointAtIndex(i, c, np, ne, nx);
            // Means that a point was written, not that it moved. An entry without providers writes
            // its old geometry back and still counts.
            any = true;
        }
    }
    if (changed)
        *changed = any;
    return copy;
}

// Carries the expressions over to the path: the providers lead and the points follow.
// updatePathPointDataForCurrentPath goes the other way, so choosing between the two decides which
// side wins when they disagree.
void QMBezier::updatePathForCurrentPathPointData()
{
    PathPtr copy = pathForPathPointData(m_path, nullptr);
    {
        // The block ends the batch before the check below, which reads the path that has just been
        // set.
        ChangeBatch batch(this);
        setPath(copy);
    }
    checkConsistency();
}

// Carries the path over to the expressions: the points stay and the constants in the providers are
// rewritten to yield them. The provider objects change in place, so nothing is stored anew and
// every copy of the data that shares them sees the new constants.
void QMBezier::updatePathPointDataForCurrentPath()
{
    if (pathPointData().empty())
        return;
    bool flipped = isFlippedCanvasForPoints();
    auto places = placesOfPoints(*m_path);
    for (const auto &[identifier, data] : pathPointData()) {
        // An entry may have no point in this path, because restorePathPointData stores without
        // pruning. Such entries are left alone.
        auto place = places.find(identifier);
        if (place == places.end())
            continue;
        Point p, e, x;
        m_path->getPosition(&p, &e, &x, place->second.first, place->second.second);
        // The providers work in display space, so the handles are turned to match before they are
        // passed on.
        if (flipped) {
            e.y = -e.y;
            x.y = -x.y;
        }
        data->adjustProvidersWithPosition(displayPositionForControlPointPosition(p), e, x);
    }
    checkConsistency();
}

// Evaluates each entry against the geometry the path has now and expects to get that geometry
// back. Coordinates without a provider come back as given and so cannot differ. The first mismatch
// is logged and ends the check; nothing is corrected.
bool QMBezier::checkConsistency() const
{
    bool flipped = isFlippedCanvasForPoints();
    auto places = placesOfPoints(*m_path);
    for (const auto &[identifier, data] : pathPointData()) {
        auto place = places.find(identifier);
        if (place == places.end())
            continue;
        Point p, e, x;
        m_path->getPosition(&p, &e, &x, place->second.first, place->second.second);
        Point d = displayPositionForControlPointPosition(p);
        if (flipped) {
            e.y = -e.y;
            x.y = -x.y;
        }
        Point nd, ne, nx;
        data->getPosition(&nd, &ne, &nx, d, e, x);
        // Written as a negated less-than so that a NaN counts as different: every comparison with
        // NaN is false, and the negation turns that into true.
        auto differs = [](Point a, Point b) {
            return !(std::abs(a.x - b.x) < qm::kGeometryTolerance) || !(std::abs(a.y - b.y) < qm::kGeometryTolerance);
        };
        if (differs(nd, d) || differs(ne, e) || differs(nx, x)) {
            Logger::assertFailed(QStringLiteral("NON EQUAL"));
            return false;
        }
    }
    return true;
}

// Attributes ---------------------------------------------------------------------------------

const QMGraphicAttributeTable &QMBezier::classAttributes() const
{
    using A = QMGraphicAttribute;
    // The position attribute spreads one variable over both axes: X takes its .x and Y its .y.
    // connectVariable writes out the same formats itself, so a change to one has to be made in the
    // other.
    static const QMGraphicAttributeTable table(
        QMPathGraphic::classAttributes(),
        {"displayWidth", "displayHeight", "displayX", "displayY", "displayFrameSize", "displayFrame", "position"},
        {A::graphicAttributeWithName(kX, QStringLiteral("Control Point X"), 2, {{kX, "%@"}}),
         A::graphicAttributeWithName(kY, QStringLiteral("Control Point Y"), 2, {{kY, "%@"}}),
         A::graphicAttributeWithName(kPosition, QStringLiteral("Control Point Position"), 9,
                                     {{kX, "%@.x"}, {kY, "%@.y"}})});
    return table;
}

QMGraphic::Limits QMBezier::propertyLimits() const
{
    // Added to what the base class limits. connectVariable looks both keys up here to give each
    // new provider its limit.
    Limits limits = QMPathGraphic::propertyLimits();
    limits[kX] = QMLimit::limitReal();
    limits[kY] = QMLimit::limitReal();
    return limits;
}

// The text always ends in a constant, even when that is 0, because adjustProviderExpression works
// on a variable term plus or minus a constant. Without it a later move of the point would have
// nothing to rewrite.
QString QMBezier::offsetExpression(const QString &expression, double offset)
{
    // Not a number is no offset: the text must compile back.
    if (offset == 0 || std::isnan(offset))
        return QStringLiteral("%1 + 0").arg(expression);
    // The sign goes into the operator and the number is written without one: an offset of -4 on v
    // gives v minus 4, not v plus -4.
    if (offset > 0)
        return QStringLiteral("%1 + %2").arg(expression, NumberFormatter::qformat("%1.3f", offset));
    return QStringLiteral("%1 - %2").arg(expression, NumberFormatter::qformat("%1.3f", -offset));
}

// Variables ----------------------------------------------------------------------------------

QMBezierPathPointData::ProviderPtr QMBezier::slotProvider(const QMControlPoint &controlPoint, bool horizontal) const
{
    // Null covers three cases that callers treat alike as unbound: no data for the point, no
    // provider in the slot, and a type that is none of the three.
    auto data = pathPointDataForControlPoint(controlPoint);
    if (!data)
        return nullptr;
    switch (controlPoint.type) {
    case QMControlPointTypeCentral:
        return horizontal ? data->providerCentralX() : data->providerCentralY();
    case QMControlPointTypeEntering:
        return horizontal ? data->providerEnteringX() : data->providerEnteringY();
    case QMControlPointTypeExiting:
        return horizontal ? data->providerExitingX() : data->providerExitingY();
    default:
        return nullptr;
    }
}

// The builders replace both axes of a slot together. A caller that changes one axis must therefore
// pass the current provider for the other, and passing null clears that axis. The answer is a
// changed copy, so the entry that undo steps hold stays as it was; an unknown type gives the same
// entry back.
QMBezierPathPointData::Ptr QMBezier::dataWithSlotProviders(const QMBezierPathPointData::Ptr &data, std::int32_t type,
                                                           QMBezierPathPointData::ProviderPtr x,
                                                           QMBezierPathPointData::ProviderPtr y) const
{
    switch (type) {
    case QMControlPointTypeCentral:
        return data->dataWithProviderCentral(std::move(x), std::move(y));
    case QMControlPointTypeEntering:
        return data->dataWithProviderEntering(std::move(x), std::move(y));
    case QMControlPointTypeExiting:
        return data->dataWithProviderExiting(std::move(x), std::move(y));
    default:
        return data;
    }
}

// Binds every selected control point to the variable plus its own distance from the centre of the
// selection, so the selection keeps its shape and its centre lands on the variable's value. With
// points at x 10 and 30 the centre is 20 and the expressions are v - 10 and v + 10; a value of 100
// then puts them at 90 and 110.
void QMBezier::connectVariable(const std::shared_ptr<QMVariable> &variable, const QString &attributeName)
{
    const bool both = attributeName == kPosition;
    const bool horizontal = attributeName == kX;
    ControlPoints selected = selection();
    if (selected.empty())
        return;
    ChangeBatch batch(this);
    willChange();
    // The offsets are differences of display positions, the space the expressions are
    // evaluated in: on a flipped canvas shape-space differences would reverse the order of
    // the points on y.
    Point center;
    // The average of the positions, with each term divided as it is added. A single selected point
    // is its own centre and gets an offset of 0.
    for (const QMControlPoint &g : selected) {
        Point d = displayPositionForControlPointPosition(m_path->positionOfControlPoint(g));
        center.x += d.x / double(selected.size());
        center.y += d.y / double(selected.size());
    }
    Limits limits = propertyLimits();
    auto makeProvider = [&](const QString &format, double offset, const QString &key) {
        // replace changes the string it is called on, hence the temporary copy of the format.
        QString text = offsetExpression(QString(format).replace(QStringLiteral("%@"), variable->identifier()), offset);
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression(text, this, error);
        // A text that does not compile yields no provider, so there is nothing to limit and null
        // is what goes into the slot.
        if (provider)
            provider->setLimit(limits[key]);
        return provider;
    };
    PathPointData data = pathPointData();
    for (const QMControlPoint &g : selected) {
        std::int64_t identifier = m_path->identifierOfControlPoint(g);
        // Looked up in the local map, not in the stored data: when a point and one of its handles
        // are both selected, the second round must build on the entry the first one left, or its
        // binding would be lost.
        auto it = data.find(identifier);
        auto entry = it != data.end() ? it->second : QMBezierPathPointData::bezierPathPointData();
        Point d = displayPositionForControlPointPosition(m_path->positionOfControlPoint(g));
        Point offset(d.x - center.x, d.y - center.y);
        // Starts from what the slot holds now, so binding only one axis leaves the other axis
        // bound as before.
        QMBezierPathPointData::ProviderPtr x = slotProvider(g, true), y = slotProvider(g, false);
        if (both) {
            x = makeProvider(QStringLiteral("%@.x"), offset.x, kX);
            y = makeProvider(QStringLiteral("%@.y"), offset.y, kY);
        } else if (horizontal) {
            x = makeProvider(QStringLiteral("%@"), offset.x, kX);
        } else {
            y = makeProvider(QStringLiteral("%@"), offset.y, kY);
        }
        data[identifier] = dataWithSlotProviders(entry, g.type, x, y);
    }
    // The data has to be stored before the path is updated, since pathForPathPointData reads the
    // stored providers. Only the second call moves the points onto the variable.
    setPathPointData(data);
    updatePathForCurrentPathPointData();
    didChange();
}

// The position key clears both axes, since it equals neither of the single keys. The path is not
// touched, so the points stay where the variable last put them.
void QMBezier::disconnectVariable(const QString &attributeName)
{
    const bool removeX = attributeName != kY;
    const bool removeY = attributeName != kX;
    ChangeBatch batch(this);
    PathPointData data = pathPointData();
    for (const QMControlPoint &g : selection()) {
        std::int64_t identifier = m_path->identifierOfControlPoint(g);
        // No entry means that nothing is bound at this point. As in connectVariable the local map
        // is read, so several selected controls of one point add up.
        auto it = data.find(identifier);
        if (it == data.end())
            continue;
        auto x = removeX ? nullptr : slotProvider(g, true);
        auto y = removeY ? nullptr : slotProvider(g, false);
        // An entry that falls back to the default by this is dropped when the data is stored.
        it->second = dataWithSlotProviders(it->second, g.type, x, y);
    }
    setPathPointData(data);
}

void QMBezier::useLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName)
{
    if (attributeName != kX && attributeName != kY && attributeName != kPosition) {
        QMPathGraphic::useLibraryItem(item, attributeName);
        return;
    }
    // Only variables drive control points; any other item has no coordinate to give.
    if (auto variable = std::dynamic_pointer_cast<QMVariable>(item))
        connectVariable(variable, attributeName);
}

void QMBezier::stopUsingVariableForAttribute(const QString &name)
{
    if (name == kX || name == kY || name == kPosition)
        disconnectVariable(name);
    else
        QMPathGraphic::stopUsingVariableForAttribute(name);
}

// Collected afresh from the entries on each call. usesVariable, usedLibraryItems and
// replaceLibraryItem all build on it, so it has to cover all providers of a point and not just
// those of the selection.
QMLibraryItemSet QMBezier::usedVariables() const
{
    QMLibraryItemSet items;
    for (const auto &[identifier, data] : pathPointData()) {
        for (const auto &item : data->usedLibraryItems())
            items.insert(item);
    }
    return items;
}

bool QMBezier::usesVariable() const
{
    return QMPathGraphic::usesVariable() || !usedVariables().empty();
}

QMLibraryItemSet QMBezier::usedLibraryItems()
{
    QMLibraryItemSet items = QMPathGraphic::usedLibraryItems();
    for (const auto &item : usedVariables())
        items.insert(item);
    return items;
}

// The base class handles its own references first. With a null newItem the providers that use the
// old item are removed, which unbinds those control points.
void QMBezier::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    if (!oldItem)
        return;
    ChangeBatch batch(this);
    QMPathGraphic::replaceLibraryItem(oldItem, newItem);
    // Leaves before the data is rebuilt, so a bezier whose points do not use the item gets no undo
    // step for its path settings.
    if (!usedVariables().contains(oldItem))
        return;
    // Entries are values that undo steps share: change copies.
    PathPointData data;
    for (const auto &[identifier, entry] : pathPointData()) {
        auto changed = entry->copy();
        changed->replaceLibraryItem(oldItem, newItem);
        data[identifier] = changed;
    }
    setPathPointData(data);
}

void QMBezier::libraryDidChangeValuesOfItems(const QMLibraryItemSet &items)
{
    // Any shared item counts, whether a control point uses it or another property does. willChange
    // and didChange hang on this same flag, which keeps them paired.
    bool intersects = false;
    for (const auto &item : usedLibraryItems())
        intersects = intersects || items.contains(item);
    if (intersects)
        willChange();
    updateValueProvidersForChangedLibraryItems(items);
    bool updated = false;
    {
        ChangeScope scope(this, {"displayControlPointX__ISBEINGLIMITED", "displayControlPointY__ISBEINGLIMITED"});
        // The call stands to the left of the or on purpose: the other way round, the first entry
        // that updated would short-circuit the rest and leave their providers with old values.
        for (const auto &[identifier, data] : pathPointData())
            updated = data->updateValueProvidersForChangedLibraryItems(items) || updated;
    }
    if (updated) {
        // The points follow their variables; the change is the variable's, not an edit.
        UndoManager *manager = undoManager();
        // Switched off only around the path update and switched on again right after it. Nothing
        // may return between the two calls, or registration would stay off.
        if (manager)
            manager->disableUndoRegistration();
        updatePathForCurrentPathPointData();
        if (manager)
            manager->enableUndoRegistration();
    }
    if (intersects)
        didChange();
}

void QMBezier::libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    QMPathGraphic::libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    // Only the name inside the expressions changes, not their value, so neither the path nor the
    // map is stored again. Undo steps that share these entries see the new name too.
    for (const auto &[identifier, data] : pathPointData())
        data->renameVariable(oldIdentifier, newIdentifier);
}

// Moving the anchor changes the display position of points whose place in the path is the same, so
// the constants must follow. With v at 100, a point at 110 and the anchor at 0 the expression is v
// + 10; with the anchor at 5 the point shows at 115 and it becomes v + 15.
void QMBezier::updateAnchorVariableOffsets()
{
    QMPathGraphic::updateAnchorVariableOffsets();
    ChangeScope scope(this, {kX, kY});
    if (!usedVariables().empty())
        updatePathPointDataForCurrentPath();
}

// Here the expressions lead, unlike in updateAnchorVariableOffsets: they keep their display
// coordinates and the path is recomputed for the new direction of y. The base class goes first so
// that the conversion sees the finished state.
void QMBezier::endFlipnessChange()
{
    QMPathGraphic::endFlipnessChange();
    updatePathForCurrentPathPointData();
}

// One bound control point is enough to answer no, whatever the base class says.
bool QMBezier::shouldMoveAnchorToDefaultPosition() const
{
    return QMPathGraphic::shouldMoveAnchorToDefaultPosition() && !hasVariableValueForSomeControlPoint();
}

// Virtual keys -------------------------------------------------------------------------------

Value QMBezier::controlPointValueForKey(const QString &key) const
{
    // Each branch below may rely on at least one selected point: front() and the final dereference
    // of previous would otherwise have nothing to read.
    ControlPoints selected = selection();
    if (selected.empty())
        return noSelectionMarker();
    // valueForUndefinedKey lets only keys with one of the two prefixes in, so whatever is not X is
    // Y. displayControlPointX__VAR splits into the horizontal axis and the suffix __VAR.
    const bool horizontal = key.startsWith(kX);
    const QString suffix = key.mid(kX.size());
    if (suffix.isEmpty()) {
        // Each point is compared with the first one, not with its neighbour, so small differences
        // cannot add up along the selection. A NaN coordinate reads as multiple values.
        double first = axis(displayPositionForControlPointPosition(m_path->positionOfControlPoint(selected.front())),
                            horizontal);
        for (const QMControlPoint &g : selected) {
            double v = axis(displayPositionForControlPointPosition(m_path->positionOfControlPoint(g)), horizontal);
            if (!(std::abs(v - first) < qm::kGeometryTolerance))
                return multipleValuesMarker();
        }
        return first;
    }
    if (suffix == QLatin1String("__USESVAR") || suffix == QLatin1String("__ISBEINGLIMITED")) {
        const bool limited = suffix == QLatin1String("__ISBEINGLIMITED");
        // One lambda serves both suffixes: whether the slot has a provider, or whether that
        // provider is being held by its limit. An unbound slot is never limited.
        auto answer = [&](const QMControlPoint &g) {
            auto p = slotProvider(g, horizontal);
            return limited ? bool(p && p->isBeingLimited()) : bool(p);
        };
        bool first = answer(selected.front());
        for (const QMControlPoint &g : selected) {
            if (answer(g) != first)
                return multipleValuesMarker();
        }
        return first;
    }
    if (suffix == QLatin1String("__VAR")) {
        QMLibraryItemPtr found;
        // Tells that no point has been looked at yet, which a null found cannot: a provider that
        // uses no item leaves found null as well.
        bool haveFound = false;
        for (const QMControlPoint &g : selected) {
            // An unbound point answers multiple values at once, even when no selected point is
            // bound. Readers ask __USESVAR to tell those cases apart.
            auto p = slotProvider(g, horizontal);
            if (!p)
                return multipleValuesMarker();
            QMLibraryItemSet items = p->usedLibraryItems();
            // Only the first item of the set stands for the expression.
            QMLibraryItemPtr item = items.empty() ? nullptr : *items.begin();
            if (haveFound && item != found)
                return multipleValuesMarker();
            found = item;
            haveFound = true;
        }
        return found ? Value(std::static_pointer_cast<Object>(found)) : Value();
    }
    if (suffix == QLatin1String("__VAROFFSET")) {
        // Empty until the first point has been read, so that a real offset of 0 is not mistaken
        // for none. Unbound points count as offset 0, and each offset is compared with the one
        // before it.
        std::optional<double> previous;
        for (const QMControlPoint &g : selected) {
            auto p = slotProvider(g, horizontal);
            double offset = p ? offsetOfValueProviderExpression(p.get()) : 0;
            if (previous && !(std::abs(offset - *previous) < qm::kGeometryTolerance))
                return multipleValuesMarker();
            previous = offset;
        }
        return *previous;
    }
    return QMPathGraphic::valueForUndefinedKey(key);
}

Value QMBezier::valueForUndefinedKey(const QString &key) const
{
    if (key.startsWith(kX) || key.startsWith(kY))
        return controlPointValueForKey(key);
    if (key == QLatin1String("flexibleControlPointMinX") || key == QLatin1String("flexibleControlPointMaxX") ||
        key == QLatin1String("flexibleControlPointMinY") || key == QLatin1String("flexibleControlPointMaxY")) {
        const bool horizontal = key.endsWith(QLatin1Char('X'));
        const bool min = key.contains(QLatin1String("Min"));
        // At this setting the flags of the bezier as a whole answer; otherwise the answer comes
        // from the alignment codes of single points.
        if (currentFrameCompatibility() == 1) {
            if (horizontal)
                return min ? flexibleMinX() : flexibleMaxX();
            return min ? flexibleMinY() : flexibleMaxY();
        }
        // With nothing selected the answer covers what controlPointGizmos() gives. The setter
        // falls back the same way, so a value is written to the same points it was read from.
        ControlPoints points = selection();
        if (points.empty())
            points = controlPointGizmos();
        return alignmentOfControlPoints(points, horizontal, min);
    }
    return QMPathGraphic::valueForUndefinedKey(key);
}

// Gives every selected point the same coordinate on one axis, so several points line up there; the
// other axis keeps its value.
void QMBezier::setDisplayControlPointCoordinate(double value, bool horizontal)
{
    value = limitValue(value, horizontal ? kX : kY);
    PathPtr copy = m_path->copy();
    for (const QMControlPoint &g : selection()) {
        // Read from the copy, not from m_path, so that the position includes what earlier rounds
        // of the loop have already moved.
        Point d = displayPositionForControlPointPosition(copy->positionOfControlPoint(g));
        (horizontal ? d.x : d.y) = value;
        copy->moveControlPoint(g, controlPointPositionForDisplayPosition(d), false);
    }
    setPath(copy);
}

// Sets the same offset in every bound slot of the selection and skips unbound ones. The providers
// change in place, and the path is then brought after them: with v at 100 an offset of 15 puts the
// point at 115.
void QMBezier::setVariableOffsetOfSelection(double offset, bool horizontal)
{
    if (!std::isfinite(offset))
        return;
    for (const QMControlPoint &g : selection()) {
        if (auto p = slotProvider(g, horizontal))
            setOffsetOfValueProviderExpression(offset, p.get());
    }
    updatePathForCurrentPathPointData();
}

void QMBezier::setValueForUndefinedKey(const Value &value, const QString &key)
{
    if (key == kX + QLatin1String("__VAR") || key == kY + QLatin1String("__VAR")) {
        // Cuts off the five characters of __VAR, which leaves the plain axis key that
        // connectVariable expects.
        const QString attribute = key.chopped(5);
        if (value.isNull()) {
            Logger::assertFailed(QStringLiteral("Value of property with attached variable must not be nil"));
            return;
        }
        // Connected here once: the generic handling would connect the same attribute again,
        // on top of offsets it has already moved the points by.
        if (auto variable = value.toObject<QMVariable>()) {
            connectVariable(variable, attribute);
            // Named after connecting, because setPathPointData registers its step under a title of
            // its own.
            if (UndoManager *manager = undoManager())
                manager->setActionName(QStringLiteral("Change %1").arg(unidentifierString(attribute)));
        }
        return;
    }
    if (key == kX + QLatin1String("__VAROFFSET") || key == kY + QLatin1String("__VAROFFSET")) {
        setVariableOffsetOfSelection(value.toDouble(), key.startsWith(kX));
        return;
    }
    if (key == kX || key == kY) {
        setDisplayControlPointCoordinate(value.toDouble(), key == kX);
        return;
    }
    if (key == QLatin1String("flexibleControlPointMinX") || key == QLatin1String("flexibleControlPointMaxX") ||
        key == QLatin1String("flexibleControlPointMinY") || key == QLatin1String("flexibleControlPointMaxY")) {
        const bool horizontal = key.endsWith(QLatin1Char('X'));
        const bool min = key.contains(QLatin1String("Min"));
        const bool flexible = value.toBool();
        // The same split as in valueForUndefinedKey, so that reading a key after writing it asks
        // the same source.
        if (currentFrameCompatibility() == 1) {
            if (horizontal)
                min ? setFlexibleMinX(flexible) : setFlexibleMaxX(flexible);
            else
                min ? setFlexibleMinY(flexible) : setFlexibleMaxY(flexible);
            return;
        }
        ControlPoints points = selection();
        if (points.empty())
            points = controlPointGizmos();
        willChange();
        setFlexible(flexible, min, horizontal, points);
        didChange();
        return;
    }
    QMPathGraphic::setValueForUndefinedKey(value, key);
}

// Either key of an axis depends on both ends, so a change to the min flag makes the max value be
// read again too, and a change of frame compatibility does so because it switches where the answer
// comes from.
QStringList QMBezier::keyPathsForValuesAffectingValueForKey(const QString &key) const
{
    if (key == QLatin1String("flexibleControlPointMinX") || key == QLatin1String("flexibleControlPointMaxX"))
        return {"flexibleMinX", "flexibleMaxX", "frameCompatibility"};
    if (key == QLatin1String("flexibleControlPointMinY") || key == QLatin1String("flexibleControlPointMaxY"))
        return {"flexibleMinY", "flexibleMaxY", "frameCompatibility"};
    return QMPathGraphic::keyPathsForValuesAffectingValueForKey(key);
}
