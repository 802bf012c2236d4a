#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/QMBezierPathPointData.h"
#include "graphics/QMControlPoint.h"
#include "graphics/QMPath.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/handles/QMGizmoCursor.h"
#include "platform/MenuItem.h"

class QMStaticMagnet;
class QMVariable;

// The free-form shape: a path graphic whose outline is an editable QMPath in shape space
// (origin at the anchor), with its own stroke line style and per-point side data (frame
// alignment codes and expressions), keyed by the path points' identifiers.
//
// Every change of the outline ends in setPath: the path is treated as a value, copied,
// changed and set back with undo. Point data is kept to the identifiers the path holds, so
// data of removed or renumbered points never lingers, and points that are duplicated or
// split off into other beziers take copies of theirs.
//
// Control points (the handles the canvas view shows) are QMControlPoint values; the view's
// handle objects carry one each.
class QMBezier : public QMPathGraphic {
public:
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMBezier>;
    using PathPtr = std::shared_ptr<QMPath>;
    using PathPointData = std::map<std::int64_t, QMBezierPathPointData::Ptr>;
    using ControlPoints = std::vector<QMControlPoint>;
    // The key of a frame (or of the bezier's own group) to the central control points in it.
    using FrameToControlPoints = std::map<std::uint64_t, ControlPoints>;
    // Snap targets of point dragging: canvas objects, held but never looked into here.
    using MagnetList = std::vector<std::shared_ptr<QMStaticMagnet>>;

