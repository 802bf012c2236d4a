/*
 * Turns paths, ovals, rectangles, images and text into graphics for m_currentCanvas.
 * createGraphicFromPath tries the detectors, which share graphicForShape and
 * positionRecognisedGraphic, and falls back to a bezier. The creating methods return the graphic
 * without adding it to the canvas, and give null when there is no current canvas. Positions start
 * out in the source's coordinates; flipGraphicIfNeeded converts them for a source with its origin
 * at the top or for a flipped canvas, and positionRecognisedGraphic prepares rotated shapes for
 * that step.
 */
#include <cmath>

#include "document/QMCanvas.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "import/QMImporter.h"
#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYEllipse.h"
#include "import/shapes/PYPolybezier.h"
#include "import/shapes/PYPolygon.h"
#include "import/shapes/PYRectangle.h"
#include "import/shapes/PYRoundrect.h"
#include "import/shapes/PYStar.h"
#include "library/QMFont.h"
#include "library/QMImage.h"
#include "library/QMNullItem.h"
#include "platform/TextLayout.h"

namespace {

// Recognised values are kept on this grid (degrees for angles).
constexpr double kRecognitionStep = 0.05;

// Null when the polybezier is not such a shape. Otherwise the shape is rounded to the grid, so
// that a side measured as 10.03 is kept as 10.05.
template <class Shape>
std::shared_ptr<const Shape> recognised(const PYPolybezier *polybezier)
{
    const auto shape = Shape::createFromPolybezier(polybezier);
    return shape ? std::dynamic_pointer_cast<const Shape>(shape->roundedTo(kRecognitionStep)) : nullptr;
}

} // namespace

// Returns null without a current canvas, or when an unrecognised path has no bounds. The result
// has neither fill nor stroke colour, whichever way it was made; line width and dashes are taken
// from the path.
std::shared_ptr<QMGraphic> QMImporter::createGraphicFromPath(const qm::BezierPath &path)
{
    if (!m_currentCanvas)
        return nullptr;
    // No one sees the graphic before it is complete: it reports once, not per property.
    const QMGraphic::BuildScope build;
    const auto polybezier = PYPolybezier::polybezierFromNSBezierPath(path);
    std::shared_ptr<QMGraphic> graphic;
    if (polybezier) {
        // The first detector that answers wins, so the order decides for an outline that fits
        // several shapes.
        for (auto detect : {&QMImporter::detectRectangleFromPolybezier, &QMImporter::detectOvalFromPolybezier,
                            &QMImporter::detectRoundedRectangleFromPolybezier, &QMImporter::detectPolygonFromPolybezier,
                            &QMImporter::detectStarFromPolybezier})
            if ((graphic = (this->*detect)(polybezier.get())))
                break;
    }
    // Dashes run from where the outline starts: a recognised shape whose own outline starts
    // elsewhere or runs the other way would move them, so such a path stays a bezier.
    if (graphic && !path.dashPattern().empty() && !outlineStartsAsPathDoes(*static_cast<QMPathGraphic *>(graphic.get()), path))
        graphic = nullptr;
    QMPathGraphic *pathGraphic = nullptr;
    if (graphic) {
        pathGraphic = static_cast<QMPathGraphic *>(graphic.get());
        pathGraphic->setStrokeWidth(path.lineWidth());
    } else {
        // The bezier's frame is the box of its control points: placed by that box, its frame
        // starts at the anchor, as flipGraphicIfNeeded expects.
        const qm::Rect bounds = path.controlPointBounds();
        if (bounds.isNull())
            return nullptr;
        // With a control point box starting at (30, 40), the outline is shifted by (-30, -40) and
        // the anchor set to (30, 40), so the bezier lies where the path did while its own x and y
        // are 0.
        const qm::BezierPath moved = path.transformed(qm::AffineTransform::translation(-bounds.minX(), -bounds.minY()));
        // The outline starts at the anchor whatever the canvas (a new bezier's default anchor is
        // the canvas's origin, which a flipped canvas has at its top): set in shape space, it is
        // moved once, not there and back.
        auto bezier = QMBezier::bezierWithShapeSpacePath(moved, m_currentCanvas.get());
        if (!bezier)
            return nullptr;
        bezier->setX(0);
        bezier->setY(0);
        bezier->setAnchor(bounds.origin);
        // The winding rule and line cap came with the outline.
        bezier->setLineJoinStyle(std::int64_t(path.lineJoin()));
        bezier->setStrokeWidth(path.lineWidth());
        bezier->setMiterLimit(path.miterLimit());
        pathGraphic = bezier.get();
        graphic = bezier;
    }
    pathGraphic->setFill(QMNullItem::nullItem());
    pathGraphic->setStrokeColor(QMNullItem::nullItem());
    const std::vector<double> &dash = path.dashPattern();
    // Only the first two entries of the pattern are used: {6, 2, 1, 2} gives dash 6 and gap 2. A
    // single entry serves as both, so {4} gives 4 and 4.
    if (!dash.empty()) {
        pathGraphic->setHasStrokePattern(true);
        pathGraphic->setStrokePatternDash(dash[0]);
        pathGraphic->setStrokePatternGap(dash.size() > 1 ? dash[1] : dash[0]);
        pathGraphic->setStrokePatternPhase(path.dashPhase());
    }
    return graphic;
}

