#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/Size.h"

class QMPhotoshopDescriptor;

// One stop of a gradient being converted. Linearity is where the two colours of a segment
// mix half and half, as a fraction of it: on the file's own stops it belongs to the segment
// that ends at the stop, on every point made from them to the segment that starts there.
struct QMPhotoshopColorPoint {
    qm::Color color = qm::Color::rgb(0, 0, 0, 1);
    double location = 0;
    double linearity = 0.5;
};

// A Photoshop gradient ("GdFl", "GrFl") in the model's terms: the fill geometry of a path
// graphic, centred on its shape, and colour points sorted by location with one midpoint per
// segment.
struct QMPhotoshopGradientDescription {
    using Points = std::vector<QMPhotoshopColorPoint>;

    qm::Point startCenter, endCenter;
    int type = 0; // 0 along the angle, 1 radial, 2 between the centres
    double angle = 0;
    double startRadius = 0, endRadius = 0;
    Points points;
    QString gradientName;

    // The description of a gradient descriptor for a shape of the given size, inside a document
    // of the given size, whose layer rectangle has this left and bottom (document pixels, y
    // down). None when the descriptor has no colour stop: such a gradient has no colour.
    // Colour and transparency stops read of a gradient, each list; later ones are left out.
    static constexpr std::size_t kMaxStops = 1000;
    static std::optional<QMPhotoshopGradientDescription> parse(const QMPhotoshopDescriptor &descriptor, qm::Size shape,
                                                               qm::Size document, double left, double bottom);

    // The drawing stops: each point, and a 50 % mix for every moved midpoint. Empty for fewer
    // than two points.
    qm::Gradient drawingGradient() const;

    static QMPhotoshopColorPoint mutableColorPoint() { return {}; }
    // The points with each midpoint made a point of its own, sorted.
    static Points pointsByAddingLinearitiesAsPointsFor(const Points &points);
    // The colour of sorted points at a location: the linear mix of the two points around it.
    static qm::Color colorAtLocation(double location, const Points &points);
    static QMPhotoshopColorPoint pointByInterpolatingPoint1(const QMPhotoshopColorPoint &point1,
                                                            const QMPhotoshopColorPoint &point2, double linearity);
    static bool isEqualColor(const qm::Color &color1, const qm::Color &color2);
    // Where a ray from the box's centre at the angle (degrees, y up) leaves the box.
    static qm::Point edgePoint(const qm::Rect &box, double angle);
};
