/*
 * Derives new colours from existing ones, compares them within a small tolerance, and turns them
 * into text or reads them back from it. Colours that are mixed or compared are first converted to
 * one RGB space, while the code literals and the dictionary take the components as they stand.
 * Number text comes from three formatters with different rounding and padding, which the literal
 * builder picks per target. Name lookups go through one list of spellings, whose values come from
 * the keyword table.
 */
#include "foundation/ColorAdditions.h"

#include <algorithm>
#include <cmath>


#include "foundation/ColorKeywords.h"
#include "foundation/StringAdditions.h"
#include "platform/NumberFormatter.h"

namespace qm {

namespace {

constexpr double kTolerance = 0.001;

// The CSS colour keywords without the "grey" spellings, in the mixed case the users know.
constexpr const char *kHTMLColorNames[] = {
    "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige", "Bisque", "Black", "BlanchedAlmond",
    "Blue", "BlueViolet", "Brown", "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate", "Coral",
    "CornflowerBlue", "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenRod", "DarkGray",
    "DarkGreen", "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange", "DarkOrchid", "DarkRed",
    "DarkSalmon", "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGray", "DarkTurquoise", "DarkViolet", "DeepPink",
    "DeepSkyBlue", "DimGray", "DodgerBlue", "FireBrick", "FloralWhite", "ForestGreen", "Fuchsia", "Gainsboro",
    "GhostWhite", "Gold", "GoldenRod", "Gray", "Green", "GreenYellow", "HoneyDew", "HotPink", "IndianRed",
    "Indigo", "Ivory", "Khaki", "Lavender", "LavenderBlush", "LawnGreen", "LemonChiffon", "LightBlue",
    "LightCoral", "LightCyan", "LightGoldenRodYellow", "LightGray", "LightGreen", "LightPink", "LightSalmon",
    "LightSeaGreen", "LightSkyBlue", "LightSlateGray", "LightSteelBlue", "LightYellow", "Lime", "LimeGreen",
    "Linen", "Magenta", "Maroon", "MediumAquaMarine", "MediumBlue", "MediumOrchid", "MediumPurple",
    "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise", "MediumVioletRed",
    "MidnightBlue", "MintCream", "MistyRose", "Moccasin", "NavajoWhite", "Navy", "OldLace", "Olive", "OliveDrab",
    "Orange", "OrangeRed", "Orchid", "PaleGoldenRod", "PaleGreen", "PaleTurquoise", "PaleVioletRed", "PapayaWhip",
    "PeachPuff", "Peru", "Pink", "Plum", "PowderBlue", "Purple", "Red", "RosyBrown", "RoyalBlue", "SaddleBrown",
    "Salmon", "SandyBrown", "SeaGreen", "SeaShell", "Sienna", "Silver", "SkyBlue", "SlateBlue", "SlateGray", "Snow",
    "SpringGreen", "SteelBlue", "Tan", "Teal", "Thistle", "Tomato", "Turquoise", "Violet", "Wheat", "White",
    "WhiteSmoke", "Yellow", "YellowGreen",
};

// The values come from Qt's table of the same keywords.
QString hexOfName(const char *name)
{
    // The keyword table holds lower-case names, hence the folding; a name it lacks would come out
    // as #000000 rather than as an error.
    const uint32_t rgb = rgbOfColorKeyword(QString::fromLatin1(name).toLower()).value_or(0);
    QString hex = QStringLiteral("#");
    // Red sits in the top byte. Padding to two digits keeps the text at seven characters: 0xF0F8FF
    // gives #F0F8FF.
    for (uint32_t component : {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff})
        hex += NumberFormatter::qformat("%02X", double(component));
    return hex;
}

QString integerComponent(double component)
{
    // Rounds to the nearest step, halves away from zero: 0.5 gives 127.5 and so 128. Values
    // outside 0…1 are not clamped, so 1.2 gives 306.
    return NumberFormatter::qformat("%ld", std::round(component * 255));
}

QString fixed3(double component)
{
    return NumberFormatter::qformat("%.3f", component);
}

} // namespace

Color colorOverColor(const Color &color, const Color &other)
{
    const Color a = color.convertedTo(ColorSpace::GenericRGB);
    const Color b = other.convertedTo(ColorSpace::GenericRGB);
    // k is the share of the lower colour that shows through. Half-transparent red over opaque blue
    // has k = 0.5 and gives (0.5, 0, 0.5) with alpha 0.5 + 0.5 = 1. The generic RGB sums are
    // tagged as calibrated RGB without another conversion.
    const double k = 1 - a.alpha;
    return Color::rgb(b.red * k + a.red * a.alpha, b.green * k + a.green * a.alpha, b.blue * k + a.blue * a.alpha,
                      b.alpha * k + a.alpha, ColorSpace::CalibratedRGB);
}

bool isGrayScale(const Color &color)
{
    const Color c = color.convertedTo(ColorSpace::GenericRGB);
    return std::fabs(c.red - c.green) < kTolerance && std::fabs(c.red - c.blue) < kTolerance;
}

Color colorWithHueComponent(const Color &color, double hue)
{
    return Color::hsb(hue, color.saturation(), color.brightness(), color.alpha);
}

Color colorWithSaturationComponent(const Color &color, double saturation)
{
    return Color::hsb(color.hue(), saturation, color.brightness(), color.alpha);
}

Color colorWithBrightnessComponent(const Color &color, double brightness)
{
    return Color::hsb(color.hue(), color.saturation(), brightness, color.alpha);
}

bool isEqualRGBColor(const Color &color, const Color &other)
{
    const Color a = color.convertedTo(ColorSpace::GenericRGB);
    const Color b = other.convertedTo(ColorSpace::GenericRGB);
    // Closeness does not chain: reds of 0, 0.0008 and 0.0016 match their neighbours, but the first
    // does not match the last.
    return std::fabs(a.red - b.red) < kTolerance && std::fabs(a.green - b.green) < kTolerance
           && std::fabs(a.blue - b.blue) < kTolerance && std::fabs(a.alpha - b.alpha) < kTolerance;
}

namespace {

Color blended(const Color &color, double fraction, double target)
{
    const Color c = color.convertedTo(ColorSpace::CalibratedRGB);
    // std::clamp would hand a NaN straight through and spoil all four components, so an undefined
    // level counts as 0 and moves nothing.
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    // Alpha heads for 1 whichever target is given. With fraction 0.25, a red of 0.8 becomes 0.6
    // toward 0 and 0.85 toward 1, and an alpha of 0.5 becomes 0.625.
    return Color::rgb(mix(c.red, target), mix(c.green, target), mix(c.blue, target), mix(c.alpha, 1),
                      ColorSpace::CalibratedRGB);
}

} // namespace

Color shadowWithLevel(const Color &color, double level)
{
    return blended(color, level, 0);
}

Color highlightWithLevel(const Color &color, double level)
{
    return blended(color, level, 1);
}

QString QMColorComponentString(double component)
{
    QString text = NumberFormatter::qformat("%1.3f", component);
    // The longest ending is tested first; if the two-zero test came before it, 1.000 would end as
    // 1.0. So 1.000 gives 1, 0.500 gives 0.5 and 0.250 gives 0.25.
    if (text.endsWith(QLatin1String(".000")))
        text.chop(4);
    else if (text.endsWith(QLatin1String("00")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

QString codeExpressionForTarget(const Color &c, int target)
{
    // The targets are matched as single values, not as flags: a combination such as 8 + 16 = 24
    // ends in the calibrated NSColor form.
    switch (target) {
    case CodeTargetIOSObjectiveC:
        return QStringLiteral("[UIColor colorWithRed: %1 green: %2 blue: %3 alpha: %4]")
            .arg(QMColorComponentString(c.red), QMColorComponentString(c.green), QMColorComponentString(c.blue),
                 QMColorComponentString(c.alpha));
    case CodeTargetIOSCSharp:
        return QStringLiteral("UIColor.FromRGBA(%1f, %2f, %3f, %4f)")
            .arg(fixed3(c.red), fixed3(c.green), fixed3(c.blue), fixed3(c.alpha));
    case CodeTargetSVG:
        return QStringLiteral("rgb(%1, %2, %3)").arg(integerComponent(c.red), integerComponent(c.green),
                                                      integerComponent(c.blue));
    case CodeTargetHTMLCanvas:
    case CodeTargetHTMLCSS:
        // Opaque colours in the short form; the alpha written like a component otherwise.
        if (c.alpha >= 1 - kTolerance / 2)
            return QStringLiteral("rgb(%1, %2, %3)").arg(integerComponent(c.red), integerComponent(c.green),
                                                          integerComponent(c.blue));
        // Alpha is below 0.9995 here, so three decimals give at most 0.999; the threshold above is
        // the point where the text would have become a plain 1.
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(integerComponent(c.red), integerComponent(c.green), integerComponent(c.blue),
                 QMColorComponentString(c.alpha));
    case CodeTargetOSXSwift:
        return QStringLiteral("NSColor(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(fixed3(c.red), fixed3(c.green), fixed3(c.blue), fixed3(c.alpha));
    case CodeTargetIOSSwift:
        return QStringLiteral("UIColor(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(fixed3(c.red), fixed3(c.green), fixed3(c.blue), fixed3(c.alpha));
    case CodeTargetOSXObjectiveC:
    default:
        return QStringLiteral("[NSColor colorWithCalibratedRed: %1 green: %2 blue: %3 alpha: %4]")
            .arg(QMColorComponentString(c.red), QMColorComponentString(c.green), QMColorComponentString(c.blue),
                 QMColorComponentString(c.alpha));
    }
}

Color colorWithHexRGBAColor(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Whole runs of both characters are stripped, but an upper-case X stays. Text that is empty or
    // stripped completely ends as transparent black.
    const auto trimmed = [](QChar c) { return c == u'#' || c == u'x'; };
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    const QString digits = text.mid(begin, end - begin);
    const uint32_t value = hexadecimalToDecimal(digits);
    // Shifts count from the low end, so the lowest byte is blue in six digits and alpha in eight.
    // FF8000 gives 1, 128/255 = 0.502 and 0; FF800080 gives the same colour with alpha 0.502.
    const auto byte = [value](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    if (digits.size() == 6)
        return Color::rgb(byte(16), byte(8), byte(0), 1, ColorSpace::CalibratedRGB);
    if (digits.size() == 8)
        return Color::rgb(byte(24), byte(16), byte(8), byte(0), ColorSpace::CalibratedRGB);
    return Color::rgb(0, 0, 0, 0, ColorSpace::CalibratedRGB);
}

QString rgbHexForHTMLColorName(const QString &name)
{
    // The list has no grey spellings, so DarkGrey is not found here although the keyword table
    // knows it.
    for (const char *known : kHTMLColorNames)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return hexOfName(known);
    return QString();
}

QMap<QString, QString> htmlNameAndHexDictionary()
{
    QMap<QString, QString> table;
    for (const char *name : kHTMLColorNames)
        table.insert(QString::fromLatin1(name), hexOfName(name));
    return table;
}

Color retaggedToDeviceColorSpace(const Color &color)
{
    // The numbers stay and the space changes, so the colour itself may shift; convertedTo is the
    // call for changing the space by conversion.
    return Color::rgb(color.red, color.green, color.blue, color.alpha, ColorSpace::DeviceRGB);
}

QVariantMap dictionaryRepresentation(const Color &color)
{
    return {
        {QStringLiteral("type"), QStringLiteral("color")}, {QStringLiteral("red"), color.red},
        {QStringLiteral("green"), color.green},            {QStringLiteral("blue"), color.blue},
        {QStringLiteral("alpha"), color.alpha},
    };
}

Color key(const Color &color)
{
    // No tolerance or rounding is applied, so two colours that isEqualRGBColor accepts can still
    // yield different keys.
    return color.convertedTo(ColorSpace::GenericRGB);
}

} // namespace qm
