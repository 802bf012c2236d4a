#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "graphics/QMControlPoint.h"
#include "graphics/QMPathPoint.h"
#include "graphics/QMSelectedPathPoint.h"
#include "platform/Archivable.h"
#include "platform/BezierPath.h"

// The editable path of a bezier graphic: contours of path points, each open or closed, the
// counter that hands out point identifiers, and the selection of points and handles used
// while the user edits point by point.
//
// The owning bezier treats a path as a value: it copies its path, changes the copy with the
// operations below and sets the copy back (with undo). So these operations change the
// receiver in place, register no undo and send no notices.
//
// Indexes: contour indexes and the raw point indexes of the set, insert and remove
// operations must be in range (a broken one is a programming error: it is reported through
// QM_ASSERT_PARAM and the operation does nothing). Point reads wrap the index once into the
// contour (cyclicPathPointIndex).
//
// Identifiers: the counter always stays above every identifier in the path (points added or
// decoded with larger identifiers raise it), so new points never reuse one; a duplicated
// point gets a fresh identifier.
class QMPath : public qm::Archivable {
public:
    using PathPointPtr = std::shared_ptr<QMPathPoint>;
    using Contour = std::vector<PathPointPtr>;
    // One array per contour of per-point frame alignment codes (x horizontal, y vertical),
    // as old documents stored them.
    using ContoursAlignment = std::vector<std::vector<qm::Point>>;

    QMPath() = default;

    // Creation and copies
    static std::shared_ptr<QMPath> path();
    // One open contour holding one new, selected point; exitingControlPoint becomes its
    // entering handle and its negation the exiting handle.
    static std::shared_ptr<QMPath> pathStartingInPoint(qm::Point point, qm::Point exitingControlPoint);
    // Same counter, contours (points shared) and flags; the selection re-validated.
    // contoursAlignment is not copied.
    std::shared_ptr<QMPath> copy() const;
    // Contours of the platform path's subpaths, points numbered in element order; contours
    // whose ends meet are closed and contours of fewer than two points dropped.
    static std::shared_ptr<QMPath> pathFromBezierPath(const qm::BezierPath &bezierPath);

    // Identifier counter
    std::int64_t nextAvailablePathPointIdentifier();
    std::int64_t availablePathPointIdentifier() const { return m_availablePathPointIdentifier; }
    // Never lower than one past the largest identifier in the path.
    void setAvailablePathPointIdentifier(std::int64_t identifier);

    // Old per-contour alignment, present only after reading the old archive form.
    const std::optional<ContoursAlignment> &contoursAlignment() const { return m_contoursAlignment; }
    void setContoursAlignment(std::optional<ContoursAlignment> alignment);

    // Conversion to the platform path: segments between two absent handles become lines.
    qm::BezierPath bezierPath() const;
    qm::BezierPath bezierPathOfContours(const std::set<std::int64_t> &contourIndexes) const;

