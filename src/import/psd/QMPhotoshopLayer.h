#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopValue.h"
#include "platform/Image.h"
#include "platform/Rect.h"
#include "platform/Size.h"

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

    static Ptr layerWithDocumentSize(qm::Size documentSize);

    QMPhotoshopRect dimensions;
    qm::Size documentSize;
    std::uint64_t numberChannels = 0;
    QString name = QLatin1String("");
    QString blendModeKey;
    std::uint64_t opacity = 0;
    std::uint64_t clipping = 0;
    std::uint64_t flags = 0;
    std::uint64_t filter = 0;
    QMPhotoshopRect maskDimensions;
    std::uint64_t maskDefaultColor = 0;
    std::uint64_t maskFlags = 0;
    std::uint64_t maskPadding = 0;
    std::uint64_t maskRealFlags = 0;
    std::uint64_t maskRealUserBackground = 0;
    QMPhotoshopRect maskDimensions2;
    std::vector<QMPhotoshopChannel::Ptr> channels;
    QMPhotoshopBlendRange grayBlendingSource;
    QMPhotoshopBlendRange grayBlendingDestination;
    QMPhotoshopDictionary additionalInformation;
    bool isFillEnabled = true;
    qm::Image image;

    // Sizes of the layer and mask rectangles; the reader refuses inverted ones.
    std::uint64_t width() const { return std::uint64_t(dimensions.right - dimensions.left); }
    std::uint64_t height() const { return std::uint64_t(dimensions.bottom - dimensions.top); }
    std::uint64_t maskWidth() const { return std::uint64_t(maskDimensions.right - maskDimensions.left); }
    std::uint64_t maskHeight() const { return std::uint64_t(maskDimensions.bottom - maskDimensions.top); }
    qm::Rect bounds() const;

    std::uint64_t sectionDividerType() const;
    bool isSectionDivider() const { return sectionDividerType() != 0; }
    bool isFilledByGradient() const { return isFillEnabled && has("GdFl"); }
    bool isFilledByPattern() const { return isFillEnabled && has("PtFl"); }
    bool isFilledByColor() const { return isFillEnabled && has("SoCo"); }
    bool isTextLayer() const { return has("TySh") || has("tySh"); }
    bool isFilledByRaster() const;
    bool isVisible() const { return (flags & 2) == 0; }
    bool containsVectorMask() const { return has("vmsk"); }
    bool bezierIsForcedByStrokeSettings() const;

    bool isMasterFXEnabled() const;
    std::shared_ptr<QMPhotoshopDescriptor> colorOverlayDescriptor() const;
    std::shared_ptr<QMPhotoshopDescriptor> gradientOverlayDescriptor() const;
    std::shared_ptr<QMPhotoshopDescriptor> patternOverlayDescriptor() const;
    bool isColorOverlayEnabled() const;
    bool isGradientOverlayEnabled() const;
    bool isPatternOverlayEnabled() const;

    // The value stored under a key of the additional information; none when missing.
    QMPhotoshopValue information(const char *key) const;

private:
    bool has(const char *key) const { return additionalInformation.contains(QString::fromLatin1(key)); }
    std::shared_ptr<QMPhotoshopDescriptor> effectDescriptor(const char *key) const;
    bool isOverlayEnabled(const std::shared_ptr<QMPhotoshopDescriptor> &overlay) const;
};
