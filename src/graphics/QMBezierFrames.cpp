// The bezier in frames: which frame each point follows, per-point resizing by alignment codes,
// the flexible margins the inspector shows, and the geometry setters that act on the path.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"

using namespace qm;

namespace {


// Values closer than the tolerance count as equal, so rounding does not put a point on an edge
// outside its frame.
bool atLeast(double a, double b)
{
    return a >= b || std::abs(a - b) < qm::kGeometryTolerance;
}

bool containsWithTolerance(const Rect &r, Point p)
{
    return atLeast(p.x, r.minX()) && atLeast(r.maxX(), p.x) && atLeast(p.y, r.minY()) && atLeast(r.maxY(), p.y);
}

// Whether a code leaves the margin to the min (or max) edge flexible.
bool hasFlexibleMargin(std::int32_t code, bool min)
{
    // Code 0 frees the min margin, 1 the max margin and 2 both. No code here keeps both margins
    // fixed.
    return min ? (code == 0 || code == 2) : (code == 1 || code == 2);
}

} // namespace

bool QMBezier::hasNoSpan(bool horizontal) const
{
    // The path's bounds are padded to 0.001 for drawing; a line along the other axis has no
    // span of its own to scale.
    Rect r = m_path->bezierPath().controlPointBounds();
    // Written as a negated comparison so that a span that is not a number also counts as none.
    return !(std::abs(horizontal ? r.size.width : r.size.height) >= qm::kGeometryTolerance);
}

int QMBezier::currentFrameCompatibility() const
{
    // frameCompatibility() is not const, and the cast lets const methods ask for it.
    return const_cast<QMBezier *>(this)->frameCompatibility();
}

// Alignment ----------------------------------------------------------------------------------

std::int32_t QMBezier::alignmentOfPointAtIndex(std::int64_t index, std::int64_t contourIndex, bool horizontal) const
{
    // A point without data of its own gets code 1 across and 0 vertically, so its max margin is
    // flexible horizontally and its min margin vertically.
    auto data = pathPointDataForPointAtIndex(index, contourIndex);
    if (!data)
        return horizontal ? 1 : 0;
    return horizontal ? data->xAlignment() : data->yAlignment();
}

std::int32_t QMBezier::alignmentOfControlPoint(const QMControlPoint &controlPoint, bool horizontal) const
{
    return alignmentOfPointAtIndex(controlPoint.index, controlPoint.contourIndex, horizontal);
}

// In a plain group every point gets code 2 whatever its own data says, so its handles scale with
// the group in resizeWithFrame.
std::int32_t QMBezier::effectiveAlignmentOfPointAtIndex(std::int64_t index, std::int64_t contourIndex, bool horizontal,
                                                        const QMGraphic *inFrame) const
{
    if (inFrame && inFrame->isPlainGroup())
        return 2;
    return alignmentOfPointAtIndex(index, contourIndex, horizontal);
}

// Returns a marker for an empty selection, a marker for mixed values, or a bool telling whether
// the asked margin is flexible.
Value QMBezier::alignmentOfControlPoints(const ControlPoints &controlPoints, bool horizontal, bool min) const
{
    if (controlPoints.empty())
        return noSelectionMarker();
    std::int32_t a = alignmentOfControlPoint(controlPoints.front(), horizontal);
    // Compares the asked margin and not the codes themselves. For the min margin 0 and 2 agree,
    // while for the max margin the same two points give multiple values.
    for (const QMControlPoint &c : controlPoints) {
        if (hasFlexibleMargin(alignmentOfControlPoint(c, horizontal), min) != hasFlexibleMargin(a, min))
            return multipleValuesMarker();
    }
    if (a == 2)
        return true;
    return min ? a == 0 : a != 0;
}

