/*
 * Draws six small pictures of stroke corners and stroke ends and shares them through the
 * named-image registry. A request turns its choice into a name and looks that up; on a miss it
 * draws into a new bitmap and registers the result. Drawing goes from back to front: the shaded
 * band first, then the centre line and its points. The band's outline comes from one switch and
 * the line and points from another, so their coordinates have to be changed together.
 */
#include "artwork/QMLineCapJoinIcons.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMNamedImages.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using qm::BezierPath;
using qm::Point;

namespace {

// Raised by icon() only, after it has drawn into a bitmap; calling draw() directly leaves it
// unchanged.
int capJoinIconsDrawn = 0;

// The band of the thick stroke, from the icon's lower-left corner, y up.
BezierPath capJoinBand(QMLineCapJoinIcons::Icon icon)
{
    switch (icon) {
    case QMLineCapJoinIcons::JoinMiter:
        return QMArtworkDrawing::polygon({{0, 11}, {0, 0}, {24, 0}, {24, 11}, {15, 11}, {15, 8}, {9, 8}, {9, 11}});
    case QMLineCapJoinIcons::JoinBevel:
        return QMArtworkDrawing::polygon(
            {{24, 6.5}, {24, 11}, {15, 11}, {15, 8}, {9, 8}, {9, 11}, {0, 11}, {0, 6.5}, {6.5, 0}, {17.5, 0}});
    case QMLineCapJoinIcons::JoinRound: {
        BezierPath path;
        path.moveTo({22.38, 1});
        path.curveTo({23.99, 5.5}, {24.2, 2.76}, {23.99, 5.5});
        for (Point p : {Point(23.99, 11), Point(14.99, 11), Point(14.99, 8), Point(9, 8), Point(9, 11), Point(0, 11),
                        Point(0, 5.5)})
            path.lineTo(p);
        path.curveTo({1.31, 1.26}, {0, 5.5}, {-0.21, 2.76});
        path.curveTo({5.5, 0}, {2.85, -0.26}, {5.5, 0});
        path.lineTo({18.49, 0});
        path.curveTo({22.68, 1.26}, {18.49, 0}, {21.14, -0.26});
        path.lineTo({22.38, 1});
        path.closePath();
        return path;
    }
    // Both caps share one band from x 1 to 23; the points tell them apart. Square has them centred
    // at 5.5 and 18.5, so the band runs 4.5 past each, while butt has them at 1.5 and 22.5, close
    // to the ends.
    case QMLineCapJoinIcons::CapSquare:
    case QMLineCapJoinIcons::CapButt:
        return BezierPath::rect({1, 0, 22, 11});
    case QMLineCapJoinIcons::CapRound:
        // The radius is half the height of 11, which makes each end a half circle centred on its
        // point, at x 5.5 and 18.5.
        return BezierPath::roundedRect({0, 0, 24, 11}, 5.5, 5.5);
    }
    return {};
}

void capJoinSegment(qm::DrawingContext &context, Point from, Point to)
{
    context.setLineWidth(1);
    context.strokePath(QMArtworkDrawing::line(from, to));
}

void capJoinMarker(qm::DrawingContext &context, Point origin)
{
    // The origin is the lower-left corner, so the centre lies 1 further each way: {3.5, 3.5} puts
    // it on the corner at {4.5, 4.5}. With the stroke the disc is 3 across.
    const BezierPath marker = BezierPath::roundedRect({origin.x, origin.y, 2, 2}, 1, 1);
    context.fillPath(marker);
    context.setLineWidth(1);
    context.strokePath(marker);
}

} // namespace

QString QMLineCapJoinIcons::name(Icon icon)
{
    switch (icon) {
    case JoinMiter:
        return QStringLiteral("joinMiter");
    case JoinBevel:
        return QStringLiteral("joinBevel");
    case JoinRound:
        return QStringLiteral("joinRound");
    case CapSquare:
        return QStringLiteral("capSquare");
    case CapButt:
        return QStringLiteral("capButt");
    case CapRound:
        return QStringLiteral("capRound");
    }
    return {};
}

void QMLineCapJoinIcons::draw(qm::DrawingContext &context, Icon icon)
{
    context.saveGState();
    // Set before the layer opens, so the finished picture casts one shadow instead of each fill
    // and stroke casting its own.
    QMArtworkDrawing::setShadow(context, QMStyle::segmentedIconShadow());
    context.beginTransparencyLayer();

    const BezierPath band = capJoinBand(icon);
    QMArtworkDrawing::fillWithGradient(context, band, QMStyle::segmentIconOffGradient(), 90);
    QMArtworkDrawing::drawInnerShadow(context, band, QMStyle::segmentedIconShadowInnerOff());

    context.setFillColor(qm::Color::rgb(0, 0, 0));
    context.setStrokeColor(QMStyle::pointOffColor());
    switch (icon) {
    case JoinMiter:
    case JoinBevel:
    case JoinRound:
        capJoinSegment(context, {4.5, 4.5}, {19.5, 4.5});
        capJoinSegment(context, {4.5, 11}, {4.5, 4.5});
        capJoinSegment(context, {19.5, 4.5}, {19.5, 11});
        capJoinMarker(context, {3.5, 3.5});
        capJoinMarker(context, {18.5, 3.5});
        break;
    case CapSquare:
    case CapRound:
        capJoinMarker(context, {4.5, 4.5});
        // The line spans just the gap between the stroked points, whose outer edges are at 7 and
        // 17.
        capJoinSegment(context, {7, 5.5}, {17, 5.5});
        capJoinMarker(context, {17.5, 4.5});
        break;
    case CapButt:
        capJoinSegment(context, {2, 5.5}, {21, 5.5});
        capJoinMarker(context, {0.5, 4.5});
        capJoinMarker(context, {21.5, 4.5});
        break;
    }
    context.endTransparencyLayer();
    context.restoreGState();
}

const qm::Image &QMLineCapJoinIcons::icon(Icon icon)
{
    const QString iconName = name(icon);
    if (const qm::Image *registered = QMNamedImages::imageNamed(iconName))
        return *registered;
    auto context = qm::DrawingContext::makeBitmapForSize(kSize, kScale);
    qm::Image image;
    if (context) {
        draw(*context, icon);
        ++capJoinIconsDrawn;
        image = context->makeImage().withScale(kScale);
    }
    // An empty image is registered when no bitmap context could be made.
    return QMNamedImages::registerImage(iconName, image);
}

int QMLineCapJoinIcons::timesDrawn()
{
    return capJoinIconsDrawn;
}
