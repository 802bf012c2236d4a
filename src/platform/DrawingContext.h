#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Image.h"
#include "platform/Shadow.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace qm {

// The original platform's blend modes with their numbers (stored in bytecode and documents).
enum class BlendMode : int {
    Normal = 0, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight,
    HardLight, Difference, Exclusion, Hue, Saturation, Color, Luminosity,
    Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver, DestinationIn,
    DestinationOut, DestinationAtop, XOR, PlusDarker, PlusLighter,
};
inline constexpr int kBlendModeCount = 28;

// Metadata of PDF documents.
struct DocumentInfo {
    QString title;
    QString author;
    QString creator;
};

// A drawing context with Core Graphics semantics over Cairo.
//
// User space is y-up. The device space of a bitmap is its pixels, y-up from the bottom-left
// corner; the initial transform scales points to pixels. The flip to Cairo's y-down surfaces
// happens once, at the surface edge, and never shows through this interface.
//
// Every drawing operation (fill, stroke, image, gradient, text drawn through drawCustom,
// the end of a transparency layer) casts the current shadow, then paints itself with the
// current blend mode and alpha, inside the current clip.
//
// Blend modes: the separable and non-separable modes are Cairo's (the same formulas as
// the PDF blend modes). Porter–Duff modes are bounded by the drawn shape: outside the
// shape's coverage the destination stays as it was, inside it the mode applies fully.
// The shape of a fill is its path, of an image its rectangle, of a gradient the area it
// draws (the whole clip when it extends past both ends), of a transparency layer the
// layer's area. So a Source In fill leaves the rest of the canvas alone, while a layer
// ending in Source Out clears everything in the layer outside what it drew (the
// inner-shadow recipe relies on that).
//
// Shadows: offset and blur are in device space (bitmap pixels, document points); the blur
// is a Gaussian of sigma = blur / 2 over the shape's alpha, tinted with the shadow colour and
// drawn under the shape with the same blend mode and alpha. The shape casting it is the part
// inside the clips as they were set, not cut at the bitmap's edge (shapes beyond it shadow
// into it, so tiles join up), except for the end of a layer (a layer bounded by a rectangle
// gathers what lies outside the clip, on a bitmap also past its edge). Shadows needing more
// than 2^24 scratch pixels are left out.
//
// Documents cannot read their own pixels back: there, Plus Darker draws as Multiply and the
// Porter–Duff modes on strokes, custom drawing and one-sided gradients reach the whole clip.
//
// Operations never put the Cairo context into an error state: singular or non-finite
// transforms, negative dash lengths, unbalanced restores and layer ends are refused.
class DrawingContext {
public:
    enum class Target { Bitmap, PDF, SVG, EPS };

    // A premultiplied ARGB32 bitmap of the given pixel size, cleared to transparent; the
    // initial transform scales user space by `scale` (recipes that concatenate the scale
    // themselves pass 1). Empty (nullptr) for sizes outside 1…32767 or non-finite scales.
    static std::unique_ptr<DrawingContext> makeBitmap(int pixelWidth, int pixelHeight, double scale = 1);
    // A bitmap of trunc(width × scale) by trunc(height × scale) pixels.
    static std::unique_ptr<DrawingContext> makeBitmapForSize(Size points, double scale = 1);
    // A one-page document of the given size in points written to a file when finished.
    static std::unique_ptr<DrawingContext> makeDocument(Target target, const QString &path, Size points,
                                                        const DocumentInfo &info = {});
    // The same, written into `out` (which must outlive the context) when finished.
    static std::unique_ptr<DrawingContext> makeDocument(Target target, QByteArray *out, Size points,
                                                        const DocumentInfo &info = {});

    ~DrawingContext();
    DrawingContext(const DrawingContext &) = delete;
    DrawingContext &operator=(const DrawingContext &) = delete;

    Target target() const { return m_target; }
    bool isBitmap() const { return m_target == Target::Bitmap; }
    Size size() const { return m_size; } // in points
    double scale() const { return m_scale; }

    // Ends the current page and starts a new one (documents only).
    void showPage();
    // Closes a document target and writes it out; false when writing failed. Drawing after
    // finishing does nothing. Bitmaps need no finishing.
    bool finish();
    bool isFinished() const { return m_finished; }