// Compares the first points, to within 0.25 on each axis, and then the directions of the first
// steps by their dot product: (10, 0) and (5, 1) give 50 and agree, while (10, 0) and (-10, 0)
// give -100 and do not. A first step of zero length counts as no match.
bool QMImporter::outlineStartsAsPathDoes(const QMPathGraphic &graphic, const qm::BezierPath &path)
{
    const qm::BezierPath outline = graphic.bezierPathForConversion();
    if (outline.elementCount() < 2 || path.elementCount() < 2)
        return false;
    const qm::Point start = path.element(0).endPoint(), next = path.element(1).points[0];
    const qm::Point ownStart = outline.element(0).endPoint(), ownNext = outline.element(1).points[0];
    constexpr double kNear = 0.25;
    if (std::abs(start.x - ownStart.x) > kNear || std::abs(start.y - ownStart.y) > kNear)
        return false;
    const qm::Point way = next - start, ownWay = ownNext - ownStart;
    return way.x * ownWay.x + way.y * ownWay.y > 0;
}

// Without rotation the anchor is the frame's corner and x and y are 0. With rotation, x and y are
// minus half the size, so the frame is centred on the anchor. The corrections after that offset
// what flipGraphicIfNeeded later does to the anchor and y.
void QMImporter::positionRecognisedGraphic(QMRectangularGraphic &graphic, qm::Point center, qm::Size size,
                                           double rotation)
{
    graphic.setWidth(size.width);
    graphic.setHeight(size.height);
    graphic.setX(0);
    graphic.setY(0);
    if (rotation == 0) {
        graphic.setAnchor(qm::Point(center.x - size.width / 2, center.y - size.height / 2));
        return;
    }
    // The anchor is the pivot of the rotation: the centre.
    graphic.setRotation(QMRadiansToDegrees(rotation));
    graphic.setX(-size.width / 2);
    graphic.setY(-size.height / 2);
    qm::Point anchor = center;
    const bool flipped = m_currentCanvas && m_currentCanvas->isFlipped();
    // flipGraphicIfNeeded mirrors anchor plus height, which suits a corner but not a centre. For a
    // source 100 high, a centre at y 30 and a height of 10, the anchor becomes 20 here and 100 -
    // (20 + 10) = 70 there, the mirrored centre.
    if (hasOriginAtTop())
        anchor.y += flipped ? size.height : -size.height;
    // On a flipped canvas the later step adds the height to the anchor and takes it from y, so
    // both are shifted the opposite way beforehand.
    if (flipped) {
        graphic.setY(graphic.y() + size.height);
        anchor.y -= size.height;
    }
    graphic.setAnchor(anchor);
}

// The geometry function answers the graphic's size and sets what else the shape has.
template <class Graphic, class Shape, class Geometry>
std::shared_ptr<QMGraphic> QMImporter::graphicForShape(const PYPolybezier *polybezier, Geometry geometry)
{
    const auto shape = recognised<Shape>(polybezier);
    if (!shape || !m_currentCanvas)
        return nullptr;
    auto graphic = QMGraphic::makeWithCanvas<Graphic>(m_currentCanvas.get());
    const qm::Size size = geometry(*shape, *graphic);
    positionRecognisedGraphic(*graphic, shape->center(), size, shape->rotation());
    return graphic;
}

std::shared_ptr<QMGraphic> QMImporter::detectRectangleFromPolybezier(const PYPolybezier *polybezier)
{
    return graphicForShape<QMRectangle, PYRectangle>(
        polybezier, [](const PYRectangle &shape, QMRectangle &) { return shape.size(); });
}

