/*
 * Applies an interpreter colour to a drawing context and converts between RGB and hue, saturation
 * and brightness. The two conversions from RGB differ: QMColorGetHSBA works in doubles and treats
 * nearly equal components as equal, while QMGetHSBFromRGB works in floats with exact tests and can
 * keep the caller's earlier hue.
 */
#include "bytecode/INKColor.h"

#include <algorithm>
#include <cmath>

#include "bytecode/INKGuards.h"
#include "platform/DrawingContext.h"

namespace {

constexpr double kEqual = 1e-6;

bool same(double a, double b)
{
    return std::fabs(a - b) < kEqual;
}

} // namespace

void INKColor::setFill(qm::DrawingContext &context) const
{
    if (isPattern())
        context.setFillPatternImage(m_pattern);
    else
        context.setFillColor(m_color);
}

void INKColor::setStroke(qm::DrawingContext &context) const
{
    if (isPattern())
        context.setStrokePatternImage(m_pattern);
    else
        context.setStrokeColor(m_color);
}

void QMColorGetHSBA(const INKColor &color, double hsba[4])
{
    const qm::Color &c = color.color();
    const double r = c.red, g = c.green, b = c.blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    // A grey has no hue and would divide by almost zero below; for black, max is 0 too, so
    // saturation is set without dividing.
    const bool grey = std::fabs(d) < kEqual;
    double sixths = 0;
    if (!grey) {
        if (same(max, r))
            sixths = std::fmod((g - b) / d, 6);
        else if (same(max, g))
            sixths = std::fmod((b - r) / d, 6) + 2;
        else if (same(max, b))
            sixths = std::fmod((r - g) / d, 6) + 4;
    }
    // Adding 6 before the remainder brings a negative hue into range: (1, 0, 0.5) gives sixths
    // -0.5, then 5.5, and a hue of about 0.917.
    hsba[0] = std::fmod(sixths + 6, 6) / 6;
    hsba[1] = grey ? 0 : d / max;
    hsba[2] = max;
    hsba[3] = c.alpha;
}

INKColorRef QMColorCreateWithHSBA(qm::ColorSpace colorSpace, const double hsba[4])
{
    const double s = hsba[1], v = hsba[2];
    double x = hsba[0] * 6;
    if (!std::isfinite(x))
        x = 0;
    // The sector i mod 6, sign of i, computed exactly in doubles: floor(x) may lie far
    // beyond any integer type.
    const double floorX = std::floor(x);
    // Hue 0.5 gives x 3 and k 3, so full saturation and brightness yield (0, 1, 1). Hue 1 wraps to
    // sector 0, red again; hue -0.1 gives k -1, which matches no case.
    const int k = int(std::fmod(floorX, 6));
    const double f = x - floorX;
    const double p = (1 - s) * v;
    const double q = (1 - s * f) * v;
    const double t = (1 - (1 - f) * s) * v;
    double rgb[3] = {0, 0, 0};
    switch (k) {
    case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
    case 5: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    default: break; // a negative hue
    }
    return INKColor::make(qm::Color{rgb[0], rgb[1], rgb[2], hsba[3], colorSpace});
}

INKColorRef QMPatternColorCreateWithImage(const qm::Image &image)
{
    if (image.isNull())
        return nullptr;
    // Created non-const so that the pattern can still be set; callers get it as a const reference.
    auto color = std::make_shared<INKColor>(qm::Color{0, 0, 0, 1});
    color->m_pattern = image;
    return color;
}

// With keepHue, the caller's hue and saturation count as input: black leaves both as they were.
void QMGetHSBFromRGB(double *hue, double *saturation, double *brightness, bool keepHue, double red, double green,
                     double blue)
{
    const float r = INKFloatFromDouble(red), g = INKFloatFromDouble(green), b = INKFloatFromDouble(blue);
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    *brightness = max;
    if (max == 0) {
        if (!keepHue) {
            *saturation = 0;
            *hue = 0;
        }
        return;
    }
    const float d = max - min;
    *saturation = d / max;
    if (*saturation == 0) {
        if (!keepHue)
            *hue = 0;
        return;
    }
    float sixths;
    if (max == r)
        sixths = (g - b) / d;
    else if (max == g)
        sixths = 2 + (b - r) / d;
    else
        sixths = 4 + (r - g) / d;
    float h = sixths / 6;
    if (h < 0)
        h += 1;
    if (keepHue && std::fabs(double(h) - *hue) == 1)
        return;
    *hue = h;
}
