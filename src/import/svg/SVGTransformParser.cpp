/*
 * Turns a transform list into one matrix by reading a function name, then its arguments, and
 * combining the result with what came before. parseString finds the name and puts the scanner
 * behind it; parseTransform picks the loader by name and handles the parentheses; the loader takes
 * the numbers. All of them advance the same scanner, so each step starts where the last one
 * stopped. An empty optional from a loader travels up to parseString, which then returns the
 * transforms gathered so far.
 */
#include "import/svg/SVGTransformParser.h"

#include <cmath>
#include <numbers>

#include "import/svg/SVGScanner.h"

namespace {

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// tan of the angle in degrees that the scanner reads; none without an angle or where the
// tangent is infinite.
std::optional<double> skewTangent(SVGScanner &scanner)
{
    const std::optional<double> angle = scanner.scanDouble();
    if (!angle)
        return std::nullopt;
    const double degrees = *angle;
    // fmod keeps the sign of the angle, so both values need a test: 270 leaves 90 and -270 leaves
    // -90. The test is made in degrees because pi / 2 is not exact in a double and std::tan would
    // return a huge finite number instead of failing.
    const double rest = std::fmod(degrees, 180.0);
    if (rest == 90 || rest == -90)
        return std::nullopt;
    return std::tan(degrees * std::numbers::pi / 180);
}

} // namespace

qm::AffineTransform SVGTransformParser::parseString(const QString &string)
{
    qm::AffineTransform result;
    if (string.isNull())
        return result;
    // The scanner holds the same text as string, so its positions also index string in the loop
    // below.
    SVGScanner scanner(string, true);
    while (!scanner.atEnd()) {
        // atEnd has just passed the separators, so this is the first character of the next name.
        const qsizetype start = scanner.position();
        qsizetype end = start;
        while (end < string.size() && isNameCharacter(string.at(end)))
            ++end;
        // Something other than a letter stands where a name should, such as a number left over
        // from the function before. The list ends here.
        if (end == start)
            break;
        scanner.setPosition(end);
        const std::optional<qm::AffineTransform> t = parseTransform(string.mid(start, end - start), scanner);
        if (!t)
            break;
        // The function written later applies to points first.
        result = result.prepended(*t);
    }
    return result;
}

std::optional<qm::AffineTransform> SVGTransformParser::parseTransform(const QString &name, SVGScanner &scanner)
{
    using Loader = std::optional<qm::AffineTransform> (*)(SVGScanner &);
    static const struct {
        const char *name;
        Loader loader;
    } loaders[] = {
        {"matrix", loadMatrixTransformFrom}, {"translate", loadTranslateTransformFrom},
        {"scale", loadScaleTransformFrom},   {"rotate", loadRotateTransformFrom},
        {"skewx", loadSkewXTransformFrom},   {"skewy", loadSkewYTransformFrom},
    };
    // The table is in lower case to match this, so "skewX" is found as "skewx".
    const QString lower = name.toLower();
    for (const auto &entry : loaders) {
        if (lower != QLatin1String(entry.name))
            continue;
        if (!scanner.scanCharacter(QLatin1Char('(')))
            return std::nullopt;
        std::optional<qm::AffineTransform> t = entry.loader(scanner);
        // The closing parenthesis is taken if present but not required: "scale(2" still gives a
        // scale. In "translate(1 2 3)" the 3 stands in its place, so the translation is kept and
        // parseString then stops at the 3.
        if (t)
            scanner.scanCharacter(QLatin1Char(')'));
        return t;
    }
    return std::nullopt;
}

std::optional<qm::AffineTransform> SVGTransformParser::loadMatrixTransformFrom(SVGScanner &scanner)
{
    // The six numbers are in SVG's order a b c d e f, where x' = a x + c y + e and y' = b x + d y
    // + f. Fewer than six refuse the function.
    double v[6];
    for (double &value : v) {
        const std::optional<double> n = scanner.scanDouble();
        if (!n)
            return std::nullopt;
        value = *n;
    }
    return qm::AffineTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::optional<qm::AffineTransform> SVGTransformParser::loadTranslateTransformFrom(SVGScanner &scanner)
{
    const std::optional<double> tx = scanner.scanDouble();
    if (!tx)
        return std::nullopt;
    // At the closing parenthesis scanDouble reads nothing and does not move, so a missing second
    // number is simply absent and the parenthesis is still there for parseTransform.
    const std::optional<double> ty = scanner.scanDouble();
    return qm::AffineTransform::translation(*tx, ty.value_or(0));
}

std::optional<qm::AffineTransform> SVGTransformParser::loadScaleTransformFrom(SVGScanner &scanner)
{
    const std::optional<double> sx = scanner.scanDouble();
    if (!sx)
        return std::nullopt;
    const std::optional<double> sy = scanner.scanDouble();
    // One factor scales both axes: "scale(2)" equals "scale(2 2)", whereas a missing second number
    // of translate counts as 0.
    return qm::AffineTransform::scaling(*sx, sy.value_or(*sx));
}

std::optional<qm::AffineTransform> SVGTransformParser::loadRotateTransformFrom(SVGScanner &scanner)
{
    const std::optional<double> angle = scanner.scanDouble();
    if (!angle)
        return std::nullopt;
    // rotationDegrees is exact at multiples of 90 degrees.
    const qm::AffineTransform rotation = qm::AffineTransform::rotationDegrees(*angle);
    const std::optional<double> cx = scanner.scanDouble();
    if (!cx)
        return rotation;
    // One number turns about the origin and three turn about a centre; a centre with only its x is
    // refused.
    const std::optional<double> cy = scanner.scanDouble();
    if (!cy)
        return std::nullopt;
    // Move the centre to the origin, turn, move back.
    return qm::AffineTransform::concat(
        qm::AffineTransform::concat(qm::AffineTransform::translation(-*cx, -*cy), rotation),
        qm::AffineTransform::translation(*cx, *cy));
}

std::optional<qm::AffineTransform> SVGTransformParser::loadSkewXTransformFrom(SVGScanner &scanner)
{
    const std::optional<double> tangent = skewTangent(scanner);
    // The tangent is the c coefficient, so x grows by tangent times y: at 45 degrees a point with
    // y = 10 moves about 10 along x.
    return tangent ? std::optional(qm::AffineTransform(1, 0, *tangent, 1, 0, 0)) : std::nullopt;
}

std::optional<qm::AffineTransform> SVGTransformParser::loadSkewYTransformFrom(SVGScanner &scanner)
{
    const std::optional<double> tangent = skewTangent(scanner);
    // Here the tangent is the b coefficient, so y grows with x instead.
    return tangent ? std::optional(qm::AffineTransform(1, *tangent, 0, 1, 0, 0)) : std::nullopt;
}