    static Ptr bezierWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMBezier>(canvas); }
    // None when the platform path converts to an empty path.
    static Ptr bezierWithBezierPath(const qm::BezierPath &bezierPath, QMGraphicCanvas *canvas);
    // The same with the outline already in shape space: at the anchor's origin, not the canvas's.
    static Ptr bezierWithShapeSpacePath(const qm::BezierPath &bezierPath, QMGraphicCanvas *canvas);
    static void registerArchiveClasses();

    // The key-value binding's placeholders for an empty selection and for differing values.
    static qm::Value noSelectionMarker();
    static qm::Value multipleValuesMarker();
    static bool isNoSelectionMarker(const qm::Value &value);
    static bool isMultipleValuesMarker(const qm::Value &value);

    QString defaultName() const override;
    bool isGradientBasedOnPathBounds() const override { return true; }
    bool supportsText() const override { return false; }
    bool wantsInspectorForProtocol(const QString &protocol) const;
    bool isStraightTwoPointLine() const;

    // Outline and rectangles. x, y, width and height are those of frame(), the bounds of the
    // path set last.
    std::optional<qm::BezierPath> drawingPathInShape() const override;
    double x() const override { return m_frame.origin.x; }
    double y() const override { return m_frame.origin.y; }
    double width() const override { return m_frame.size.width; }
    double height() const override { return m_frame.size.height; }
    qm::Rect frame() const override { return m_frame; }
    qm::Rect drawingRectInShapeSpace() const override;
    qm::Rect calculateDrawingRectForStrokeInCanvasSpace() const override;

    // Moving and flipping.
    void moveByOffset(qm::Point offset) override;
    void moveRelativeToAnchorByOffset(qm::Point offset) override;
    void flipVertical(bool vertical, bool horizontal) override;

    // Path and line style.
    const PathPtr &path() const { return m_path; }
    // Registers the undo step "Change Path" (the first per undo group), rebuilds the control
    // points and the frame, prunes point data to the path's identifiers and re-fits the
    // point expressions to the new geometry. Keeps the given object.
    void setPath(PathPtr path);
    // Built when first read after the path was set: most beziers are never edited point by point.
    const ControlPoints &controlPointGizmos() const;
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double miterLimit);
    std::int64_t lineCapStyle() const { return m_lineCapStyle; }
    void setLineCapStyle(std::int64_t style);
    std::int64_t lineJoinStyle() const { return m_lineJoinStyle; }
    void setLineJoinStyle(std::int64_t style);
    int windingRule() const override { return int(m_windingRule); }
    void setWindingRule(std::int64_t rule);

    // Editing state.
    bool isBeingEdited() const override { return m_isBeingEdited; }
    QString rendererClass() const override { return QStringLiteral("QMBezierRenderer"); }
    void setIsBeingEdited(bool editing);
    bool wantsExtension() const { return editing().wantsExtension; }
    void setWantsExtension(bool wants) { editingState().wantsExtension = wants; }
    bool insertionIsPossible() const { return editing().insertionIsPossible; }
    void setInsertionIsPossible(bool possible) { editingState().insertionIsPossible = possible; }
    qm::Point modelMousePoint() const { return editing().modelMousePoint; }
    void setModelMousePoint(qm::Point p) { editingState().modelMousePoint = p; }
    qm::Point potentialInsertionModelPoint() const { return editing().potentialInsertionModelPoint; }
    void setPotentialInsertionModelPoint(qm::Point p) { editingState().potentialInsertionModelPoint = p; }
    double currentInsertionTolerance() const { return editing().currentInsertionTolerance; }
    void setCurrentInsertionTolerance(double t) { editingState().currentInsertionTolerance = t; }
    double currentInsertionSafeMargin() const { return editing().currentInsertionSafeMargin; }
    void setCurrentInsertionSafeMargin(double m) { editingState().currentInsertionSafeMargin = m; }
    bool selectionWasEmptyBeforeChange() const { return editing().selectionWasEmptyBeforeChange; }
    // Snap targets of point dragging, owned by the canvas view's magnets; a plain store: it
    // is editing state, not document content.
    const MagnetList &staticMagnetsForEditing() const { return editing().staticMagnetsForEditing; }
    void setStaticMagnetsForEditing(MagnetList magnets);
    // The canvas view installs how the canvas's own editing magnets are built (they are its
    // objects); the bezier adds the pixel grid, lines through its points, the points of the
    // other beziers and the cross through the selected point.
    static std::function<MagnetList(QMBezier &)> &staticMagnetsForEditingBuilder();
    void updateStaticMagnetsForEditing();
    std::optional<QMControlPoint> selectedControlPointGizmo() const;
    qm::Point positionOfSelectedControlPointGizmo() const;
    // The hovered handle when it is one of this bezier's point handles.
    std::optional<QMControlPoint> hoveredBezierControlPointGizmo() const;
    // While the pen may extend the path: the segment the next click would add, from the
    // selected end to the mouse (or to the hovered point it would close or connect to), in
    // shape space. None otherwise, and none while a point could be inserted where the mouse is.
    std::optional<qm::BezierPath> proposedPath() const;

    // Point selection (it lives in the path; empty while not being edited).
    ControlPoints selection() const;
    void setSelection(const ControlPoints &selection);
    void willChangeSelection();
    void didChangeSelection();
    void toggleSelectionOfControlPointGizmo(const QMControlPoint &controlPoint);

    // Point operations that change identifiers: the duplicate takes a copy of the point's
    // data; split-off contours take theirs into the new beziers.
    void duplicatePointAndOpenPath(const QMControlPoint &controlPoint);
    void breakIntoMultipleBeziers();

    // The point commands of the context menu. The single-point ones act on the hovered
    // handle and do nothing without one; the segment ones act where the last hover was.
    void makePointSharp();
    void makePointRound();
    void makePointsSharp();
    void makePointsRound();
    void removePointAndOpenPath();
    void removeSegment();
    void addTwoPointsAndOpenPathBetweenThem();
    void mergePoints();
    // The hovered point's contour, else the given contour.
    void reversePath(std::int64_t contourIndex);
    // Bakes rotation and scale into the points; the drawing stays where it is.
    void applyTransformation();
    // The items the bezier adds to the canvas view's context menu; each carries the bezier
    // as its represented object and is run by performMenuAction.
    qm::MenuItem &populatePopUpMenu(qm::MenuItem &menu);
    // Runs a command of an item populatePopUpMenu made; false for any other action.
    bool performMenuAction(const qm::MenuItem &item);

    // Keyboard: stepping the point selection (only while being edited) and nudging, which
    // moves the selected points while being edited and the whole bezier otherwise.
    void selectPreviousPathPoint();
    void selectSubsequentPathPoint();
    void fineMoveByOffset(qm::Point offset) override;
    // Rubber-band selection of points: the central points inside the view-space path.
    ControlPoints selectionInBezierPath(const qm::BezierPath &viewPath, const QMCanvasTransformer &transformer) const;

    // Handles. Point handles are hit while being edited and, on a straight two-point line,
    // instead of the resize handles.
    static bool isPathControlPointGizmo(const QMGizmo *gizmo);
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    bool includeGradientGizmosInHitTesting() const override;
    bool includeAnchorPositionInHitTesting() const override;
    bool includeAnchorRotationInHitTesting() const override;
    bool includeResizeGizmosInHitTesting() const override;
    // Moving, resizing (across the opposite edge it mirrors) and a straight line's end points.
    std::optional<QMGraphicContext> beginModificationAtPoint(qm::Point viewPoint, bool onlyAllowMoving,
                                                             const QMCanvasTransformer &transformer) override;
    void makeModificationAtPoint(qm::Point viewPoint, const QMGraphicContext &context,
                                 const QMCanvasTransformer &transformer) override;

    // Point editing. The tolerances are model lengths: how far from a segment a point can be
    // inserted, and how far from a point it must stay.
    static double segmentToleranceWithTransformer(const QMCanvasTransformer &transformer);
    static double safetyMarginWithTransformer(const QMCanvasTransformer &transformer);
    // Whether a press edits the points: extends, hits a handle or inserts on a segment.
    bool wantsEditAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    bool canExtendToPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    // Records where a point could be inserted and answers the cursor; none for the view's own.
    std::optional<QMGizmoCursor> hoverAtPointWhileEditing(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    void deleteWhileEditing();
    // The pen's first drag: one smooth point at the press whose exiting handle reaches to the
    // drag's end; the bezier then wants to be extended.
    void createFromPoint(qm::Point from, qm::Point to, bool square, const QMCanvasTransformer &transformer,
                         const QMGraphicContext &context) override;
    // One drag on the points while being edited (after wantsEditAtPoint answered yes):
    // begin, a step at the press, a step per drag event or modifier change, end.
    // QMBezierEditingSession runs them in this order. Every step starts over from the
    // context's path; a press on a segment inserts a point there and the drag moves it.
    QMGraphicContext beginEditingAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    void makeEditAtPoint(qm::Point viewPoint, const QMGraphicContext &context, const QMCanvasTransformer &transformer);
    void endEditingAtPoint(qm::Point viewPoint, const QMGraphicContext &context, const QMCanvasTransformer &transformer);
    // The segment a click would split, in shape space, for the overlay; none without one.
    std::optional<qm::BezierPath> hoveredSegmentPathWithTransformer(const QMCanvasTransformer &transformer) const;
    // Sets the path moved by how far the shape origin drifted on the canvas since the drag
    // began, so the points not dragged stay where they are drawn.
    void setPathConsideringChangedAnchorWithContext(PathPtr path, const QMGraphicContext &context);
    qm::Point changedTransformationCorrectionOffsetWithContext(const QMGraphicContext &context) const;
    // The editing magnets stop showing as caught.
    void unuseStaticMagnetsForEditing();
    // The outline, contour directions, point handles and the previews of an insertion and of
    // an extension while edited; the resize handles, or a straight line's end handles, else.
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    bool drawsInterfaceWhileUnselected() const override
    {
        return m_isBeingEdited || QMPathGraphic::drawsInterfaceWhileUnselected();
    }
    // An arrow whose tip is at the canvas point, pointing along the angle (degrees).
    void drawArrowAtPoint(qm::DrawingContext &context, qm::Point canvasPoint, double angle,
                          const QMCanvasTransformer &transformer) const;

    // Per-point data.
    const PathPointData &pathPointData() const;
    // Registers "Change Path Settings" (the first per undo group); drops default entries and
    // entries of identifiers the path does not hold.
    void setPathPointData(const PathPointData &data);
    QMBezierPathPointData::Ptr pathPointDataForPointAtIndex(std::int64_t index, std::int64_t contourIndex) const;
    QMBezierPathPointData::Ptr pathPointDataForControlPoint(const QMControlPoint &controlPoint) const;
    static PathPointData migratedPathPointDataFromPathContoursAlignment(const QMPath &path);
    bool hasVariableValueForSomeControlPoint() const;
    void updatePathForCurrentPathPointData();
    void updatePathPointDataForCurrentPath();
    // Logs "NON EQUAL" when the path and the expressions disagree; answers whether they agree.
    bool checkConsistency() const;

    // Display space of control points and point expressions.
    qm::Point displayPositionForControlPointPosition(qm::Point p) const;
    qm::Point controlPointPositionForDisplayPosition(qm::Point d) const;
    bool needsTransformation() const override;

    // Variables of control points.
    const QMGraphicAttributeTable &classAttributes() const override;
    Limits propertyLimits() const override;
    void useLibraryItem(const QMLibraryItemPtr &item, const QString &attributeName) override;
    void stopUsingVariableForAttribute(const QString &name) override;
    static QString offsetExpression(const QString &expression, double offset);
    QMLibraryItemSet usedVariables() const;
    bool usesVariable() const override;
    QMLibraryItemSet usedLibraryItems() override;
    void addUsedLibraryItems(QMLibraryItemSet &items) override { QMGraphic::addUsedLibraryItems(items); }
    void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem) override;
    void libraryDidChangeValuesOfItems(const QMLibraryItemSet &items) override;
    void libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier) override;
    void updateAnchorVariableOffsets() override;
    void endFlipnessChange() override;
    bool shouldMoveAnchorToDefaultPosition() const override;
    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString &key) const override;

    // Frames.
    std::int32_t alignmentOfPointAtIndex(std::int64_t index, std::int64_t contourIndex, bool horizontal) const;
    std::int32_t alignmentOfControlPoint(const QMControlPoint &controlPoint, bool horizontal) const;
    std::int32_t effectiveAlignmentOfPointAtIndex(std::int64_t index, std::int64_t contourIndex, bool horizontal,
                                                  const QMGraphic *inFrame) const;
    qm::Value alignmentOfControlPoints(const ControlPoints &controlPoints, bool horizontal, bool min) const;
    void setFlexible(bool flexible, bool min, bool horizontal, const ControlPoints &controlPoints);
    bool flexibleWidth() const override { return false; }
    bool flexibleHeight() const override { return false; }
    FrameToControlPoints frameToControlPointDictionary() const;
    // Its keys, ascending, without collecting the points: the code generator asks every bezier
    // of the canvas for them on each new set-up.
    std::vector<std::uint64_t> keysOfFrameToControlPointDictionary() const;
    int calculatedFrameCompatibility() override;
    bool calculatedHasFrame() const override;
    bool hasFrameAndIsFullyCompatible();
    void lockOwnAutoresizing() override;
    void unlockOwnAutoresizing() override;
    // None while unlocked.
    PathPtr lockedAutoresizingPath() const { return m_locked ? m_locked->path : nullptr; }
    const FrameToControlPoints *lockedFrameToControlPointDictionary() const
    {
        return m_locked ? &m_locked->frameToControlPoints : nullptr;
    }
    bool dependsOnFrame(const QMGraphic *frame) const override;
    bool dependsOnFrameIgnoringAutoresizingInProgress(const QMGraphic *frame) const override;
    void resizeWithFrame(QMGraphic *frame, const qm::Rect &oldFrameRect, const qm::Rect &newFrameRect) override;

    // Geometry setters.
    void setX(double x) override;
    void setY(double y) override;
    void setWidth(double width) override;
    void setHeight(double height) override;
    void setDisplayWidth(double width);
    void setDisplayHeight(double height);
    // Key-value validation of a proposed width or height: always valid, maybe replaced.
    double validateWidth(double proposed) const;
    double validateHeight(double proposed) const;
    void updateDirtyAnchors() override;
    void sharpen() override;

    QString archiveClassName() const override { return QStringLiteral("QMBezier"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMBezier();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

private:
    // A bezier being built that has no points yet has nothing to move and no one to tell.
    bool isEmptyWhileBuilt() const;
    // The handles follow the path (its points and its selection); they are built again when read.
    void dropControlPointGizmos();
    // The provider of a control point's slot on an axis (central, entering or exiting).
    QMBezierPathPointData::ProviderPtr slotProvider(const QMControlPoint &controlPoint, bool horizontal) const;
    QMBezierPathPointData::Ptr dataWithSlotProviders(const QMBezierPathPointData::Ptr &data, std::int32_t type,
                                                     QMBezierPathPointData::ProviderPtr x,
                                                     QMBezierPathPointData::ProviderPtr y) const;
    void connectVariable(const std::shared_ptr<QMVariable> &variable, const QString &attributeName);
    void disconnectVariable(const QString &attributeName);
    qm::Value controlPointValueForKey(const QString &key) const;
    void setDisplayControlPointCoordinate(double value, bool horizontal);
    void setVariableOffsetOfSelection(double offset, bool horizontal);
    // Point data kept to the given identifiers, without default entries.
    PathPointData prunedPathPointData(const PathPointData &data, const QMPath *path) const;
    void storePathPointData(PathPointData data);
    // Stores exactly the given data, registering the inverse (the undo side of the setter).
    void restorePathPointData(const PathPointData &data);
    // The path's geometry as the point data dictates (display space), written into a copy.
    PathPtr pathForPathPointData(const PathPtr &path, bool *changed) const;
    bool isFlippedCanvasForPoints() const;
    // A bezier on the group path of one contour of this one, with copies of its points' data.
    Ptr bezierOfContour(std::int64_t contourIndex) const;
    MagnetList editingMagnets();
    // Where a point inserted between two neighbours lands: on a straight horizontal or
    // vertical segment on the grid, on the grid (on half units with Option); none elsewhere.
    std::optional<qm::Point> splitSnappedPoint(const QMPath &path, std::int64_t before, std::int64_t after,
                                               std::int64_t contourIndex, qm::Point shapePoint,
                                               const qm::AffineTransform &canvasFromShape) const;
    void dragControlPoints(QMPath &path, const QMControlPoint &pressed, qm::Point pressCanvas, qm::Point canvasPoint,
                           const QMGraphicContext &context, const QMCanvasTransformer &transformer);
    qm::Point alignedWithEditingMagnets(qm::Point canvasPoint, const QMCanvasTransformer &transformer,
                                        const qm::Value &userInfo = {}, const MagnetList *magnets = nullptr) const;
    int currentFrameCompatibility() const;
    bool hasNoSpan(bool horizontal) const;

    // What only editing point by point uses, made when first written: a drawing of many
    // beziers mostly holds beziers that are never edited, and each would carry it for nothing.
    struct EditingState {
        double currentInsertionTolerance = 0;
        double currentInsertionSafeMargin = 0;
        qm::Point modelMousePoint;
        qm::Point potentialInsertionModelPoint;
        bool wantsExtension = false;
        bool insertionIsPossible = false;
        bool selectionWasEmptyBeforeChange = true;
        bool hasControlPointGizmos = false;
        // A modification gathers them at its first point drag, not at the press: a click or a
        // move never snaps to them, and they hold every point of every other bezier.
        bool staticMagnetsForEditingPending = false;
        ControlPoints controlPointGizmos;
        MagnetList staticMagnetsForEditing;
    };
    // The defaults while none was made.
    const EditingState &editing() const;
    EditingState &editingState() const;

    mutable std::unique_ptr<EditingState> m_editing;
    bool m_isBeingEdited = false;
    std::int64_t m_windingRule = 0;
    std::int64_t m_lineCapStyle = 0;
    std::int64_t m_lineJoinStyle = 0;
    double m_miterLimit = 10;
    PathPtr m_path;
    // None while empty, as for most beziers.
    std::unique_ptr<const PathPointData> m_pathPointData;
    qm::Rect m_frame;
    // What a frame's resize starts from, held apart since it only lives while a frame resizes.
    struct LockedAutoresizing {
        PathPtr path;
        FrameToControlPoints frameToControlPoints;
        RadialGradientInfo gradientInfo;
    };
    std::unique_ptr<LockedAutoresizing> m_locked;
};
