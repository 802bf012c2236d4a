/*
 * Builds colours from RGB, grey or hue components, and takes them apart, mixes and retags them.
 * The other factories end in rgb, which stores its arguments unchecked, so values outside 0…1
 * survive there and in blending, while hsb limits its inputs first. Functions that return a colour
 * leave the object they are called on unchanged. The single hue, saturation and brightness getters
 * share getHSB, passing null for the results they do not want.
 */
#include "platform/Color.h"

#include <algorithm>
#include <cmath>

namespace qm {

Color Color::rgb(double r, double g, double b, double a, ColorSpace s)
{
    Color c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    c.space = s;
    return c;
}

Color Color::white(double w, double a, ColorSpace s)
{
    return rgb(w, w, w, a, s);
}

Color Color::hsb(double hue, double saturation, double brightness, double a)
{
    // Hue wraps around the circle: 1 is red again, as is 0. Saturation and brightness are
    // limited to 0…1, so the result is a valid colour.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0;
    const double s = std::clamp(std::isfinite(saturation) ? saturation : 0.0, 0.0, 1.0);
    const double v = std::clamp(std::isfinite(brightness) ? brightness : 0.0, 0.0, 1.0);
    // Without saturation the hue has no effect, so the sector arithmetic is skipped.
    if (s == 0)
        return rgb(v, v, v, a);
    h *= 6;
    // A tiny negative hue such as -1e-20 wraps to exactly 1.0 and gives h = 6; the limit keeps it
    // in sector 5 with f = 1, which is red again.
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    // Hue 0.25 at full saturation and brightness gives h = 1.5, sector 1, f = 0.5 and q = 0.5, so
    // the result is (0.5, 1, 0).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return rgb(v, t, p, a);
    case 1: return rgb(q, v, p, a);
    case 2: return rgb(p, v, t, a);
    case 3: return rgb(p, q, v, a);
    case 4: return rgb(t, p, v, a);
    default: return rgb(v, p, q, a);
    }
}

bool Color::isGrayscaleSpace() const
{
    return space == ColorSpace::CalibratedWhite || space == ColorSpace::DeviceWhite
        || space == ColorSpace::GenericGray;
}

Color Color::convertedTo(ColorSpace s) const
{
    // Tags only, no colour management: RGB spaces convert by identity. Into a grey space
    // an RGB colour takes the usual luma weights.
    Color c = *this;
    c.space = s;
    // Grey to grey and grey to RGB keep the components, which are equal already.
    if (c.isGrayscaleSpace() && !isGrayscaleSpace()) {
        const double w = 0.3 * red + 0.59 * green + 0.11 * blue;
        c.red = c.green = c.blue = w;
    }
    return c;
}

Color Color::withAlpha(double a) const
{
    Color c = *this;
    c.alpha = a;
    return c;
}

void Color::getHSB(double *hue, double *saturation, double *brightness) const
{
    const double mx = std::max({red, green, blue});
    const double mn = std::min({red, green, blue});
    const double delta = mx - mn;
    double h = 0, s = 0;
    if (mx > 0)
        s = delta / mx;
    if (delta > 0) {
        if (red == mx)
            h = (green - blue) / delta;
        else if (green == mx)
            h = 2 + (blue - red) / delta;
        else
            h = 4 + (red - green) / delta;
        // Red 1, green 0, blue 0.5 gives h = -0.5, then -0.083, and the added turn makes it 0.917.
        h /= 6;
        if (h < 0)
            h += 1;
    }
    if (!std::isfinite(h))
        h = 0;
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = std::isfinite(s) ? s : 0;
    if (brightness)
        *brightness = mx;
}

double Color::hue() const
{
    double h;
    getHSB(&h, nullptr, nullptr);
    return h;
}

double Color::saturation() const
{
    double s;
    getHSB(nullptr, &s, nullptr);
    return s;
}

double Color::brightness() const
{
    double v;
    getHSB(nullptr, nullptr, &v);
    return v;
}

Color Color::blendedColorWithFraction(double fraction, const Color &other) const
{
    const double f = fraction, k = 1 - fraction;
    return rgb(red * k + other.red * f, green * k + other.green * f, blue * k + other.blue * f,
               alpha * k + other.alpha * f);
}

Color Color::highlightWithLevel(double level) const
{
    const double l = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
    return blendedColorWithFraction(l, rgb(1, 1, 1, 1));
}

Color Color::shadowWithLevel(double level) const
{
    const double l = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
    return blendedColorWithFraction(l, rgb(0, 0, 0, 1));
}

} // namespace qm