// Changes one margin of the given points on one axis. The new data is collected first and set
// once, so the points change together.
void QMBezier::setFlexible(bool flexible, bool min, bool horizontal, const ControlPoints &controlPoints)
{
    PathPointData collected;
    for (const QMControlPoint &g : controlPoints) {
        std::int32_t e = alignmentOfControlPoint(g, horizontal);
        std::int32_t code = e;
        // Freeing a margin turns the code of the opposite one into 2: for min, 1 becomes 2 and 0
        // stays. Fixing a margin leaves the other flexible, so for min both 0 and 2 become 1.
        if (flexible) {
            if (e != 2 && e == (min ? 1 : 0))
                code = 2;
        } else {
            code = min ? 1 : 0;
        }
        // Points that already have the code are left out, so a call that changes nothing never
        // reaches the setter.
        if (code == e)
            continue;
        std::int64_t identifier = m_path->identifierOfControlPoint(g);
        // Control points with the same identifier share one entry, so a later one continues from
        // what is already collected.
        auto it = collected.find(identifier);
        auto data = it != collected.end() ? it->second : pathPointDataForControlPoint(g);
        if (!data)
            data = QMBezierPathPointData::bezierPathPointData();
        collected[identifier] = horizontal ? data->dataWithXAlignment(code) : data->dataWithYAlignment(code);
    }
    if (collected.empty())
        return;
    // Merged into the full map, because setting only the collected entries would drop the data of
    // the other points.
    PathPointData data = pathPointData();
    for (auto &[identifier, entry] : collected)
        data[identifier] = entry;
    setPathPointData(data);
}

// Frame membership ---------------------------------------------------------------------------

namespace {

// The frames of the bezier's group other than itself, in order, and for each central point of
// the path (contour by contour) the index of the first of them that holds it, or -1.
struct PointFrames {
    std::vector<QMGraphic *> frames;
    // Filled in the order of contours and their points, so readers must walk the path the same way
    // to match indexes.
    std::vector<int> frameOfPoint;
};

PointFrames framesOfPoints(const QMBezier &bezier, QMGraphicContainer &container, const QMPath &path)
{
    PointFrames result;
    for (QMGraphic *frame : container.orderedFrames())
        if (frame && frame != &bezier)
            result.frames.push_back(frame);
    std::vector<Rect> rects;
    // The rectangles are taken once, not again for each point.
    rects.reserve(result.frames.size());
    for (const QMGraphic *frame : result.frames)
        rects.push_back(frame->rectInGroupSpace());
    const AffineTransform toGroup = bezier.groupFromShapeTransform();
    for (const auto &contour : path.contours())
        for (const auto &point : contour) {
            int holder = -1;
            if (!rects.empty()) {
                const Point p = toGroup.apply(point->position());
                // The search stops at the first holder, so a point inside frames 0 and 2 belongs
                // to 0.
                for (size_t i = 0; i < rects.size() && holder < 0; ++i)
                    if (containsWithTolerance(rects[i], p))
                        holder = int(i);
            }
            // Pushed for each point, with or without a holder, to keep the list in step with the
            // path.
            result.frameOfPoint.push_back(holder);
        }
    return result;
}

} // namespace

// Sorts the central points under the key of the frame that holds them. Points outside all frames
// go under the group's own key, and without a group the result is empty.
QMBezier::FrameToControlPoints QMBezier::frameToControlPointDictionary() const
{
    FrameToControlPoints result;
    QMGraphicContainer *container = group();
    if (!container)
        return result;
    // The central points straight from the path, without building the handle list: the code
    // generator asks every bezier this.
    const PointFrames held = framesOfPoints(*this, *container, *m_path);
    // Creates the group's entry even if it stays empty. The reference is held while other keys are
    // added, so the map type must keep references valid on insertion.
    auto &own = result[container->key()];
    const auto &contours = m_path->contours();
    // Runs on across contours, as frameOfPoint is one flat list.
    size_t n = 0;
    for (size_t c = 0; c < contours.size(); ++c)
        for (size_t i = 0; i < contours[c].size(); ++i, ++n) {
            const QMControlPoint point{std::int64_t(i), std::int64_t(c), QMControlPointTypeCentral,
                                       contours[c][i]->position()};
            const int frame = held.frameOfPoint[n];
            (frame < 0 ? own : result[held.frames[size_t(frame)]->key()]).push_back(point);
        }
    return result;
}

