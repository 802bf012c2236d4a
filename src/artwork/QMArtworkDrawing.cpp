/*
 * Provides the painting steps and layout arithmetic that interface pictures are built from, as
 * static functions whose one piece of shared state is a process-wide counter of text layouts.
 * Steps that need a clip or a shadow save the graphics state, set it, paint and restore; setShadow
 * alone leaves its shadow in force, so its callers bracket it themselves. Shadows pass through
 * deviceShadow before they reach the context. Text goes through a shared path: artworkLayout
 * measures it, the caller picks its top left corner, and drawArtworkLayout paints it upright in
 * either axis direction.
 */
#include "artwork/QMArtworkDrawing.h"

#include <atomic>
#include <cmath>

#include "foundation/BezierPathInnerShadow.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"

using namespace qm;

namespace {

// Raised by artworkLayout alone, once it has accepted a text. It is atomic so that drawing on
// several threads loses no count.
std::atomic<int> artworkTextLayouts{0};

// Bezier handle length of a quarter circle.
constexpr double kArtworkKappa = 0.5522847498;

} // namespace

Font QMArtworkDrawing::systemFont(double size)
{
    // The lookup may yield nothing; a default Font then stands in, so withSize has an object to
    // work on in either case.
    return Font::systemFont(QStringLiteral("systemFont")).value_or(Font()).withSize(size);
}

Font QMArtworkDrawing::boldSystemFont(double size)
{
    return Font::systemFont(QStringLiteral("boldSystemFont")).value_or(Font()).withSize(size);
}

Font QMArtworkDrawing::namedFont(const QString &postScriptName, double size)
{
    if (std::optional<Font> font = Font::withName(postScriptName, size))
        return *font;
    return systemFont(size);
}

std::pair<Point, Point> QMArtworkDrawing::anglePoints(const Rect &box, double angle)
{
    const double radians = angle * M_PI / 180;
    const double dx = std::cos(radians), dy = std::sin(radians);
    // Half the box's extent along the direction, so the end stops touch opposite corners.
    const double half = (std::fabs(dx) * box.width() + std::fabs(dy) * box.height()) / 2;
    const Point c = box.center();
    // For a 20 × 10 box at 90 degrees, half is 5 and the points lie 5 below and 5 above the
    // centre. For a 10 × 10 box at 45 degrees, half is about 7.07, which puts the ends 5 across
    // and 5 up or down from the centre, on the corners.
    return {Point(c.x - dx * half, c.y - dy * half), Point(c.x + dx * half, c.y + dy * half)};
}

void QMArtworkDrawing::fillWithGradient(DrawingContext &context, const BezierPath &path, const Gradient &gradient,
                                        double angle)
{
    const auto [start, end] = anglePoints(path.bounds(), angle);
    fillWithLinearGradient(context, path, gradient, start, end);
}

void QMArtworkDrawing::fillWithLinearGradient(DrawingContext &context, const BezierPath &path,
                                              const Gradient &gradient, Point start, Point end)
{
    context.saveGState();
    // The clip confines the gradient to the path; the flag on the next call extends the end
    // colours past both stops, so parts of the path outside the start and end are painted too.
    // Restoring the state is what removes the clip again.
    context.clipToPath(path);
    context.drawLinearGradient(gradient, start, end, GradientDrawsBeyondBothEnds);
    context.restoreGState();
}

void QMArtworkDrawing::fillWithRadialGradient(DrawingContext &context, const BezierPath &path,
                                              const Gradient &gradient, Point startCenter, double startRadius,
                                              Point endCenter, double endRadius)
{
    context.saveGState();
    context.clipToPath(path);
    context.drawRadialGradient(gradient, startCenter, startRadius, endCenter, endRadius, GradientDrawsBeyondBothEnds);
    context.restoreGState();
}

void QMArtworkDrawing::fill(DrawingContext &context, const BezierPath &path, const Color &color)
{
    context.setFillColor(color);
    context.fillPath(path);
}

void QMArtworkDrawing::stroke(DrawingContext &context, const BezierPath &path, const Color &color, double width,
                              LineCap cap, LineJoin join)
{
    context.setLineWidth(width);
    context.setLineCap(cap);
    context.setLineJoin(join);
    context.setStrokeColor(color);
    context.strokePath(path);
}

void QMArtworkDrawing::strokeLine(DrawingContext &context, Point from, Point to, const Color &color, double width,
                                  LineCap cap)
{
    stroke(context, line(from, to), color, width, cap);
}

Shadow QMArtworkDrawing::deviceShadow(const DrawingContext &context, const Shadow &shadow)
{
    Shadow scaled = shadow;
    // With a scale of 2, an offset of (0, −1) and a blur of 2 become (0, −2) and 4. The colour is
    // carried over by the copy above. Passing an already scaled shadow through here again would
    // double it.
    const double s = context.scale();
    scaled.offset = Size(shadow.offset.width * s, shadow.offset.height * s);
    scaled.blurRadius = shadow.blurRadius * s;
    return scaled;
}

