#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;
class QMGraphicRenderer;
class QMGroup;

// The snapshot of a whole canvas: its background (colour and optional image) and its content
// (the root group's snapshot). It draws the canvas, or any rectangle of it, into a context,
// a new bitmap or a new image at a given scale: the tiles of the canvas view, the canvas
// thumbnails, the simulated controls, exports. The canvas caches one and rebuilds it at the
// end of every outermost change batch. Immutable; drawn from several threads at once.
class QMCanvasRenderer : public qm::Object {
public:
    // Bits of the mode argument.
    static constexpr std::uint32_t kBackground = 1;
    static constexpr std::uint32_t kContent = 2;

    static std::shared_ptr<QMCanvasRenderer> rendererWithCanvas(QMCanvas &canvas);
    // A renderer for drawings of the whole content on the main thread while the canvas stays
    // as it is (the command line's preview): it holds no snapshot of the content but draws the
    // root group member by member (QMGroupRenderer::renderGroupMemberByMember), so that the
    // graphics' snapshots are never all alive at once. It cannot draw runs of members.
    static std::shared_ptr<QMCanvasRenderer> rendererDrawingMemberByMember(QMCanvas &canvas);

    // Each draws the canvas-space rectangle into the context at the scale (device pixels per
    // canvas point): the background for mode bit 1, the content for mode bit 2.
    void renderBackgroundInRect(qm::DrawingContext &context, const qm::Rect &rect, std::uint32_t mode,
                                double displayScale) const;
    void renderContentInRect(qm::DrawingContext &context, const qm::Rect &rect, std::uint32_t mode,
                             double displayScale) const;
    // A run of the root group's members, back to front, by index into its renderer's
    // member indexes: a content drawn in layers.
    struct Members {
        std::size_t begin = 0;
        std::size_t end = SIZE_MAX;
    };
    void renderContentInRect(qm::DrawingContext &context, const qm::Rect &rect, std::uint32_t mode,
                             double displayScale, Members members) const;
    // Whether the content can be drawn in layers of runs of the root group's members: the root
    // group draws its members straight into the context.
    bool canRenderMembersInLayers() const;
    void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, std::uint32_t mode,
                      double displayScale) const;

    // A new transparent bitmap of ceil(width × scale) by ceil(height × scale) pixels with
    // the rectangle drawn into it, its corner on the bitmap's corner. None, with a line in
    // the log, when the rectangle is not finite or one bitmap cannot hold that many pixels.
    // Colour spaces are tags only here, so there is nothing to retag.
    std::unique_ptr<qm::DrawingContext> bitmapForRect(const qm::Rect &rect, double scale, std::uint32_t mode) const;
    // The same with only a run of the content's members.
    std::unique_ptr<qm::DrawingContext> bitmapForRect(const qm::Rect &rect, double scale, std::uint32_t mode,
                                                      Members members) const;
    // The bitmap bitmapForRect(rect, scale, mode) makes, made from layers: `below`, that call's
    // bitmap with the members before `middle` only, then `middle` drawn over it, then `above`
    // (if any: the members after `middle` alone, without background) composited over that. The
    // same pixels when every member after `middle` blends normally (blendsNormally): how a
    // moving graphic is drawn between pictures of the still ones (composited, a layer rounds
    // once more where translucent pixels above meet: two levels at most there). None when the
    // layers do not fit the rectangle. Given `previous` (an earlier bitmap of the rectangle),
    // only what the damaged canvas rectangles cover comes from the layers, each band composed
    // alone when they are small, with the middle drawn as bitmapRedrawingDamage draws it; then
    // `fromLayers` receives the canvas rectangles that did.
    std::unique_ptr<qm::DrawingContext> bitmapComposingLayers(const qm::DrawingContext &below,
                                                              const qm::DrawingContext *above, const qm::Rect &rect,
                                                              double scale, std::uint32_t mode, Members middle,
                                                              const qm::DrawingContext *previous = nullptr,
                                                              const std::vector<qm::Rect> &damage = {},
                                                              std::vector<qm::Rect> *fromLayers = nullptr) const;
    // Rows (counted from the top) and columns of a bitmap.
    struct Band {
        int top, bottom, left, right;
    };
    // The bands of a bitmapForRect(rect, scale, mode) bitmap that bitmapRedrawingDamage and
    // bitmapComposingLayers (given a fitting `previous`) draw again for the damage; false when
    // they would draw it whole instead.
    bool bandsRedrawingDamage(const qm::Rect &rect, double scale, std::uint32_t mode, const std::vector<qm::Rect> &damage,
                              std::vector<Band> &bands) const;
    // Draws the bands of `bitmap`, a bitmap of the rectangle at the scale, again as
    // bitmapForRect(rect, scale, mode, members) draws them, each widened to the left to where
    // the gradients and transformed images in it start their rows; `bands` receives what was
    // drawn. False when the bitmap does not fit the rectangle.
    bool drawBandsOfBitmap(qm::DrawingContext &bitmap, const qm::Rect &rect, double scale, std::uint32_t mode,
                           Members members, std::vector<Band> &bands) const;
    // drawBandsOfBitmap in two steps, so that the drawing can happen away from the bitmap, on
    // another thread: each band's pixels into a picture of its own, for a bitmap of width ×
    // height pixels; then those pictures copied into the bitmap.
    bool drawBandPictures(int width, int height, const qm::Rect &rect, double scale, std::uint32_t mode,
                          Members members, std::vector<Band> &bands,
                          std::vector<std::unique_ptr<qm::DrawingContext>> &pictures) const;
    static void placeBandPictures(qm::DrawingContext &bitmap, const std::vector<Band> &bands,
                                  const std::vector<std::unique_ptr<qm::DrawingContext>> &pictures);
    // Whether the background draws the same as the other snapshot's.
    bool hasSameBackground(const QMCanvasRenderer &other) const;
    // The bitmap bitmapForRect(rect, scale, mode) of this snapshot makes, made from `previous`
    // (that call's bitmap for an earlier snapshot) by drawing again only the pixels the
    // damaged canvas rectangles cover, which must hold everything that changed between the
    // snapshots. A redrawn part starts its rows no later than the gradients and transformed
    // images in it, as the whole bitmap does: they step along a row from where it starts. A
    // part lies whole pixels off its place in its own bitmap, which at a fractional scale can
    // round a gradient to its neighbouring step: one level at most.
    // None when a whole render costs about as much, or the bitmap does not fit `previous`.
    std::unique_ptr<qm::DrawingContext> bitmapRedrawingDamage(const qm::DrawingContext &previous, const qm::Rect &rect,
                                                              double scale, std::uint32_t mode,
                                                              const std::vector<qm::Rect> &damage) const;
    // That bitmap as an image whose scale is the screen's backing scale factor; null when
    // there is no bitmap.
    qm::Image imageForRect(const qm::Rect &rect, double scale, std::uint32_t mode) const;
    // One bitmap holds at most this many pixels a side and kMaxPixelCount of Image in all.
    static constexpr int kMaxBitmapSide = 32767;
    // The scale, or the largest smaller one at which a bitmap of the rectangle's size fits
    // those limits; 0 when none does or the size is not finite.
    static double scaleFittingBitmapLimits(const qm::Size &size, double scale);

    const qm::Color &backgroundColor() const { return m_backgroundColor; }
    qm::Size size() const { return m_size; }
    bool useBackgroundImage() const { return m_useBackgroundImage; }
    const qm::Image &backgroundImage() const { return m_backgroundImage; }
    double backgroundOffsetX() const { return m_backgroundOffsetX; }
    double backgroundOffsetY() const { return m_backgroundOffsetY; }
    bool drawOutlinesOnly() const { return m_drawOutlinesOnly; }
    const std::shared_ptr<QMGraphicRenderer> &rootGroupRenderer() const { return m_rootGroupRenderer; }

private:
    // The background and size of the canvas, without its content.
    static std::shared_ptr<QMCanvasRenderer> rendererWithBackgroundOfCanvas(QMCanvas &canvas);

    qm::Color m_backgroundColor;
    qm::Size m_size;
    bool m_useBackgroundImage = false;
    qm::Image m_backgroundImage;
    double m_backgroundOffsetX = 0;
    double m_backgroundOffsetY = 0;
    bool m_drawOutlinesOnly = false;
    std::shared_ptr<QMGraphicRenderer> m_rootGroupRenderer;
    // Instead of the root group's snapshot, for rendererDrawingMemberByMember.
    QMGroup *m_rootGroupDrawnMemberByMember = nullptr;
};
