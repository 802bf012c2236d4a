// The point commands of a bezier's context menu, stepping the point selection, nudging and
// rubber-band point selection.
#include "graphics/QMBezier.h"

#include <algorithm>

#include "artwork/QMStylebook.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/handles/QMMagnetController.h"

using namespace qm;

namespace {

// Adds nothing to an empty menu or after another separator, so callers may ask for one before
// every section.
void appendSeparatorIfNeeded(MenuItem &menu)
{
    if (!menu.submenu.empty() && !menu.submenu.back()->isSeparator)
        menu.submenu.push_back(MenuItem::separator());
}

} // namespace

// Acts on the hovered handle, not on the selection, and does nothing without one. Like the other
// point commands it changes a copy and hands that to setPath, leaving the current path untouched
// until then.
void QMBezier::makePointSharp()
{
    if (auto hovered = hoveredBezierControlPointGizmo()) {
        PathPtr copy = m_path->copy();
        copy->makeSharpControlPoint(*hovered);
        setPath(copy);
    }
}

void QMBezier::makePointRound()
{
    if (auto hovered = hoveredBezierControlPointGizmo()) {
        PathPtr copy = m_path->copy();
        copy->makeRoundControlPoint(*hovered);
        setPath(copy);
    }
}

// All selected points are changed in one copy, so setPath runs once for the whole command and not
// once per point.
void QMBezier::makePointsSharp()
{
    PathPtr copy = m_path->copy();
    for (const QMControlPoint &c : selection())
        copy->makeSharpControlPoint(c);
    setPath(copy);
}

void QMBezier::makePointsRound()
{
    PathPtr copy = m_path->copy();
    for (const QMControlPoint &c : selection())
        copy->makeRoundControlPoint(c);
    setPath(copy);
}

// The condition is tested again here, because the hovered handle is looked up anew and need not be
// the one the menu was built for.
void QMBezier::removePointAndOpenPath()
{
    auto hovered = hoveredBezierControlPointGizmo();
    if (!hovered || !m_path->canBeRemovedWithOpeningPath(*hovered))
        return;
    PathPtr copy = m_path->copy();
    copy->openPathRemovingControlPoint(*hovered);
    setPath(copy);
}

// Works at the point stored by the last hover, with the tolerance and margin stored beside it, so
// the segment opened is the one that was under the pointer.
void QMBezier::removeSegment()
{
    const Point p = editing().potentialInsertionModelPoint;
    if (!m_path->canBeOpenedAtPoint(p, editing().currentInsertionTolerance, editing().currentInsertionSafeMargin))
        return;
    PathPtr copy = m_path->copy();
    copy->openPathAtPoint(p, editing().currentInsertionTolerance, editing().currentInsertionSafeMargin);
    setPath(copy);
}

// Splits a segment in two steps on one copy: insert a point, then duplicate it while opening the
// path there. Each early return comes before setPath, so a failed step leaves no half-done
// insertion behind.
void QMBezier::addTwoPointsAndOpenPathBetweenThem()
{
    const Point p = editing().potentialInsertionModelPoint;
    if (!m_path->canInsertNewPathPointAtPoint(p, editing().currentInsertionTolerance, editing().currentInsertionSafeMargin))
        return;
    PathPtr copy = m_path->copy();
    copy->insertNewPathPointAtPoint(p, editing().currentInsertionTolerance, editing().currentInsertionSafeMargin);
    std::int64_t index = -1;
    std::int64_t contour = -1;
    // The insertion does not hand back where the point went, so it is looked up by position.
    // Indices still at -1 mean that it was not found.
    copy->getIndex(&index, &contour, p);
    if (index < 0 || contour < 0)
        return;
    // The position is read back from the copy, so the control point matches what the path really
    // holds at that index.
    const QMControlPoint inserted = QMControlPoint::controlPointAtPosition(copy->positionOfPointAtIndex(index, contour),
                                                                           index, contour, QMControlPointTypeCentral);
    if (!copy->canBeDuplicatedWithOpeningPath(inserted))
        return;
    copy->openPathDuplicatingControlPoint(inserted);
    setPath(copy);
}

// The selection is taken once, so the validity test and the merge see the same points.
void QMBezier::mergePoints()
{
    const ControlPoints selected = selection();
    if (!m_path->isSetValidForMerging(selected))
        return;
    PathPtr copy = m_path->copy();
    copy->mergePoints(selected);
    setPath(copy);
}

// A hovered handle decides the contour and contourIndex is then ignored. Its menu item carries the
// default tag 0, which says nothing about the contour: a handle in contour 2 must not reverse
// contour 0. Without a handle, an index out of range changes nothing.
void QMBezier::reversePath(std::int64_t contourIndex)
{
    PathPtr copy = m_path->copy();
    if (auto hovered = hoveredBezierControlPointGizmo())
        copy->reversePath(*hovered);
    else if (contourIndex >= 0 && contourIndex < copy->numberOfContours())
        copy->reverseOrderOfPointsInContour(contourIndex);
    else
        return;
    setPath(copy);
}

