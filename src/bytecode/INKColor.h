#pragma once

#include <memory>

#include "platform/Image.h"

#include "platform/Color.h"

namespace qm {
class DrawingContext;
}

class INKColor;
// Colours are references: bytecode compares them by identity, and a null reference (a name
// the interpreter context does not know) draws nothing.
using INKColorRef = std::shared_ptr<const INKColor>;

// A colour of the interpreter: a plain colour, or a pattern that repeats an image with one
// image pixel per user-space unit. The components of a pattern read as opaque black.
class INKColor {
public:
    explicit INKColor(const qm::Color &color) : m_color(color) {}
    static INKColorRef make(const qm::Color &color) { return std::make_shared<const INKColor>(color); }

    bool isPattern() const { return !m_pattern.isNull(); }
    const qm::Color &color() const { return m_color; }
    const qm::Image &patternImage() const { return m_pattern; }

    // Makes this the context's fill (or stroke) colour.
    void setFill(qm::DrawingContext &context) const;
    void setStroke(qm::DrawingContext &context) const;

private:
    friend INKColorRef QMPatternColorCreateWithImage(const qm::Image &image);
    qm::Color m_color;
    qm::Image m_pattern;
};

// Hue (0 up to 1), saturation, brightness and alpha of a colour's components; a pattern
// colour reads as opaque black.
void QMColorGetHSBA(const INKColor &color, double hsba[4]);
// A new colour in the given colour space from hue, saturation, brightness and alpha. A
// negative hue gives black of that alpha; a hue that is not finite counts as 0.
INKColorRef QMColorCreateWithHSBA(qm::ColorSpace colorSpace, const double hsba[4]);
// A colour that fills by repeating the image; null for a null image.
INKColorRef QMPatternColorCreateWithImage(const qm::Image &image);
// Hue, saturation and brightness in single precision; with keepHue the hue of a grey stays,
// and so does a hue that would only jump between 0 and 1 (both red).
void QMGetHSBFromRGB(double *hue, double *saturation, double *brightness, bool keepHue, double red, double green,
                     double blue);
