#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Rect.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
}
class QMGraphic;

// The drawing snapshot of a graphic: everything needed to draw it, copied on the main thread
// while the model is consistent and never changed afterwards, so that tiles of one canvas can
// be drawn from it on several threads at once while the user goes on editing. The graphic
// caches it (QMGraphic::renderer).
//
// A renderer draws into the context it is given, whose user space is the space of the
// graphic's group (the caller has concatenated every enclosing group's transform and the
// scale from canvas points to device pixels); it is told that scale (displayScale) because
// shadows and bitmaps depend on it. This base class draws nothing; it is the renderer of
// graphics that draw nothing themselves.
class QMGraphicRenderer : public qm::Object {
public:
    // Shadows whose blur would exceed this many device pixels are not drawn.
    static constexpr double kBlurRadiusLimit = 100;

    static std::shared_ptr<QMGraphicRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMGraphicRenderer>(graphic);
    }
    ~QMGraphicRenderer() override;

    // The shadow as drawn at a display scale: offsets and blur are device pixels, so a
    // shadow meant in canvas points grows with the scale; none beyond the blur limit.
    static std::optional<qm::Shadow> shadow(const qm::Shadow &shadow, double displayScale, double blurRadiusLimit);
    // The shadow (already at the display scale) inside the path, filled with its own rule.
    static void drawInnerShadow(const qm::Shadow &shadow, const qm::BezierPath &path, qm::DrawingContext &context);

    // Draws into the context; rect is the part of the canvas being drawn (canvas space).
    virtual void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale) const;
    // A 16 × 16 point icon for lists; null here.
    virtual qm::Image miniThumbnail() const;

    bool isVisible() const { return m_isVisible; }
    bool isClip() const { return m_isClip; }
    const qm::AffineTransform &groupFromShapeTransform() const { return m_groupFromShapeTransform; }
    const qm::BezierPath &drawingPathInShape() const { return m_drawingPathInShape; }
    qm::WindingRule windingRule() const { return m_windingRule; }
    const qm::Rect &drawingRectInCanvasSpace() const { return m_drawingRectInCanvasSpace; }
    // Everything the graphic can change when drawn, in canvas space: the drawing rectangle and
    // the tails of blurs, which reach three standard deviations (1.5 × the blur radius) where
    // the drawing rectangle counts one blur radius. Renders cull by it and the tile cache
    // redraws it, so a part of a tile drawn alone equals that part of the whole tile.
    virtual qm::Rect reachRectInCanvasSpace() const { return m_drawingRectInCanvasSpace; }
    // The least canvas x at which a drawing that meets the area steps a gradient or a
    // transformed image along its rows (pixel by pixel from where a row starts, so a part of a
    // bitmap drawn alone must start its rows where the whole bitmap does); infinity for none.
    // Graphics that draw nothing are assumed to step from their left edge.
    virtual double leftOfRowSteppingIn(const qm::Rect &area) const;
    // Whether everything the graphic draws lands on what lies below it with the normal blend
    // mode only, so that drawn on its own into a transparent layer and composited over the rest
    // it gives the same pixels. Graphics that draw nothing qualify.
    virtual bool blendsNormally() const { return true; }
    // How many graphics the snapshot draws, those of groups counted: one but for a group.
    virtual std::size_t drawnGraphicCount() const { return 1; }
    // The rectangle grown by what a blur of that radius spreads past one radius.
    static qm::Rect withBlurTail(const qm::Rect &rect, double blurRadius);

    // The device space that image fills fixed to the background are laid out in. Canvas
    // renderers set it to the device space of the whole canvas while they draw its content,
    // so that a bitmap holding only part of the canvas (a tile) shows the same pattern as one
    // holding all of it; elsewhere it is the context's own device space.
    class BackgroundSpaceScope {
    public:
        explicit BackgroundSpaceScope(const qm::AffineTransform &deviceFromBackground);
        ~BackgroundSpaceScope();
        BackgroundSpaceScope(const BackgroundSpaceScope &) = delete;
        BackgroundSpaceScope &operator=(const BackgroundSpaceScope &) = delete;

    private:
        qm::AffineTransform m_previous;
    };
    static const qm::AffineTransform &backgroundSpace();

protected:
    QMGraphicRenderer() = default;
    // The designated initialiser: subclasses call the base first.
    virtual void initWithGraphic(QMGraphic &graphic);

    template <class T>
    static std::shared_ptr<T> make(QMGraphic &graphic)
    {
        std::shared_ptr<T> renderer(new T());
        static_cast<QMGraphicRenderer *>(renderer.get())->initWithGraphic(graphic);
        return renderer;
    }

    // Whether the drawing rectangle meets the area being drawn (touching counts).
    static bool intersectsForDrawing(const qm::Rect &drawingRect, const qm::Rect &area);
    // Concatenates groupFromShapeTransform after saving the state; false (with the state
    // restored) when the transform cannot be applied, in which case nothing is drawn.
    bool beginShapeSpace(qm::DrawingContext &context) const;
    // The user-space rectangle holding everything whose shadow can fall into the current
    // clip: the clip's device bounds grown by the shadow's device reach (its offset and
    // blur), taken back through the current transform. Just the clip's bounds without a
    // shadow.
    static qm::Rect shadowReachRect(const qm::DrawingContext &context, const std::optional<qm::Shadow> &shadow);
    // A new 16 × 16 point image at the screen's scale, drawn by the block (y up).
    static qm::Image thumbnailImage(const std::function<void(qm::DrawingContext &)> &draw);
    // The text colour of unselected rows in the lists that show thumbnails.
    static qm::Color tableTextColor();

private:
    bool m_isVisible = false;
    bool m_isClip = false;
    qm::AffineTransform m_groupFromShapeTransform;
    qm::BezierPath m_drawingPathInShape;
    qm::WindingRule m_windingRule = qm::WindingRule::NonZero;
    qm::Rect m_drawingRectInCanvasSpace = qm::Rect::null();
};
