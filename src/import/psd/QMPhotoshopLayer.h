#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopGradientDescription.h"
#include "import/psd/QMPhotoshopValue.h"
#include "platform/Image.h"
#include "platform/Rect.h"
#include "platform/Size.h"
#include "platform/OrderedMap.h"

class QMLibraryItem;
using QMLibraryItemPtr = std::shared_ptr<QMLibraryItem>;
class QMGraphic;
class QMGraphicCanvas;
class QMLibrary;
class QMPathGraphic;
class QMRectangle;

// A rectangle of a layer record in document pixels, y growing downwards.
struct QMPhotoshopRect {
    std::int64_t top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const QMPhotoshopRect &, const QMPhotoshopRect &) = default;
};

// A blending range: black 1, black 2, white 1, white 2.
struct QMPhotoshopBlendRange {
    std::uint64_t black1 = 0, black2 = 0, white1 = 0, white2 = 0;
};

// One layer of a Photoshop document as the reader found it: the record's fields, its
// channels and its additional information by key.
class QMPhotoshopLayer {
public:
    using Ptr = std::shared_ptr<QMPhotoshopLayer>;

    // The global light angle of a document that does not give one.
    static constexpr double kDefaultGlobalAngle = 30;

    static Ptr layerWithDocumentSize(qm::Size documentSize);

    const QMPhotoshopRect &dimensions() const { return m_dimensions; }
    void setDimensions(const QMPhotoshopRect &value) { m_dimensions = value; }
    const qm::Size &documentSize() const { return m_documentSize; }
    // The document's global light angle in degrees, for effects that use it.
    double globalAngle() const { return m_globalAngle; }
    void setGlobalAngle(double value) { m_globalAngle = value; }
    void setDocumentSize(const qm::Size &value) { m_documentSize = value; }
    std::uint64_t numberChannels() const { return m_numberChannels; }
    void setNumberChannels(std::uint64_t value) { m_numberChannels = value; }
    const QString &name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    const QString &blendModeKey() const { return m_blendModeKey; }
    void setBlendModeKey(const QString &value) { m_blendModeKey = value; }
    std::uint64_t opacity() const { return m_opacity; }
    void setOpacity(std::uint64_t value) { m_opacity = value; }
    std::uint64_t clipping() const { return m_clipping; }
    void setClipping(std::uint64_t value) { m_clipping = value; }
    std::uint64_t flags() const { return m_flags; }
    void setFlags(std::uint64_t value) { m_flags = value; }
    std::uint64_t filter() const { return m_filter; }
    void setFilter(std::uint64_t value) { m_filter = value; }
    // Whether the record carries mask data: without it a user mask channel is not applied.
    bool hasMaskData() const { return m_hasMaskData; }
    void setHasMaskData(bool value) { m_hasMaskData = value; }
    const QMPhotoshopRect &maskDimensions() const { return m_maskDimensions; }
    void setMaskDimensions(const QMPhotoshopRect &value) { m_maskDimensions = value; }
    std::uint64_t maskDefaultColor() const { return m_maskDefaultColor; }
    void setMaskDefaultColor(std::uint64_t value) { m_maskDefaultColor = value; }
    std::uint64_t maskFlags() const { return m_maskFlags; }
    void setMaskFlags(std::uint64_t value) { m_maskFlags = value; }
    // The user mask's density, 255 unless its mask data says otherwise.
    std::uint64_t maskDensity() const { return m_maskDensity; }
    void setMaskDensity(std::uint64_t value) { m_maskDensity = value; }
    std::uint64_t maskPadding() const { return m_maskPadding; }
    void setMaskPadding(std::uint64_t value) { m_maskPadding = value; }
    std::uint64_t maskRealFlags() const { return m_maskRealFlags; }
    void setMaskRealFlags(std::uint64_t value) { m_maskRealFlags = value; }
    std::uint64_t maskRealUserBackground() const { return m_maskRealUserBackground; }
    void setMaskRealUserBackground(std::uint64_t value) { m_maskRealUserBackground = value; }
    const QMPhotoshopRect &maskDimensions2() const { return m_maskDimensions2; }
    void setMaskDimensions2(const QMPhotoshopRect &value) { m_maskDimensions2 = value; }
    const std::vector<QMPhotoshopChannel::Ptr> &channels() const { return m_channels; }
    void setChannels(const std::vector<QMPhotoshopChannel::Ptr> &value) { m_channels = value; }
    const QMPhotoshopBlendRange &grayBlendingSource() const { return m_grayBlendingSource; }
    void setGrayBlendingSource(const QMPhotoshopBlendRange &value) { m_grayBlendingSource = value; }
    const QMPhotoshopBlendRange &grayBlendingDestination() const { return m_grayBlendingDestination; }
    void setGrayBlendingDestination(const QMPhotoshopBlendRange &value) { m_grayBlendingDestination = value; }
    const QMPhotoshopDictionary &additionalInformation() const { return m_additionalInformation; }
    void setAdditionalInformation(const QMPhotoshopDictionary &value) { m_additionalInformation = value; }
    bool isFillEnabled() const { return m_isFillEnabled; }
    void setFillEnabled(bool value) { m_isFillEnabled = value; }
    // The layer's pixels from its colour, transparency and user mask channels, assembled on
    // first use and kept; an empty image for a layer of zero width or height.
    const qm::Image &image() const;
    void setImage(const qm::Image &value)
    {
        m_image = value;
        m_isImageBuilt = true;
    }
    // The reader fills these while it reads.
    std::vector<QMPhotoshopChannel::Ptr> &mutableChannels() { return m_channels; }
    QMPhotoshopDictionary &mutableAdditionalInformation() { return m_additionalInformation; }

