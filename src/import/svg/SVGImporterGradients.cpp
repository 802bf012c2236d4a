/*
 * Turns a fill that refers to a gradient element into start and end points, or centre, focus and
 * radius, on an SVGRecord, and puts the stops into m_gradientNames. parseGradient first folds the
 * href chain into one attribute set and finds the node that holds the stops, then computes the
 * geometry, then registers the stops under the gradient's id. The record's fill carries that id as
 * the link to them. The geometry reads the record's path and transform, so both must be set
 * beforehand, and viewport percentages use m_currentSize as it stands at the call.
 */
#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGTransformParser.h"
#include "import/svg/SVGXMLDocument.h"
#include "platform/Logger.h"

using qm::AffineTransform;
using qm::Point;

namespace {


bool usesBoundingBox(const SVGAttributes &attributes)
{
    // Keys are looked up in lower case. Without the attribute the box applies; any value but
    // objectBoundingBox, in whatever case, means user space.
    const auto it = attributes.constFind(QStringLiteral("gradientunits"));
    return it == attributes.constEnd() || it.value().toLower() == QLatin1String("objectboundingbox");
}

// The mean length of the images of (r, 0) and (0, r).
double mappedRadius(const AffineTransform &t, double r)
{
    // The record holds a single radius, so an uneven scale is averaged: r = 10 under a scale of 2
    // by 4 gives (20 + 40) / 2 = 30.
    return (std::hypot(t.a * r, t.b * r) + std::hypot(t.c * r, t.d * r)) / 2;
}

// A unit-square point onto the box.
Point ontoBox(Point p, const qm::Rect &box)
{
    return {p.x * box.size.width + box.origin.x, p.y * box.size.height + box.origin.y};
}

} // namespace

// Percentages are fractions with the percent flag set, so 50% is {0.5, true}. The default replaces
// only an absent attribute; a present one goes through the parser whatever its text.
SVGImporter::Coordinate SVGImporter::readCoordinate(const SVGAttributes &attributes, const char *name,
                                                   std::optional<Coordinate> missing)
{
    const auto it = attributes.constFind(QLatin1String(name));
    if (it == attributes.constEnd())
        return missing.value_or(Coordinate());
    Coordinate c;
    c.value = SVGCoordinateParser::parseString(it.value(), &c.percent);
    return c;
}

Point SVGImporter::gradientPoint(const Coordinate &x, const Coordinate &y, bool boundingBox, const qm::Rect &box,
                                 const AffineTransform &gradientTransform) const
{
    // In bounding-box units the gradient transform works in the unit square of the box; in
    // user space percentages refer to the viewport.
    if (boundingBox)
        return ontoBox(gradientTransform.apply({x.value, y.value}), box);
    // Percentages become lengths before the transform applies: 50% of a viewport 200 wide enters
    // it as 100. The box branch ignores the flag, since 0.5 and 50% name the same point of the
    // unit square.
    return gradientTransform.apply({x.percent ? x.value * m_currentSize.width : x.value,
                                    y.percent ? y.value * m_currentSize.height : y.value});
}

// The path already has the record's transform in it, so the box is measured with that undone; a
// rotated rectangle would otherwise get a different box from its own. Callers apply the transform
// to the points afterwards. No path, a transform without an inverse or null bounds give a zero
// box.
qm::Rect SVGImporter::ownBounds(const SVGRecord &record) const
{
    if (!record.bezierPath)
        return qm::Rect::zero();
    qm::BezierPath path = *record.bezierPath;
    if (record.transform) {
        const std::optional<AffineTransform> inverse = record.transform->inverted();
        if (!inverse)
            return qm::Rect::zero();
        path.transform(*inverse);
    }
    const qm::Rect bounds = path.bounds();
    return bounds.isNull() ? qm::Rect::zero() : bounds;
}