    // Contours and points
    const std::vector<Contour> &contours() const { return m_contours; }
    const std::vector<bool> &contoursClosedStatus() const { return m_contoursClosedStatus; }
    // Replaces everything; missing flags read as open, extra ones are dropped. The counter
    // moves past the largest identifier and the selection is re-validated.
    void setContours(std::vector<Contour> contours, std::vector<bool> closedStatus);
    // Appends an empty open contour and answers its index.
    std::int64_t addNewContour();
    Contour contourAtIndex(std::int64_t contourIndex) const;
    void deleteContourAtIndex(std::int64_t contourIndex);
    void deleteContoursAtIndexes(const std::set<std::int64_t> &contourIndexes);
    // Keeps the contours of two or more points.
    void deleteEmptyContours();
    void setPathPoint(const PathPointPtr &point, std::int64_t index, std::int64_t contourIndex);
    void addPathPoint(const PathPointPtr &point, std::int64_t contourIndex);
    void insertPathPoint(const PathPointPtr &point, std::int64_t index, std::int64_t contourIndex);
    void removePathPointAtIndex(std::int64_t index, std::int64_t contourIndex);
    std::int64_t numberOfContours() const { return std::int64_t(m_contours.size()); }
    std::int64_t numberOfPointsInContour(std::int64_t contourIndex) const;
    std::int64_t numberOfPathPointsInAllContours() const;
    // Wraps once into [0, n): n gives 0, -1 gives n - 1, 2n gives n.
    std::int64_t cyclicPathPointIndex(std::int64_t index, std::int64_t contourIndex) const;
    std::int64_t previousPathPointIndex(std::int64_t index, std::int64_t contourIndex) const;
    std::int64_t nextPathPointIndex(std::int64_t index, std::int64_t contourIndex) const;
    // The point at the cyclic index; a zero point (after a reported programming error) when
    // there is none.
    PathPointPtr pathPointAtIndex(std::int64_t index, std::int64_t contourIndex) const;
    qm::Point positionOfPathPointAtIndex(std::int64_t index, std::int64_t contourIndex) const;
    qm::Point positionOfPointAtIndex(std::int64_t index, std::int64_t contourIndex) const;
    void getPosition(qm::Point *position, qm::Point *enteringControlPoint, qm::Point *exitingControlPoint,
                     std::int64_t index, std::int64_t contourIndex) const;
    std::int64_t identifierOfPointAtIndex(std::int64_t index, std::int64_t contourIndex) const;
    bool contourIsClosed(std::int64_t contourIndex) const;
    void setContour(std::int64_t contourIndex, bool isClosed);
    bool areAllContoursClosed() const;
    // The drawn shape does not change: points reversed with their handles exchanged; a
    // closed contour keeps its first point last (p0 … p3 becomes p2, p1, p0, p3).
    void reverseOrderOfPointsInContour(std::int64_t contourIndex);
    // Closed contours only: old point `shift` becomes the first.
    void cyclicShiftPointsInContour(std::int64_t contourIndex, std::int64_t shift);
    void closeContoursWithMatchingFirstAndLastPoints();
    // No contour, or the first contour has no point.
    bool isEmpty() const;
    bool isStraightTwoPointLine() const;
    // The zero rect for an empty path; otherwise the platform path's bounds with its control
    // points, at least 0.001 wide and high.
    qm::Rect bounds() const;
    QString description() const;

