/*
 * Keeps the state of one paint consistent while its colour space, opacity and source of colour
 * change. Passing a colour, a pattern group or a gradient drops the other two along with any mesh
 * shading, and the current opacity is applied to what comes in. The setters therefore depend on
 * order: colour space and opacity come first, then the source, and last the details that belong to
 * it, such as frames and the shading outline.
 */
#include "import/pdf/QMPDFPaint.h"

#include <QStringList>

#include "foundation/GradientAdditions.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"

std::shared_ptr<QMPDFPaint> QMPDFPaint::paint()
{
    auto paint = std::make_shared<QMPDFPaint>();
    paint->setOpacity(1);
    paint->setColorSpace(QMPDFColorSpace::deviceGray());
    return paint;
}

// Follows the order the setters need: setSolidColor checks the colour against the space and
// applies the opacity, so both are set before it. The shading fields come last because the setters
// for colour, pattern and gradient clear them.
std::shared_ptr<QMPDFPaint> QMPDFPaint::copy() const
{
    auto copy = std::make_shared<QMPDFPaint>();
    copy->setColorSpace(m_colorSpace);
    copy->setOpacity(m_opacity);
    copy->setSolidColor(m_solidColor);
    copy->setPatternLayer(m_patternLayer);
    copy->m_patternImageLayer = m_patternImageLayer;
    copy->setPatternFrame(m_patternFrame);
    copy->setPatternStep(m_patternStep);
    copy->setPatternColor(m_patternColor);
    copy->setPatternTransform(m_patternTransform);
    if (m_gradient)
        copy->setGradient(m_gradient, m_colorSpace);
    copy->setGradientFrame(m_gradientFrame);
    copy->setGradientBackground(m_gradientBackground);
    copy->setGradientStart(m_gradientStart);
    copy->setGradientEnd(m_gradientEnd);
    copy->m_shadingOutline = m_shadingOutline;
    copy->m_shadingImage = m_shadingImage;
    return copy;
}

void QMPDFPaint::setColorSpace(QMPDFColorSpace::Ptr space)
{
    // The pattern space itself is not stored: its base takes its place, and the fresh group marks
    // the paint as a pattern until a real one is set.
    if (space && space->kind() == QMPDFColorSpace::Kind::Pattern) {
        m_solidColor.reset();
        m_shadingOutline.reset();
        m_shadingImage.reset();
        m_colorSpace = space->baseColorSpace();
        m_patternLayer = QMPDFGroupLayer::layer();
        m_patternLayer->setOpacity(m_opacity);
        return;
    }
    m_colorSpace = std::move(space);
    // The space must be in place by now, since setSolidColor compares the colour with
    // m_colorSpace.
    setSolidColor(m_colorSpace ? m_colorSpace->defaultColor() : std::nullopt);
}

void QMPDFPaint::setOpacity(double opacity)
{
    m_opacity = opacity;
    if (m_solidColor)
        m_solidColor = m_solidColor->withAlpha(opacity);
    // This group is shared with copies of the paint, so they see the new opacity too; the colour
    // and the gradient are replaced in this paint alone.
    if (m_patternLayer)
        m_patternLayer->setOpacity(opacity);
    if (m_gradient)
        m_gradient = qm::copyWithOpacity(*m_gradient, opacity);
}

void QMPDFPaint::setSolidColor(std::optional<QMPDFColor> color)
{
    m_shadingOutline.reset();
    m_shadingImage.reset();
    if (color) {
        clearPattern();
        m_gradient.reset();
    }
    // For a separation space, a colour may be in the space it converts to or in the separation
    // space itself. A colour of some other space gives way to the default: in device gray that is
    // black.
    QMPDFColorSpace::Ptr expected = m_colorSpace;
    if (expected && expected->isSeparation())
        expected = expected->separationTargetColorSpace();
    // Separation colours come as tints of the space itself (the palette maps them when drawn).
    if (!color || (!QMPDFColorSpace::same(color->colorSpace(), expected) &&
                   !QMPDFColorSpace::same(color->colorSpace(), m_colorSpace)))
        color = m_colorSpace ? m_colorSpace->defaultColor() : std::nullopt;
    m_solidColor = color ? std::optional<QMPDFColor>(color->withAlpha(m_opacity)) : std::nullopt;
}

void QMPDFPaint::setPatternLayer(std::shared_ptr<QMPDFGroupLayer> layer)
{
    // Null is ignored and does not remove the pattern; clearPattern() does that.
    if (!layer)
        return;
    m_solidColor.reset();
    m_gradient.reset();
    m_shadingOutline.reset();
    m_shadingImage.reset();
    layer->setOpacity(m_opacity);
    m_patternLayer = std::move(layer);
    // A group that begins with an image offers it directly through patternImageLayer().
    if (!m_patternLayer->sublayers().empty()) {
        if (auto image = std::dynamic_pointer_cast<QMPDFImageLayer>(m_patternLayer->sublayers().front()))
            m_patternImageLayer = image;
    }
}

void QMPDFPaint::clearPattern()
{
    m_patternLayer.reset();
    m_patternFrame = qm::Rect::null();
    m_patternStep = {};
    m_patternColor.reset();
    m_patternImageLayer.reset();
    m_patternTransform = qm::AffineTransform();
}

void QMPDFPaint::setGradient(std::optional<qm::Gradient> gradient, QMPDFColorSpace::Ptr space)
{
    // Without a gradient the space argument is ignored, and the paint keeps its colour space,
    // frame and end points; clearGradient() resets the frame and end points.
    if (!gradient) {
        m_gradient.reset();
        return;
    }
    m_solidColor.reset();
    m_shadingOutline.reset();
    m_shadingImage.reset();
    clearPattern();
    m_gradient = qm::copyWithOpacity(*gradient, m_opacity);
    m_colorSpace = std::move(space);
}

void QMPDFPaint::clearGradient()
{
    m_gradient.reset();
    m_gradientFrame = qm::Rect::infinite();
    m_gradientBackground.reset();
    // New end points instead of a reset in place, because copies of the paint may still use the
    // old ones.
    m_gradientStart = QMPDFGradientEndpoint::endpoint();
    m_gradientEnd = QMPDFGradientEndpoint::endpoint();
}

void QMPDFPaint::transform(const qm::AffineTransform &t)
{
    m_patternFrame = QMTransformRect(t, m_patternFrame);
    m_patternStep = t.apply(m_patternStep);
    m_patternTransform = qm::AffineTransform::concat(m_patternTransform, t);
    m_gradientFrame = QMTransformRect(t, m_gradientFrame);
    if (m_shadingOutline)
        m_shadingOutline->transform(t);
    if (m_shadingImage) {
        // Copies share the picture; the moved one is this paint's own.
        auto moved = std::static_pointer_cast<QMPDFImageLayer>(m_shadingImage->copy());
        moved->transform(t);
        m_shadingImage = std::move(moved);
    }
    // These must not be null, so the setters need real end points. As they are shared,
    // transforming both a paint and its copy moves the same points twice.
    m_gradientStart->transform(t);
    m_gradientEnd->transform(t);
}

QString QMPDFPaint::description() const
{
    // The solid colour is asked first and the gradient last, so a paint holding more than one is
    // named by the earliest.
    if (m_solidColor)
        return m_solidColor->naturalName();
    if (m_patternLayer)
        return QStringLiteral("pattern");
    if (m_gradient) {
        QStringList names;
        for (const qm::Color &c : m_gradient->colors)
            names << QMNaturalColorName(c);
        return names.join(QLatin1Char('|'));
    }
    return QStringLiteral("empty");
}