std::shared_ptr<QMGraphic> QMImporter::detectOvalFromPolybezier(const PYPolybezier *polybezier)
{
    return graphicForShape<QMOval, PYEllipse>(polybezier, [](const PYEllipse &shape, QMOval &) {
        return qm::Size(2 * shape.radius().width, 2 * shape.radius().height);
    });
}

std::shared_ptr<QMGraphic> QMImporter::detectRoundedRectangleFromPolybezier(const PYPolybezier *polybezier)
{
    return graphicForShape<QMRectangle, PYRoundrect>(polybezier, [](const PYRoundrect &shape, QMRectangle &rectangle) {
        rectangle.setCornerRadius(shape.cornerRadius());
        return shape.size();
    });
}

std::shared_ptr<QMGraphic> QMImporter::detectPolygonFromPolybezier(const PYPolybezier *polybezier)
{
    return graphicForShape<QMPolygon, PYPolygon>(polybezier, [](const PYPolygon &shape, QMPolygon &polygon) {
        polygon.setNumberOfSides(int(shape.sides()));
        // The frame is a square of twice the radius, whatever the number of sides: radius 10 gives
        // 20 by 20.
        return qm::Size(2 * shape.radius(), 2 * shape.radius());
    });
}

std::shared_ptr<QMGraphic> QMImporter::detectStarFromPolybezier(const PYPolybezier *polybezier)
{
    return graphicForShape<QMStar, PYStar>(polybezier, [](const PYStar &shape, QMStar &star) {
        // The inner radius is stored as a percentage of the outer one: 4 and 10 give 40. The frame
        // follows from the outer radius alone.
        star.setInnerRadiusPercentage(shape.innerRadius() / shape.outerRadius() * 100);
        star.setNumberOfSides(int(shape.vertices()));
        return qm::Size(2 * shape.outerRadius(), 2 * shape.outerRadius());
    });
}

std::shared_ptr<QMOval> QMImporter::createOvalInRect(const qm::Rect &rect)
{
    if (!m_currentCanvas)
        return nullptr;
    const QMGraphic::BuildScope build;
    auto oval = QMOval::ovalWithCanvas(m_currentCanvas.get());
    oval->setX(0);
    oval->setY(0);
    oval->setWidth(rect.size.width);
    oval->setHeight(rect.size.height);
    oval->setAnchor(rect.origin);
    return oval;
}

std::shared_ptr<QMRectangle> QMImporter::createRectangleWithBounds(const qm::Rect &bounds, double cornerRadius)
{
    if (!m_currentCanvas)
        return nullptr;
    const QMGraphic::BuildScope build;
    auto rectangle = QMRectangle::rectangleWithCanvas(m_currentCanvas.get());
    rectangle->setCornerRadius(cornerRadius);
    rectangle->setX(0);
    rectangle->setY(0);
    rectangle->setWidth(bounds.size.width);
    rectangle->setHeight(bounds.size.height);
    rectangle->setAnchor(bounds.origin);
    rectangle->setStrokeColor(QMNullItem::nullItem());
    rectangle->setFill(QMNullItem::nullItem());
    return rectangle;
}

// A missing or null image gives a rectangle of size zero; a missing one also gets the null item as
// its fill.
std::shared_ptr<QMRectangle> QMImporter::createImageRectangleWithImage(const std::shared_ptr<QMImage> &image)
{
    const QMGraphic::BuildScope build;
    const qm::Size size = image && !image->isNull() ? image->size() : qm::Size();
    auto rectangle = createRectangleWithBounds(qm::Rect(qm::Point(), size), 0);
    if (!rectangle)
        return nullptr;
    rectangle->setName(availableName(QStringLiteral("Picture"), true, QString()));
    rectangle->setFill(image ? QMLibraryItemPtr(image) : QMLibraryItemPtr(QMNullItem::nullItem()));
    rectangle->setFillPatternType(0);
    return rectangle;
}

