#pragma once

#include <functional>

#include "graphics/QMGraphic.h"

namespace qm {
class DrawingContext;
}
class QMDynamicMagnet;
class QMResizeGizmo;
class QMStaticMagnet;

// How the anchor moves when a rectangle is placed.
enum QMAnchorHandling : int {
    QMAnchorHandlingKeep = 0,
    QMAnchorHandlingMoveWithShape = 1,
    QMAnchorHandlingDefault = 2,
    QMAnchorHandlingProportional = 3,
};

// A graphic with a rectangle in its own shape space, an anchor in its group's space, a
// rotation about the anchor and a scale: shape point p maps into group space as
// anchor + R(rotation) · S(scaleX, scaleY) · p. Six springs tell frames how it follows them.
//
// Subclasses that keep their geometry elsewhere override the getters and setters; every
// operation here reads and writes the geometry through them.
class QMRectangularGraphic : public QMGraphic {
public:
    QMRectangularGraphic *asRectangularGraphic() override { return this; }
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMRectangularGraphic>;

    static Ptr rectangularGraphicWithCanvas(QMGraphicCanvas *canvas)
    {
        return makeWithCanvas<QMRectangularGraphic>(canvas);
    }
    static void registerArchiveClasses();

    QString defaultName() const override;

    // Stored geometry.
    virtual double x() const { return m_x; }
    virtual double y() const { return m_y; }
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    double rotation() const { return m_rotation; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    virtual void setX(double x);
    virtual void setY(double y);
    virtual void setWidth(double width);
    virtual void setHeight(double height);
    virtual void setAnchorX(double anchorX);
    virtual void setAnchorY(double anchorY);
    virtual void setRotation(double rotation);
    virtual void setScaleX(double scaleX);
    virtual void setScaleY(double scaleY);
    virtual qm::Rect frame() const { return {x(), y(), width(), height()}; }
    virtual void setFrame(const qm::Rect &frame);
    qm::Point position() const { return {x(), y()}; }
    void setPosition(qm::Point position);
    qm::Point anchor() const { return {anchorX(), anchorY()}; }
    void setAnchor(qm::Point anchor);

    // Springs.
    bool flexibleMinX() const { return m_flexibleMinX; }
    bool flexibleMaxX() const { return m_flexibleMaxX; }
    bool flexibleMinY() const { return m_flexibleMinY; }
    bool flexibleMaxY() const { return m_flexibleMaxY; }
    virtual bool flexibleWidth() const { return m_flexibleWidth; }
    virtual bool flexibleHeight() const { return m_flexibleHeight; }
    virtual void setFlexibleMinX(bool flexible);
    virtual void setFlexibleMaxX(bool flexible);
    virtual void setFlexibleMinY(bool flexible);
    virtual void setFlexibleMaxY(bool flexible);
    void setFlexibleWidth(bool flexible);
    void setFlexibleHeight(bool flexible);

    bool isKeepingAnchorAtDefaultPosition() const { return m_isKeepingAnchorAtDefaultPosition; }
    void setIsKeepingAnchorAtDefaultPosition(bool keeping);
    bool showTransformsInterface() const { return m_showTransformsInterface; }
    void setShowTransformsInterface(bool show);
    bool hasDirtyAnchor() const { return m_hasDirtyAnchor; }
    void setHasDirtyAnchor(bool dirty)
    {
        m_hasDirtyAnchor = dirty;
        if (dirty)
            markForAnchorWalk();
    }

    // Coordinate spaces. Each call builds a new transform from the current values.
    qm::AffineTransform groupFromShapeTransform() const;
    qm::AffineTransform shapeFromGroupTransform() const;
    qm::AffineTransform canvasFromShapeTransform() const;
    qm::AffineTransform shapeFromCanvasTransform() const;
    qm::AffineTransform canvasFromGroupTransform() const;
    qm::AffineTransform groupFromCanvasTransform() const;
    // The context entries of the four transforms (the group ones only with a group).
    void addTransformationsToContext(QMGraphicContext &context) const;

    qm::Rect rectInShapeSpace() const override { return frame(); }
    qm::Rect rectInGroupSpace() const override;
    qm::Rect rectInCanvasSpace() const override;
    virtual qm::Rect drawingRectInShapeSpace() const { return rectInShapeSpace(); }
    virtual qm::Rect calculateDrawingRectInCanvasSpace() const;
    qm::Rect drawingRectInCanvasSpace();
    // The cached drawing rectangle, none when it is to be measured again.
    std::optional<qm::Rect> drawingRectAsKnown() const;
    std::optional<qm::BezierPath> drawingPathInShape() const override;
    void calculateBoundaries() override;

    bool isLocallyTransformed() const;
    virtual bool needsTransformation() const;
    bool isTransformed() const;
    QMRectangularGraphic *firstTransformedGraphicInHierarchy();

    // Origin-aware forms for code on flipped canvases.
    virtual qm::Point originAwareOriginOfRect(const qm::Rect &rect) const;
    qm::Rect originAwareRectInShapeSpace() const override;
    qm::Rect originAwareRectForFrameInGroupSpace() const override;
    qm::Rect rectInOutermostUntransformedGraphic_ShapeSpace();
    qm::Rect rectForFrameInFirstTransformedGroup_ShapeSpace();
    qm::Point anchorInOutermostUntransformedGroup_ShapeSpace() const;
    qm::Rect originAwareRectInOutermostUntransformedShapeSpace();
    qm::Rect originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();
    qm::Point originAwareAnchorInOutermostUntransformedGroup_ShapeSpace() const;

    double globalRotation() const override;
    double globalRotationOfGroup() const override;
    virtual int positioningBehavior() const;
    virtual bool supportsRotation() const { return true; }

    virtual void changeTransformationUsingCanvasFromOldGroupTransform(const qm::AffineTransform &oldCanvasFromGroup,
                                                                      QMRectangularGraphic *toGroup);
    void flipVertical(bool vertical, bool horizontal) override;

    // Displayed values.
    double displayX() const;
    double displayY() const;
    double displayWidth() const;
    double displayHeight() const;
    double displayRotation() const { return rotation(); }
    double displayScaleX() const { return scaleX(); }
    double displayScaleY() const { return scaleY(); }
    double displayAnchorX() const;
    double displayAnchorY() const;
    void setDisplayX(double v);
    void setDisplayY(double v);
    void setDisplayWidth(double w);
    void setDisplayHeight(double h);
    void setDisplayRotation(double r) { setRotation(r); }
    void setDisplayScaleX(double s) { setScaleX(s); }
    void setDisplayScaleY(double s) { setScaleY(s); }
    void setDisplayAnchor(qm::Point p);
    void setDisplayAnchorX(double v);
    void setDisplayAnchorY(double v);
    // The display value of a display property key ("displayX" …).
    double displayValueForKey(const QString &key) const;

    // Anchor rules.
    bool hasDefaultOrigin() const;
    virtual bool shouldMoveAnchorToDefaultPosition() const;
    bool shouldIgnoreAnchorBecauseOfConnectedVariables() const;
    virtual void updateDirtyAnchors();
    virtual void updateAnchorVariableOffsets();
    void endFlipnessChange() override;
    void setAnchorWithoutMovingCanvasShapeTo(qm::Point p);
    void setAnchorWithoutMovingCanvasShapeTo(qm::Point q, const QMGraphicContext &context);
    void centerAnchor();

    // Moves.
    void moveByOffset(qm::Point offset) override;
    virtual void moveRelativeToAnchorByOffset(qm::Point offset);
    void fineMoveByOffset(qm::Point offset) override;
    static qm::Point newProportionalAnchorFromOldAnchor(qm::Point a, const qm::Rect &o, const qm::Rect &n);
    void insetByAmount(double d) override;
    static double borderWidthSnap(double v, double borderWidth);
    virtual void sharpen();

    // Placing and autoresizing.
    virtual void setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                                  const QMGraphicContext &context);
    QMGraphicContext autoresizingContext() override;
    void resizeWithFrame(QMGraphic *frame, const qm::Rect &oldFrameRect, const qm::Rect &newFrameRect) override;
    struct Springs {
        bool minX, maxX, minY, maxY, width, height;
    };
    // The frame's layout of a graphic rectangle (group space) for the frame's old and new
    // rectangles and the effective springs; relative to the new rectangle's origin. Frames
    // install their own rule; the default shares the change equally among the flexible parts.
    using FrameLayout = std::function<qm::Rect(const qm::Rect &graphicRect, const qm::Rect &oldFrameRect,
                                               const qm::Rect &newFrameRect, const Springs &springs)>;
    static FrameLayout &frameLayout();
    static Springs effectiveFlexible(const QMRectangularGraphic &graphic, int frameCompatibility,
                                     const QMGraphic *inFrame);
    void validateFlexibility() override;
    void validateFlexibilityWithFixedMax(bool fixedMax);
    int calculatedFrameCompatibility() override;

