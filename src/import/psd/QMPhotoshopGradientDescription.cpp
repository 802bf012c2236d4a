/*
 * Turns a Photoshop gradient descriptor into fill geometry and sorted colour points, and those
 * points into drawing stops. The parser reads colour and transparency stops into separate lists
 * and makes each midpoint a point of its own, so that a plain linear lookup gives the right colour
 * between them. It then merges both lists into points carrying colour and alpha, applies reversal
 * and reflection, and lastly folds what midpoints it can back into the linearity of the point
 * before. Lookups need their points sorted by location, so steps that append or move points sort
 * again before the next lookup.
 */
#include "import/psd/QMPhotoshopGradientDescription.h"

#include <algorithm>
#include <cmath>

#include "foundation/GradientAdditions.h"
#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"

namespace {

using Points = QMPhotoshopGradientDescription::Points;

// The sort is stable, so points at equal locations keep the order in which they were added: a
// midpoint appended at the location of the stop before it stays behind that stop.
void sortByLocation(Points &points)
{
    std::stable_sort(points.begin(), points.end(), [](const QMPhotoshopColorPoint &a, const QMPhotoshopColorPoint &b) {
        return a.location < b.location;
    });
}

// The colour at a location with one point left out (skip), as if it were not in the list.
qm::Color colorAt(double x, const Points &points, std::size_t skip)
{
    // The value points.size() marks an index not yet found, and passed as skip it leaves nothing
    // out. This lets simplify compare the list with and without a point without copying it.
    std::size_t first = points.size(), last = points.size(), previous = points.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == skip)
            continue;
        if (first == points.size())
            first = i;
        last = i;
        // The first point at or beyond x ends the search; one less than 0.001 below x counts as
        // reached. If no point came before it, x lies at or before the start and takes that
        // point's colour unmixed.
        if (points[i].location > x || std::abs(points[i].location - x) < 0.001) {
            if (previous == points.size())
                return points[i].color;
            // The midpoint lies on the straight line between the two points, so the colour
            // is their linear mix whatever the linearity.
            const QMPhotoshopColorPoint &q = points[previous], &r = points[i];
            // Two points at one location give a span of zero, which must not become a divisor; the
            // later point's colour is taken instead.
            const double span = r.location - q.location;
            return span > 0 ? qm::interpolatedColorForColor1(q.color, r.color, (x - q.location) / span) : r.color;
        }
        previous = i;
    }
    // With no point left to look at, the answer is opaque black; past the last point, that point's
    // colour continues.
    if (first == points.size())
        return qm::Color::rgb(0, 0, 0, 1);
    return points[last].color;
}

// Stops in each span between two stops of a gradient blended in linear light.
constexpr int kLinearLightSteps = 8;

// The colour with each component mapped, alpha kept.
qm::Color mapped(qm::Color color, double (*map)(double))
{
    color.red = map(color.red);
    color.green = map(color.green);
    color.blue = map(color.blue);
    return color;
}

// A stop's location and midpoint, from their integer items.
void placeStop(QMPhotoshopColorPoint &point, const QMPhotoshopDescriptor &stop)
{
    const auto location = qmPhotoshopItemOf(&stop, "Lctn");
    const auto midpoint = qmPhotoshopItemOf(&stop, "Mdpn");
    // Locations run from 0 to 4096 and midpoints are percentages, so 1024 and 25 both become 0.25.
    // A missing item gives 0, not the 0.5 that a fresh point starts with.
    point.location = location ? double(location->integerValue()) / 4096 : 0;
    point.linearity = midpoint ? double(midpoint->integerValue()) / 100 : 0;
}

// Removes points that change nothing, and points that are the plain middle of their
// neighbours (their place becomes the previous point's midpoint), until nothing goes.
void simplify(Points &points)
{
    // Removing a point gives its neighbours new neighbours, which can make a point that was kept
    // earlier removable, so passes repeat until one removes nothing. The loop ends because each
    // further pass needs a removal, and two points are always left.
    for (bool removed = true; removed;) {
        removed = false;
        std::size_t k = 0;
        while (points.size() >= 3 && k < points.size()) {
            const QMPhotoshopColorPoint &p = points[k];
            // The point is redundant when the list without it gives the same colour at its
            // location. This also drops an end point whose neighbour has the same colour. After an
            // erase k stays put, because the next point has moved into that index.
            if (QMPhotoshopGradientDescription::isEqualColor(colorAt(p.location, points, k),
                                                             colorAt(p.location, points, points.size()))) {
                points.erase(points.begin() + std::ptrdiff_t(k));
                removed = true;
                continue;
            }
            if (k > 0 && k + 1 < points.size()) {
                QMPhotoshopColorPoint &previous = points[k - 1];
                const QMPhotoshopColorPoint &next = points[k + 1];
                const double span = next.location - previous.location;
                // Only a previous point still at the default linearity may take a midpoint;
                // otherwise one folded into it earlier would be overwritten.
                if (std::abs(previous.linearity - 0.5) < 0.001 && span > 0 &&
                    QMPhotoshopGradientDescription::isEqualColor(
                        qm::interpolatedColorForColor1(previous.color, next.color, 0.5), p.color)) {
                    // Black at 0, middle grey at 0.3 and white at 1 become two points, the first
                    // with linearity 0.3. The value must be stored before the erase, which shifts
                    // the elements that p and next refer to.
                    previous.linearity = (p.location - previous.location) / span;
                    points.erase(points.begin() + std::ptrdiff_t(k));
                    removed = true;
                    continue;
                }
            }
            ++k;
        }
    }
}

} // namespace