    // Selection. Every stored entry is validated, so it names an existing point and never an
    // absent handle; two or more entries are points only.
    static QMSelectedPathPoint selectedPathPointWithIndex(std::int64_t index, std::int64_t contourIndex,
                                                          std::int32_t type);
    static QMSelectedPathPoint zeroSelectedPathPoint();
    // The only entry, or (-1, -1, 0) unless there is exactly one.
    QMSelectedPathPoint selectedPathPoint() const;
    std::int64_t selectedIndex() const { return selectedPathPoint().index; }
    std::int64_t selectedContour() const { return selectedPathPoint().contourIndex; }
    std::int32_t selectedControlPointType() const { return selectedPathPoint().type; }
    const std::set<QMSelectedPathPoint> &selectedPathPoints() const { return m_selectedPathPoints; }
    void setSelectedPathPoints(const std::set<QMSelectedPathPoint> &selection);
    void selectPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, std::int32_t type);
    QMSelectedPathPoint validatedSelectedPathPoint(QMSelectedPathPoint point) const;
    void revalidateSelection();
    bool firstPathPointIsSelectedInContour(std::int64_t contourIndex) const;
    bool lastPathPointIsSelectedInContour(std::int64_t contourIndex) const;
    // A single selection at an end of an open contour.
    bool canBeExtended() const;

    // Hit testing and point insertion. Tolerance and margin are model lengths: hits lie
    // within the tolerance of a segment and not within the margin of a path point.
    //
    // The index a point inserted on the segment under `point` would get, or -1; writes the
    // curve parameter (on a hit) and the contour index (-1 without a hit).
    std::int64_t insertionIndexForNewPathPointAtPoint(qm::Point point, double tolerance, double margin,
                                                      double *parameter, std::int64_t *contourIndex) const;
    bool canInsertNewPathPointAtPoint(qm::Point point, double tolerance, double margin) const;
    // Inserts and selects a point on the hit segment; nothing without a hit.
    void insertNewPathPointAtPoint(qm::Point point, double tolerance, double margin);
    bool getPotentialInsertionPoint(qm::Point *insertionPoint, qm::Point point, double tolerance,
                                    double margin) const;
    // Splits the segment ending at `index` at `parameter` without changing the drawn shape.
    void insertNewPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, double parameter);
    qm::Point potentialPositionOfPointInsertedAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                      double parameter) const;
    // The hit segment as one curve, or nothing without a hit.
    std::optional<qm::BezierPath> bezierPathFromSegmentAtPoint(qm::Point point, double tolerance,
                                                               double margin) const;
    std::int64_t contourIndexOfSegmentAtPoint(qm::Point point, double tolerance, double margin) const;
    bool canReverseContourAtPoint(qm::Point point, double tolerance, double margin) const;
    // The nearest path point (handles not counted; the first of equally near ones).
    void getIndex(std::int64_t *index, std::int64_t *contourIndex, qm::Point point) const;
    // Whether the contour, filled, encloses area: closed, or its points and handles are not
    // all on one line.
    bool contourHasArea(std::int64_t contourIndex) const;
    // The closed contours (with a fill, contours with area count as closed) for a boolean
    // operation, and the open ones to append to its result.
    void closedContoursForBoolean(qm::BezierPath *closedContours, qm::BezierPath *openContours,
                                  bool hasFill) const;

    // Control points (the canvas view's handles, see QMControlPoint)
    qm::Point positionOfCentralControlPoint(const QMControlPoint &controlPoint) const;
    qm::Point positionOfControlPoint(const QMControlPoint &controlPoint) const;
    std::int64_t identifierOfControlPoint(const QMControlPoint &controlPoint) const;
    // The handles relative to the point.
    void getPositionOfEnteringControlPoint(qm::Point *enteringControlPoint, qm::Point *exitingControlPoint,
                                           const QMControlPoint &controlPoint) const;
    bool isSelected(const QMControlPoint &controlPoint) const;
    bool canBeMadeSharp(const QMControlPoint &controlPoint) const;
    bool canBeMadeRound(const QMControlPoint &controlPoint) const;
    bool canBeRemovedWithOpeningPath(const QMControlPoint &controlPoint) const;
    bool canBeDuplicatedWithOpeningPath(const QMControlPoint &controlPoint) const;
    bool canBeOpenedAtPoint(qm::Point point, double tolerance, double margin) const;
    bool canConnectContours(const QMControlPoint *controlPoint) const;
    bool canClosePath(const QMControlPoint *controlPoint) const;
    void moveControlPoint(const QMControlPoint &controlPoint, qm::Point point, bool alternative);
    void setControlPoint(const QMControlPoint &controlPoint, qm::Point position, qm::Point enteringControlPoint,
                         qm::Point exitingControlPoint);
    void deleteControlPoint(const QMControlPoint &controlPoint);
    void makeSharpControlPoint(const QMControlPoint &controlPoint);
    void makeRoundControlPoint(const QMControlPoint &controlPoint);
    // The opening operations refuse (with a logged message) calls their tests answer NO to.
    void openPathRemovingControlPoint(const QMControlPoint &controlPoint);
    // Answers the identifier given to the duplicate (the original keeps its own), so the
    // owner can copy its per-point data; nothing when refused.
    std::optional<std::int64_t> openPathDuplicatingControlPoint(const QMControlPoint &controlPoint);
    void openPathAtPoint(qm::Point point, double tolerance, double margin);
    void closePath(const QMControlPoint &controlPoint);
    void reversePath(const QMControlPoint &controlPoint);
    // Joins two open contours at end points: point `index` of one with point `otherIndex` of
    // the other; the appended contour is removed.
    void connectPoint(std::int64_t index, std::int64_t contourIndex, std::int64_t otherIndex,
                      std::int64_t otherContourIndex);
    void connectContours(const QMControlPoint *controlPoint);
    // The segment a click would add (closing, connecting or extending), or nothing.
    std::optional<qm::BezierPath> proposedBezierPathExtensionForPoint(qm::Point point,
                                                                      const QMControlPoint *controlPoint) const;
    // The handles the view shows: every point, and the present handles of the single
    // selected point (not the outer handles of an open contour's ends).
    std::vector<QMControlPoint> controlPoints() const;
    // Two or more control points select their points only.
    void setSelectedControlPoints(const std::vector<QMControlPoint> &controlPoints);
    // One per selection entry, at the position of what it names.
    std::vector<QMControlPoint> selectedControlPoints() const;
    std::optional<QMControlPoint> selectedControlPoint() const;
    void selectPreviousPathPoint();
    void selectSubsequentPathPoint();

    // Point editing and transforms. Factors, offsets and angles that are not finite are
    // ignored, and so are edits whose results overflow: nothing may write NaN into a document.
    void moveByOffset(qm::Point offset);
    void scaleX(double x, double y);
    void rotateAroundPoint(qm::Point center, double angle);
    void sharpenWithLineWidth(double lineWidth);
    // newSpan / oldSpan, or 1 when the old span is below 0.001 or the ratio is not finite.
    static double scaleFactorForSpan(double newSpan, double oldSpan);
    void movePathPointAtIndex(std::int64_t index, std::int32_t type, std::int64_t contourIndex, qm::Point point,
                              bool alternative);
    void setPathPointAtIndex(std::int64_t index, std::int64_t contourIndex, qm::Point position,
                             qm::Point enteringControlPoint, qm::Point exitingControlPoint);
    void deletePathPointAtIndex(std::int64_t index, std::int32_t type, std::int64_t contourIndex);
    void extendFromPoint(qm::Point point, qm::Point toPoint);
    void moveSelectionByOffset(qm::Point offset, bool alternative);
    void deleteSelection();

    // Merging points: runs of neighbouring points become one point, closing a contour or
    // joining two open contours where the run's free sides say so.
    bool isSetValidForMerging(const std::vector<QMControlPoint> &controlPoints) const;
    void mergePoints(const std::vector<QMControlPoint> &controlPoints);

    // Archive
    QString archiveClassName() const override;
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    // Points that shared an identifier in the archive (old duplicates) were given fresh
    // identifiers: (original, fresh) pairs, so the owner can copy its per-point data.
    const std::vector<std::pair<std::int64_t, std::int64_t>> &identifiersDuplicatedWhenRead() const
    {
        return m_identifiersDuplicatedWhenRead;
    }
    void clearIdentifiersDuplicatedWhenRead() { m_identifiersDuplicatedWhenRead.clear(); }
    // Registers QMPath, QMPathPoint and the old form's platform path with the archive.
    static void registerArchiveClasses();