    // Sizes of the layer and mask rectangles; the reader refuses inverted ones.
    std::uint64_t width() const { return std::uint64_t(m_dimensions.right - m_dimensions.left); }
    std::uint64_t height() const { return std::uint64_t(m_dimensions.bottom - m_dimensions.top); }
    std::uint64_t maskWidth() const { return std::uint64_t(m_maskDimensions.right - m_maskDimensions.left); }
    std::uint64_t maskHeight() const { return std::uint64_t(m_maskDimensions.bottom - m_maskDimensions.top); }
    qm::Rect bounds() const;

    std::uint64_t sectionDividerType() const;
    bool isSectionDivider() const { return sectionDividerType() != 0; }
    // The blend key of a group's record: its divider's when it has one, otherwise the record's.
    QString groupBlendModeKey() const;
    bool isFilledByGradient() const { return m_isFillEnabled && has("GdFl"); }
    bool isFilledByPattern() const { return m_isFillEnabled && has("PtFl"); }
    bool isFilledByColor() const { return m_isFillEnabled && has("SoCo"); }
    bool isTextLayer() const { return has("TySh") || has("tySh"); }
    bool isFilledByRaster() const;
    bool isVisible() const { return (m_flags & 2) == 0; }
    bool containsVectorMask() const { return has("vmsk"); }
    bool bezierIsForcedByStrokeSettings() const;

    bool isMasterFXEnabled() const;
    std::shared_ptr<QMPhotoshopDescriptor> colorOverlayDescriptor() const;
    std::shared_ptr<QMPhotoshopDescriptor> gradientOverlayDescriptor() const;
    std::shared_ptr<QMPhotoshopDescriptor> patternOverlayDescriptor() const;
    bool isColorOverlayEnabled() const;
    bool isGradientOverlayEnabled() const;
    bool isPatternOverlayEnabled() const;