    // Bitmap access: premultiplied ARGB32, native-endian 32-bit words, rows `stride` bytes
    // apart, top row first. Empty for document targets.
    int pixelWidth() const;
    int pixelHeight() const;
    int stride() const;
    const uint8_t *pixels() const;
    uint8_t *mutablePixels();       // call pixelsChanged() after writing
    void pixelsChanged();
    // Premultiplied ARGB of pixel (x, y) counted from the top-left corner; 0 outside.
    uint32_t pixelAt(int x, int y) const;
    // A deep copy of the pixels at scale 1 (null for documents).
    Image makeImage() const;
    // The same image without a copy: it holds the bitmap's own pixels, and the context draws
    // nothing afterwards. For a large bitmap that is not drawn into again.
    Image takeImage();

    // Graphics state
    void saveGState();
    void restoreGState(); // unbalanced restores are ignored
    int gStateDepth() const { return int(m_stack.size()); }

    // Current transform (user space to y-up device space). Every setter refuses singular
    // and non-finite results, leaves the transform unchanged and answers false.
    AffineTransform ctm() const { return m_state.ctm; }
    bool concatCTM(const AffineTransform &t); // t applies to points first
    bool translateCTM(double tx, double ty);
    bool scaleCTM(double sx, double sy);
    bool rotateCTM(double radians);
    bool setCTM(const AffineTransform &t);

    void setAlpha(double alpha); // clamped to 0…1; NaN gives 1
    double alpha() const { return m_state.alpha; }
    void setBlendMode(BlendMode mode);
    void setBlendMode(int mode); // out-of-range numbers give Normal
    BlendMode blendMode() const { return m_state.blendMode; }

    void setShadow(Size offset, double blurRadius); // black of alpha 1/3, like the platform
    void setShadow(Size offset, double blurRadius, const Color &color);
    void setShadow(const Shadow &shadow);
    void clearShadow();
    Shadow shadow() const { return m_state.shadow; }

    void setFillColor(const Color &c);
    void setStrokeColor(const Color &c);
    // A colour that tiles the image: one image pixel covers one user-space unit at the
    // time of drawing, shifted by the pattern phase.
    void setFillPatternImage(const Image &image);
    void setStrokePatternImage(const Image &image);
    void setPatternPhase(Size phase); // in device space
    Color fillColor() const { return m_state.fillColor; }
    Color strokeColor() const { return m_state.strokeColor; }

    void setLineWidth(double width); // negative or non-finite gives 0 (draws nothing)
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Lengths must be finite and not negative, and not all zero; otherwise no dash.
    void setLineDash(double phase, const std::vector<double> &lengths);
    double lineWidth() const;

    void setShouldAntialias(bool on);
    bool shouldAntialias() const;
    void setShouldInterpolate(bool on); // image sampling: smooth or nearest pixel
    bool shouldInterpolate() const { return m_state.interpolate; }

    // Paths: fill with the path's winding rule or the given one; stroke with the context's
    // line width, cap, join, miter limit and dash; strokeWithPathAttributes uses the
    // path's own.
    void fillPath(const BezierPath &path);
    void fillPath(const BezierPath &path, WindingRule rule);
    void strokePath(const BezierPath &path);
    void strokeWithPathAttributes(const BezierPath &path);
    void fillRect(const Rect &r);
    void strokeRect(const Rect &r);
    void clearRect(const Rect &r); // transparent, whatever the blend mode; no shadow

    // Clipping; the clip only shrinks until restoreGState.
    void clipToPath(const BezierPath &path);
    void clipToPath(const BezierPath &path, WindingRule rule);
    void clipToRect(const Rect &r);
    // Clips to the image's alpha when it has one, else to its grey level (white shows),
    // stretched over the rectangle.
    void clipToMask(const Rect &r, const Image &mask);
    Rect clipBoundingBox() const; // in user space

    // Transparency layers: inside, alpha, shadow and blend mode are reset; they apply once
    // when the layer ends. A layer with a rectangle is bounded by it (the rectangle may reach
    // beyond the clip, and on a bitmap beyond its edge, as far as the layer's shadow can fall
    // back, so that what lies outside still casts its shadow into the clip).
    void beginTransparencyLayer();
    void beginTransparencyLayer(const Rect &bounds);
    void endTransparencyLayer(); // ignored without an open layer
    int transparencyLayerDepth() const { return m_layerDepth; }