bool QMPhotoshopGradientDescription::isEqualColor(const qm::Color &a, const qm::Color &b)
{
    // The tolerance is finer than one step of an 8-bit component, about 0.0039, so colours that
    // differ by a single such step stay distinct.
    return std::abs(a.red - b.red) < 0.001 && std::abs(a.green - b.green) < 0.001 &&
           std::abs(a.blue - b.blue) < 0.001 && std::abs(a.alpha - b.alpha) < 0.001;
}

QMPhotoshopColorPoint QMPhotoshopGradientDescription::pointByInterpolatingPoint1(const QMPhotoshopColorPoint &q,
                                                                                 const QMPhotoshopColorPoint &r,
                                                                                 double linearity)
{
    QMPhotoshopColorPoint point;
    point.location = q.location + linearity * (r.location - q.location);
    point.color = qm::interpolatedColorForColor1(q.color, r.color, linearity);
    return point;
}

qm::Color QMPhotoshopGradientDescription::colorAtLocation(double location, const Points &points)
{
    return colorAt(location, points, points.size());
}

QMPhotoshopGradientDescription::Points QMPhotoshopGradientDescription::pointsByAddingLinearitiesAsPointsFor(
    const Points &points)
{
    Points result = points;
    // Stops at 0.2 and 0.6, the second with linearity 0.25, gain a point at 0.3 with the
    // half-and-half colour. The midpoint is then a point itself, so the stop's linearity goes back
    // to 0.5. Reading from points while appending to result keeps the walk to the original
    // segments.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QMPhotoshopColorPoint &previous = points[i - 1], &point = points[i];
        result[i].linearity = 0.5;
        QMPhotoshopColorPoint midpoint = pointByInterpolatingPoint1(previous, point, point.linearity);
        midpoint.color = qm::interpolatedColorForColor1(previous.color, point.color, 0.5);
        result.push_back(midpoint);
    }
    sortByLocation(result);
    return result;
}

qm::Point QMPhotoshopGradientDescription::edgePoint(const qm::Rect &box, double angle)
{
    const double bx = box.origin.x, by = box.origin.y, bw = box.size.width, bh = box.size.height;
    const qm::Point c(bx + bw / 2, by + bh / 2);
    // Angles are brought into one turn, so -90 becomes 270; an infinite or undefined angle counts
    // as 0. The two vertical directions are answered separately because the tangent has no usable
    // value there.
    const double a = std::isfinite(angle) ? angle - 360 * std::floor(angle / 360) : 0;
    if (std::abs(a - 90) < 0.001)
        return qm::Point(c.x, by + bh);
    if (std::abs(a - 270) < 0.001)
        return qm::Point(c.x, by);
    const double t = std::tan(a * M_PI / 180);
    const double yEdge = a < 180 && std::abs(a - 180) >= 0.001 ? by + bh : by;
    if (t != 0) {
        // The ray is first met with the top or bottom edge, and with a side if that falls outside
        // the box. In a box 100 by 50 centred on the origin, 45 degrees leaves at (25, 25); 10
        // degrees would reach the top at x = 142, so it leaves through the right side at (50,
        // 8.8).
        const double x = c.x + (yEdge - c.y) / t;
        if (bx <= x && x <= bx + bw)
            return qm::Point(x, yEdge);
    }
    const double xEdge = a < 90 || a > 270 ? bx + bw : bx;
    return qm::Point(xEdge, c.y + t * (xEdge - c.x));
}

