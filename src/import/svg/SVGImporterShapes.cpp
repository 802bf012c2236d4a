/*
 * Turns the attributes of SVG's basic shapes, paths and embedded images into records whose
 * geometry is already mapped by the element's transformation. parseShapeNode looks the element
 * name up in one table, runs the step found there and drops a record whose numbers are out of
 * range. Circles, ellipses and rectangles keep a record class of their own while the
 * transformation leaves them upright, and otherwise become paths; lines, polylines, polygons and
 * paths end in outlineRecord. Path points and embedded pixels are added up on the importer from
 * call to call, so the order of the elements decides which are cut or skipped once a limit is
 * reached.
 */
#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/Base64.h"
#include "import/QMImageImporter.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGPointParser.h"
#include "import/svg/SVGTransformParser.h"
#include "platform/GuiModule.h"
#include "platform/Image.h"
#include "platform/Logger.h"

using qm::AffineTransform;
using qm::BezierPath;
using qm::Point;
using qm::Rect;

namespace {

// An absolute tolerance, used for squared distances as well as for positions and lengths: a
// difference of 0.0005 counts as equal whatever the size of the shape.
constexpr double kUprightTolerance = 0.001;

// A NaN on either side makes the comparison false, so uprightRect then finds no upright rectangle.
bool near(double a, double b)
{
    return std::fabs(a - b) < kUprightTolerance;
}

// The rectangle (x, y, w, h) mapped by the transformation, when the transformation keeps it
// an upright rectangle of the outline's bounds (translation and positive scaling do; rotation,
// skew and mirroring do not).
std::optional<Rect> uprightRect(const AffineTransform &t, const Rect &own, const BezierPath &outline)
{
    const double x = own.origin.x, y = own.origin.y, w = own.size.width, h = own.size.height;
    const Point corners[4] = {t.apply({x, y}), t.apply({x + w, y}), t.apply({x, y + h}), t.apply({x + w, y + h})};
    Point center;
    for (const Point &c : corners)
        center = center + c * 0.25;
    auto squared = [&](const Point &p) { return (p.x - center.x) * (p.x - center.x) + (p.y - center.y) * (p.y - center.y); };
    Rect box;
    // Corners at equal distances from their mean form a rectangle, at whatever angle. A skew
    // breaks this: 0,0 10,0 10,10 20,10 has its mean at 10,5 and squared distances of 125 and 25,
    // so box keeps its initial value.
    if (near(squared(corners[0]), squared(corners[1])) && near(squared(corners[0]), squared(corners[2])) &&
        near(squared(corners[0]), squared(corners[3]))) {
        double minX = corners[0].x, minY = corners[0].y, maxX = minX, maxY = minY;
        for (const Point &c : corners) {
            minX = std::min(minX, c.x);
            minY = std::min(minY, c.y);
            maxX = std::max(maxX, c.x);
            maxY = std::max(maxY, c.y);
        }
        box = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    // Catches the box left untouched above, and also a shape scaled down to nothing at the origin.
    if (near(box.origin.x, 0) && near(box.origin.y, 0) && near(box.size.width, 0) && near(box.size.height, 0))
        return std::nullopt;
    const Point origin = t.apply({x, y});
    const qm::Size size = t.applyToSize({w, h});
    const Rect bounds = outline.bounds();
    if (bounds.isNull())
        return std::nullopt;
    // Comparing the mapped corner with the bounds is what rejects turns and mirroring. Under
    // scale(-1, 1) a rectangle at x 10 and 20 wide covers -30 to -10: its origin maps to -10 but
    // the bounds begin at -30, so the caller keeps a path instead.
    if (near(origin.x, bounds.origin.x) && near(origin.y, bounds.origin.y) && near(size.width, bounds.size.width) &&
        near(size.height, bounds.size.height))
        return Rect(origin, size);
    return std::nullopt;
}

// An infinite width passes a test for being above zero, so the oval and rectangle steps ask this
// before they build an outline.
bool isFinite(const Rect &r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// The element's own transform is prepended to the one handed down by its ancestors. The result
// maps the element's raw coordinates, so it must be applied to them just once.
AffineTransform elementTransformation(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    return inherited.prepended(SVGTransformParser::parseString(attributes.value(QStringLiteral("transform"))));
}

// The callers store geometry that t has already mapped. The record carries t beside it, and
// applying record.transform to that geometry again would move it twice.
SVGRecord drawable(SVGRecordClass recordClass, const SVGAttributes &attributes, const AffineTransform &t)
{
    SVGRecord record;
    record.recordClass = recordClass;
    record.id = attributes.value(QStringLiteral("id"));
    record.transform = t;
    return record;
}

// The path less its move-tos that start no segment: they draw nothing, and graphics drop
// them, so they must not widen the box the outline is placed by.
BezierPath withoutLoneMoves(const BezierPath &path)
{
    // For M 0 0 M 10 10 L 20 20 the result is a move to 10,10 and a line to 20,20, so its bounds
    // begin at 10,10 and not at 0,0.
    BezierPath result = path;
    result.removeAllPoints();
    // A move is written when a line or curve follows it; a close of a subpath that drew
    // nothing goes with its move, and what follows starts from that move's point as before.
    std::optional<qm::Point> start;
    bool drawing = false;
    // Writes the pending move once for each subpath that draws. A path that opens with a line or
    // curve has no start yet, so the first point of that segment stands in.
    const auto begin = [&](qm::Point fallback) {
        if (!drawing)
            result.moveTo(start.value_or(fallback));
        drawing = true;
    };
    for (const qm::PathElement &e : path.elements()) {
        switch (e.type) {
        case qm::PathElementType::MoveTo:
            // The move is only remembered here; a second move in a row replaces it, and the first
            // is thereby dropped.
            start = e.points[0];
            drawing = false;
            break;
        case qm::PathElementType::LineTo:
            begin(e.points[0]);
            result.lineTo(e.points[0]);
            break;
        case qm::PathElementType::CurveTo:
            begin(e.points[0]);
            // An element keeps its end point last, while curveTo takes it first.
            result.curveTo(e.points[2], e.points[0], e.points[1]);
            break;
        case qm::PathElementType::ClosePath:
            if (drawing)
                result.closePath();
            // start stays set: in M 5 5 L 9 5 Z L 5 9 the last line begins at 5,5 again, and begin
            // writes that move.
            drawing = false;
            break;
        }
    }
    return result;
}

} // namespace

// reference is the length that a percentage is taken of, so callers pass the viewport side that
// matches the axis. A missing attribute reaches the parser as a null string and is not treated
// separately here.
double SVGImporter::length(const SVGAttributes &attributes, const char *name, double reference) const
{
    return SVGCoordinateParser::parseString(attributes.value(QLatin1String(name), QString()), reference);
}

// The one table of shape elements, built on the first call and used by both isShapeName and
// parseShapeNode, so an element added here is known to both. The names must differ: parseShapeNode
// does not stop at the first match, and a later one would replace its record.
const std::vector<std::pair<const char *, SVGImporter::ShapeStep>> &SVGImporter::shapeSteps()
{
    static const std::vector<std::pair<const char *, ShapeStep>> steps = {
        {"circle", &SVGImporter::parseCircleNode},     {"ellipse", &SVGImporter::parseEllipseNode},
        {"rect", &SVGImporter::parseRectNode},         {"line", &SVGImporter::parseLineNode},
        {"polyline", &SVGImporter::parsePolylineNode}, {"polygon", &SVGImporter::parsePolygonNode},
        {"path", &SVGImporter::parsePathNode},         {"image", &SVGImporter::parseImageNode},
    };
    return steps;
}

// The comparison is exact, letter case included, so name has to come in the lower-case form the
// table uses.
bool SVGImporter::isShapeName(const QString &name)
{
    for (const auto &step : shapeSteps())
        if (name == QLatin1String(step.first))
            return true;
    return false;
}

// An unknown name and a step that draws nothing both give nullopt without a message from here;
// only a record with numbers out of range is reported.
std::optional<SVGRecord> SVGImporter::parseShapeNode(const QString &name, const SVGAttributes &attributes,
                                                     const AffineTransform &transformation)
{
    std::optional<SVGRecord> record;
    for (const auto &[element, step] : shapeSteps())
        if (name == QLatin1String(element))
            record = (this->*step)(attributes, transformation);
    // The finished record is checked and not the attributes, since a transformation can push
    // modest numbers out of range. What the step has counted by then, such as path points, stays
    // counted.
    if (record && !record->isWithinLimit(kMaxMagnitude)) {
        qm::Logger::log(QStringLiteral("SVG %1 \"%2\" has numbers out of range and is skipped")
                            .arg(name, attributes.value(QStringLiteral("id"))));
        return std::nullopt;
    }
    return record;
}

// own is the oval's box before the transformation. A circle at 50,50 with radius 10 has the box
// 40,40 20×20; under scale(2) it stays an oval with the box 80,80 40×40, while under rotate(45)
// the mapped corner leaves the bounds and the outline is kept as a path.
std::optional<SVGRecord> SVGImporter::ovalOrBezier(const SVGAttributes &attributes, const AffineTransform &t,
                                                   const Rect &own)
{
    if (!isFinite(own))
        return std::nullopt;
    const BezierPath outline = BezierPath::oval(own).transformed(t);
    if (const std::optional<Rect> upright = uprightRect(t, own, outline)) {
        SVGRecord record = drawable(SVGRecordClass::Oval, attributes, t);
        record.x = upright->origin.x;
        record.y = upright->origin.y;
        record.width = upright->size.width;
        record.height = upright->size.height;
        // Rebuilt from the mapped box, so that the path and the four numbers describe the same
        // oval.
        record.bezierPath = BezierPath::oval(*upright);
        return record;
    }
    SVGRecord record = drawable(SVGRecordClass::Bezier, attributes, t);
    record.bezierPath = outline;
    return record;
}

// Reduces the circle to the square around it, which lets circles and ellipses share ovalOrBezier.
std::optional<SVGRecord> SVGImporter::parseCircleNode(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    const double cx = length(attributes, "cx", m_currentSize.width);
    const double cy = length(attributes, "cy", m_currentSize.height);
    const double r = length(attributes, "r", std::max(m_currentSize.width, m_currentSize.height));
    // A negative radius is an error: nothing is drawn.
    if (!(r > 0))
        return std::nullopt;
    return ovalOrBezier(attributes, elementTransformation(attributes, inherited), Rect(cx - r, cy - r, 2 * r, 2 * r));
}

std::optional<SVGRecord> SVGImporter::parseEllipseNode(const SVGAttributes &attributes,
                                                       const AffineTransform &inherited)
{
    const double cx = length(attributes, "cx", m_currentSize.width);
    const double cy = length(attributes, "cy", m_currentSize.height);
    const double rx = length(attributes, "rx", m_currentSize.width);
    const double ry = length(attributes, "ry", m_currentSize.height);
    // A NaN or infinite radius gets past this test and is turned away by the finite check in
    // ovalOrBezier.
    if (rx == 0 || ry == 0)
        return std::nullopt;
    return ovalOrBezier(attributes, elementTransformation(attributes, inherited),
                        Rect(cx - rx, cy - ry, 2 * rx, 2 * ry));
}

// Two tests decide whether the result stays a rectangle record: the mapped box must be upright,
// and the two corner radii must still be equal after mapping. Failing either, the same outline is
// stored as a path.
std::optional<SVGRecord> SVGImporter::parseRectNode(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    const double x = length(attributes, "x", m_currentSize.width);
    const double y = length(attributes, "y", m_currentSize.height);
    const double width = length(attributes, "width", m_currentSize.width);
    const double height = length(attributes, "height", m_currentSize.height);
    // A negative width or height is an error: nothing is drawn.
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    // A radius that is missing or negative takes the other one; both are at most half the side.
    auto givenRadius = [&](const char *name, double reference) -> std::optional<double> {
        // Presence is asked first because length returns a number either way, and an explicit 0
        // must not be taken for a missing radius.
        if (!attributes.contains(QLatin1String(name)))
            return std::nullopt;
        const double radius = length(attributes, name, reference);
        return radius >= 0 ? std::optional<double>(radius) : std::nullopt;
    };
    const std::optional<double> givenRx = givenRadius("rx", m_currentSize.width);
    const std::optional<double> givenRy = givenRadius("ry", m_currentSize.height);
    // With width 100, height 20 and only rx="30", rx stays 30 while ry takes over the 30 and is
    // cut to 10. The corners are then elliptical, and the rectangle becomes a path below.
    double rx = std::min(givenRx.value_or(givenRy.value_or(0)), width / 2);
    double ry = std::min(givenRy.value_or(givenRx.value_or(0)), height / 2);
    // A rounded corner needs both radii: rx="0" with ry="5" gives square corners.
    if (!(rx > 0) || !(ry > 0))
        rx = ry = 0;
    const AffineTransform t = elementTransformation(attributes, inherited);
    const Rect own(x, y, width, height);
    if (!isFinite(own))
        return std::nullopt;
    const BezierPath outline = BezierPath::roundedRect(own, rx, ry).transformed(t);
    // The model's rectangle has one corner radius: elliptical corners come in as a path.
    const double mappedRx = std::hypot(t.a * rx, t.b * rx), mappedRy = std::hypot(t.c * ry, t.d * ry);
    const std::optional<Rect> upright = uprightRect(t, own, outline);
    // The tolerance is relative to the larger radius, and two zero radii pass because 0 <= 0.
    // Radii of 5 and 5 under scale(2, 1) map to 10 and 5, so that rectangle is stored as a path
    // although it is upright.
    if (upright && std::fabs(mappedRx - mappedRy) <= 1e-9 * std::max(mappedRx, mappedRy)) {
        SVGRecord record = drawable(SVGRecordClass::Rectangle, attributes, t);
        record.bezierPath = outline;
        record.x = upright->origin.x;
        record.y = upright->origin.y;
        record.width = upright->size.width;
        record.height = upright->size.height;
        // Square corners leave cornerRadius unset instead of storing 0.
        if (mappedRx != 0)
            record.cornerRadius = mappedRx;
        return record;
    }
    SVGRecord record = drawable(SVGRecordClass::Bezier, attributes, t);
    record.bezierPath = outline;
    return record;
}

// A line is a path of two points. They are still in the element's own coordinates here;
// outlineRecord maps them.
std::optional<SVGRecord> SVGImporter::parseLineNode(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    BezierPath path;
    path.moveTo({length(attributes, "x1", m_currentSize.width), length(attributes, "y1", m_currentSize.height)});
    path.lineTo({length(attributes, "x2", m_currentSize.width), length(attributes, "y2", m_currentSize.height)});
    return outlineRecord(attributes, inherited, path);
}

// Gives the number of points the next path may hold: what is left for the document, capped by the
// limit for one path. At 0 the callers skip the element without parsing it. The flag keeps the
// message to one line however many paths follow.
qint64 SVGImporter::pathPointAllowance()
{
    const qint64 left = kMaxDocumentPathPoints - m_pathPoints;
    if (left > 0)
        return std::min(left, kMaxPathPoints);
    if (!m_pathPointsReported) {
        m_pathPointsReported = true;
        qm::Logger::log(QStringLiteral("The SVG file's paths hold more than %1 points; the paths after them are skipped")
                            .arg(kMaxDocumentPathPoints));
    }
    return 0;
}

void SVGImporter::countPathPoints(const std::optional<BezierPath> &path, bool truncated, const SVGAttributes &attributes)
{
    // The addition has to come before pathPointAllowance is asked again below, which then sees the
    // new total and, when nothing is left, writes the document's message itself. A parse that gave
    // no path adds nothing.
    if (path)
        m_pathPoints += path->elementCount();
    if (!truncated)
        return;
    // Cut by the document's limit: its line says so.
    if (pathPointAllowance() == 0)
        return;
    qm::Logger::log(QStringLiteral("SVG path \"%1\" holds more than %2 points; the rest of it is skipped")
                        .arg(attributes.value(QStringLiteral("id")))
                        .arg(kMaxPathPoints));
}

std::optional<SVGRecord> SVGImporter::parsePolylineNode(const SVGAttributes &attributes,
                                                        const AffineTransform &inherited)
{
    const qint64 allowance = pathPointAllowance();
    if (allowance == 0)
        return std::nullopt;
    bool truncated = false;
    const std::optional<BezierPath> path =
        SVGPointParser::parseString(attributes.value(QStringLiteral("points"), QString()), allowance, &truncated);
    countPathPoints(path, truncated, attributes);
    return outlineRecord(attributes, inherited, path);
}

std::optional<SVGRecord> SVGImporter::parsePolygonNode(const SVGAttributes &attributes,
                                                       const AffineTransform &inherited)
{
    const qint64 allowance = pathPointAllowance();
    if (allowance == 0)
        return std::nullopt;
    bool truncated = false;
    std::optional<BezierPath> path =
        SVGPointParser::parseString(attributes.value(QStringLiteral("points"), QString()), allowance, &truncated);
    countPathPoints(path, truncated, attributes);
    // Closed after the points are counted, so the closing element is not charged to the document's
    // limit.
    if (path)
        path->closePath();
    return outlineRecord(attributes, inherited, path);
}

std::optional<SVGRecord> SVGImporter::parsePathNode(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    const qint64 allowance = pathPointAllowance();
    if (allowance == 0)
        return std::nullopt;
    const std::optional<BezierPath> path = m_pathParser.parseString(attributes.value(QStringLiteral("d"), QString()), allowance);
    // m_pathParser is kept from one path element to the next, so its truncated state is read
    // before another path is parsed.
    countPathPoints(path, m_pathParser.truncated(), attributes);
    return outlineRecord(attributes, inherited, path);
}

// The common end of lines, polylines, polygons and paths. path comes in the element's own
// coordinates and is mapped here, after its lone moves are gone; a missing path gives no record.
std::optional<SVGRecord> SVGImporter::outlineRecord(const SVGAttributes &attributes, const AffineTransform &inherited,
                                                    const std::optional<BezierPath> &path)
{
    if (!path)
        return std::nullopt;
    // A path of nothing but move-tos stays as it is: it has no box to shift.
    BezierPath drawn = withoutLoneMoves(*path);
    if (drawn.isEmpty())
        drawn = *path;
    const AffineTransform t = elementTransformation(attributes, inherited);
    SVGRecord record = drawable(SVGRecordClass::Bezier, attributes, t);
    record.bezierPath = drawn.transformed(t);
    return record;
}

// The cheap tests come first, so an image without an area is turned away before its data is
// decoded or its pixels are counted. The cache is keyed by the whole href, which means that equal
// data is shared, whatever element it stands in.
std::optional<SVGRecord> SVGImporter::parseImageNode(const SVGAttributes &attributes, const AffineTransform &inherited)
{
    // Only images embedded as data are read: nothing outside the file is opened.
    const QString href = attributes.value(QStringLiteral("href"));
    const qsizetype base64 = href.indexOf(QLatin1String("base64,"));
    if (!href.startsWith(QLatin1String("data:image/")) || base64 < 0)
        return std::nullopt;

    const double x = length(attributes, "x", m_currentSize.width);
    const double y = length(attributes, "y", m_currentSize.height);
    const double width = length(attributes, "width", m_currentSize.width);
    const double height = length(attributes, "height", m_currentSize.height);
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    const AffineTransform t = elementTransformation(attributes, inherited);
    SVGRecord record = drawable(SVGRecordClass::Rectangle, attributes, t);
    const Point origin = t.apply({x, y});
    const qm::Size size = t.applyToSize({width, height});
    record.x = origin.x;
    record.y = origin.y;
    record.width = size.width;
    record.height = size.height;
    // Each image decodes once however often use elements repeat it; its records share the
    // pixels. The codecs refuse what would allocate beyond their limit. An image that cannot
    // be read draws nothing, as in any SVG viewer.
    auto found = m_embeddedImages.constFind(href);
    if (found == m_embeddedImages.constEnd()) {
        qm::ImageError error;
        // 7 is the length of "base64,", so decoding starts right after the comma.
        const QByteArray data = qm::dataUsingBase64Decoding(href.mid(base64 + 7));
        // Together the document's images may hold as many pixels as one imported bitmap may,
        // counted from their headers before they are decoded.
        // One image larger than the codecs ever decode is passed over like an unreadable one.
        qint64 wide = 0, high = 0;
        const bool announced = qm::announcedImageSize(data, &wide, &high);
        // The product is formed only when both sides are within kMaxSide, so huge sizes in a
        // header are not multiplied.
        const bool tooLarge = announced && (wide > qm::Image::kMaxSide || high > qm::Image::kMaxSide ||
                                            wide * high > qm::Image::kMaxPixelCount);
        // Counted before decoding: a header of 100 × 50 adds 5000, and if that takes the total
        // over the document's limit, the image is not decoded at all.
        if (announced && !tooLarge)
            m_embeddedPixels += wide * high;
        if (tooLarge)
            error = {qm::ImageError::TooLarge,
                     QStringLiteral("The image is too large: %1 × %2 pixels.").arg(wide).arg(high)};
        qm::Image image = data.isEmpty() || tooLarge || m_embeddedPixels > QMImageImporter::kMaxPixelCount
                              ? qm::Image()
                              : qm::Image::decode(data, 1, &error);
        // An image held back by the document's limit is not called unreadable, since it sets
        // m_refusal below. Empty data is passed over without a message.
        if (image.isNull() && !data.isEmpty() && m_embeddedPixels <= QMImageImporter::kMaxPixelCount)
        {
            // Images of data URIs seldom have an id: one without is named by its kind.
            const QString id = attributes.value(QStringLiteral("id"));
            qm::Logger::log(QStringLiteral("%1 is not readable: %2")
                                .arg(id.isEmpty() ? QStringLiteral("An embedded SVG image")
                                                  : QStringLiteral("SVG image \"%1\"").arg(id),
                                     error.message));
        }
        // Without a size from the header the decoded pixels are counted here instead; an image
        // counted above must not be added a second time.
        if (!wide || !high)
            m_embeddedPixels += qint64(image.pixelsWide()) * image.pixelsHigh();
        if (m_embeddedPixels > QMImageImporter::kMaxPixelCount) {
            // Unlike an unreadable image, which merely draws nothing, this is recorded on the
            // importer, where later steps such as parseTextNode check it and stop.
            m_refusal = QStringLiteral("The SVG file's embedded images hold more pixels than can be imported.");
            return std::nullopt;
        }
        // A failure is stored as a null pointer, so an href that comes again is neither decoded
        // nor reported a second time.
        found = m_embeddedImages.insert(
            href, image.isNull() ? nullptr : std::make_shared<const qm::Image>(std::move(image)));
    }
    if (!found.value())
        return std::nullopt;
    record.fillImage = found.value();
    return record;
}
