/*
 * Builds gradients from colours and derives new ones by changing the stops' colours. The deriving
 * functions go through mapStops, which hands each colour to a small function and takes the
 * positions from locations(), so a result has one location per colour even where the source had
 * none. Sources are taken by const reference and left as they were.
 */
#include "foundation/GradientAdditions.h"

#include <QVariantList>

#include "foundation/ColorAdditions.h"

namespace qm {

namespace {

// Divides by count - 1 so that the last stop lands on 1: 5 stops give 0, 0.25, 0.5, 0.75, 1. A
// single stop would divide 0 by 0, hence its own case; no stops give an empty list.
std::vector<double> evenlySpaced(size_t count)
{
    std::vector<double> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back(count == 1 ? 0.0 : double(i) / double(count - 1));
    return result;
}

template<typename F>
Gradient mapStops(const Gradient &gradient, F f)
{
    Gradient result;
    result.locations = locations(gradient);
    for (const Color &c : gradient.colors)
        result.colors.push_back(f(c));
    return result;
}

} // namespace

Gradient gradientWithColor1(const Color &color1, const Color &color2)
{
    return Gradient{{color1, color2}, {0.0, 1.0}};
}

Gradient gradientWithColors(const std::vector<Color> &colors, const std::vector<double> &locations)
{
    Gradient g;
    g.colors = colors;
    // The parameter hides the function locations() here. Three colours with two locations get 0,
    // 0.5, 1.
    g.locations = locations.size() == colors.size() ? locations : evenlySpaced(colors.size());
    return g;
}

Color interpolatedColorForColor1(const Color &a, const Color &b, double t)
{
    // From 0.2 to 0.6 at t = 1.5 this gives 0.8, past the second colour.
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return Color::rgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha),
                      ColorSpace::CalibratedRGB);
}

std::vector<Color> colors(const Gradient &gradient)
{
    return gradient.colors;
}

std::vector<double> locations(const Gradient &gradient)
{
    if (gradient.locations.size() == gradient.colors.size())
        return gradient.locations;
    return evenlySpaced(gradient.colors.size());
}

Gradient shadowWithLevel(const Gradient &gradient, double level)
{
    return mapStops(gradient, [level](const Color &c) { return shadowWithLevel(c, level); });
}

Gradient highlightWithLevel(const Gradient &gradient, double level)
{
    return mapStops(gradient, [level](const Color &c) { return highlightWithLevel(c, level); });
}

Gradient saturateWithLevel(const Gradient &gradient, double level)
{
    return mapStops(gradient, [level](const Color &c) {
        return Color::hsb(c.hue(), c.saturation() * level, c.brightness(), c.alpha);
    });
}

Gradient gradientRetaggedToColorSpace(const Gradient &gradient, ColorSpace space)
{
    return mapStops(gradient, [space](const Color &c) {
        Color retagged = c;
        retagged.space = space;
        return retagged;
    });
}

Gradient copyWithOpacity(const Gradient &gradient, double alpha)
{
    return mapStops(gradient, [alpha](const Color &c) { return c.withAlpha(alpha); });
}

QVariantMap dictionaryRepresentation(const Gradient &gradient)
{
    QVariantList colorList, locationList;
    for (const Color &c : gradient.colors)
        colorList.append(dictionaryRepresentation(c));
    // Asks locations() rather than the field, so that both lists have the same length.
    for (double location : locations(gradient))
        locationList.append(location);
    return {
        {QStringLiteral("type"), QStringLiteral("gradient")},
        {QStringLiteral("colors"), colorList},
        {QStringLiteral("locations"), locationList},
    };
}

} // namespace qm