void SVGImporter::parseGradient(const QString &fill, SVGRecord &record, double alpha)
{
    const std::optional<QString> id = urlReference(fill);
    if (!id)
        return;
    SVGXMLNode *gradient = nodeWithID(*id);
    SVGAttributes attributes;
    SVGXMLNode *holder = resolveGradientDependences(gradient, attributes);
    if (!holder || !holder->hasChildNodes()) {
        QStringList entries;
        for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
            entries << it.key() + QLatin1Char('=') + it.value();
        // Sorted so that the message does not depend on the iteration order of the attributes.
        entries.sort();
        qm::Logger::log(QStringLiteral("%1 no attributes(%2) or 0 childs(%3)")
                            .arg(fill, entries.join(QStringLiteral(", ")))
                            .arg(holder ? holder->children.size() : 0));
        return;
    }
    // The gradient is not null here, because a null one gives an empty chain and so no holder. The
    // kind comes from the referenced element and not from the holder, so a linear gradient can
    // borrow the stops of a radial one.
    const QString name = gradient->name.toLower();
    if (name == QLatin1String("lineargradient"))
        parseLinearGradient(holder, attributes, record, alpha);
    else if (name == QLatin1String("radialgradient"))
        parseRadialGradient(holder, attributes, record, alpha);
    else
        return;
    // A single stop paints its colour over the whole shape.
    const SVGGradientStops *stops = m_gradientNames->find(attributes.value(QStringLiteral("id")));
    // Until here the fill is the gradient's id. It becomes the colour's name, and the geometry
    // goes with it so that the record no longer describes a gradient.
    if (stops && stops->colors.size() == 1) {
        record.fill = stops->colors.front();
        record.gradient.reset();
        record.start.reset();
        record.end.reset();
        record.center.reset();
        record.focus.reset();
        record.radius.reset();
    }
}

// Fills in the merged attributes and returns the node to read stops from. If A has x1 but no
// children and refers to B with its own x1 and stops, the result is A's x1 and node B. When no
// node in the chain has children the first one is returned, and null only for a null gradient.
SVGXMLNode *SVGImporter::resolveGradientDependences(SVGXMLNode *gradient, SVGAttributes &attributes)
{
    // The href chain, nearest first; it ends at an element met before or after a bounded
    // number of steps.
    std::vector<SVGXMLNode *> chain;
    for (SVGXMLNode *node = gradient; node && int(chain.size()) < kMaxReferenceChain;) {
        if (std::find(chain.begin(), chain.end(), node) != chain.end())
            break;
        chain.push_back(node);
        const SVGAttributes own = attributesFromNode(node);
        const auto href = own.constFind(QStringLiteral("href"));
        if (href == own.constEnd())
            break;
        const qsizetype hash = href.value().indexOf(QLatin1Char('#'));
        if (hash < 0)
            break;
        node = nodeWithID(href.value().mid(hash + 1));
    }
    // Nearer attributes win.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The walk runs from the farthest element to the nearest, so each insert overwrites what a
        // more distant one gave.
        const SVGAttributes own = attributesFromNode(*it);
        for (auto a = own.constBegin(); a != own.constEnd(); ++a)
            attributes.insert(a.key(), a.value());
    }
    // The stops are those of the nearest gradient up the chain that has some.
    for (SVGXMLNode *node : chain)
        if (node->hasChildNodes())
            return node;
    return chain.empty() ? nullptr : chain.front();
}

void SVGImporter::parseLinearGradient(SVGXMLNode *holder, const SVGAttributes &attributes, SVGRecord &record,
                                      double alpha)
{
    const bool boundingBox = usesBoundingBox(attributes);
    const Coordinate x1 = readCoordinate(attributes, "x1"), y1 = readCoordinate(attributes, "y1");
    // A missing x2 is 100%: the right edge of the box, or the full viewport width in user space.
    const Coordinate x2 = readCoordinate(attributes, "x2", Coordinate{1, true}), y2 = readCoordinate(attributes, "y2");
    const AffineTransform g = SVGTransformParser::parseString(attributes.value(QStringLiteral("gradienttransform")));
    const qm::Rect box = boundingBox ? ownBounds(record) : qm::Rect();
    Point start = gradientPoint(x1, y1, boundingBox, box, g), end = gradientPoint(x2, y2, boundingBox, box, g);
    // The path is already transformed, so the points must follow it. On a box at (10, 20) of 100
    // by 50, the line from (0, 0) to (1, 0) becomes (10, 20) to (110, 20), and a record transform
    // that doubles makes that (20, 40) to (220, 40).
    if (record.transform) {
        start = record.transform->apply(start);
        end = record.transform->apply(end);
    }
    record.start = start;
    record.end = end;
    record.fill = attributes.value(QStringLiteral("id"));
    record.gradient = QStringLiteral("linear");
    registerGradient(holder, attributes, alpha);
}