    // ---- Conversion into graphics ----
    using Patterns = qm::OrderedMap<QString, qm::Image>;
    // The graphic that stands for the layer in the canvas (not for section dividers), its
    // library items imported into the library; none when its shape is empty or its kind is
    // not converted.
    std::shared_ptr<QMGraphic> graphicWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                 const Patterns &patterns, qm::Size documentSize) const;
    // A bezier of the vector mask, or a rectangle of the layer's bounds, named after the layer.
    std::shared_ptr<QMPathGraphic> basicPathGraphicWithCanvas(QMGraphicCanvas *canvas) const;
    // A rectangle of a record's rectangle in y-up document space, named after the layer.
    std::shared_ptr<QMPathGraphic> rectangleWithCanvas(QMGraphicCanvas *canvas, const QMPhotoshopRect &shape) const;
    // The rectangle the layer's plain shape covers: its own, or the document's for a fill
    // layer whose record gives none; cut to the user mask's rectangle when asked.
    QMPhotoshopRect shapeDimensions(bool toMask = false) const;
    // The rectangle of an enabled user mask outside which the layer is hidden; none otherwise.
    std::optional<QMPhotoshopRect> userMaskBounds() const;
    // Whether a shape or fill layer comes in as its own pixels: its enabled user mask does
    // more than cut it at a rectangle, which only the pixels can show.
    bool isDrawnFromPixelsForMask() const;
    // The enabled user mask channel of a shape or fill layer when it does more than cut the
    // layer at its rectangle; none otherwise.
    const QMPhotoshopChannel *varyingUserMask() const;
    // Whether the record carries colour pixels over its whole rectangle.
    bool hasOwnPixels() const;
    // The user mask at a document pixel, 0 to 255: its sample inside its rectangle, its default
    // colour outside, scaled by its density.
    unsigned userMaskValue(std::int64_t x, std::int64_t y, const QByteArray &samples) const;
    // The graphic in a group with a picture of the mask drawn over it "destination in".
    std::shared_ptr<QMGraphic> graphicMaskedByPicture(const std::shared_ptr<QMGraphic> &graphic,
                                                      QMGraphicCanvas *canvas, QMLibrary *library,
                                                      const QMPhotoshopChannel &mask) const;
    void setSolidColorForPathGraphic(QMPathGraphic &graphic, QMLibrary *library) const;
    void setPatternForPathGraphic(QMPathGraphic &graphic, QMLibrary *library, const Patterns &patterns) const;
    // The colour overlay as a graphic of the layer's shape (inside a blend group when it needs
    // one); none without an overlay or, with no canvas, only its solidity: enabled, normal,
    // opaque and not grouped. top becomes the graphic when it is visible.
    std::shared_ptr<QMGraphic> getColorOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                         std::shared_ptr<QMGraphic> *top, bool *isSolid) const;
    // Gradient and pattern overlays as graphics of the layer's shape, like the colour overlay
    // (inside groups for their blend mode and opacity).
    std::shared_ptr<QMGraphic> getGradientOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                            std::shared_ptr<QMGraphic> *top, bool *isSolid) const;
    std::shared_ptr<QMGraphic> getPatternOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                           const Patterns &patterns, std::shared_ptr<QMGraphic> *top,
                                                           bool *isSolid) const;
    // The vector stroke when it applies, otherwise the effect stroke; nothing without a graphic.
    void setStrokeForGraphic(QMGraphic *graphic) const;
    bool setStrokeByVSTKForGraphic(QMPathGraphic &graphic) const;
    bool setStrokeByLFX2ForGraphic(QMPathGraphic &graphic) const;
    void setInnerShadowForGraphic(QMGraphic *graphic) const;
    // The enabled drop shadow imported into the library, or the null item.
    QMLibraryItemPtr getDropShadowForLibrary(QMLibrary *library) const;
    void setDropShadowForGraphic(QMGraphic *graphic) const;
    // The description of a gradient descriptor for a shape rectangle (its size only) in a
    // document of the given size; none when the gradient has no colour stop.
    std::optional<QMPhotoshopGradientDescription> parseGradient(const QMPhotoshopDescriptor &descriptor,
                                                                const qm::Rect &graphicRect,
                                                                qm::Size canvasSize) const;
    // The gradient fill and its geometry; the fill opacity ("iOpa") applies to fills, not to
    // overlays. A gradient without colour stops leaves the null fill.
    void setGradient(const QMPhotoshopDescriptor &descriptor, QMPathGraphic &graphic, bool isOverlay,
                     QMLibrary *library) const;
    // The layer's pixels with its enabled pattern, gradient and colour overlays drawn in, cut
    // back to its transparency; the shape places the pattern overlay's tiles.
    qm::Image imageWithBakedOverlays(const qm::Image &pixels, const Patterns &patterns,
                                     const QMPathGraphic &shape) const;
    // The "Scl " percentage of an effect or fill descriptor as a factor; 1 without one.
    static double scaleForEffectDescriptor(const std::shared_ptr<QMPhotoshopDescriptor> &descriptor);
    static qm::Image imageFromImage(const qm::Image &image, double scale);
    // The pattern reference point ("fxrp"), (0, 0) without one.
    qm::Point patternReferencePoint() const;
    // The pattern a fill or overlay descriptor names ("Idnt" of "Ptrn", its first 36
    // characters), resized by its scale; null when the document has no such pattern.
    static qm::Image patternImageForDescriptor(const std::shared_ptr<QMPhotoshopDescriptor> &descriptor,
                                               const Patterns &patterns);

    // The value stored under a key of the additional information; none when missing.
    QMPhotoshopValue information(const char *key) const;

    // ---- Text layers ----
    // A rectangle without fill and stroke showing the layer's text, laid out and placed so
    // that its outline covers the layer's rectangle.
    std::shared_ptr<QMRectangle> textRectangleWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library) const;
    // Engine data bytes as text, its strings' UTF-16 decoded in place.
    static QString stringFromEngineData(const QByteArray &bytes);
    // The scale of a type tool's transform (xx, xy, yx, yy), 1 without a usable one.
    static double textScale(const QMPhotoshopDictionary *typeTool);
    // The size of the ink of a graphic's text, its baselines `lineSpacing` apart when that is
    // positive, in a container as wide as the graphic or unlimited.
    static qm::Size boundingSizeOfText(const QMPathGraphic &graphic, double lineSpacing, bool isBoundedWidth);