private:
    bool isValidContour(std::int64_t contourIndex) const;
    bool checkContour(std::int64_t contourIndex) const;
    bool checkRawIndex(std::int64_t index, std::int64_t contourIndex, bool allowEnd = false) const;
    bool isValidPoint(std::int64_t index, std::int64_t contourIndex) const;
    void noteIdentifier(std::int64_t identifier);
    void moveCounterPastIdentifiers();
    std::int64_t freshIdentifierAfterSaturation() const;
    void setSelectionAfterRemovingContours(const std::set<std::int64_t> &removed);
    std::int64_t segmentSearch(qm::Point point, double tolerance, double margin, double *parameter,
                               std::int64_t *contourIndex) const;
    void transformPoints(const qm::AffineTransform &transform);
    // Replaces every point by map(point), unless a result has a coordinate that is not finite.
    bool mapPointsIfFinite(const std::function<PathPointPtr(const PathPointPtr &)> &map);

    std::int64_t m_availablePathPointIdentifier = 0;
    std::optional<ContoursAlignment> m_contoursAlignment;
    std::vector<Contour> m_contours;
    std::vector<bool> m_contoursClosedStatus;
    std::set<QMSelectedPathPoint> m_selectedPathPoints;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_identifiersDuplicatedWhenRead;
};