// Moves scale and rotation from the attributes into the points, then puts the corner of the bounds
// at the shape origin. Points and anchor shift by opposite amounts, so the drawing stays in place:
// with d = (5, -3) the points move by (-5, 3) and an anchor at (100, 100) becomes (105, 97).
void QMBezier::applyTransformation()
{
    ChangeBatch batch(this);
    // Transforming the points in place keeps their identifiers, so their data stays theirs.
    PathPtr copy = m_path->copy();
    // Scaling comes before rotation; with unequal scales the reverse order would give a different
    // shape.
    copy->scaleX(scaleX(), scaleY());
    copy->rotateAroundPoint({0, 0}, rotation());
    setPath(copy);
    setRotation(0);
    setScaleX(1);
    setScaleY(1);
    // Read only after the new path is set and the attributes are reset, so that d is a plain
    // offset valid for both the points and the anchor. On a flipped canvas the corner lies at the
    // other end of the height.
    const Rect bounds = frame();
    const Point d{bounds.origin.x, isFlippedCanvas() ? bounds.origin.y + bounds.size.height : bounds.origin.y};
    PathPtr moved = m_path->copy();
    moved->moveByOffset({-d.x, -d.y});
    setPath(moved);
    setAnchorX(anchorX() + d.x);
    setAnchorY(anchorY() + d.y);
}

// Offers one of three sets of commands: for a hovered handle, for a segment while editing, or for
// the bezier as a whole when it is not being edited.
qm::MenuItem &QMBezier::populatePopUpMenu(MenuItem &menu)
{
    appendSeparatorIfNeeded(menu);
    // A weak pointer, so an open menu does not by itself keep the bezier alive.
    auto self = std::weak_ptr<QMBezier>(std::static_pointer_cast<QMBezier>(sharedGraphic()));
    auto add = [&menu, &self](const QString &title, const QString &action, Image image = {}, int tag = 0) {
        auto item = MenuItem::make(title, action, tag);
        item->image = std::move(image);
        item->representedObject = self;
        menu.submenu.push_back(std::move(item));
    };
    if (auto hovered = hoveredBezierControlPointGizmo()) {
        ControlPoints selected = selection();
        const bool hoveredIsSelected = std::any_of(selected.begin(), selected.end(), [&](const QMControlPoint &c) {
            return c.representsSameControlPointAs(*hovered);
        });
        // A handle outside the selection replaces it, so the commands apply to what was pointed
        // at. With points 1 and 2 selected and 5 hovered, only 5 remains and the single-point
        // items are built.
        if (!hoveredIsSelected) {
            setSelection({*hovered});
            selected = selection();
        }
        if (selected.size() <= 1) {
            if (m_path->canBeMadeSharp(*hovered))
                add(QStringLiteral("Make Point Sharp"), QStringLiteral("makePointSharp"),
                    QMStylebook::imageOfBezierIconSharpPoint());
            if (m_path->canBeMadeRound(*hovered))
                add(QStringLiteral("Make Point Round"), QStringLiteral("makePointRound"),
                    QMStylebook::imageOfBezierIconRoundPoint());
            if (m_path->canBeRemovedWithOpeningPath(*hovered))
                add(QStringLiteral("Remove Point and Open Path"), QStringLiteral("removePointAndOpenPath"),
                    QMStylebook::imageOfBezierIconRemovePoint());
            if (m_path->canBeDuplicatedWithOpeningPath(*hovered))
                add(QStringLiteral("Duplicate Point and Open Path"), QStringLiteral("duplicatePointAndOpenPath"),
                    QMStylebook::imageOfBezierIconDuplicatePoint());
        } else {
            // One suitable point is enough to offer a command for the whole selection; the test is
            // passed as a member pointer so both items share the loop.
            auto any = [&](bool (QMPath::*test)(const QMControlPoint &) const) {
                return std::any_of(selected.begin(), selected.end(),
                                   [&](const QMControlPoint &c) { return (m_path.get()->*test)(c); });
            };
            if (any(&QMPath::canBeMadeSharp))
                add(QStringLiteral("Make Point Sharp"), QStringLiteral("makePointsSharp"),
                    QMStylebook::imageOfBezierIconSharpPoint());
            if (any(&QMPath::canBeMadeRound))
                add(QStringLiteral("Make Point Round"), QStringLiteral("makePointsRound"),
                    QMStylebook::imageOfBezierIconRoundPoint());
            if (m_path->isSetValidForMerging(selected))
                add(QStringLiteral("Merge Points"), QStringLiteral("mergePoints"),
                    QMStylebook::imageOfBezierIconMergePoints());
        }
        appendSeparatorIfNeeded(menu);
        add(QStringLiteral("Reverse Path"), QStringLiteral("reversePath"));
    } else if (m_isBeingEdited) {
        // The pointer is over the menu by the time a command runs, so both the tests here and the
        // commands use the stored hover state.
        const Point p = editing().potentialInsertionModelPoint;
        const double t = editing().currentInsertionTolerance;
        const double m = editing().currentInsertionSafeMargin;
        if (m_path->canBeOpenedAtPoint(p, t, m))
            add(QStringLiteral("Remove Segment"), QStringLiteral("removeSegment"),
                QMStylebook::imageOfBezierIconRemoveSegment());
        if (m_path->canInsertNewPathPointAtPoint(p, t, m))
            add(QStringLiteral("Split Segment"), QStringLiteral("addTwoPointsAndOpenPathBetweenThem"),
                QMStylebook::imageOfBezierIconSplitSegment());
        // No handle is hovered in this branch, so the contour index travels in the item's tag and
        // comes back through performMenuAction.
        if (m_path->canReverseContourAtPoint(p, t, m)) {
            appendSeparatorIfNeeded(menu);
            add(QStringLiteral("Reverse Path"), QStringLiteral("reversePath"), {},
                int(m_path->contourIndexOfSegmentAtPoint(p, t, m)));
        }
    } else {
        if (isLocallyTransformed())
            add(QStringLiteral("Apply Transformation"), QStringLiteral("applyTransformation"));
        if (m_path->numberOfContours() > 1)
            add(QStringLiteral("Break Into Multiple Beziers"), QStringLiteral("breakIntoMultipleBeziers"));
        appendSeparatorIfNeeded(menu);
        // No represented object: the view's edit command runs it.
        auto edit = MenuItem::make(QStringLiteral("Edit Bezier"), QStringLiteral("edit"));
        menu.submenu.push_back(std::move(edit));
    }
    return menu;
}

