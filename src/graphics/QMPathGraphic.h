#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "graphics/QMRectangularGraphic.h"
#include "library/QMFont.h"
#include "library/QMLibraryItem.h"
#include "platform/AttributedString.h"

// A rectangular graphic drawn as a path: fill (colour, gradient, image or the null item),
// stroke, five shadows, the geometry of gradient and image fills, and a text laid out in the
// shape. Subclasses supply the outline through drawingPathInShape.
//
// Item-valued properties never hold none once initialised or decoded: "no fill", "no stroke"
// and "no shadow" are the library's null item. Items are told apart by the class the library
// files them under ("QMColor", "QMGradient", "QMImage", "QMShadow").
class QMPathGraphic : public QMRectangularGraphic {
public:
    void libraryItemsForDirectCopy(QMLibraryItemSet &items) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMPathGraphic>;
    using FontPtr = QMFont::FontPtr;

    static Ptr pathGraphicWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMPathGraphic>(canvas); }
    static void registerArchiveClasses();

    // The library that archives read colours from (the document's, while it decodes). The
    // document sets it around decoding; without one, decoding falls back to the null item.
    static QMLibrary *decoderLibrary();
    static void setDecoderLibrary(QMLibrary *library);
    class DecoderLibraryScope {
    public:
        explicit DecoderLibraryScope(QMLibrary *library);
        ~DecoderLibraryScope();
        DecoderLibraryScope(const DecoderLibraryScope &) = delete;
        DecoderLibraryScope &operator=(const DecoderLibraryScope &) = delete;

    private:
        QMLibrary *m_previous;
    };

    QString defaultName() const override;
    QString rendererClass() const override { return QStringLiteral("QMPathGraphicRenderer"); }

    // Paint.
    QMLibraryItemPtr fill() const { return m_fill; }
    void setFill(const QMLibraryItemPtr &fill);
    QMLibraryItemPtr strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QMLibraryItemPtr &color);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    bool hasStrokePattern() const { return extras().hasStrokePattern; }
    void setHasStrokePattern(bool has);
    double strokePatternPhase() const { return extras().strokePatternPhase; }
    void setStrokePatternPhase(double phase);
    double strokePatternDash() const { return extras().strokePatternDash; }
    void setStrokePatternDash(double dash);
    double strokePatternGap() const { return extras().strokePatternGap; }
    void setStrokePatternGap(double gap);
    int fillGradientType() const { return extras().fillGradientType; }
    void setFillGradientType(int type);
    double fillGradientAngle() const { return extras().fillGradientAngle; }
    void setFillGradientAngle(double angle);
    int fillPatternType() const { return extras().fillPatternType; }
    void setFillPatternType(int type);
    qm::Point fillPatternOffset() const { return extras().fillPatternOffset; }
    void setFillPatternOffset(qm::Point offset);
    double fillPatternOffsetX() const { return extras().fillPatternOffset.x; }
    double fillPatternOffsetY() const { return extras().fillPatternOffset.y; }
    void setFillPatternOffsetX(double x);
    void setFillPatternOffsetY(double y);
    double displayFillPatternOffsetX() const { return fillPatternOffsetX(); }
    double displayFillPatternOffsetY() const;
    void setDisplayFillPatternOffsetX(double x) { setFillPatternOffsetX(x); }
    void setDisplayFillPatternOffsetY(double y);

    // Gradient geometry; centres relative to the centre of rectInShapeSpace.
    qm::Point fillGradientStartCenter() const { return extras().fillGradientStartCenter; }
    void setFillGradientStartCenter(qm::Point center);
    qm::Point fillGradientEndCenter() const { return extras().fillGradientEndCenter; }
    void setFillGradientEndCenter(qm::Point center);
    double fillGradientStartRadius() const { return extras().fillGradientStartRadius; }
    void setFillGradientStartRadius(double radius);
    double fillGradientEndRadius() const { return extras().fillGradientEndRadius; }
    void setFillGradientEndRadius(double radius);
    qm::Point fillGradientStartCenterInShape() const;
    qm::Point fillGradientEndCenterInShape() const;

    // Shadows.
    QMLibraryItemPtr fillOuterShadow() const { return m_fillOuterShadow; }
    void setFillOuterShadow(const QMLibraryItemPtr &shadow);
    QMLibraryItemPtr fillInnerShadow() const { return m_fillInnerShadow; }
    void setFillInnerShadow(const QMLibraryItemPtr &shadow);
    QMLibraryItemPtr strokeShadow() const { return m_strokeShadow; }
    void setStrokeShadow(const QMLibraryItemPtr &shadow);
    QMLibraryItemPtr textOuterShadow() const { return m_textOuterShadow; }
    void setTextOuterShadow(const QMLibraryItemPtr &shadow);
    QMLibraryItemPtr textInnerShadow() const { return m_textInnerShadow; }
    void setTextInnerShadow(const QMLibraryItemPtr &shadow);

    // Text.
    QString text() const { return extras().text; }
    void setText(const QString &text);
    FontPtr font() const { return extras().font; }
    void setFont(const FontPtr &font);
    double fontSize() const { return extras().fontSize; }
    void setFontSize(double size);
    QMLibraryItemPtr fontColor() const { return m_fontColor; }
    void setFontColor(const QMLibraryItemPtr &color);
    int horizontalAlignment() const { return extras().horizontalAlignment; }
    void setHorizontalAlignment(int alignment);
    int verticalAlignment() const { return extras().verticalAlignment; }
    void setVerticalAlignment(int alignment);
    double textInsetHorizontal() const { return extras().textInsetHorizontal; }
    void setTextInsetHorizontal(double inset);
    double textInsetVertical() const { return extras().textInsetVertical; }
    void setTextInsetVertical(double inset);
    bool isTextBeingEdited() const { return extras().isTextBeingEdited; }
    void setIsTextBeingEdited(bool editing);
    bool isAlignedToLeft() const { return extras().horizontalAlignment == 0; }
    bool isAlignedToRight() const { return extras().horizontalAlignment == 1; }
    bool isAlignedToCenter() const { return extras().horizontalAlignment == 2; }
    // Radio buttons: whatever the argument, they select their alignment.
    void setIsAlignedToLeft(bool) { setHorizontalAlignment(0); }
    void setIsAlignedToRight(bool) { setHorizontalAlignment(1); }
    void setIsAlignedToCenter(bool) { setHorizontalAlignment(2); }
    bool hasTextContent() const;
    qm::Rect textRect() const;
    // The PostScript name the text is laid out in.
    QString textFontName() const;
    qm::AttributedString attributedString() const;
    double verticalAlignmentOffset() const;

    // Derived values.
    bool isFillColor() const;
    bool isFillGradient() const;
    bool isFillImage() const;
    bool isFillPattern() const { return isFillImage(); }
    bool hasRadialGradientAsFill() const { return isFillGradient() && extras().fillGradientType == 1; }
    bool hasAngleGradientAsFill() const { return isFillGradient() && extras().fillGradientType == 0; }
    bool hasTwoPointGradientAsFill() const { return isFillGradient() && extras().fillGradientType == 2; }
    bool hasFill() const;
    bool hasStroke() const;
    bool hasFillOrStroke() const { return hasFill() || hasStroke(); }
    bool isClip() const;
    bool isClipOrHasFillOrStroke() const { return hasFillOrStroke() || isClip(); }
    bool canHaveShadow() const override;
    double alignmentBorderWidth() const override;

    virtual bool supportsText() const { return true; }
    virtual bool isGradientBasedOnPathBounds() const { return false; }
    virtual int windingRule() const { return 0; }
    virtual bool includeGradientGizmosInHitTesting() const;
    bool showBoundsWhenIsBeingModified() const override { return hasTextContent() && !hasFillOrStroke(); }

    // Geometry.
    void setHeight(double height) override;
    void flipVertical(bool vertical, bool horizontal) override;
    QMGraphicContext autoresizingContext() override;
    void setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                          const QMGraphicContext &context) override;
    using RadialGradientInfo = QMRadialGradientInfo;
    RadialGradientInfo radialGradientInfo() const;
    void resizeRadialGradientWithOldRect(const qm::Rect &oldRect, const qm::Rect &newRect,
                                         const RadialGradientInfo &info);
    // Gradient handle drag, point in shape space; snapping to magnets is the canvas's part.
    enum class GradientHandle { StartCenter, EndCenter, StartRadius, EndRadius };
    void moveGradientHandle(GradientHandle handle, qm::Point shapePoint);

    // Gradient handles (QMPathGraphicHandles.cpp). Exactly of the handle class and end.
    static bool isStartRadiusGizmo(const QMGizmo *gizmo);
    static bool isEndRadiusGizmo(const QMGizmo *gizmo);
    static bool isStartCenterGizmo(const QMGizmo *gizmo);
    static bool isEndCenterGizmo(const QMGizmo *gizmo);
    static bool isGradientGizmo(const QMGizmo *gizmo);
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;
    void drawSpecialInterfaceWithTransformer(qm::DrawingContext &context,
                                             const QMCanvasTransformer &transformer) override;
    void drawRadialGradientInterface(qm::DrawingContext &context, const QMCanvasTransformer &transformer)
    {
        drawGradientInterfaceWithRadii(true, context, transformer);
    }
    void drawTwoPointGradientInterface(qm::DrawingContext &context, const QMCanvasTransformer &transformer)
    {
        drawGradientInterfaceWithRadii(false, context, transformer);
    }
    void drawGradientInterfaceWithRadii(bool radii, qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    std::optional<QMGraphicContext> beginModificationAtPoint(qm::Point viewPoint, bool onlyAllowMoving,
                                                             const QMCanvasTransformer &transformer) override;
    qm::Point modificationStartViewPointForGizmo(const QMGizmo *gizmo, qm::Point viewPoint,
                                                 const QMCanvasTransformer &transformer) override;
    void moveSpecialGizmo(const std::shared_ptr<QMGizmo> &gizmo, qm::Point modelPoint, const QMGraphicContext &context,
                          const QMCanvasTransformer &transformer) override;
    // A centre snaps to the corners, side midpoints and centre of the graphic and to guides.
    void moveGradientGizmo(const QMGizmo *gizmo, qm::Point modelPoint, const QMGraphicContext &context,
                           const QMCanvasTransformer &transformer);
    bool intersectsWithBezierPath(const qm::BezierPath &viewPath, const QMCanvasTransformer &transformer) override;

    // Bounds and hit testing.
    void calculateBoundaries() override;
    const qm::BezierPath &boundaryOfStrokeInCanvasSpace();
    // The outline hit tests use, with the stroke a point wider than drawn (none unstroked).
    std::optional<qm::BezierPath> hitPathInShape() const;
    virtual qm::Rect calculateDrawingRectForStrokeInCanvasSpace() const;
    qm::Rect calculateDrawingRectInCanvasSpace() const override;
    bool boundaryContainsPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    bool containsPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer) override;

    // Conversion into beziers.
    qm::BezierPath bezierPathForConversion() const;
    qm::BezierPath strokeBezierPathForConversion() const;
    std::optional<qm::BezierPath> textBezierPathForConversion() const;

    // Attributes, limits, style and library items.
    const QMGraphicAttributeTable &classAttributes() const override;
    Limits propertyLimits() const override;
    std::set<QString> styleProperties() const override;
    void takeStyleFromGraphic(const QMGraphic &other) override;
    bool wantsInspectorForProtocol(const QString &protocol) const;
    QMLibraryItemSet usedLibraryItems() override;
    void addUsedLibraryItems(QMLibraryItemSet &items) override;
    void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem) override;
    void importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                        const std::map<QString, QString> &libraryItemNameChanges) override;

    // Archive.
    QString archiveClassName() const override { return QStringLiteral("QMPathGraphic"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMPathGraphic();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

    // A number of an item under a key it declares (a shadow's "xOffset"); 0 when it has none.
    static double numberOfItem(const QMLibraryItemPtr &item, const QString &key);
    static bool isItemOfClass(const QMLibraryItemPtr &item, const char *className);

protected:
    void copyStateFrom(const QMPathGraphic &other, QMGraphicCopier &copier);
    // The setter pattern: undo (coalesced under identifier when given), willChange, the
    // will-change reports of key and companions, the store, the did-change reports in
    // reverse, didChange.
    template <class T, class Store>
    void changeProperty(const QString &actionName, const QString &identifier, const char *key,
                        std::initializer_list<const char *> companions, void (QMPathGraphic::*setter)(T),
                        std::decay_t<T> old, Store store)
    {
        registerUndo<QMPathGraphic>(actionName, identifier, [setter, old](QMPathGraphic &g) { (g.*setter)(old); });
        willChange();
        if (isBeingBuilt()) {
            // No one observes a graphic being built: its keys are not even named.
            store();
        } else {
            QStringList keys{QLatin1String(key)};
            for (const char *companion : companions)
                keys.append(QLatin1String(companion));
            ChangeScope scope(this, std::move(keys));
            store();
        }
        didChange();
    }
    double limited(const QString &key, double oldValue, double newValue);
    // Runs body with undo registration off (the image-offset rewrites).
    void withoutUndo(const std::function<void()> &body);
    QMLibraryItemPtr nullItem() const;
    double imageHeight() const;
    double canvasHeight() const;

private:
    // The members behind itemKeys(), in its order (read without the key-value layer).
    static const std::array<QMLibraryItemPtr QMPathGraphic::*, 8> &itemMembers();
    // Text, dash pattern, gradient geometry and image placement: most graphics keep the
    // defaults, so these live apart, made on the first change and dropped when a decode or
    // copy leaves every one at its default. A graphic's own; never shared.
    struct Extras {
        QString text;
        FontPtr font = QMFont::defaultFont();
        double fontSize = 12;
        double textInsetVertical = 0;
        double textInsetHorizontal = 0;
        int horizontalAlignment = 2;
        int verticalAlignment = 0;
        int fillGradientType = 0;
        int fillPatternType = 1;
        bool hasStrokePattern = false;
        bool isTextBeingEdited = false;
        double fillGradientAngle = -90;
        double strokePatternPhase = 0;
        double strokePatternDash = 2;
        double strokePatternGap = 2;
        double fillGradientStartRadius = 10;
        double fillGradientEndRadius = 30;
        qm::Point fillGradientStartCenter{5, 5};
        qm::Point fillGradientEndCenter{-5, -5};
        qm::Point fillPatternOffset;
        bool operator==(const Extras &) const = default;
    };
    static const Extras &defaultExtras();
    const Extras &extras() const { return m_extras ? *m_extras : defaultExtras(); }
    Extras &changedExtras();
    void storeExtras(Extras &&extras);
    QMLibraryItemPtr m_textOuterShadow;
    QMLibraryItemPtr m_textInnerShadow;
    QMLibraryItemPtr m_strokeShadow;
    QMLibraryItemPtr m_fillOuterShadow;
    QMLibraryItemPtr m_fillInnerShadow;
    QMLibraryItemPtr m_strokeColor;
    QMLibraryItemPtr m_fill;
    std::unique_ptr<Extras> m_extras;
    double m_strokeWidth = 1;
    QMLibraryItemPtr m_fontColor;
    std::unique_ptr<qm::BezierPath> m_boundaryOfStrokeInCanvasSpace;
    bool m_hasDirtyBoundaryOfStroke = false; // outlined on first use after the boundary
    qm::Rect m_hitBounds = qm::Rect::null(); // of both boundaries' points
};