std::optional<QMPhotoshopGradientDescription> QMPhotoshopGradientDescription::parse(
    const QMPhotoshopDescriptor &descriptor, qm::Size shape, qm::Size document, double left, double bottom)
{
    const auto gradient = qmPhotoshopDescriptorOf(&descriptor, "Grad");
    const auto colorStops = qmPhotoshopItemOf(gradient.get(), "Clrs");
    const std::vector<std::shared_ptr<QMPhotoshopItem>> colorList =
        colorStops ? colorStops->listValue() : std::vector<std::shared_ptr<QMPhotoshopItem>>();
    Points colors;
    for (const auto &entry : colorList) {
        // The walks below take time growing with the square of the stops: beyond any gradient
        // an editor makes, they are left out.
        if (colors.size() == kMaxStops)
            break;
        const auto stop = entry ? entry->descriptorValue() : nullptr;
        if (!stop)
            continue;
        QMPhotoshopColorPoint point = mutableColorPoint();
        const auto color = qmPhotoshopDescriptorOf(stop.get(), "Clr ");
        // A stop whose colour cannot be had keeps its place in the list, with the default opaque
        // black.
        if (const std::optional<qm::Color> value = color ? color->color() : std::nullopt)
            point.color = *value;
        placeStop(point, *stop);
        colors.push_back(point);
    }
    if (colors.empty())
        return std::nullopt;
    const auto transparencyStops = qmPhotoshopItemOf(gradient.get(), "Trns");
    Points transparencies;
    for (const auto &entry : transparencyStops ? transparencyStops->listValue()
                                               : std::vector<std::shared_ptr<QMPhotoshopItem>>()) {
        if (transparencies.size() == kMaxStops)
            break;
        const auto stop = entry ? entry->descriptorValue() : nullptr;
        if (!stop)
            continue;
        QMPhotoshopColorPoint point = mutableColorPoint();
        const auto opacity = qmPhotoshopItemOf(stop.get(), "Opct");
        point.color.alpha = opacity ? opacity->unitFloatValue() / 100 : 0;
        placeStop(point, *stop);
        transparencies.push_back(point);
    }
    // Stops come in the file's order; the walks below need them by location.
    sortByLocation(colors);
    sortByLocation(transparencies);
    // Linear-light documents blend their stops in linear light: stops in between make the
    // encoded gradient follow that blend.
    const bool linear = descriptor.isLinearLight();
    // Conversion comes before the midpoints are made, so that their half mixes are also computed
    // in linear light.
    if (linear)
        for (QMPhotoshopColorPoint &point : colors)
            point.color = mapped(point.color, QMPhotoshopChannel::linearFromEncoded);
    colors = pointsByAddingLinearitiesAsPointsFor(colors);
    transparencies = pointsByAddingLinearitiesAsPointsFor(transparencies);
    if (linear) {
        Points blended = colors;
        // Within the bound on stops the walks below take.
        const bool subdivides = colors.size() * kLinearLightSteps <= kMaxStops;
        // New points go into a separate list because colours are still being looked up in the old
        // one. Each span gains seven points at its eighths. With 63 stops there are 125 points
        // including midpoints, and 125 times 8 is exactly the limit; 64 stops make 127 and are not
        // subdivided.
        for (std::size_t i = 1; subdivides && i < colors.size(); ++i)
            for (int k = 1; k < kLinearLightSteps; ++k) {
                QMPhotoshopColorPoint point = colors[i - 1];
                point.location += (colors[i].location - point.location) * k / kLinearLightSteps;
                point.color = colorAtLocation(point.location, colors);
                blended.push_back(point);
            }
        sortByLocation(blended);
        for (QMPhotoshopColorPoint &point : blended)
            point.color = mapped(point.color, QMPhotoshopChannel::encodedFromLinear);
        colors = blended;
    }

    QMPhotoshopGradientDescription d;
    const double w = shape.width, h = shape.height, W = document.width, H = document.height;
    const auto alignItem = qmPhotoshopItemOf(&descriptor, "Algn");
    const bool aligned = !alignItem || alignItem->booleanValue();
    const auto angleItem = qmPhotoshopItemOf(&descriptor, "Angl");
    const double angle = angleItem ? angleItem->unitFloatValue() : 0;
    const auto scaleItem = qmPhotoshopItemOf(&descriptor, "Scl ");
    const double s = (scaleItem ? scaleItem->unitFloatValue() : 100) / 100;
    const auto styleItem = qmPhotoshopItemOf(&descriptor, "Type");
    const QString style = styleItem ? styleItem->enumValue() : QString();
    // Not aligned: the document, expressed around the shape's centre.
    const qm::Rect documentBox(-w / 2 - left, bottom - H - h / 2, W, H);
    if (style == QLatin1String("Lnr ") || style == QLatin1String("Rflc")) {
        // For a shape of 100 by 50 with left 20 and bottom 200 in a document of 400 by 300, the
        // document box starts at (-70, -125): its lower edge lies 100 below the shape's, whose own
        // is at -25.
        const qm::Rect box = aligned ? qm::Rect(-w / 2, -h / 2, w, h) : documentBox;
        const qm::Point c = box.center(), e = edgePoint(box, angle);
        // The start mirrors the end through the centre, and the scale moves both: an aligned shape
        // 100 wide at angle 0 runs from -50 to 50, and at 50 % from -25 to 25.
        d.startCenter = qm::Point(c.x - s * (e.x - c.x), c.y - s * (e.y - c.y));
        d.endCenter = qm::Point(c.x + s * (e.x - c.x), c.y + s * (e.y - c.y));
        d.type = 2;
        d.angle = angle;
    } else if (style == QLatin1String("Rdl ") || style == QLatin1String("Dmnd") || style == QLatin1String("Angl")) {
        // Not aligned, the centre is the document's, in the shape's frame like every centre.
        const qm::Rect box = aligned ? qm::Rect(0, 0, w, h) : documentBox;
        const qm::Point c = box.center(), e = edgePoint(box, angle);
        d.startCenter = d.endCenter = aligned ? qm::Point() : c;
        // Only the distance from centre to edge matters here, so the aligned box may start at zero
        // although the centre is stored as the origin.
        d.endRadius = s * std::hypot(e.x - c.x, e.y - c.y);
        d.type = 1;
    }
    if (const auto offset = qmPhotoshopDescriptorOf(&descriptor, "Ofst")) {
        const auto horizontal = qmPhotoshopItemOf(offset.get(), "Hrzn");
        const auto vertical = qmPhotoshopItemOf(offset.get(), "Vrtc");
        const double dx = (horizontal ? horizontal->unitFloatValue() : 0) * (aligned ? w : W) / 100;
        // Offsets are percentages of the box the gradient is aligned to. The vertical one is
        // negated because the geometry has y pointing up.
        const double dy = -(vertical ? vertical->unitFloatValue() : 0) * (aligned ? h : H) / 100;
        d.startCenter = qm::Point(d.startCenter.x + dx, d.startCenter.y + dy);
        d.endCenter = qm::Point(d.endCenter.x + dx, d.endCenter.y + dy);
    }

    // Colour from the colour stops, alpha from the transparency stops (opaque without any),
    // at every location of either list; equal locations take the colour stop first.
    Points &points = d.points;
    // Each turn consumes one entry of one list, so the result comes out sorted. Both lists already
    // hold their midpoints as points, which is why the merged points can all start with linearity
    // 0.5.
    for (std::size_t t = 0, k = 0; t < transparencies.size() || k < colors.size();) {
        const double location = k >= colors.size() ||
                                        (t < transparencies.size() && transparencies[t].location < colors[k].location)
                                    ? transparencies[t++].location
                                    : colors[k++].location;
        QMPhotoshopColorPoint point = mutableColorPoint();
        point.location = location;
        point.color = colorAtLocation(location, colors);
        point.color.alpha = transparencies.empty() ? 1 : colorAtLocation(location, transparencies).alpha;
        points.push_back(point);
    }
    const auto reverse = qmPhotoshopItemOf(&descriptor, "Rvrs");
    // Reversal must come before reflection, since a mirrored list would look the same reversed. No
    // linearity needs flipping, as none has been folded in yet.
    if (reverse && reverse->booleanValue()) {
        for (QMPhotoshopColorPoint &point : points)
            point.location = 1 - point.location;
        sortByLocation(points);
    }
    if (style == QLatin1String("Rflc")) {
        Points reflected;
        for (const QMPhotoshopColorPoint &point : points) {
            // The gradient line spans both halves, so every point appears on each side of its
            // middle: 0.4 goes to 0.3 and 0.7, and 0 lands on 0.5 twice.
            QMPhotoshopColorPoint before = point, after = point;
            before.location = 0.5 - point.location / 2;
            after.location = 0.5 + point.location / 2;
            reflected.push_back(before);
            reflected.push_back(after);
        }
        points = reflected;
        sortByLocation(points);
    }
    simplify(points);
    const auto name = qmPhotoshopItemOf(gradient.get(), "Nm  ");
    d.gradientName = name ? name->textValue() : QString(QLatin1String(""));
    return d;
}

qm::Gradient QMPhotoshopGradientDescription::drawingGradient() const
{
    qm::Gradient gradient;
    if (points.size() < 2)
        return gradient;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QMPhotoshopColorPoint &p = points[i], &next = points[i + 1];
        gradient.colors.push_back(p.color.convertedTo(qm::ColorSpace::GenericRGB));
        gradient.locations.push_back(p.location);
        // A folded midpoint becomes a stop again: linearity 0.3 between points at 0 and 1 adds the
        // half mix at 0.3. The last point starts no segment and is therefore added after the loop.
        if (std::abs(p.linearity - 0.5) >= 0.001) {
            gradient.colors.push_back(
                qm::interpolatedColorForColor1(p.color, next.color, 0.5).convertedTo(qm::ColorSpace::GenericRGB));
            gradient.locations.push_back(p.location + p.linearity * (next.location - p.location));
        }
    }
    gradient.colors.push_back(points.back().color.convertedTo(qm::ColorSpace::GenericRGB));
    gradient.locations.push_back(points.back().location);
    return gradient;
}
