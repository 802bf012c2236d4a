/*
 * Resolves an element's paint, opacity and stroke properties into a finished SVGRecord and appends
 * it to the output. parseAttributes reads each property from the style or the attributes, names
 * plain colours through parseColor and leaves a fill without a colour name to parseGradient.
 * Colours are shared through m_colorNames, so equal ones get one name across elements. The clip is
 * set just before the record is appended, because clip records have to precede what they clip.
 */
#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGColorParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGScanner.h"
#include "platform/Logger.h"

namespace {

// The leading number of the text, 0 when there is none.
double leadingNumber(const QString &text)
{
    SVGScanner scanner(text);
    return scanner.scanDouble().value_or(0);
}

} // namespace

// A color that is itself currentColor or inherit has nothing left here to resolve against, so it
// also ends as black and no keyword is passed on.
QString SVGImporter::resolveCurrentColor(const QString &paint, const std::optional<QString> &color)
{
    if (stringForComparision(paint) != QLatin1String("currentcolor"))
        return paint;
    // The colour is the inherited "color" property; without one it is black.
    if (!color || color->trimmed().isEmpty() || stringForComparision(*color) == QLatin1String("currentcolor") ||
        stringForComparision(*color) == QLatin1String("inherit"))
        return QStringLiteral("black");
    return *color;
}

bool SVGImporter::isHidden(const SVGAttributes &attributes)
{
    const QString visibility = stringForComparision(attributes.value(QStringLiteral("visibility")));
    return visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse");
}

// Takes the lengths of (a, c) and (b, d), so a pure rotation gives 1 and a scale of 2 by 4 gives
// 3.
double SVGImporter::meanScale(const qm::AffineTransform &t)
{
    return (std::sqrt(t.a * t.a + t.c * t.c) + std::sqrt(t.b * t.b + t.d * t.d)) / 2;
}

double SVGImporter::opacityFromString(const std::optional<QString> &string)
{
    if (!string)
        return 1;
    double value = SVGCoordinateParser::parseString(*string);
    // Numbers above 1 are read as percentages: 50 becomes 0.5, while 1 stays fully opaque.
    // Negative values end as 0, and a value that is not finite counts as opaque.
    if (value > 1)
        value /= 100;
    // Opacity is limited to what it can mean.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
}

// Returns the name under which the colour is registered, or a null string for a url or unreadable
// text; parseAttributes takes null as the sign to try a gradient.
QString SVGImporter::parseColor(const QString &text, double alpha)
{
    if (const std::optional<qm::Color> keyword = SVGColorParser::parseSystemColorString(text)) {
        // Only an opaque keyword whose colour has no name yet is named after its text. Otherwise
        // the code below finds the existing name or makes a numbered one.
        if (std::fabs(alpha - 1) < 0.001 && m_colorNames->nameForColor(*keyword).isNull()) {
            const QString name = stringForComparision(text) + QStringLiteral("Color");
            m_colorNames->insert(*keyword, name);
            return name;
        }
    }
    if (text.startsWith(QLatin1String("url")))
        return QString();
    const std::optional<qm::Color> color = SVGColorParser::parseString(text);
    if (!color)
        return QString();
    // SVG's colours are opaque but for none, which stays transparent.
    return registerColor(color->withAlpha(color->alpha * alpha));
}

QString SVGImporter::registerColor(const std::optional<qm::Color> &color)
{
    if (!color)
        return QString();
    const QString known = m_colorNames->nameForColor(*color);
    if (!known.isNull())
        return known;
    // The counter advances only for a new colour, so a repeated one uses up no number.
    const QString name = QStringLiteral("color") + QString::number(m_colorCounter++);
    m_colorNames->insert(*color, name);
    return name;
}

