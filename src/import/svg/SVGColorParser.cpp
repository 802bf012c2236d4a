#include "import/svg/SVGColorParser.h"

#include <algorithm>
#include <cmath>


#include "foundation/ColorKeywords.h"
#include "import/svg/SVGScanner.h"

qm::Color colorWithByteRed(double red, double green, double blue)
{
    return qm::Color::rgb(red / 255, green / 255, blue / 255);
}

QString stringForComparision(const QString &string)
{
    qsizetype start = 0, end = string.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(string.at(start)))
        ++start;
    while (end > start && blank(string.at(end - 1)))
        --end;
    return string.mid(start, end - start).toLower();
}

std::optional<qm::Color> SVGColorParser::parseString(const QString &string)
{
    if (string.isNull())
        return std::nullopt;
    const QString text = stringForComparision(string);
    if (text.startsWith(QLatin1Char('#')))
        return parseHexColor(text);
    if (text.startsWith(QLatin1String("rgb")))
        return parseRGBColor(string);
    return parseNameColor(text);
}

std::optional<qm::Color> SVGColorParser::parseSystemColorString(const QString &string)
{
    if (string.isNull())
        return std::nullopt;
    return parseNameColor(stringForComparision(string));
}

std::optional<qm::Color> SVGColorParser::parseNameColor(const QString &string)
{
    if (string == QLatin1String("none"))
        return qm::Color::white(0, 0);
    // Qt's table holds SVG's keywords (and "transparent", which SVG 1.1 does not have).
    if (string.isEmpty() || string == QLatin1String("transparent"))
        return std::nullopt;
    for (QChar c : string)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return std::nullopt;
    const std::optional<uint32_t> rgb = qm::rgbOfColorKeyword(string);
    if (!rgb)
        return std::nullopt;
    return colorWithByteRed(int((*rgb >> 16) & 0xff), int((*rgb >> 8) & 0xff), int(*rgb & 0xff));
}

std::optional<qm::Color> SVGColorParser::parseHexColor(const QString &string)
{
    QString digits = string.mid(1);
    // Four and eight digits end in the alpha.
    if (digits.size() == 3 || digits.size() == 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    auto hexValue = [](QChar c) -> int {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            return c.unicode() - 'a' + 10;
        return -1;
    };
    double components[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < digits.size() / 2; ++i) {
        const int high = hexValue(digits.at(i * 2)), low = hexValue(digits.at(i * 2 + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        components[i] = high * 16 + low;
    }
    const qm::Color color = colorWithByteRed(components[0], components[1], components[2]);
    return color.withAlpha(components[3] / 255);
}

std::optional<qm::Color> SVGColorParser::parseRGBColor(const QString &string)
{
    // The components decide the form, not an alpha after them.
    const QString components = string.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(','), 0, 2);
    return components.contains(QLatin1Char('%')) ? parsePercentRGBColor(string) : parseByteRGBColor(string);
}

std::optional<qm::Color> SVGColorParser::parseByteRGBColor(const QString &string)
{
    return parseRGBNumbers(string, false);
}

std::optional<qm::Color> SVGColorParser::parsePercentRGBColor(const QString &string)
{
    return parseRGBNumbers(string, true);
}

std::optional<qm::Color> SVGColorParser::parseRGBNumbers(const QString &string, bool percent)
{
    // The prefix ("rgb(") runs up to the first digit and must not be empty.
    qsizetype digit = 0;
    while (digit < string.size() && !(string.at(digit) >= QLatin1Char('0') && string.at(digit) <= QLatin1Char('9')))
        ++digit;
    if (digit == 0 || digit >= string.size())
        return std::nullopt;
    QString rest = string.mid(digit);
    // The alpha may follow the components after a comma or a slash, as a fraction or a percentage.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString alphaText = slash >= 0 ? rest.mid(slash + 1) : QString();
    if (slash >= 0)
        rest.truncate(slash);
    if (percent)
        rest.replace(QLatin1Char('%'), QLatin1Char(' '));
    SVGScanner scanner(rest, true);
    double v[3];
    for (double &component : v) {
        const std::optional<double> n = scanner.scanDouble();
        if (!n || !std::isfinite(*n))
            return std::nullopt;
        component = percent ? *n / 100 * 255 : *n;
    }
    std::optional<double> alpha = slash >= 0 ? SVGScanner(alphaText, true).scanDouble() : scanner.scanDouble();
    const QString alphaWritten = slash >= 0 ? alphaText : string.mid(digit).section(QLatin1Char(','), 3);
    if (alpha && alphaWritten.contains(QLatin1Char('%')))
        *alpha /= 100;
    const qm::Color color = colorWithByteRed(v[0], v[1], v[2]);
    if (!alpha || !std::isfinite(*alpha))
        return color;
    return color.withAlpha(std::clamp(*alpha, 0.0, 1.0));
}