void QMArtworkDrawing::setShadow(DrawingContext &context, const Shadow &shadow)
{
    context.setShadow(deviceShadow(context, shadow));
}

void QMArtworkDrawing::drawGroupWithShadow(DrawingContext &context, const Shadow &shadow,
                                           const std::function<void()> &draw)
{
    context.saveGState();
    // The shadow has to be in force before the layer begins and still be so when it ends, because
    // it is the finished layer that casts it. Set inside the layer, it would fall from each shape
    // separately.
    setShadow(context, shadow);
    context.beginTransparencyLayer();
    draw();
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMArtworkDrawing::fillWithShadow(DrawingContext &context, const BezierPath &path, const Color &color,
                                      const Shadow &shadow)
{
    context.saveGState();
    setShadow(context, shadow);
    fill(context, path, color);
    context.restoreGState();
}

void QMArtworkDrawing::drawInnerShadow(DrawingContext &context, const BezierPath &path, const Shadow &shadow)
{
    const Shadow scaled = deviceShadow(context, shadow);
    // The qualifier is required: inside the class the plain name finds this member, which takes
    // different arguments. The shadow is handed over already in device units.
    qm::drawInnerShadow(path, context, &scaled);
}

namespace {

// The text as one attributed string of the style, or nothing for an absent text.
std::optional<TextLayout> artworkLayout(const QString &text, double width, const QMArtworkDrawing::TextStyle &style)
{
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    // Refused texts return before the counter is raised.
    if (text.isEmpty() || !(width > 0))
        return std::nullopt;
    ++artworkTextLayouts;
    TextAttributes attributes;
    attributes.font = style.font;
    attributes.color = style.color;
    AttributedString string(text, attributes);
    string.setAlignment(style.alignment);
    // A single line gets unlimited width so it cannot wrap; the real width is then used for
    // placement in artworkLayoutLeft.
    return std::optional<TextLayout>(std::in_place, string, style.singleLine ? TextLayout::kUnlimitedWidth : width);
}

// Where a layout's left edge goes in the rectangle: a single line is aligned here, a wrapped
// layout aligns itself within the rectangle's width.
double artworkLayoutLeft(const TextLayout &layout, const Rect &rect, const QMArtworkDrawing::TextStyle &style)
{
    if (!style.singleLine)
        return rect.minX();
    // Room goes negative when the line is wider than the rectangle. A 60 point line centred in 40
    // points has room −20 and starts 10 left of the rectangle, so it overhangs equally on both
    // sides.
    const double room = rect.width() - layout.usedRect().width();
    switch (style.alignment) {
    case TextAlignment::Center:
        return rect.minX() + room / 2;
    case TextAlignment::Right:
        return rect.minX() + room;
    default:
        return rect.minX();
    }
}

// Draws the layout with its top left corner where a y-up rectangle puts it. In a flipped
// context (y down) the text still stands upright: its top mirrors within the rectangle, as text
// drawn into a flipped view does.
void drawArtworkLayout(DrawingContext &context, const TextLayout &layout, Point topLeft, const Rect &rect,
                       const QMArtworkDrawing::TextStyle &style, bool clip)
{
    context.saveGState();
    // Clip and shadow are set before the mirroring below, because the rectangle is given in the
    // caller's coordinates.
    if (clip)
        context.clipToRect(rect);
    if (style.shadow)
        QMArtworkDrawing::setShadow(context, *style.shadow);
    if (context.ctm().determinant() < 0) {
        // For a rectangle from y 10 to 30 and a top at 24, the origin moves to 16: 6 from the minY
        // edge, just as 24 is 6 from the maxY edge. The vertical flip then happens about that
        // line, so the layout's own top becomes 0.
        context.translateCTM(0, rect.minY() + rect.maxY() - topLeft.y);
        context.scaleCTM(1, -1);
        topLeft.y = 0;
    }
    layout.draw(context, topLeft);
    context.restoreGState();
}

} // namespace

void QMArtworkDrawing::drawCenteredText(DrawingContext &context, const QString &text, const Rect &rect,
                                        const TextStyle &style)
{
    const std::optional<TextLayout> layout = artworkLayout(text, rect.width(), style);
    if (!layout)
        return;
    const double height = layout->usedRect().height();
    // The layout is placed by its top edge, hence the added height. A 14 point text in a rectangle
    // from 0 to 20 gets its top at 3 + 14 = 17; a text taller than the rectangle sticks out
    // equally above and below and is clipped there.
    const double top = rect.minY() + (rect.height() - height) / 2 + height;
    drawArtworkLayout(context, *layout, Point(artworkLayoutLeft(*layout, rect, style), top), rect, style, true);
}

void QMArtworkDrawing::drawTextFromTop(DrawingContext &context, const QString &text, const Rect &rect,
                                       const TextStyle &style)
{
    const std::optional<TextLayout> layout = artworkLayout(text, rect.width(), style);
    if (!layout)
        return;
    drawArtworkLayout(context, *layout, Point(artworkLayoutLeft(*layout, rect, style), rect.maxY()), rect, style, false);
}

double QMArtworkDrawing::textWidth(const QString &text, const Font &font)
{
    if (text.isEmpty())
        return 0;
    // Builds its own layout instead of calling artworkLayout, so measuring a width does not raise
    // textLayoutCount.
    TextAttributes attributes;
    attributes.font = font;
    return TextLayout(AttributedString(text, attributes)).usedRect().width();
}

int QMArtworkDrawing::textLayoutCount()
{
    return artworkTextLayouts.load();
}

double QMArtworkDrawing::roundHalfUp(double value)
{
    // Halves go up for negative values too: 2.5 gives 3 and −2.5 gives −2, where std::round would
    // give −3.
    return std::floor(value + 0.5);
}

double QMArtworkDrawing::scaledLength(double size, double margin, double fraction)
{
    return roundHalfUp((size - margin) * fraction);
}

Rect QMArtworkDrawing::fractionRect(const Rect &group, double a, double b, double c, double d)
{
    // Edges are rounded, not sizes, so neighbours that share a fraction share an edge. In a group
    // 15 wide, 0 to 0.5 gives 0 to 8 and 0.5 to 1 gives 8 to 15: widths 8 and 7, with no gap or
    // overlap.
    const double left = roundHalfUp(group.size.width * a), right = roundHalfUp(group.size.width * c);
    const double bottom = roundHalfUp(group.size.height * b), top = roundHalfUp(group.size.height * d);
    return Rect(group.origin.x + left, group.origin.y + bottom, right - left, top - bottom);
}

double QMArtworkDrawing::placed(double origin, double size, double length, double fraction)
{
    // The distance is rounded before the origin is added, so a fractional origin stays fractional.
    // A part 20 long in a frame 101 long at origin 10, fraction 0.5, lands at 10 + 41 = 51.
    return origin + roundHalfUp((size - length) * fraction);
}

BezierPath QMArtworkDrawing::polygon(std::initializer_list<Point> points, Point offset)
{
    BezierPath path = polyline(points, offset);
    path.closePath();
    return path;
}

BezierPath QMArtworkDrawing::polyline(std::initializer_list<Point> points, Point offset)
{
    BezierPath path;
    bool first = true;
    for (const Point &p : points) {
        const Point q(p.x + offset.x, p.y + offset.y);
        if (first)
            path.moveTo(q);
        else
            path.lineTo(q);
        first = false;
    }
    return path;
}

BezierPath QMArtworkDrawing::roundedRect(const Rect &rect, double radius, unsigned corners)
{
    // Limits the radius to half the shorter side, so opposite corners cannot overlap: 5 in a 10 ×
    // 4 rectangle becomes 2. A negative radius becomes 0 and gives a plain rectangle.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    const double k = r * kArtworkKappa;
    BezierPath path;
    // Counter-clockwise from the bottom edge's left end.
    const double rBL = corners & BottomLeft ? r : 0, rBR = corners & BottomRight ? r : 0;
    const double rTR = corners & TopRight ? r : 0, rTL = corners & TopLeft ? r : 0;
    const double kBL = rBL ? k : 0, kBR = rBR ? k : 0, kTR = rTR ? k : 0, kTL = rTL ? k : 0;
    path.moveTo(Point(x0 + rBL, y0));
    path.lineTo(Point(x1 - rBR, y0));
    // curveTo takes the end point first, then the two control points. At a square corner the
    // neighbouring lines already meet, so the curve is left out.
    if (rBR)
        path.curveTo(Point(x1, y0 + rBR), Point(x1 - rBR + kBR, y0), Point(x1, y0 + rBR - kBR));
    path.lineTo(Point(x1, y1 - rTR));
    if (rTR)
        path.curveTo(Point(x1 - rTR, y1), Point(x1, y1 - rTR + kTR), Point(x1 - rTR + kTR, y1));
    path.lineTo(Point(x0 + rTL, y1));
    if (rTL)
        path.curveTo(Point(x0, y1 - rTL), Point(x0 + rTL - kTL, y1), Point(x0, y1 - rTL + kTL));
    path.lineTo(Point(x0, y0 + rBL));
    if (rBL)
        path.curveTo(Point(x0 + rBL, y0), Point(x0, y0 + rBL - kBL), Point(x0 + rBL - kBL, y0));
    path.closePath();
    return path;
}

BezierPath QMArtworkDrawing::line(Point from, Point to)
{
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

Color QMArtworkDrawing::evenBlend(const Color &a, const Color &b)
{
    return a.blendedColorWithFraction(0.5, b);
}

Gradient QMArtworkDrawing::threeStopGradient(const Color &first, double middle, const Color &last)
{
    // A middle of 0.5 puts the blend halfway along; 0.25 reaches it after a quarter and spreads
    // the rest of the change over the remaining three quarters.
    return Gradient{{first, evenBlend(first, last), last}, {0, middle, 1}};
}
