#pragma once

namespace qm {

// Colour spaces are tags only: there is no colour management, conversions between the
// RGB spaces are the identity and grey maps to equal RGB components.
enum class ColorSpace { CalibratedRGB, DeviceRGB, GenericRGB, SRGB, CalibratedWhite, DeviceWhite, GenericGray };

// A colour value: double components with a colour-space tag. Grey spaces keep the grey
// level in red, green and blue alike.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    ColorSpace space = ColorSpace::CalibratedRGB;

    static Color rgb(double r, double g, double b, double a = 1, ColorSpace s = ColorSpace::CalibratedRGB);
    static Color white(double w, double a = 1, ColorSpace s = ColorSpace::CalibratedWhite);
    // Calibrated RGB; hue wraps, saturation and brightness are limited to 0…1.
    static Color hsb(double hue, double saturation, double brightness, double a = 1);

    friend bool operator==(const Color &, const Color &) = default;

    bool isGrayscaleSpace() const;
    // Retags; into a grey space an RGB colour takes the grey 0.3 r + 0.59 g + 0.11 b.
    Color convertedTo(ColorSpace s) const;
    Color withAlpha(double a) const;
    // Hue, saturation and brightness in 0…1, as the platform reports them.
    double hue() const;
    double saturation() const;
    double brightness() const;
    void getHSB(double *hue, double *saturation, double *brightness) const;

    // Each component, alpha included, becomes (1 - fraction) of this plus fraction of
    // other; calibrated RGB.
    Color blendedColorWithFraction(double fraction, const Color &other) const;
    // Blends toward opaque white or opaque black; levels are limited to 0…1.
    Color highlightWithLevel(double level) const;
    Color shadowWithLevel(double level) const;
};

} // namespace qm