private:
    bool has(const char *key) const { return m_additionalInformation.contains(QString::fromLatin1(key)); }
    std::shared_ptr<QMPhotoshopDescriptor> effectDescriptor(const char *key) const;
    bool isOverlayEnabled(const std::shared_ptr<QMPhotoshopDescriptor> &overlay) const;

    QMPhotoshopRect m_dimensions;
    qm::Size m_documentSize;
    double m_globalAngle = QMPhotoshopLayer::kDefaultGlobalAngle;
    std::uint64_t m_numberChannels = 0;
    QString m_name = QLatin1String("");
    QString m_blendModeKey;
    std::uint64_t m_opacity = 0;
    std::uint64_t m_clipping = 0;
    std::uint64_t m_flags = 0;
    std::uint64_t m_filter = 0;
    bool m_hasMaskData = false;
    QMPhotoshopRect m_maskDimensions;
    std::uint64_t m_maskDefaultColor = 0;
    std::uint64_t m_maskFlags = 0;
    std::uint64_t m_maskDensity = 255;
    std::uint64_t m_maskPadding = 0;
    std::uint64_t m_maskRealFlags = 0;
    std::uint64_t m_maskRealUserBackground = 0;
    QMPhotoshopRect m_maskDimensions2;
    std::vector<QMPhotoshopChannel::Ptr> m_channels;
    QMPhotoshopBlendRange m_grayBlendingSource;
    QMPhotoshopBlendRange m_grayBlendingDestination;
    QMPhotoshopDictionary m_additionalInformation;
    bool m_isFillEnabled = true;
    mutable qm::Image m_image;
    mutable bool m_isImageBuilt = false;
};
