#pragma once

#include <vector>

#include <QVariantMap>

#include "platform/Gradient.h"

// Building, taking apart and deriving gradients, and their live-preview dictionary.
// Derived gradients keep the stop locations.
namespace qm {

Gradient gradientWithColor1(const Color &color1, const Color &color2);
// Locations that are missing, or do not match the colours one to one, are spaced evenly.
Gradient gradientWithColors(const std::vector<Color> &colors, const std::vector<double> &locations);
// a + (b − a)·t per component, alpha included, t not clamped. Calibrated RGB.
Color interpolatedColorForColor1(const Color &color1, const Color &color2, double location);
std::vector<Color> colors(const Gradient &gradient);
// The stop locations; evenly spaced when the gradient has none.
std::vector<double> locations(const Gradient &gradient);
Gradient shadowWithLevel(const Gradient &gradient, double level);
Gradient highlightWithLevel(const Gradient &gradient, double level);
// Saturation multiplied by the level; hue, brightness and alpha kept.
Gradient saturateWithLevel(const Gradient &gradient, double level);
// Same components, new colour space (grey stops take their level as red, green and blue).
Gradient gradientRetaggedToColorSpace(const Gradient &gradient, ColorSpace space);
// Every stop's alpha replaced by the value.
Gradient copyWithOpacity(const Gradient &gradient, double alpha);
// {"type": "gradient", "colors": [colour dictionaries], "locations": [numbers]}.
QVariantMap dictionaryRepresentation(const Gradient &gradient);

} // namespace qm
