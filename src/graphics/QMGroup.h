#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphics/QMGraphicContainer.h"
#include "library/QMLibraryItem.h"

class QMFrame;

// The container of the graphic tree: shapes and subgroups drawn back to front, and apart from
// them the frames that lay out the children they cover; one child may clip the others. Its
// rectangle is the bounding box of its content, cached and brought up to date at the end of
// every outermost dimension change (see cachedBounds).
class QMGroup : public QMGraphicContainer {
public:
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMGroup); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    void libraryItemsForDirectCopy(QMLibraryItemSet &items) const override;
    QMGroup *asGroup() override { return this; }
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMGroup>;
    using Graphics = std::vector<QMGraphic::Ptr>;

    static Ptr groupWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMGroup>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override { return QStringLiteral("Group"); }
    QString rendererClass() const override { return QStringLiteral("QMGroupRenderer"); }
    QString nextAvailableName() override;
    bool prefersIntegralCoordinates() const override { return true; }
    bool canHaveShadow() const override { return true; }
    bool isPlainGroup() const override { return true; }
    void calculateBoundaries() override;

    // Collections, back to front.
    const Graphics &shapesAndGroups() const { return m_shapesAndGroups; }
    const Graphics &frames() const { return m_frames; }
    QMGraphic *clip() const override { return m_clip.get(); }
    Graphics shapesAndGroupsAndFrames() const;
    std::vector<QMGroup *> groups() const;
    Graphics shapes() const;
    Graphics visibleShapesAndGroups() const;
    Graphics visibleShapesAndGroupsAndFrames() const;
    Graphics validClips() const;
    bool isEmpty() const { return m_shapesAndGroups.empty() && m_frames.empty(); }
    bool isRootGroup() const;
    bool isTransitiveParentGroupOf(const QMGraphic *graphic) const;
    // Depth first: each visible member followed, for a plain group, by its own list; then the
    // frames, hidden or not.
    std::vector<QMGraphic *> allNonHiddenGraphicsRecursive() const;
    // The group or its enclosing group lies in a frame.
    bool hasTransitiveFrame();
    // Whether the graphics (a set: repeats count once) are exactly that many members at the
    // back, or at the front, of the shapes and subgroups; none are.
    bool areBackmostShapesAndGroups(const std::vector<QMGraphic *> &graphics) const;
    bool areFrontmostShapesAndGroups(const std::vector<QMGraphic *> &graphics) const;

    // Membership.
    void addGraphic(const QMGraphic::Ptr &graphic) override;
    // Appends many at once: one change of each member list, where adding them one by one
    // re-checks and re-measures the whole list per graphic.
    void addGraphics(const Graphics &graphics);
    void addShapeOrGroup(const QMGraphic::Ptr &graphic, std::size_t index);
    void removeGraphics(const std::vector<QMGraphic *> &graphics);
    void setShapesAndGroups(const Graphics &graphics);
    void setFrames(const Graphics &frames);
    void setClip(const QMGraphic::Ptr &clip);
    // Puts the shapes where the graphic was (taking them from wherever they are among the
    // members); they inherit its selection, and the clip goes with it.
    void replaceShape(QMGraphic *graphic, const Graphics &shapes);
    // Each graphic with its shapes, in turn, as replaceShape would: one change of the member
    // list, where replacing them one by one re-checks and re-measures the whole list each time.
    using Replacements = std::vector<std::pair<QMGraphic *, Graphics>>;
    void replaceShapes(const Replacements &replacements);
    void setCanvas(QMGraphicCanvas *canvas) override;

    // Z-order of the children in the set; frames never move. Each recurses into child groups.
    void bringToFront(const std::vector<QMGraphic *> &graphics);
    void sendToBack(const std::vector<QMGraphic *> &graphics);
    void bringForward(const std::vector<QMGraphic *> &graphics);
    void sendBackward(const std::vector<QMGraphic *> &graphics);

    // Properties.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    const QMLibraryItemPtr &shadow() const { return m_shadow; }
    void setShadow(const QMLibraryItemPtr &shadow);
    int blendMode() const { return m_blendMode; }
    void setBlendMode(int blendMode);
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }
    void setIsHidden(bool hidden) override;
    void setVisibilityMode(int mode) override;
    bool isSimpleGroup() const;

    // Renderer reuse. After a change below the group its last renderer stays at hand with the
    // members whose renderers went since, so that the next one takes every other member's
    // snapshot from it instead of asking each member: a change of one member of a large group
    // costs that member. membersVersion steps with every change of the member list or the
    // clip, which the renderer compares with the one it was made at.
    struct RendererReuse {
        std::shared_ptr<QMGraphicRenderer> previous;
        // Identities only, in the order they changed; never dereferenced.
        std::vector<const QMGraphic *> changedMembers;
    };
    RendererReuse takeRendererReuse() { return std::exchange(m_rendererReuse, RendererReuse()); }
    std::uint64_t membersVersion() const { return m_membersVersion; }
    // A member's drawing rectangle is to be measured again; `before` is what it was, or none
    // when it was not known. See m_membersDrawn.
    void memberDrawingRectWillChange(QMRectangularGraphic &member, const std::optional<qm::Rect> &before);
    void keepDroppedRenderer(std::shared_ptr<QMGraphicRenderer> renderer) override;
    void memberRendererDidChange(QMGraphic &member) override;

    // Geometry: x, y, width and height are the cached content rectangle.
    double x() const override { return cachedBounds().origin.x; }
    double y() const override { return cachedBounds().origin.y; }
    double width() const override { return cachedBounds().size.width; }
    double height() const override { return cachedBounds().size.height; }
    // The content rectangle measured from every member now.
    qm::Rect bounds() const;
    void willChangeDimensions() override;
    void didChangeDimensions() override;
    void willChangeDimensionsOfMember(const QMGraphic &member) override;
    void makeAllShapesAndGroupsAndFramesDirty();
    bool hasTransitiveDirtyAnchor() const;
    void updateDirtyAnchors() override;
    // The same for the graphics marked since the last walk (markForAnchorWalk) and the groups
    // around them: the others were walked before and have not changed since.
    void updateMarkedAnchors();
    void updateAnchorToDefaultPosition();
    void moveRelativeToAnchorByOffset(qm::Point offset) override;
    void setX(double x) override;
    void setY(double y) override;
    void setAnchorX(double anchorX) override;
    void setAnchorY(double anchorY) override;
    void setRotation(double rotation) override;
    void setScaleX(double scaleX) override;
    void setScaleY(double scaleY) override;
    void setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                          const QMGraphicContext &context) override;
    void smartResizeToRect(const qm::Rect &rect);
    // Moves the anchor to the content's origin without moving anything on the canvas.
    void forceZeroOriginIfGroupDoesNotNeedTransformation();
    // Mirrors the visible content about the centre of the content (hidden children stay).
    void flipVertical(bool vertical, bool horizontal) override;
    // Anchors at the default corner move to the other orientation's default corner.
    void recursiveFlipDefaultAnchors();
    qm::Size minimalValidSizeByInvalidatingForProposedRect(const qm::Rect &rect) override;
    bool needsTransformation() const override;
    // Groups position as rotated graphics whatever their rotation.
    int positioningBehavior() const override { return 1; }
    bool containsTransformedGraphic() const;
    std::optional<qm::BezierPath> drawingPathInShape() const override;
    qm::Rect calculateDrawingRectInCanvasSpace() const override;

    // Tree-wide notices.
    void lockAutoresizing() override;
    void unlockAutoresizing() override;
    void documentDidChangeCodeGenSetting() override;
    void beginFlipnessChange() override;
    void endFlipnessChange() override;
    void libraryDidChangeValuesOfItems(const QMLibraryItemSet &items) override;
    void libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier) override;

    // Library use and provider notices (QMGroupLibraryUse.cpp). Each walk enters a group once:
    // a tree that somehow holds a cycle is cut there instead of recursing without end.
    // The group's own items (its shadow unless bound, its bound values) and all its members',
    // cached until a change below the group.
    QMLibraryItemSet usedLibraryItems() override;
    // Used by the group itself and by none of its members.
    bool usesLibraryItemNonRecursive(const QMLibraryItemPtr &item);
    // Members first, then the shadow (the null item when the new item is none), then the
    // group's bound values.
    void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem) override;
    // The group arrives, then its shadow and each member (frames back among the frames), and
    // the clip is set again.
    void importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                        const std::map<QString, QString> &libraryItemNameChanges) override;
    void symbolProvidersDidChange(const std::vector<QMSymbolProvider *> &providers) override;
    void didAddSymbolProvider(QMSymbolProvider *provider) override;
    void didRemoveSymbolProvider(QMSymbolProvider *provider) override;
    void didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                       const QString &newIdentifier) override;
    void didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID,
                                      const std::shared_ptr<QMSymbolProviderID> &newID) override;
    // Announces a key on the group, its frames and every graphic below, and the reverse.
    void willChangeValueInAllGraphicsRecursiveForKey(const QString &key);
    void didChangeValueInAllGraphicsRecursiveForKey(const QString &key);
    // The drawing rectangle with the reach of the group's shadow added.
    qm::Rect drawingRectWithShadow(const qm::Rect &rect) const;

    // Frames in the order a graphic is offered to them: smaller area first, equal areas in
    // the order of frames.
    std::vector<QMGraphic *> orderedFrames() const override;
    int calculatedFrameCompatibility() override;
    Limits propertyLimits() const override;
    const QMGraphicAttributeTable &classAttributes() const override;

    // Editing interface and hit testing, in view coordinates. The canvas's active group (the
    // one the user entered) shows its bounds, or its clip and what the clip hides; other
    // groups are picked and outlined through their members.
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    bool drawsInterfaceWhileUnselected() const override { return true; }
    void drawContentInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    void drawOutlineWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    void drawResizeInterfaceWithTransformer(qm::DrawingContext &context,
                                            const QMCanvasTransformer &transformer) override;
    bool includeAnchorPositionInHitTesting() const override;
    bool includeAnchorRotationInHitTesting() const override { return showTransformsInterface(); }
    bool isActiveGroup() const;
    bool containsPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    bool intersectsWithBezierPath(const qm::BezierPath &viewPath, const QMCanvasTransformer &transformer) override;
    // The visible children that intersect the path, in z-order (the clip is not consulted).
    std::vector<QMGraphic *> graphicsIntersectingWithBezierPath(const qm::BezierPath &viewPath,
                                                                const QMCanvasTransformer &transformer);
    QMGraphic *graphicAtPoint(qm::Point viewPoint, bool favorSelection, const QMCanvasTransformer &transformer);
    QMGraphic *nextGraphicAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnetsForAnchorPositionWithContext(
        const QMGraphicContext &context) override;

    QString archiveClassName() const override { return QStringLiteral("QMGroup"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    void migrateFromVersion(int version) override;

    QMGroup();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

    // Pure helpers of the geometry ----------------------------------------------------------

    // The content rectangle from the children's rectangles in the group's shape space: each
    // grown by 1 before the union and the union shrunk by 1 afterwards, so children of zero
    // width or height count. No children: the zero rectangle.
    static qm::Rect boundsOfChildRects(const std::vector<qm::Rect> &childRects);
    // ((p - from.origin) / from.size) * to.size + to.origin per axis; an axis of zero size
    // cannot scale, so there the point keeps its offset from the origin.
    static qm::Point scalePoint(qm::Point p, const qm::Rect &fromRect, const qm::Rect &toRect);
    static double rectArea(const qm::Rect &r) { return r.size.width * r.size.height; }
    // Blend modes that change pixels outside the group's own shapes: clear, copy, source in,
    // source out, destination in, destination atop.
    static bool isAffectingEntireCanvasWithBlendMode(int blendMode);
    bool isAffectingEntireCanvasWithBlendMode() const { return isAffectingEntireCanvasWithBlendMode(m_blendMode); }
    // Frames by area, smaller first; equal areas keep their order, so the frame that owns a
    // graphic never depends on the sort.
    template <class Frame, class Area>
    static std::vector<Frame> framesOrderedByArea(std::vector<Frame> frames, Area area)
    {
        std::stable_sort(frames.begin(), frames.end(),
                         [&](const Frame &a, const Frame &b) { return area(a) < area(b); });
        return frames;
    }
    // A resize snapped to whole-point changes against the rectangle at the start: each of x,
    // y, width and height moves by a whole number (halves away from zero).
    static qm::Rect rectSnappedToWholePointChanges(const qm::Rect &proposed, const qm::Rect &start);

protected:
    void copyStateFrom(const QMGroup &other, QMGraphicCopier &copier);

private:
    // Every member, or the marked ones alone.
    void walkAnchors(bool markedOnly);
    void detachRemoved(const Graphics &oldList, const Graphics &newList);
    // Reports a change of each graphic and of everything inside them.
    void makeDirty(Graphics graphics);
    static bool contains(const Graphics &list, const QMGraphic *graphic);

    // The content rectangle as of the end of the last outermost dimension change. Members that
    // changed alone are measured again and widen it; one on an edge that moved in leaves it
    // to be measured from every member when next read.
    qm::Rect cachedBounds() const;
    // bounds() while members' changes are open, else the cached rectangle.
    qm::Rect currentBounds() const;
    void openDimensionsChange(const QMGraphic *member);
    void noteChangingMember(const QMGraphic *member);
    void updateBoundsAfterChange();
    struct Extent {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        void include(const qm::Rect &r);
        qm::Rect bounds() const;
    };
    Extent measuredExtent() const;
    struct ChangingMember {
        const QMGraphic *member; // only compared and measured while the change is open
        qm::Rect box; // before the change, grown as the extent holds it
    };
    mutable qm::Rect m_bounds;
    mutable Extent m_extent;
    mutable bool m_extentIsStale = false;
    // Members bracketing their own changes in the open change; none known after wholeChange.
    std::vector<ChangingMember> m_changingMembers;
    bool m_wholeChange = false;
    double m_alpha = 1;
    QMLibraryItemPtr m_shadow;
    bool m_isExpanded = true;
    int m_blendMode = 0;
    Graphics m_shapesAndGroups;
    Graphics m_frames;
    QMGraphic::Ptr m_clip;
    std::int64_t m_dimensionsChangeDepth = 0;
    // Changes of members' dimensions inside this group's change, counted.
    std::int64_t m_nestedDimensionChanges = 0;
    bool m_boundsStayThisChange = false;
    std::uint64_t m_membersVersion = 0;
    RendererReuse m_rendererReuse;
    // What the members draw, united as of the last measure (each rectangle grown by a point),
    // and the members changed since whose rectangles touched none of its edges: a move of one
    // member of a large group widens it by that member instead of measuring every member.
    mutable Extent m_membersDrawn;
    mutable bool m_membersDrawnKnown = false;
    mutable std::vector<QMRectangularGraphic *> m_membersDrawnChanged;
    void forgetMembersDrawn() const;
};