    // Handles, dragging and snapping. Switches that subclasses override:
    virtual bool includeAnchorPositionInHitTesting() const { return showTransformsInterface(); }
    virtual bool includeAnchorRotationInHitTesting() const { return includeAnchorPositionInHitTesting(); }
    virtual bool includeResizeGizmosInHitTesting() const { return true; }
    virtual bool showBoundsWhenIsBeingModified() const { return false; }
    // Exactly of the class: any other handle of a graphic is a special handle of a subclass.
    static bool isAnchorPositionGizmo(const QMGizmo *gizmo);
    static bool isRotationGizmo(const QMGizmo *gizmo);
    static bool isResizeGizmo(const QMGizmo *gizmo);
    // The eight resize handles, (-1, -1) first, row by row, (1, 1) last.
    std::vector<std::shared_ptr<QMResizeGizmo>> resizeGizmos();
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    qm::Point modificationStartViewPointForGizmo(const QMGizmo *gizmo, qm::Point viewPoint,
                                                 const QMCanvasTransformer &transformer) override;
    std::optional<QMGraphicContext> beginModificationAtPoint(qm::Point viewPoint, bool onlyAllowMoving,
                                                             const QMCanvasTransformer &transformer) override;
    bool isContextForMoving(const QMGraphicContext &context) const override;
    void makeModificationAtPoint(qm::Point viewPoint, const QMGraphicContext &context,
                                 const QMCanvasTransformer &transformer) override;
    void endModificationAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    // A drag step of a subclass's own handle, the point in the start shape space.
    virtual void moveSpecialGizmo(const std::shared_ptr<QMGizmo> &gizmo, qm::Point modelPoint,
                                  const QMGraphicContext &context, const QMCanvasTransformer &transformer)
    {
        (void)gizmo, (void)modelPoint, (void)context, (void)transformer;
    }
    void setAnchorPositionWithModelPoint(qm::Point modelPoint, const QMGraphicContext &context,
                                         const QMCanvasTransformer &transformer);
    virtual std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnetsForAnchorPositionWithContext(
        const QMGraphicContext &context);
    void setRotationWithModelPoint(qm::Point modelPoint, const QMGraphicContext &context,
                                   const QMCanvasTransformer &transformer);
    void createFromPoint(qm::Point from, qm::Point to, bool square, const QMCanvasTransformer &transformer,
                         const QMGraphicContext &context) override;
    virtual std::shared_ptr<QMDynamicMagnet> dynamicMagnetForModificationWithRect(const qm::Rect &rect);
    // The snap targets this graphic offers to others: its edges and centre lines, none when
    // hidden. Not virtual: a drag's index makes the same lines itself, only where it needs them.
    std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnets();