    // Gradients fill the clip.
    void drawLinearGradient(const Gradient &g, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient &g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options);

    // Images: drawn upright (first row at the rectangle's top, max y) into the rectangle.
    void drawImage(const Rect &r, const Image &image);
    // Tiles the whole clip with copies of the image, one of them filling `tile`.
    void drawTiledImage(const Rect &tile, const Image &image);

    // Hook for text and other Cairo drawing: `draw` paints with its own sources using the
    // operator OVER in the context's user space (y-up, so text flips itself). It runs as one
    // drawing operation: it casts the shadow and is composited with the blend mode and alpha.
    // It may be called several times (for the shadow's mask and the drawing itself), each
    // time on a cairo_t whose state it may change freely. `userBounds`, when given, must
    // hold everything it draws; shadows then work on that area only.
    void drawCustom(const std::function<void(cairo_t *)> &draw, std::optional<Rect> userBounds = std::nullopt);
    // The Cairo context for settings that do not draw (font options, measuring). Drawing
    // directly on it bypasses shadows, alpha and blend modes.
    cairo_t *cairoContext() const { return m_cr; }

private:
    struct ImagePattern;
    struct MaskClip;
    struct Op;
    // A clip as set, in the device space of the Cairo context (y down): shapes beyond the
    // bitmap's edge are clipped by it alone when they cast shadows.
    struct DeviceClip {
        BezierPath path;
        WindingRule rule = WindingRule::NonZero;
        Rect bounds;
    };
    using DeviceClips = std::shared_ptr<const std::vector<DeviceClip>>;
    void recordClip(const BezierPath &userPath, WindingRule rule);
    void replaceClips(std::vector<BezierPath> devicePaths);
    void paintRect(const Rect &r, bool stroke);
    cairo_pattern_t *imagePattern(const Rect &r, const Image &image, bool tiled) const;
    struct GState {
        AffineTransform ctm;
        double alpha = 1;
        BlendMode blendMode = BlendMode::Normal;
        Shadow shadow = Shadow::none();
        Color fillColor{0, 0, 0, 1, ColorSpace::CalibratedRGB};
        Color strokeColor{0, 0, 0, 1, ColorSpace::CalibratedRGB};
        std::shared_ptr<ImagePattern> fillPattern;
        std::shared_ptr<ImagePattern> strokePattern;
        Size patternPhase;
        bool interpolate = true;
        std::shared_ptr<MaskClip> mask;
        bool clipped = false; // a clip narrower than the surface is in force
        DeviceClips clips;    // the clips in force, in the order they were set
        bool isLayer = false; // pushed by beginTransparencyLayer
        std::optional<Rect> layerBounds;
        // A bounded layer of a bitmap draws on a surface of its own, which may reach beyond
        // the bitmap's edge; its entry keeps the context to go back to.
        cairo_t *layerParent = nullptr;
    };

    DrawingContext(Target target, cairo_surface_t *surface, Size points, double scale, double deviceHeight);
    static std::unique_ptr<DrawingContext> makeVector(Target target, cairo_surface_t *surface, Size points,
                                                      const DocumentInfo &info);

    bool usable() const;
    bool applyCTM(const AffineTransform &t);
    void beginLayer(const Rect *bounds);
    bool beginDetachedLayer(const Rect &bounds, double margin);
    double layerMargin() const;

    cairo_pattern_t *makeSource(bool stroke) const;
    void perform(Op &op);
    void performUnmasked(Op &op);
    void drawShadow(Op &op);
    void composite(Op &op);
    void compositePlusDarker(Op &op, double alpha);
    void lerpComposite(cairo_pattern_t *source, cairo_pattern_t *coverage, int cairoOperator);
    void copyDestinationIntoGroup(cairo_surface_t *parent);
    bool deviceClipExtents(double *x0, double *y0, double *x1, double *y1) const;
    bool opDeviceBounds(Op &op, double *x0, double *y0, double *x1, double *y1);

    Target m_target;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
    Size m_size;
    double m_scale = 1;
    double m_deviceHeight = 0;
    bool m_finished = false;
    GState m_state;
    std::vector<GState> m_stack;
    int m_layerDepth = 0;
    QByteArray *m_out = nullptr;
    std::unique_ptr<QByteArray> m_ownOut; // for documents written to a file
    QString m_path;
};

} // namespace qm
