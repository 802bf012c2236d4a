#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFGradientEndpoint.h"
#include "platform/BezierPath.h"
#include "platform/Gradient.h"
#include "platform/Rect.h"

class QMPDFGroupLayer;
class QMPDFImageLayer;

// How an area or line is painted: a solid colour, a tiling pattern or a gradient, with the
// colour space the colour operators read components in and the opacity applied to all of it.
// Copies share the pattern group and the gradient's end points.
class QMPDFPaint {
public:
    // Device gray, solid black.
    static std::shared_ptr<QMPDFPaint> paint();
    std::shared_ptr<QMPDFPaint> copy() const;

    const QMPDFColorSpace::Ptr &colorSpace() const { return m_colorSpace; }
    // A pattern space leaves its base and an empty pattern group; any other space its default colour.
    void setColorSpace(QMPDFColorSpace::Ptr space);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    const std::optional<QMPDFColor> &solidColor() const { return m_solidColor; }
    // A colour of another space than the paint's becomes the space's default colour.
    void setSolidColor(std::optional<QMPDFColor> color);
    void clearSolidColor() { m_solidColor.reset(); }

    const std::shared_ptr<QMPDFGroupLayer> &patternLayer() const { return m_patternLayer; }
    void setPatternLayer(std::shared_ptr<QMPDFGroupLayer> layer);
    const std::shared_ptr<QMPDFImageLayer> &patternImageLayer() const { return m_patternImageLayer; }
    const std::optional<QMPDFColor> &patternColor() const { return m_patternColor; }
    void setPatternColor(std::optional<QMPDFColor> color) { m_patternColor = std::move(color); }
    qm::Point patternStep() const { return m_patternStep; }
    void setPatternStep(qm::Point step) { m_patternStep = step; }
    qm::Rect patternFrame() const { return m_patternFrame; }
    void setPatternFrame(const qm::Rect &frame) { m_patternFrame = frame; }
    void clearPattern();
    // Tiling patterns: pattern space (where frame and step are) to page space.
    const qm::AffineTransform &patternTransform() const { return m_patternTransform; }
    void setPatternTransform(const qm::AffineTransform &t) { m_patternTransform = t; }

    const std::optional<qm::Gradient> &gradient() const { return m_gradient; }
    // The gradient takes the paint's opacity, and the paint its colour space.
    void setGradient(std::optional<qm::Gradient> gradient, QMPDFColorSpace::Ptr space);
    void clearGradient();
    const std::optional<QMPDFColor> &gradientBackground() const { return m_gradientBackground; }
    void setGradientBackground(std::optional<QMPDFColor> color) { m_gradientBackground = std::move(color); }
    qm::Rect gradientFrame() const { return m_gradientFrame; }
    void setGradientFrame(const qm::Rect &frame) { m_gradientFrame = frame; }
    // The area a mesh shading covers on the page, which its average colour fills no further
    // than; none for any other paint.
    const std::optional<qm::BezierPath> &shadingOutline() const { return m_shadingOutline; }
    void setShadingOutline(std::optional<qm::BezierPath> outline) { m_shadingOutline = std::move(outline); }
    // The mesh's colours as a picture over its outline's bounds, when the page could hold it.
    const std::shared_ptr<QMPDFImageLayer> &shadingImage() const { return m_shadingImage; }
    void setShadingImage(std::shared_ptr<QMPDFImageLayer> image) { m_shadingImage = std::move(image); }
    const std::shared_ptr<QMPDFGradientEndpoint> &gradientStart() const { return m_gradientStart; }
    void setGradientStart(std::shared_ptr<QMPDFGradientEndpoint> e) { m_gradientStart = std::move(e); }
    const std::shared_ptr<QMPDFGradientEndpoint> &gradientEnd() const { return m_gradientEnd; }
    void setGradientEnd(std::shared_ptr<QMPDFGradientEndpoint> e) { m_gradientEnd = std::move(e); }

    bool isSolidColor() const { return m_solidColor.has_value(); }
    bool isPattern() const { return m_patternLayer != nullptr; }
    bool isGradient() const { return m_gradient.has_value(); }

    // Moves the pattern and gradient geometry, end points in place (copies see it).
    void transform(const qm::AffineTransform &t);
    // The colour's name, "pattern", the stop colours' names joined by "|", or "empty".
    QString description() const;

private:
    QMPDFColorSpace::Ptr m_colorSpace;
    double m_opacity = 1;
    std::optional<QMPDFColor> m_solidColor;
    std::shared_ptr<QMPDFGroupLayer> m_patternLayer;
    std::optional<QMPDFColor> m_patternColor;
    std::shared_ptr<QMPDFImageLayer> m_patternImageLayer;
    std::optional<qm::Gradient> m_gradient;
    std::optional<QMPDFColor> m_gradientBackground;
    std::shared_ptr<QMPDFGradientEndpoint> m_gradientStart = QMPDFGradientEndpoint::endpoint();
    std::shared_ptr<QMPDFGradientEndpoint> m_gradientEnd = QMPDFGradientEndpoint::endpoint();
    qm::Point m_patternStep;
    qm::Rect m_patternFrame = qm::Rect::null();
    qm::Rect m_gradientFrame = qm::Rect::infinite();
    std::optional<qm::BezierPath> m_shadingOutline;
    std::shared_ptr<QMPDFImageLayer> m_shadingImage;
    qm::AffineTransform m_patternTransform;
};