// The strings must match those given in populatePopUpMenu. The result tells whether the action was
// recognised, not whether it changed anything; "edit" yields false here and is left to the view.
bool QMBezier::performMenuAction(const MenuItem &item)
{
    const QString &a = item.action;
    if (a == QLatin1String("makePointSharp"))
        makePointSharp();
    else if (a == QLatin1String("makePointRound"))
        makePointRound();
    else if (a == QLatin1String("makePointsSharp"))
        makePointsSharp();
    else if (a == QLatin1String("makePointsRound"))
        makePointsRound();
    else if (a == QLatin1String("removePointAndOpenPath"))
        removePointAndOpenPath();
    else if (a == QLatin1String("duplicatePointAndOpenPath")) {
        auto hovered = hoveredBezierControlPointGizmo();
        if (hovered && m_path->canBeDuplicatedWithOpeningPath(*hovered))
            duplicatePointAndOpenPath(*hovered);
    } else if (a == QLatin1String("removeSegment"))
        removeSegment();
    else if (a == QLatin1String("addTwoPointsAndOpenPathBetweenThem"))
        addTwoPointsAndOpenPathBetweenThem();
    else if (a == QLatin1String("mergePoints"))
        mergePoints();
    else if (a == QLatin1String("reversePath"))
        reversePath(item.tag);
    else if (a == QLatin1String("applyTransformation"))
        applyTransformation();
    else if (a == QLatin1String("breakIntoMultipleBeziers"))
        breakIntoMultipleBeziers();
    else
        return false;
    return true;
}

// Only the selection moves, so the path is changed in place between the two selection notices,
// without a copy. The handles are dropped before didChangeSelection, so nothing that follows it
// meets those of the old selection.
void QMBezier::selectPreviousPathPoint()
{
    if (!m_isBeingEdited)
        return;
    willChangeSelection();
    m_path->selectPreviousPathPoint();
    dropControlPointGizmos();
    didChangeSelection();
}

void QMBezier::selectSubsequentPathPoint()
{
    if (!m_isBeingEdited)
        return;
    willChangeSelection();
    m_path->selectSubsequentPathPoint();
    dropControlPointGizmos();
    didChangeSelection();
}

// Outside editing the whole bezier moves; while editing only the selected points do, and the
// static magnets are then updated from the moved path.
void QMBezier::fineMoveByOffset(Point offset)
{
    if (!m_isBeingEdited) {
        QMPathGraphic::fineMoveByOffset(offset);
        return;
    }
    ChangeBatch batch(this);
    // Converted as a size, so translation plays no part but scale and rotation do: in a bezier
    // scaled by 2, a canvas offset of 10 moves the points by 5.
    const Size s = shapeFromCanvasTransform().applyToSize({offset.x, offset.y});
    const unsigned flags = QMMagnetController::currentModifierFlags();
    const bool alternative = flags & (QMMagnetController::CommandKey | QMMagnetController::OptionKey);
    PathPtr copy = m_path->copy();
    copy->moveSelectionByOffset({s.width, s.height}, alternative);
    setPath(copy);
    updateStaticMagnetsForEditing();
}

// Brings the rubber band into shape space once instead of converting every point to the view. Only
// central points are tested, so a direction handle inside the band does not select its point.
QMBezier::ControlPoints QMBezier::selectionInBezierPath(const BezierPath &viewPath,
                                                        const QMCanvasTransformer &transformer) const
{
    const BezierPath shapePath =
        transformer.modelBezierPathForViewBezierPath(viewPath).transformed(shapeFromCanvasTransform());
    ControlPoints result;
    for (const QMControlPoint &c : controlPointGizmos()) {
        if (c.type == QMControlPointTypeCentral && shapePath.contains(c.position))
            result.push_back(c);
    }
    return result;
}