// Gives the same keys as the dictionary without building its points. The result must stay sorted,
// because the callers look keys up with a binary search.
std::vector<std::uint64_t> QMBezier::keysOfFrameToControlPointDictionary() const
{
    std::vector<std::uint64_t> keys;
    QMGraphicContainer *container = group();
    if (!container)
        return keys;
    // Added without a check on the points, to match the dictionary, which also has an entry for
    // the group in any case.
    keys.push_back(container->key());
    const PointFrames held = framesOfPoints(*this, *container, *m_path);
    for (const int frame : held.frameOfPoint)
        if (frame >= 0)
            keys.push_back(held.frames[size_t(frame)]->key());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Library items used by a single point's data force 0, whatever the base class would answer.
int QMBezier::calculatedFrameCompatibility()
{
    for (const auto &[identifier, data] : pathPointData()) {
        if (!data->usedLibraryItems().empty())
            return 0;
    }
    return QMPathGraphic::calculatedFrameCompatibility();
}

// At compatibility 2 the answer depends on the selection: true as soon as one selected point is
// held by a frame other than the group.
bool QMBezier::calculatedHasFrame() const
{
    switch (currentFrameCompatibility()) {
    case 1:
        return QMPathGraphic::calculatedHasFrame();
    case 2: {
        ControlPoints points = selection();
        // With nothing selected, all control points are asked about.
        if (points.empty())
            points = controlPointGizmos();
        const std::uint64_t own = group() ? group()->key() : 0;
        for (const auto &[key, members] : frameToControlPointDictionary()) {
            if (group() && key == own)
                continue;
            for (const QMControlPoint &m : members) {
                for (const QMControlPoint &p : points) {
                    if (p.representsSameControlPointAs(m))
                        return true;
                }
            }
        }
        return false;
    }
    default:
        return false;
    }
}

bool QMBezier::hasFrameAndIsFullyCompatible()
{
    return hasFrame() && frameCompatibility() == 2;
}

// Keeps the path, the membership of its points and the gradient as they are now. resizeWithFrame
// computes from these, so a point does not change frames while the frames are being resized.
void QMBezier::lockOwnAutoresizing()
{
    QMPathGraphic::lockOwnAutoresizing();
    m_locked = std::make_unique<LockedAutoresizing>(
        LockedAutoresizing{m_path->copy(), frameToControlPointDictionary(), radialGradientInfo()});
}

void QMBezier::unlockOwnAutoresizing()
{
    QMPathGraphic::unlockOwnAutoresizing();
    m_locked.reset();
}

bool QMBezier::dependsOnFrame(const QMGraphic *frame) const
{
    if (!frame)
        return false;
    // While the canvas resizes, the compatibility locked at the start counts, not the current one.
    const bool inProgress = canvas() && canvas()->isAutoresizingInProgress();
    int compatibility =
        inProgress ? const_cast<QMBezier *>(this)->lockedFrameCompatibility() : currentFrameCompatibility();
    if (compatibility == 1)
        return QMPathGraphic::dependsOnFrame(frame);
    if (compatibility == 0)
        return frame == group();
    // A locked bezier answers from the saved membership, without looking at where the frames are
    // now.
    if (m_locked)
        return m_locked->frameToControlPoints.count(frame->key()) > 0;
    const std::vector<std::uint64_t> keys = keysOfFrameToControlPointDictionary();
    return std::binary_search(keys.begin(), keys.end(), frame->key());
}

// Looks at the current frames and path even while a resize is in progress, and leaves the locked
// state aside.
bool QMBezier::dependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const
{
    if (!frame)
        return false;
    if (currentFrameCompatibility() == 1)
        return QMPathGraphic::dependsOnFrameIgnoringAutoresizingInProgress(frame);
    const std::vector<std::uint64_t> keys = keysOfFrameToControlPointDictionary();
    return std::binary_search(keys.begin(), keys.end(), frame->key());
}

// Moves only the points that the locked dictionary gives to this frame. New positions come from
// the locked path and transforms, so repeated calls with the same old rectangle do not add up.
void QMBezier::resizeWithFrame(QMGraphic *frame, const Rect &oldFrameRect, const Rect &newFrameRect)
{
    const auto &context = lockedAutoresizingContext();
    if (!frame || !context || !m_locked)
        return; // unlocked: nothing to compute from
    if (lockedFrameCompatibility() == 1) {
        QMPathGraphic::resizeWithFrame(frame, oldFrameRect, newFrameRect);
        return;
    }
    auto members = m_locked->frameToControlPoints.find(frame->key());
    if (members == m_locked->frameToControlPoints.end())
        return;
    const QMPath &locked = *m_locked->path;
    // Starts from the current path, so points already moved for other frames keep their new
    // places.
    PathPtr resized = m_path->copy();
    AffineTransform toShape = shapeFromGroupTransform();
    for (const QMControlPoint &g : members->second) {
        // The path may have changed since it was locked, so an index must exist in both paths.
        if (g.contourIndex < 0 || g.contourIndex >= locked.numberOfContours() ||
            g.contourIndex >= resized->numberOfContours() || g.index < 0 ||
            g.index >= locked.numberOfPointsInContour(g.contourIndex) ||
            g.index >= resized->numberOfPointsInContour(g.contourIndex))
            continue;
        std::int32_t ax = effectiveAlignmentOfPointAtIndex(g.index, g.contourIndex, true, frame);
        std::int32_t ay = effectiveAlignmentOfPointAtIndex(g.index, g.contourIndex, false, frame);
        // The locked position goes from shape space through the canvas to group space, where the
        // frame rectangles are.
        Point p = QMGraphicContext::map(context->groupFromCanvasTransform,
                                        QMGraphicContext::map(context->canvasFromShapeTransform, g.position));
        Point q = QMFrame::newPointForOldPoint(p, oldFrameRect, newFrameRect, ax, ay);
        // Handles stretch with a point that keeps its relative place; a frame of no size on
        // an axis has no ratio to give, and there nothing scales.
        double sx = (ax != 0 && ax != 1) ? QMPath::scaleFactorForSpan(newFrameRect.size.width, oldFrameRect.size.width) : 1;
        double sy =
            (ay != 0 && ay != 1) ? QMPath::scaleFactorForSpan(newFrameRect.size.height, oldFrameRect.size.height) : 1;
        Point e, x;
        locked.getPositionOfEnteringControlPoint(&e, &x, g);
        Point target = toShape.apply(q);
        // A target that is not finite is dropped, and the point stays where the current path has
        // it.
        if (!std::isfinite(target.x) || !std::isfinite(target.y))
            continue;
        resized->setControlPoint(g, target, {e.x * sx, e.y * sy}, {x.x * sx, x.y * sy});
    }
    Rect before = locked.bounds();
    Rect after = resized->bounds();
    setPath(resized);
    // The gradient is also worked out from its locked values, going from the locked bounds to the
    // new ones.
    resizeRadialGradientWithOldRect(before, after, m_locked->gradientInfo);
}

// Geometry setters ---------------------------------------------------------------------------

bool QMBezier::isEmptyWhileBuilt() const
{
    // A null path counts as empty too, but only while the bezier is being built.
    return isBeingBuilt() && (!m_path || m_path->isEmpty());
}

// Turns the new value into an offset: from 12 to 30 moves by 18. Values that are not finite are
// ignored, as they would spoil the offset.
void QMBezier::setX(double value)
{
    if (value == x() || !std::isfinite(value) || isEmptyWhileBuilt())
        return;
    moveRelativeToAnchorByOffset({value - x(), 0});
}

void QMBezier::setY(double value)
{
    if (value == y() || !std::isfinite(value) || isEmptyWhileBuilt())
        return;
    moveRelativeToAnchorByOffset({0, value - y()});
}

// Scales the path about x(), which stays in place. With x 20 and width 50, a new width of 100
// gives factor 2, and a point at 45 goes to 25, then 50, then 70.
void QMBezier::setWidth(double value)
{
    if (hasNoSpan(true)) {
        // A vertical line has no width to scale: bound controls are told to show it again.
        ChangeScope scope(this, QStringLiteral("width"));
        return;
    }
    double factor = QMPath::scaleFactorForSpan(value, width());
    if (factor == 1)
        return;
    ChangeBatch batch(this);
    // Read before the path changes, because both moves must use the same value.
    double left = x();
    PathPtr copy = m_path->copy();
    copy->moveByOffset({-left, 0});
    copy->scaleX(factor, 1);
    copy->moveByOffset({left, 0});
    setPath(copy);
}

void QMBezier::setHeight(double value)
{
    if (hasNoSpan(false)) {
        ChangeScope scope(this, QStringLiteral("height"));
        return;
    }
    // Works like setWidth on the other axis, with y() as the fixed coordinate.
    double factor = QMPath::scaleFactorForSpan(value, height());
    if (factor == 1)
        return;
    ChangeBatch batch(this);
    double bottom = y();
    PathPtr copy = m_path->copy();
    copy->moveByOffset({0, -bottom});
    copy->scaleX(1, factor);
    copy->moveByOffset({0, bottom});
    setPath(copy);
}

void QMBezier::setDisplayWidth(double value)
{
    setWidth(value);
}

void QMBezier::setDisplayHeight(double value)
{
    ChangeBatch batch(this);
    // Moves y by the change in height first, so the far edge stays put: y 10 and height 40 set to
    // 60 give y -10, and the far edge is still at 50. It must come before setHeight, which changes
    // height(). Where the height cannot be scaled, y is left alone as well.
    if (isFlippedCanvas() && !hasNoSpan(false) && std::isfinite(value))
        setY(y() - (value - height()));
    setHeight(value);
}

// A proposed width close to zero is replaced by the current one, since scaling to zero would
// flatten the path for good. A path with no span reports 0.
double QMBezier::validateWidth(double proposed) const
{
    if (hasNoSpan(true))
        return 0;
    return std::abs(proposed) < qm::kGeometryTolerance ? width() : proposed;
}

double QMBezier::validateHeight(double proposed) const
{
    if (hasNoSpan(false))
        return 0;
    return std::abs(proposed) < qm::kGeometryTolerance ? height() : proposed;
}

// Brings the default corner of the path's bounds back to the shape's origin and moves the anchor
// to match. Flexibility is validated on both ways out.
void QMBezier::updateDirtyAnchors()
{
    takeAnchorWalkMarks();
    if (!hasDirtyAnchor()) {
        validateFlexibility();
        return;
    }
    if (shouldMoveAnchorToDefaultPosition()) {
        Rect bounds = m_path->bounds();
        // The corner is at min x and min y, or at max y on a flipped canvas.
        Point o(bounds.minX(), isFlippedCanvas() ? bounds.maxY() : bounds.minY());
        // Smaller offsets are left alone, so rounding does not cause another path change.
        if (std::abs(o.x) >= qm::kGeometryTolerance || std::abs(o.y) >= qm::kGeometryTolerance) {
            // The mouse point is set by every hover and press before it is read.
            if (m_editing)
                m_editing->modelMousePoint = m_editing->modelMousePoint - o;
            // The offset is in shape space and the anchor in group space, hence the mapping.
            // Without rotation or scale, an offset of 5 adds 5 to the anchor and takes 5 from the
            // path, so the drawing does not move.
            Size d = groupFromShapeTransform().applyToSize({o.x, o.y});
            setAnchorX(anchorX() + d.width);
            setAnchorY(anchorY() + d.height);
            // A moved copy: undo steps of this group may still hold the current path object.
            PathPtr moved = m_path->copy();
            moved->moveByOffset({-o.x, -o.y});
            setPath(moved);
        }
    }
    updateAnchorVariableOffsets();
    validateFlexibility();
    // Cleared after the anchor and path are set, so a mark left by those setters goes with it.
    setHasDirtyAnchor(false);
}

// Sharpens a copy of the whole path. With a selection, only the selected control points take their
// positions from that copy, and the rest of the path is not sharpened.
void QMBezier::sharpen()
{
    ChangeBatch batch(this);
    PathPtr sharp = m_path->copy();
    sharp->sharpenWithLineWidth(alignmentBorderWidth());
    ControlPoints selected = selection();
    if (selected.empty()) {
        setPath(sharp);
        return;
    }
    PathPtr moved = m_path->copy();
    for (const QMControlPoint &g : selected)
        moved->moveControlPoint(g, sharp->positionOfControlPoint(g), false);
    setPath(moved);
}