void SVGImporter::parseRadialGradient(SVGXMLNode *holder, const SVGAttributes &attributes, SVGRecord &record,
                                      double alpha)
{
    const bool boundingBox = usesBoundingBox(attributes);
    const Coordinate half{0.5, true};
    const Coordinate cx = readCoordinate(attributes, "cx", half), cy = readCoordinate(attributes, "cy", half);
    const Coordinate r = readCoordinate(attributes, "r", half);
    // A missing focus takes the centre's coordinate together with its percent flag, so both
    // resolve to the same point.
    const Coordinate fx = readCoordinate(attributes, "fx", cx), fy = readCoordinate(attributes, "fy", cy);
    const AffineTransform g = SVGTransformParser::parseString(attributes.value(QStringLiteral("gradienttransform")));
    const qm::Rect box = boundingBox ? ownBounds(record) : qm::Rect();
    Point center = gradientPoint(cx, cy, boundingBox, box, g), focus = gradientPoint(fx, fy, boundingBox, box, g);
    // The longer side is the reference for the radius: 0.5 on a box of 100 by 50 gives 50. In user
    // space only a percentage is scaled, and a plain number stays as the gradient transform left
    // it.
    double radius = mappedRadius(g, r.value);
    if (boundingBox)
        radius *= std::max(box.size.width, box.size.height);
    else if (r.percent)
        radius *= std::max(m_currentSize.width, m_currentSize.height);
    if (record.transform) {
        center = record.transform->apply(center);
        focus = record.transform->apply(focus);
        radius = mappedRadius(*record.transform, radius);
    }
    record.center = center;
    record.focus = focus;
    record.radius = radius;
    record.fill = attributes.value(QStringLiteral("id"));
    record.gradient = QStringLiteral("radial");
    registerGradient(holder, attributes, alpha);
}

void SVGImporter::registerGradient(SVGXMLNode *holder, const SVGAttributes &attributes, double alpha)
{
    const QString id = attributes.value(QStringLiteral("id"));
    // An id is registered once; shapes that share a gradient share the stops stored for it first.
    if (m_gradientNames->contains(id) || !holder->hasChildNodes())
        return;
    SVGGradientStops stops;
    // A stop's currentColor is the colour of the stop, or else of its gradient.
    std::optional<QString> holderColor;
    if (const auto it = attributes.constFind(QStringLiteral("color")); it != attributes.constEnd())
        holderColor = it.value();
    for (const auto &child : holder->children) {
        if (!child->isElement() || child->name.toLower() != QLatin1String("stop"))
            continue;
        const SVGAttributes own = attributesFromNode(child.get());
        // Here an attribute wins over a style entry.
        SVGAttributes merged =
            SVGCSSStyleParser::parseString(own.value(QStringLiteral("style"), QString())).value_or(SVGAttributes());
        // Inserted after the style entries, so the attributes overwrite them.
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        const double offset = SVGCoordinateParser::parseString(own.value(QStringLiteral("offset"), QString()));
        if (!std::isfinite(offset))
            continue;
        const auto stopOpacity = merged.constFind(QStringLiteral("stop-opacity"));
        const double opacity =
            stopOpacity == merged.constEnd() ? 1.0 : opacityFromString(stopOpacity.value());
        // A stop without a colour is black.
        const auto stopColor = merged.constFind(QStringLiteral("color"));
        // The stop's own opacity multiplies the alpha handed down from the shape: 0.5 and 0.5 give
        // a colour with a quarter of its alpha.
        const QString name = parseColor(
            resolveCurrentColor(merged.value(QStringLiteral("stop-color"), QStringLiteral("black")),
                                stopColor != merged.constEnd() ? stopColor.value() : holderColor),
            opacity * alpha);
        // A stop is dropped before either list grows, which keeps colors and stops matched index
        // by index.
        if (name.isNull())
            continue;
        stops.colors << name;
        stops.stops.push_back(offset);
    }
    m_gradientNames->insert(id, std::move(stops));
}
