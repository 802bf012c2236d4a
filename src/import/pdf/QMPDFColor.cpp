/*
 * Turns colour components in a PDF colour space into a platform colour. color() first rejects
 * patterns, values that are not finite and wrong component counts, then chooses by kind. Indexed
 * and DeviceN colours are rewritten in their base space and resolved by a nested color() call, ICC
 * colours go through their profile, and the simpler kinds go to the helpers at the top. QMPDFColor
 * keeps components as given, and limiting to 0 to 1 happens only during conversion. CMYK blending
 * and the naming of colours stand apart at the end.
 */
#include "import/pdf/QMPDFColor.h"

#include <algorithm>
#include <cmath>

#include "import/pdf/QMPDFICCProfile.h"

namespace {

double unitComponent(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double srgbGamma(double linear)
{
    // Lab colours outside the sRGB range arrive here below 0 or above 1 and are limited channel by
    // channel.
    linear = unitComponent(linear);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// L*a*b* relative to D50, adapted to D65 (Bradford) and encoded as sRGB.
qm::Color colorFromLab(double l, double a, double b, double alpha)
{
    // Undoes the Lab curve: a cube above 6/29 and a straight line below it, near black.
    auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    // The factors for x and z are those of the D50 white point. L 100 with a and b 0 makes all
    // three inputs 1, which is that white itself.
    double x = 0.9642 * inverse(fx), y = inverse(fy), z = 0.8249 * inverse(fz);
    double x65 = 0.9555766 * x - 0.0230393 * y + 0.0631636 * z;
    double y65 = -0.0282895 * x + 1.0099416 * y + 0.0210077 * z;
    double z65 = 0.0122982 * x - 0.0204830 * y + 1.3299098 * z;
    double r = 3.2404542 * x65 - 1.5371385 * y65 - 0.4985314 * z65;
    double g = -0.9692660 * x65 + 1.8760108 * y65 + 0.0415560 * z65;
    double bl = 0.0556434 * x65 - 0.2040259 * y65 + 1.0572252 * z65;
    return qm::Color::rgb(srgbGamma(r), srgbGamma(g), srgbGamma(bl), alpha, qm::ColorSpace::SRGB);
}

// Interpolates linearly between the two stops around the location. The stops must be in ascending
// order, since the search takes the first one that is not below the location.
qm::Color paletteColorAt(const qm::Gradient &palette, double location)
{
    const std::vector<qm::Color> &colors = palette.colors;
    // A palette without colours gives opaque black.
    if (colors.empty())
        return qm::Color::white(0, 1, qm::ColorSpace::DeviceWhite);
    std::vector<double> locations = palette.locations;
    // Locations that do not pair up with the colours are replaced by even spacing: three colours
    // get 0, 0.5 and 1.
    if (locations.size() != colors.size()) {
        locations.clear();
        for (size_t i = 0; i < colors.size(); ++i)
            locations.push_back(colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1));
    }
    location = unitComponent(location);
    if (location <= locations.front())
        return colors.front();
    for (size_t i = 1; i < colors.size(); ++i) {
        if (location <= locations[i]) {
            double span = locations[i] - locations[i - 1];
            // For stops at 0.2 and 0.6, location 0.3 gives 0.25, a quarter of the way to the later
            // colour.
            double t = span > 0 ? (location - locations[i - 1]) / span : 1;
            return colors[i - 1].blendedColorWithFraction(t, colors[i]);
        }
    }
    return colors.back();
}

// Device gray, RGB and CMYK components (clamped) as a colour.
std::optional<qm::Color> deviceComponentsColor(QMPDFColorSpace::Kind kind, const std::vector<double> &c, double alpha)
{
    using Kind = QMPDFColorSpace::Kind;
    // The components are indexed without a check here; color() has already compared their number
    // with the space.
    switch (kind) {
    case Kind::DeviceGray:
    case Kind::Separation:
        return qm::Color::white(unitComponent(c[0]), alpha, qm::ColorSpace::DeviceWhite);
    case Kind::GenericGray:
        return qm::Color::white(unitComponent(c[0]), alpha, qm::ColorSpace::GenericGray);
    case Kind::DeviceRGB:
        return qm::Color::rgb(unitComponent(c[0]), unitComponent(c[1]), unitComponent(c[2]), alpha,
                              qm::ColorSpace::DeviceRGB);
    case Kind::GenericRGB:
        return qm::Color::rgb(unitComponent(c[0]), unitComponent(c[1]), unitComponent(c[2]), alpha,
                              qm::ColorSpace::GenericRGB);
    case Kind::DeviceCMYK: {
        // Passed on as they are, because the blend limits the inks itself.
        std::array<double, 3> rgb = QMPDFRGBFromCMYK(c[0], c[1], c[2], c[3]);
        return qm::Color::rgb(rgb[0], rgb[1], rgb[2], alpha, qm::ColorSpace::DeviceRGB);
    }
    case Kind::Lab:
        return colorFromLab(c[0], c[1], c[2], alpha);
    default:
        return std::nullopt;
    }
}

} // namespace

QMPDFColor::QMPDFColor(QMPDFColorSpace::Ptr space, std::vector<double> components, double alpha, bool isPattern)
    : m_space(std::move(space)), m_components(std::move(components)), m_alpha(alpha), m_isPattern(isPattern)
{
}

QMPDFColor QMPDFColor::withAlpha(double alpha) const
{
    QMPDFColor c = *this;
    c.m_alpha = alpha;
    return c;
}

std::optional<qm::Color> QMPDFColor::color() const
{
    if (m_isPattern || !m_space || !std::isfinite(m_alpha))
        return std::nullopt;
    // Clamping lets NaN through, so it has to be stopped before the values are used as an index or
    // a colour.
    for (double v : m_components) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    const QMPDFColorSpace &space = *m_space;
    // The code below indexes the components, and the profile gets a bare pointer to them, so the
    // count must match exactly.
    if (int(m_components.size()) != space.numberOfComponents())
        return std::nullopt;
    double alpha = unitComponent(m_alpha);
    switch (space.kind()) {
    case QMPDFColorSpace::Kind::Separation:
        if (space.isSeparation()) {
            qm::Color c = paletteColorAt(*space.separationTintPalette(), m_components[0]);
            // The palette colour's own alpha counts too: 0.5 in the palette and 0.5 here give
            // 0.25.
            return c.withAlpha(c.alpha * alpha);
        }
        // A space of this kind whose isSeparation() is false has its one component read as a gray
        // level.
        return deviceComponentsColor(space.kind(), m_components, alpha);
    case QMPDFColorSpace::Kind::Indexed: {
        const QMPDFColorSpace::Ptr &base = space.baseColorSpace();
        // Rounds to the nearest entry, halves up. An index outside the table gives no colour
        // instead of the nearest valid one.
        double index = std::floor(m_components[0] + 0.5);
        if (!base || index < 0 || index >= double(space.indexedCount()))
            return std::nullopt;
        int n = base->numberOfComponents();
        // Entries are packed with n bytes each: with three components, index 5 starts at byte 15.
        qsizetype offset = qsizetype(index) * n;
        // The table may be shorter than the entry count implies, so the end of the entry is
        // checked as well.
        if (n <= 0 || offset + n > space.indexedLookup().size())
            return std::nullopt;
        std::vector<double> baseComponents;
        for (int i = 0; i < n; ++i) {
            // Read as unsigned, or bytes above 127 would turn negative where char is signed.
            double byte = double(quint8(space.indexedLookup().at(offset + i)));
            // Lab tables hold L in 0…100 and a, b in −128…127.
            if (base->kind() == QMPDFColorSpace::Kind::Lab)
                baseComponents.push_back(i == 0 ? byte / 255 * 100 : byte - 128);
            else
                baseComponents.push_back(byte / 255);
        }
        return QMPDFColor(base, baseComponents, alpha).color();
    }
    case QMPDFColorSpace::Kind::Pattern:
        return std::nullopt;
    case QMPDFColorSpace::Kind::DeviceN: {
        const QMPDFColorSpace::Ptr &alternate = space.baseColorSpace();
        // Maps the components into the alternate space, which needs at least as many results as it
        // has components.
        std::optional<std::vector<double>> tinted = space.tintTransform()->evaluate(m_components);
        if (!alternate || !tinted || int(tinted->size()) < alternate->numberOfComponents())
            return std::nullopt;
        // Surplus results are cut off because the nested color() accepts only the exact count.
        tinted->resize(size_t(alternate->numberOfComponents()));
        return QMPDFColor(alternate, *tinted, alpha).color();
    }
    case QMPDFColorSpace::Kind::ICCBased: {
        std::array<double, 3> rgb = space.profile()->rgb(m_components.data());
        return qm::Color::rgb(rgb[0], rgb[1], rgb[2], alpha, qm::ColorSpace::DeviceRGB);
    }
    default:
        return deviceComponentsColor(space.kind(), m_components, alpha);
    }
}

// A pattern has no single colour to name, so it is called an image; a colour that cannot be
// converted is "?".
QString QMPDFColor::naturalName() const
{
    if (m_isPattern)
        return QStringLiteral("image");
    std::optional<qm::Color> c = color();
    return c ? QMNaturalColorName(*c) : QStringLiteral("?");
}

bool operator==(const QMPDFColor &a, const QMPDFColor &b)
{
    // Components and alpha are compared exactly, so a colour holding NaN does not equal even
    // itself.
    return QMPDFColorSpace::same(a.m_space, b.m_space) && a.m_components == b.m_components &&
           a.m_alpha == b.m_alpha && a.m_isPattern == b.m_isPattern;
}

// Blends the colours of the 16 corners, which stand for the combinations of absent and full inks.
// A corner weighs the product of each ink's share, and the weights add up to 1. With cyan 0.5 and
// no other ink, corners 0 and 8 weigh 0.5 each and the rest nothing.
std::array<double, 3> QMPDFRGBFromCMYK(double cyan, double magenta, double yellow, double black)
{
    // RGB bytes of each corner, indexed by the bits c m y k (cyan the highest).
    static constexpr unsigned char corners[16][3] = {
        {255, 255, 255}, {35, 31, 32}, {255, 242, 0}, {28, 26, 0}, {236, 0, 140}, {36, 0, 0},
        {237, 28, 36},   {34, 0, 0},   {0, 173, 239}, {0, 15, 36}, {0, 166, 80}, {0, 19, 0},
        {46, 49, 146},   {0, 0, 2},    {54, 54, 57},  {0, 0, 0}};
    const double inks[4] = {unitComponent(cyan), unitComponent(magenta), unitComponent(yellow), unitComponent(black)};
    std::array<double, 3> rgb{0, 0, 0};
    for (int corner = 0; corner < 16; ++corner) {
        double weight = 1;
        // Ink 0, cyan, is tested against bit 3 and black against bit 0, so corner 9 is cyan with
        // black. A clear bit takes the ink's complement.
        for (int ink = 0; ink < 4; ++ink)
            weight *= (corner >> (3 - ink) & 1) ? inks[ink] : 1 - inks[ink];
        if (weight == 0)
            continue;
        for (int channel = 0; channel < 3; ++channel)
            rgb[size_t(channel)] += weight * corners[corner][channel] / 255.0;
    }
    // Rounding in the sum can carry a channel slightly past 1.
    for (double &channel : rgb)
        channel = unitComponent(channel);
    return rgb;
}

// Reduces the colour to five levels per channel and looks the name up. Red 1, green 0.5 and blue 0
// give levels 4, 2 and 0, so index 14, which is orange.
QString QMNaturalColorName(const qm::Color &color)
{
    // Per blue level, rows of green 0…4, five red levels each: k black, n brown, r red,
    // g green, o orange, y yellow, b blue, p purple, a gray, w white.
    static const char table[] = "knnrr" "ggnor" "gggno" "gggyy" "ggggy"
                                "bpprr" "gapor" "gggno" "gggyy" "ggggy"
                                "bbppp" "bbppp" "ggapp" "ggggy" "ggggy"
                                "bpppp" "bbppp" "bbbpp" "bbbap" "bbbby"
                                "bpppp" "bbppp" "bbbpp" "bbbbp" "bbbbw";
    qm::Color rgb = color.convertedTo(qm::ColorSpace::DeviceRGB);
    auto level = [](double v) {
        // Marks a channel that has no level; it has to be caught before the table is indexed.
        if (!std::isfinite(v))
            return -1;
        // The nearest quarter: values below 0.125 are level 0, and those from 0.875 are level 4.
        return int(std::lround(std::clamp(v, 0.0, 1.0) * 4));
    };
    int r = level(rgb.red), g = level(rgb.green), b = level(rgb.blue);
    if (r < 0 || g < 0 || b < 0)
        return QStringLiteral("?");
    switch (table[b * 25 + g * 5 + r]) {
    case 'k': return QStringLiteral("black");
    case 'n': return QStringLiteral("brown");
    case 'r': return QStringLiteral("red");
    case 'g': return QStringLiteral("green");
    case 'o': return QStringLiteral("orange");
    case 'y': return QStringLiteral("yellow");
    case 'b': return QStringLiteral("blue");
    case 'p': return QStringLiteral("purple");
    case 'a': return QStringLiteral("gray");
    default: return QStringLiteral("white");
    }
}
