#include "import/svg/SVGCoordinateParser.h"

#include <cfloat>
#include <cmath>

#include <QRegularExpression>
#include <QStringList>

#include "import/svg/SVGScanner.h"

namespace {

// The viewBox is used at single precision; out-of-range values become infinities rather
// than undefined conversions.
double single(double value)
{
    if (!std::isfinite(value))
        return value;
    if (std::fabs(value) > double(FLT_MAX))
        return value > 0 ? HUGE_VAL : -HUGE_VAL;
    return double(float(value));
}

} // namespace

QString SVGCoordinateParser::resolveFontRelativeUnits(const QString &string, double fontSize)
{
    static const QRegularExpression length(
        QStringLiteral("([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)[ \\t]*(e[mx])(?![a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    for (auto it = length.globalMatch(string); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool ex = match.capturedView(2).at(1).toLower() == QLatin1Char('x');
        const double value = match.capturedView(1).toDouble() * fontSize * (ex ? 0.5 : 1);
        result += QStringView(string).mid(last, match.capturedStart() - last);
        result += QString::number(value, 'g', 17);
        last = match.capturedEnd();
    }
    if (last == 0)
        return string;
    result += QStringView(string).mid(last);
    return result;
}

double SVGCoordinateParser::parseString(const QString &string)
{
    return parse(string, Flavour::Fraction, nullptr, 0);
}

double SVGCoordinateParser::parseString(const QString &string, bool *percent)
{
    if (percent)
        *percent = false;
    return parse(string, Flavour::Flagged, percent, 0);
}

double SVGCoordinateParser::parseString(const QString &string, double reference)
{
    return parse(string, Flavour::Reference, nullptr, reference);
}

double SVGCoordinateParser::parseUnits(const QString &unit, double value)
{
    return convert(unit, value, Flavour::Fraction, nullptr, 0);
}

double SVGCoordinateParser::parseUnits(const QString &unit, double value, bool *percent)
{
    if (percent)
        *percent = false;
    return convert(unit, value, Flavour::Flagged, percent, 0);
}

double SVGCoordinateParser::parseUnits(const QString &unit, double value, double reference)
{
    return convert(unit, value, Flavour::Reference, nullptr, reference);
}

double SVGCoordinateParser::parse(const QString &string, Flavour flavour, bool *percent, double reference)
{
    if (string.isNull())
        return 0;
    SVGScanner scanner(string);
    const std::optional<double> number = scanner.scanDouble();
    if (!number)
        return 0;
    // The unit: what follows, after blanks, up to a digit or white space.
    scanner.skip();
    qsizetype end = scanner.position();
    while (end < string.size() && !string.at(end).isDigit() && !SVGScanner::isSpace(string.at(end)))
        ++end;
    const QString unit = string.mid(scanner.position(), end - scanner.position()).toLower();
    return convert(unit, *number, flavour, percent, reference);
}

double SVGCoordinateParser::convert(const QString &unit, double value, Flavour flavour, bool *percent,
                                    double reference)
{
    struct Factor {
        const char *prefix;
        double factor;
    };
    static const Factor factors[] = {
        {"pt", 1.3333333333333333}, {"pc", 16}, {"mm", 3.7795275590551185}, {"cm", 37.79527559055118}, {"in", 96},
    };
    for (const Factor &f : factors)
        if (unit.startsWith(QLatin1String(f.prefix)))
            return value * f.factor;
    if (unit.startsWith(QLatin1Char('%'))) {
        switch (flavour) {
        case Flavour::Fraction:
            return value >= 99.999999 ? 0.99999999 : value / 100;
        case Flavour::Flagged:
            if (percent)
                *percent = true;
            return value / 100;
        case Flavour::Reference:
            return value / 100 * reference;
        }
    }
    if (unit.isEmpty() || unit.startsWith(QLatin1String("px")))
        return value;
    return 0;
}

std::optional<std::array<double, 4>> SVGCoordinateParser::parseViewBoxNumbersForAttributes(
    const SVGAttributes &attributes)
{
    const auto it = attributes.constFind(QStringLiteral("viewbox"));
    if (it == attributes.constEnd())
        return std::nullopt;
    // SVG's list separators: white space, or one comma with white space around it.
    QStringList parts;
    const QString text = it.value();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && SVGScanner::isSpace(text.at(i)))
        ++i;
    while (i < n) {
        qsizetype start = i;
        while (i < n && !SVGScanner::isSpace(text.at(i)) && text.at(i) != QLatin1Char(','))
            ++i;
        parts << text.mid(start, i - start);
        while (i < n && SVGScanner::isSpace(text.at(i)))
            ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && SVGScanner::isSpace(text.at(i)))
                ++i;
            if (i >= n)
                parts << QString(); // a trailing comma leaves an empty component
        }
    }
    if (parts.size() != 4)
        return std::nullopt;
    std::array<double, 4> numbers{};
    for (int k = 0; k < 4; ++k) {
        if (parts.at(k).isEmpty())
            return std::nullopt;
        numbers[size_t(k)] = parseString(parts.at(k));
    }
    return numbers;
}

std::optional<qm::AffineTransform> SVGCoordinateParser::parseViewBoxForAttributes(const SVGAttributes &attributes,
                                                                                 double vw, double vh)
{
    const std::optional<std::array<double, 4>> numbers = parseViewBoxNumbersForAttributes(attributes);
    if (!numbers)
        return std::nullopt;
    const double mx = single((*numbers)[0]), my = single((*numbers)[1]);
    const double w = single((*numbers)[2]), h = single((*numbers)[3]);
    // A viewBox without area shows nothing and cannot be scaled into a viewport.
    if (!std::isfinite(mx) || !std::isfinite(my) || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    if (vw == 0 && vh == 0)
        return qm::AffineTransform::translation(-mx, -my);

    const double sx = vw / w, sy = vh / h;
    const QString aspect = attributes.value(QStringLiteral("preserveaspectratio"));
    const bool slice = aspect.contains(QLatin1String("slice"));
    static const char *const alignments[] = {"xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
                                             "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
    int alignment = -1;
    for (int k = 0; k < 9 && alignment < 0; ++k)
        if (aspect.contains(QLatin1String(alignments[k])))
            alignment = k;
    // Only "none" stretches; without an alignment SVG centres (xMidYMid).
    if (alignment < 0) {
        if (aspect.trimmed().startsWith(QLatin1String("none")))
            return qm::AffineTransform(sx, 0, 0, sy, -sx * mx, -sy * my);
        alignment = 4;
    }
    double s;
    if (vw / vh > w / h)
        s = slice ? sx : sy;
    else
        s = slice ? sy : sx;
    const int column = alignment % 3, row = alignment / 3;
    const double ax = column == 0 ? 0 : column == 1 ? (vw - w * s) / 2 : vw - w * s;
    const double ay = row == 0 ? 0 : row == 1 ? (vh - h * s) / 2 : vh - h * s;
    return qm::AffineTransform(s, 0, 0, s, ax - s * mx, ay - s * my);
}
