#include "import/svg/SVGColorParser.h"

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
    if (digits.size() == 3)
        {
        const QChar d[6] = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        digits = QString(d, 6);
    }
    if (digits.size() != 6)
        return std::nullopt;
    auto hexValue = [](QChar c) -> int {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            return c.unicode() - 'a' + 10;
        return -1;
    };
    double components[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexValue(digits.at(i * 2)), low = hexValue(digits.at(i * 2 + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        components[i] = high * 16 + low;
    }
    return colorWithByteRed(components[0], components[1], components[2]);
}

std::optional<qm::Color> SVGColorParser::parseRGBColor(const QString &string)
{
    return string.contains(QLatin1Char('%')) ? parsePercentRGBColor(string) : parseByteRGBColor(string);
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
    return colorWithByteRed(v[0], v[1], v[2]);
}
