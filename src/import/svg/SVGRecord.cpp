/*
 * Implements the colour and gradient tables, the range check on a record, and the text form of
 * records and paths. Each table keeps its entries in a vector in order of registration, with a map
 * from key to position beside it; the insert methods grow both together. SVGRecordListDescription
 * calls description for each record, which in turn uses SVGBezierPathDescription for outlines, and
 * all their numbers are formatted by the same helper.
 */
#include "import/svg/SVGRecord.h"

#include <cmath>

#include <QtCore/qhashfunctions.h>

#include "foundation/ColorAdditions.h"
#include "foundation/StringAdditions.h"

namespace {

QString number(double value)
{
    return qm::decimalStringWithoutTrailingZeros(value, 4);
}

}

// Elements are joined by single spaces, so an empty path gives an empty string. The points of a
// curve are written in the order the element stores them.
QString SVGBezierPathDescription(const qm::BezierPath &path)
{
    QStringList parts;
    for (const qm::PathElement &e : path.elements()) {
        switch (e.type) {
        case qm::PathElementType::MoveTo:
            parts << QStringLiteral("M%1 %2").arg(number(e.points[0].x), number(e.points[0].y));
            break;
        case qm::PathElementType::LineTo:
            parts << QStringLiteral("L%1 %2").arg(number(e.points[0].x), number(e.points[0].y));
            break;
        case qm::PathElementType::CurveTo:
            parts << QStringLiteral("C%1 %2 %3 %4 %5 %6")
                         .arg(number(e.points[0].x), number(e.points[0].y), number(e.points[1].x),
                              number(e.points[1].y), number(e.points[2].x), number(e.points[2].y));
            break;
        case qm::PathElementType::ClosePath:
            parts << QStringLiteral("Z");
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

namespace {

// The limit itself is allowed. The finiteness test matters when the limit is infinite, as the
// comparison alone would then let infinity through.
bool within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

} // namespace

QString SVGRecordClassName(SVGRecordClass recordClass)
{
    switch (recordClass) {
    case SVGRecordClass::Color: return QStringLiteral("QMColor");
    case SVGRecordClass::Gradient: return QStringLiteral("QMGradient");
    case SVGRecordClass::Group: return QStringLiteral("QMGroup");
    case SVGRecordClass::Clip: return QStringLiteral("QMClip");
    case SVGRecordClass::Bezier: return QStringLiteral("QMBezier");
    case SVGRecordClass::Oval: return QStringLiteral("QMOval");
    case SVGRecordClass::Rectangle: return QStringLiteral("QMRectangle");
    }
    // Reached only by a value outside the enumeration. With no default case in the switch,
    // compilers can warn when a new class has no name here.
    return QString();
}

size_t SVGColorTable::KeyHash::operator()(const Key &key) const
{
    // Qt's hash of a double gives -0 and 0 one value, as they compare equal.
    const auto &[red, green, blue, alpha] = key;
    return qHashMulti(0, red, green, blue, alpha);
}

// The colour goes through qm::key just as in insert; both must convert alike, or a registered
// colour would not be found.
QString SVGColorTable::nameForColor(const qm::Color &color) const
{
    const qm::Color k = qm::key(color);
    const auto it = m_index.find({k.red, k.green, k.blue, k.alpha});
    return it == m_index.end() ? QString() : m_entries[it->second].second;
}

void SVGColorTable::insert(const qm::Color &color, const QString &name)
{
    const qm::Color k = qm::key(color);
    // The size before appending is the position the new entry will take, so the third distinct
    // colour gets index 2. For a colour already present, emplace changes nothing and the new name
    // is ignored.
    const auto [it, inserted] = m_index.emplace(std::make_tuple(k.red, k.green, k.blue, k.alpha), m_entries.size());
    (void)it;
    if (inserted)
        m_entries.emplace_back(k, name);
}

// The first stops under an id win, and later ones are discarded. Appending can reallocate
// m_entries, so a pointer obtained from find must not be held across an insert.
void SVGGradientTable::insert(const QString &id, SVGGradientStops stops)
{
    if (m_index.emplace(id, m_entries.size()).second)
        m_entries.emplace_back(id, std::move(stops));
}

// Tables, groups and clips are left out: they support or structure the drawing but are not drawn
// themselves.
bool SVGRecord::isDrawable() const
{
    return recordClass == SVGRecordClass::Bezier || recordClass == SVGRecordClass::Oval ||
           recordClass == SVGRecordClass::Rectangle;
}

// Absent members pass, so a record is judged only by what it has, and the first value out of range
// ends the check.
bool SVGRecord::isWithinLimit(double limit) const
{
    auto ok = [&](const std::optional<double> &v) { return !v || within(*v, limit); };
    auto okPoint = [&](const std::optional<qm::Point> &p) { return !p || (within(p->x, limit) && within(p->y, limit)); };
    // The members are listed by hand here and in the loop over points; a new numeric member has to
    // be added to be checked.
    for (const auto *v : {&opacity, &x, &y, &width, &height, &cornerRadius, &fontSize, &radius, &strokeMiterlimit})
        if (!ok(*v))
            return false;
    if (strokeWidth && !within(double(*strokeWidth), limit))
        return false;
    for (const auto *p : {&start, &end, &center, &focus})
        if (!okPoint(*p))
            return false;
    if (transform) {
        const qm::AffineTransform &t = *transform;
        for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
            if (!within(v, limit))
                return false;
    }
    // pointCount bounds the loop because element types differ in how many of their points are
    // used.
    if (bezierPath)
        for (const qm::PathElement &e : bezierPath->elements())
            for (int i = 0; i < e.pointCount(); ++i)
                if (!within(e.points[i].x, limit) || !within(e.points[i].y, limit))
                    return false;
    return true;
}

// Each present key becomes one part and the parts are joined by spaces, as in "QMRectangle id=r
// x=10". Without geometry only the path and the transform are left out; x, y, width and height
// still appear.
QString SVGRecord::description(bool withGeometry) const
{
    QStringList parts{SVGRecordClassName(recordClass)};
    // Table records return early with nothing but their entries. One whose table pointer is null
    // falls through to the ordinary keys.
    if (recordClass == SVGRecordClass::Color && colorTable) {
        for (const auto &[color, colorName] : colorTable->entries())
            parts << QStringLiteral("{%1 %2 %3 %4 %5}")
                         .arg(colorName, number(color.red), number(color.green), number(color.blue),
                              number(color.alpha));
        return parts.join(QLatin1Char(' '));
    }
    if (recordClass == SVGRecordClass::Gradient && gradientTable) {
        for (const auto &[gradientID, entry] : gradientTable->entries()) {
            QStringList offsets;
            for (double s : entry.stops)
                offsets << number(s);
            // This form of arg fills all markers in one pass, so an id that itself contains "%2"
            // is written unchanged.
            parts << QStringLiteral("{%1 colors=[%2] stops=[%3]}")
                         .arg(gradientID, entry.colors.join(QLatin1Char(' ')), offsets.join(QLatin1Char(' ')));
        }
        return parts.join(QLatin1Char(' '));
    }
    // An absent member leaves no trace, while one holding an empty string still writes its key and
    // the equals sign.
    auto string = [&](const char *key, const std::optional<QString> &v) {
        if (v)
            parts << QString::fromLatin1(key) + QLatin1Char('=') + *v;
    };
    auto real = [&](const char *key, const std::optional<double> &v) {
        if (v)
            parts << QString::fromLatin1(key) + QLatin1Char('=') + number(*v);
    };
    // A point is written as two separate keys, both present or both absent.
    auto point = [&](const char *keyX, const char *keyY, const std::optional<qm::Point> &p) {
        if (p) {
            real(keyX, p->x);
            real(keyY, p->y);
        }
    };
    string("type", type);
    string("id", id);
    real("opacity", opacity);
    string("name", name);
    if (withGeometry && bezierPath)
        parts << QStringLiteral("bezierPath=[%1]").arg(SVGBezierPathDescription(*bezierPath));
    if (withGeometry && transform)
        parts << QStringLiteral("transform=[%1 %2 %3 %4 %5 %6]")
                     .arg(number(transform->a), number(transform->b), number(transform->c), number(transform->d),
                          number(transform->tx), number(transform->ty));
    real("x", x);
    real("y", y);
    real("width", width);
    real("height", height);
    real("cornerRadius", cornerRadius);
    // Only the presence of an image is noted, not its content.
    if (fillImage)
        parts << QStringLiteral("fill-image");
    string("text", text);
    string("font", font);
    real("fontSize", fontSize);
    string("alignment", alignment);
    string("font_style", fontStyle);
    string("font_weight", fontWeight);
    string("fill", fill);
    string("gradient", gradient);
    point("startX", "startY", start);
    point("endX", "endY", end);
    point("centerX", "centerY", center);
    point("focusX", "focusY", focus);
    real("radius", radius);
    string("stroke", stroke);
    // Widening a single-precision 0.1 gives about 0.1000000015; rounding to 4 decimals hides that
    // tail.
    if (strokeWidth)
        real("strokeWidth", double(*strokeWidth));
    string("fill-rule", fillRule);
    string("stroke-linecap", strokeLinecap);
    string("stroke-linejoin", strokeLinejoin);
    real("stroke-miterlimit", strokeMiterlimit);
    return parts.join(QLatin1Char(' '));
}

// Lines follow the order of the list, with no newline after the last; an empty list gives an empty
// string.
QString SVGRecordListDescription(const SVGRecordList &records, bool withGeometry)
{
    QStringList lines;
    for (const SVGRecord &record : records)
        lines << record.description(withGeometry);
    return lines.join(QLatin1Char('\n'));
}