void SVGImporter::parseAttributes(const SVGAttributes &attributes, SVGRecord record,
                                  const qm::AffineTransform &transformation, SVGRecordList &out)
{
    const std::optional<SVGAttributes> style =
        SVGCSSStyleParser::parseString(attributes.value(QStringLiteral("style"), QString()));
    // Named by literals: a key made per lookup cost an allocation, ten times an element.
    auto lookup = [&](const QString &name) -> std::optional<QString> {
        // The style wins over the attribute here, the reverse of the order used for gradient
        // stops.
        if (style) {
            const auto it = style->constFind(name);
            if (it != style->constEnd())
                return it.value();
        }
        const auto it = attributes.constFind(name);
        if (it != attributes.constEnd())
            return it.value();
        return std::nullopt;
    };

    const std::optional<QString> color = lookup(QStringLiteral("color"));
    std::optional<QString> fill = lookup(QStringLiteral("fill"));
    if (fill)
        fill = resolveCurrentColor(*fill, color);
    bool fillPainted = false;
    // With a fill image no default black is put in, and the fill does not count as painted.
    if (!record.fillImage) {
        if (!fill || fill->isEmpty())
            fill = QStringLiteral("black");
        fillPainted = fill->toLower() != QLatin1String("none");
    }
    std::optional<QString> stroke = lookup(QStringLiteral("stroke"));
    if (stroke)
        stroke = resolveCurrentColor(*stroke, color);
    const std::optional<QString> strokeWidthValue = lookup(QStringLiteral("stroke-width"));
    // A stroke of width 0 draws nothing.
    const std::optional<double> widthNumber =
        strokeWidthValue ? SVGScanner(*strokeWidthValue).scanDouble() : std::nullopt;
    const bool zeroWidth = widthNumber && *widthNumber == 0;
    const bool strokePainted = stroke && !stroke->isEmpty() && stroke->toLower() != QLatin1String("none") && !zeroWidth;

    double fillAlpha = opacityFromString(lookup(QStringLiteral("fill-opacity")));
    double strokeAlpha = opacityFromString(lookup(QStringLiteral("stroke-opacity")));
    const double opacity = opacityFromString(lookup(QStringLiteral("opacity")));
    // With only one of fill and stroke painted, the opacity can go into its alpha: fill-opacity
    // 0.5 and opacity 0.5 give 0.25. With both, it stays on the record, since the fill would show
    // through the stroke where they overlap.
    if (fillPainted != strokePainted) {
        fillAlpha *= opacity;
        strokeAlpha *= opacity;
    } else {
        record.opacity = opacity;
    }

    QString fillName, strokeName;
    if (fillPainted)
        fillName = parseColor(stringForComparision(*fill), fillAlpha);
    if (strokePainted)
        strokeName = parseColor(stringForComparision(*stroke), strokeAlpha);

    if (const std::optional<QString> rule = lookup(QStringLiteral("fill-rule")))
        record.fillRule = rule->toLower();
    if (const std::optional<QString> cap = lookup(QStringLiteral("stroke-linecap")))
        record.strokeLinecap = cap->toLower();
    if (const std::optional<QString> join = lookup(QStringLiteral("stroke-linejoin")))
        record.strokeLinejoin = join->toLower();
    const std::optional<QString> miter = lookup(QStringLiteral("stroke-miterlimit"));
    // Clamped before the cast, so that a huge number does not overflow the float. A missing limit
    // is 4.
    record.strokeMiterlimit = miter ? double(float(std::clamp(leadingNumber(*miter), -1e30, 1e30))) : 4.0;

    // Widths scale with the element; a given width draws at least half a point. Without a
    // width the stroke is SVG's default of 1, scaled alike.
    double width = SVGCoordinateParser::parseString(strokeWidthValue.value_or(QString()));
    if (zeroWidth) {
        record.strokeWidth = 0.0f;
    } else if (strokeWidthValue || strokePainted) {
        if (!strokeWidthValue)
            width = 1;
        // A width of 2 under a uniform scale of 3 becomes 6, and one that would come out as 0.1 is
        // raised to 0.5. The minimum applies only where the record has a transform.
        if (record.transform)
            width = std::max(width * meanScale(*record.transform), 0.5);
        if (std::isfinite(width) && std::fabs(width) <= kMaxMagnitude)
            record.strokeWidth = float(width);
        else
            record.strokeWidth = HUGE_VALF;
    }
    // The comparison is negated so that NaN also passes and gets a width of 1.
    if (!zeroWidth && stroke && !(std::fabs(width) >= 0.001))
        record.strokeWidth = 1.0f;

    const std::optional<QString> clipID = urlReference(attributes.value(QStringLiteral("clip-path"), QString()));
    // Runs once the path, transform and final alpha are known, as the gradient's geometry and
    // stops depend on them. A fill that is not a url leaves the record as it is.
    if (fillName.isNull())
        parseGradient(fill.value_or(QString()), record, fillAlpha);
    if (!strokeName.isNull())
        record.stroke = strokeName;
    if (!fillName.isNull())
        record.fill = fillName;

    // Tested before setClipTo, so a skipped element leaves the clip state and the output
    // untouched.
    if (!record.isWithinLimit(kMaxMagnitude)) {
        qm::Logger::log(QStringLiteral("SVG element \"%1\" has numbers out of range and is skipped")
                            .arg(record.id.value_or(QString())));
        return;
    }
    setClipTo(clipID, &record, transformation, out);
    out.push_back(std::move(record));
}