    // Editing interface, in view coordinates.
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    bool drawsInterfaceWhileUnselected() const override { return isInvalid(); }
    virtual void drawSpecialInterfaceWithTransformer(qm::DrawingContext &context,
                                                     const QMCanvasTransformer &transformer)
    {
        (void)context, (void)transformer;
    }
    virtual void drawSelectionPathInterfaceWithTransformer(qm::DrawingContext &context,
                                                           const QMCanvasTransformer &transformer);
    virtual void drawResizeInterfaceWithTransformer(qm::DrawingContext &context,
                                                    const QMCanvasTransformer &transformer);
    // The rotation pivot and ring (YES) or the anchor marker subclasses draw while editing (NO).
    void drawAnchorForRotation(bool rotation, qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    void drawDrawingRectWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);

    // Attributes and limits.
    const QMGraphicAttributeTable &classAttributes() const override;
    Limits propertyLimits() const override;

    void didChange() override;
    void takeStyleFromGraphic(const QMGraphic &other) override;
    void importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                        const std::map<QString, QString> &libraryItemNameChanges) override;

    QString archiveClassName() const override { return QStringLiteral("QMRectangularGraphic"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    void migrateFromVersion(int version) override;

    // Used by the archive factory and by subclasses' make functions.
    QMRectangularGraphic();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

    static double degreesFromRadians(double radians);

protected:
    void copyStateFrom(const QMRectangularGraphic &other, QMGraphicCopier &copier);
    // The outline in view coordinates, sharpened to pixels, line width 1.
    std::optional<qm::BezierPath> viewOutlineWithTransformer(const QMCanvasTransformer &transformer);
    // The resize handles that are shown: those near the shown anchor give way to it.
    std::vector<std::shared_ptr<QMResizeGizmo>> visibleResizeGizmos(const QMCanvasTransformer &transformer);
    bool isFlippedCanvas() const;
    bool isRootGroup() const;
    QMRectangularGraphic *enclosingGroup() const;

private:
    // Steps of the geometry setters.
    void storeGeometry(double &field, double value, const QString &key, const QString &displayKey, bool adjusted);
    void registerGeometryUndo(const QString &identifier);
    // Several geometry stores reported as one change: the first store opens the change and
    // the group's dimension bracket, the end of the scope closes them.
    class GeometryChangeScope {
    public:
        explicit GeometryChangeScope(QMRectangularGraphic &graphic);
        ~GeometryChangeScope();
        GeometryChangeScope(const GeometryChangeScope &) = delete;
        GeometryChangeScope &operator=(const GeometryChangeScope &) = delete;

    private:
        QMRectangularGraphic &m_graphic;
    };
    bool m_isInGeometryChangeScope = false;
    QMGraphicContainer *m_geometryChangeOpenedIn = nullptr;
    bool m_hasOpenedGeometryChange = false;
    void setSpring(bool &field, bool value, const QString &key, int validation);

    double m_width = 100;
    double m_height = 100;
    double m_anchorX = 0;
    double m_anchorY = 0;
    double m_x = 0;
    double m_y = 0;
    double m_rotation = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    bool m_isKeepingAnchorAtDefaultPosition = true;
    bool m_hasDirtyDrawingRectInCanvasSpace = true;
    qm::Rect m_drawingRectInCanvasSpace;
    bool m_hasDirtyAnchor = false;
    bool m_flexibleMinX = false;
    bool m_flexibleMaxX = true;
    bool m_flexibleMinY = true;
    bool m_flexibleMaxY = false;
    bool m_flexibleWidth = false;
    bool m_flexibleHeight = false;
    bool m_showTransformsInterface = false;
};