std::shared_ptr<QMRectangle> QMImporter::createTextRectangleWithString(const QString &text, const qm::Font &font)
{
    const QMGraphic::BuildScope build;
    const qm::Size textSize = sizeOfText(text, font);
    // The rectangle starts at the first baseline minus the line height: a baseline 12 below the
    // top of the first line and a line height of 14 give y -2.
    auto rectangle = createRectangleWithBounds(
        qm::Rect(0, firstBaselineOfText(text, font) - lineHeightOfFont(font), textSize.width, textSize.height), 0);
    if (!rectangle)
        return nullptr;
    rectangle->setName(availableName(QStringLiteral("Label"), true, QString()));
    rectangle->setVerticalAlignment(1);
    rectangle->setHorizontalAlignment(2);
    rectangle->setText(text);
    rectangle->setFont(fontForNSFont(font));
    rectangle->setFontSize(font.pointSize());
    return rectangle;
}

// Splits the transform into translation, rotation and scale and combines each with what the
// graphic has: a scale of 1.5 already there and one of 2 give 3. The anchor is moved by the
// translation alone, and width and height stay as they are.
void QMImporter::transformGraphic(QMGraphic &graphic, const qm::AffineTransform &transform)
{
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    if (!rectangular)
        return;
    const qm::Point translation = QMTransformTranslation(transform);
    const qm::Size scale = QMTransformScale(transform);
    rectangular->setAnchor(qm::Point(rectangular->anchorX() + translation.x, rectangular->anchorY() + translation.y));
    rectangular->setRotation(rectangular->rotation() + QMRadiansToDegrees(QMTransformRotation(transform)));
    rectangular->setScaleX(rectangular->scaleX() * scale.width);
    rectangular->setScaleY(rectangular->scaleY() * scale.height);
}

// Needs one call per graphic, since each call converts again. Take a source 100 high and an
// unscaled graphic with anchor 20, y 0 and height 30. An origin at the top gives the anchor 100 -
// (20 + 30) = 50. A flipped canvas then makes it 50 - 100 + 30 = -20 and y -30, so the frame spans
// -50 to -20.
void QMImporter::flipGraphicIfNeeded(QMGraphic &graphic)
{
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    if (!rectangular)
        return;
    const double sourceHeight = size().height;
    if (hasOriginAtTop())
        rectangular->setAnchorY(sourceHeight - (rectangular->anchorY() + rectangular->height()));
    if (m_currentCanvas && m_currentCanvas->isFlipped()) {
        // The outline moves down by its height in shape space; the anchor follows it by the
        // scaled height, so that scaled graphics (pictures) keep their place.
        rectangular->setAnchorY(rectangular->anchorY() - sourceHeight + rectangular->scaleY() * rectangular->height());
        rectangular->setY(rectangular->y() - rectangular->height());
    }
}

// Starts from the graphic's canvas-to-shape transform and shifts by the frame's position and half
// its size. For a source with its origin at the top, a vertical mirror using the source height is
// chained on. The steps do not commute, so their order matters.
qm::AffineTransform QMImporter::gradientTransformForGraphic(const QMGraphic &graphic)
{
    const QMRectangularGraphic *rectangular = const_cast<QMGraphic &>(graphic).asRectangularGraphic();
    if (!rectangular)
        return {};
    qm::AffineTransform transform = rectangular->shapeFromCanvasTransform()
                                        .translated(-rectangular->x(), -rectangular->y())
                                        .translated(-rectangular->width() / 2, -rectangular->height() / 2);
    if (hasOriginAtTop()) {
        const double sourceHeight = size().height;
        if (m_currentCanvas && m_currentCanvas->isFlipped())
            transform = transform.translated(0, -sourceHeight);
        transform = transform.scaled(1, -1).translated(0, -sourceHeight);
    }
    return transform;
}

// Distance from the top of the first line to its baseline; the line's own origin is taken off, so
// an offset inside the layout does not count. Empty text gives 0.
double QMImporter::firstBaselineOfText(const QString &text, const qm::Font &font)
{
    if (text.isEmpty())
        return 0;
    const qm::TextLayout layout(qm::AttributedString(text, qm::TextAttributes{font}));
    if (layout.lineFragments().empty())
        return 0;
    const qm::LineFragment &first = layout.lineFragments().front();
    return first.baseline - first.rect.origin.y;
}

qm::Size QMImporter::sizeOfText(const QString &text, const qm::Font &font)
{
    if (text.isEmpty())
        return {};
    const qm::TextLayout layout(qm::AttributedString(text, qm::TextAttributes{font}));
    return layout.usedRect().size;
}

// The descender counts as negative, so subtracting it adds the part below the baseline: 11 and -3
// give 14.
double QMImporter::lineHeightOfFont(const qm::Font &font)
{
    const qm::FontMetrics metrics = font.metrics();
    return metrics.ascender - metrics.descender;
}
