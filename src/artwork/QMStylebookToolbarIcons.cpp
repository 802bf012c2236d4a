// The toolbar's tool, command and state icons of QMStylebook (32 × 32 from the origin), the
// full-screen glyph and the area buttons, and the picture a toolbar button shows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// The icon scheme the toolbar's pictures share.
struct ToolIconScheme {
    // Default member initialisers run in declaration order, so the base colours must stay above
    // the tints and gradients computed from them below.
    Color blueTop = Color::rgb(0.354, 0.568, 0.814);
    Color blueBottom = Color::rgb(0.296, 0.48, 0.682);
    Color green = Color::rgb(0.518, 0.838, 0.44);
    Color grey = Color::rgb(0.682, 0.718, 0.747);
    Color frameDot = Color::rgb(0.114, 0.705, 1.0);
    Color line = grey.highlightWithLevel(0.8);
    Color slit = grey.shadowWithLevel(0.8);
    Gradient blue{{blueTop, D::evenBlend(blueTop, blueBottom), blueBottom}, {0, 0.54, 0.87}};
    Gradient greenGradient{{green.highlightWithLevel(0.3), green.shadowWithLevel(0.2)}, {0, 1}};
    Gradient greyGradient{{grey.highlightWithLevel(0.5), grey.shadowWithLevel(0.1)}, {0, 1}};
    Shadow dropShadow{Size(0.1, -1.1), 3, Color::rgb(0, 0, 0, 0.61)};
    Shadow innerHighlight{Size(0.1, -1.1), 1, Color::rgb(1, 1, 1, 0.3)};
    Shadow stackShadow{Size(1.1, -1.1), 2, Color::rgb(0, 0, 0, 0.65)};

    // Returns a reference into the scheme, which is valid for as long as the shared object lives;
    // copy the colour if a temporary scheme is ever used.
    const Color &lineColor(bool highlighted) const { return highlighted ? blueTop : line; }
};

const ToolIconScheme &toolScheme()
{
    // Built on the first call and constant from then on, so the references that callers keep to
    // its colours and gradients stay valid between draws.
    static const ToolIconScheme scheme;
    return scheme;
}

void flatFill(DrawingContext &context, const BezierPath &path, const Gradient &gradient, double angle = -90)
{
    // Paints no drop shadow of its own. It suits shapes inside a larger group, as in drawStack and
    // drawIconIntersection, where the group casts one shadow for the whole picture.
    D::fillWithGradient(context, path, gradient, angle);
    D::drawInnerShadow(context, path, toolScheme().innerHighlight);
}

void raisedFill(DrawingContext &context, const BezierPath &path, const Gradient &gradient, double angle = -90)
{
    context.saveGState();
    // Only the gradient fill goes inside the shadowed group. The inner highlight follows on top,
    // so it lies on the finished face and adds nothing to the shadow.
    D::drawGroupWithShadow(context, toolScheme().dropShadow,
                           [&] { D::fillWithGradient(context, path, gradient, angle); });
    D::drawInnerShadow(context, path, toolScheme().innerHighlight);
    context.restoreGState();
}

const Gradient &shapeGradient(bool isPressed)
{
    // Pressed tools turn green and the rest stay blue. The area buttons and the frame icon choose
    // blue over grey instead and do not come through here.
    return isPressed ? toolScheme().greenGradient : toolScheme().blue;
}

// A regular polygon or star: vertices from straight up, counter-clockwise, at two decimals.
BezierPath regularOutline(Point c, const std::vector<double> &radii, int vertices)
{
    BezierPath path;
    for (int i = 0; i < vertices; ++i) {
        // Angles start at 90 degrees and grow by an equal share of the circle: five vertices fall
        // at 90, 162, 234, 306 and 378 degrees.
        const double t = (90 + 360.0 * i / vertices) * M_PI / 180;
        // Radii are taken in rotation, so one radius gives a regular polygon and two give a star.
        // With {13.25, 7.95} and ten vertices, even ones are tips and odd ones are notches. The
        // list must not be empty, because its size is the divisor.
        const double r = radii[size_t(i) % radii.size()];
        // Rounding to hundredths also removes floating-point residue: the cosine of 90 degrees is
        // not exactly zero, yet the first vertex lands exactly on the centre's x. The star's
        // second vertex, at 126 degrees, becomes (11.83, 21.18).
        const Point p(std::round((c.x + r * std::cos(t)) * 100) / 100, std::round((c.y + r * std::sin(t)) * 100) / 100);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closePath();
    return path;
}

// x and y are the corner with the smallest coordinates, not the centre.
BezierPath squareOutline(double x, double y, double side) { return BezierPath::rect(Rect(x, y, side, side)); }

// A square of the stack with its own shadow onto the square behind.
void drawStackedSquare(DrawingContext &context, const BezierPath &square, const Gradient &gradient)
{
    const ToolIconScheme &s = toolScheme();
    context.saveGState();
    // This shadow is tighter than the scheme's drop shadow and falls inside the group opened by
    // drawStack, so it separates the squares while the outer shadow belongs to the stack as a
    // whole.
    D::drawGroupWithShadow(context, s.stackShadow, [&] { D::fillWithGradient(context, square, gradient, -90); });
    D::drawInnerShadow(context, square, s.innerHighlight);
    context.restoreGState();
}

void drawStack(DrawingContext &context, bool frontIsBlue)
{
    const ToolIconScheme &s = toolScheme();
    // Squares are painted from back to front, each 4 units further left and 4 higher than the
    // last: (12, 4), (8, 8), (4, 12). Exactly one is blue, the front one or the rear one, and the
    // middle one stays grey. Changing the order changes which square covers which.
    D::drawGroupWithShadow(context, s.dropShadow, [&] {
        flatFill(context, squareOutline(12, 4, 17), frontIsBlue ? s.greyGradient : s.blue);
        drawStackedSquare(context, squareOutline(8, 8, 17), s.greyGradient);
        drawStackedSquare(context, squareOutline(4, 12, 17), frontIsBlue ? s.blue : s.greyGradient);
    });
}

// An arrowhead 3 deep with a base 6 wide, filled grey under the drop shadow.
void fillArrowhead(DrawingContext &context, const BezierPath &triangle, double angle)
{
    const ToolIconScheme &s = toolScheme();
    // The angle is that of the gradient, not of the arrowhead; the direction comes from the
    // triangle's points and from any rotation the caller has set.
    D::drawGroupWithShadow(context, s.dropShadow,
                           [&] { D::fillWithGradient(context, triangle, s.greyGradient, angle); });
}

void drawTurnedArrowhead(DrawingContext &context, Point centre, bool up)
{
    context.saveGState();
    context.translateCTM(centre.x, centre.y);
    // The triangle below points along +x with its depth centred on the origin. A quarter turn
    // sends its tip from (1.5, 0) to (0, 1.5) for up and to (0, -1.5) for down, so the centre
    // passed in is the middle of the arrowhead's depth.
    context.rotateCTM(up ? M_PI / 2 : -M_PI / 2);
    // The gradient angle changes sign with the rotation: -90 + 90 and 90 - 90 both come to 0, so
    // both arrowheads are shaded in the same direction on the page.
    fillArrowhead(context, D::polygon({{1.5, 0}, {-1.5, 3}, {-1.5, -3}}), up ? -90 : 90);
    context.restoreGState();
}

void drawResizeIcon(DrawingContext &context, bool isHighlighted, bool expand)
{
    // The square spans 8.5 to 24.5 on both axes. Expanding arrowheads sit outside or across that
    // outline and point away from it; contracting ones sit inside it and point at the middle.
    D::stroke(context, BezierPath::rect(Rect(8.5, 8.5, 16, 16)), toolScheme().lineColor(isHighlighted));
    if (expand) {
        fillArrowhead(context, D::polygon({{4, 16.5}, {7, 19.5}, {7, 13.5}}), -90);
        fillArrowhead(context, D::polygon({{29, 16.5}, {26, 13.5}, {26, 19.5}}), -90);
        // A centre at y 27.5 puts the base at 26 and the tip at 29, matching the right-hand
        // arrowhead, whose base is at x 26 and tip at x 29.
        drawTurnedArrowhead(context, Point(16.5, 27.5), true);
        drawTurnedArrowhead(context, Point(16.5, 5.5), false);
    } else {
        fillArrowhead(context, D::polygon({{20, 16.5}, {23, 13.5}, {23, 19.5}}), -90);
        fillArrowhead(context, D::polygon({{13, 16.5}, {10, 19.5}, {10, 13.5}}), -90);
        drawTurnedArrowhead(context, Point(16.5, 11.5), true);
        drawTurnedArrowhead(context, Point(16.5, 21.5), false);
    }
}

void strokeHandle(DrawingContext &context, double x, double y, const Color &color)
{
    // The handle is 2 by 2 with x and y as its lower corner, so its middle is at (x + 1, y + 1).
    // The edge lines of the group and ungroup icons run along those middles.
    D::stroke(context, BezierPath::rect(Rect(x, y, 2, 2)), color);
}

// Points of a closed outline, reversed when it is to be a hole.
BezierPath outlineOf(std::vector<Point> points, bool reversed)
{
    // The points arrive by value, so reversing them leaves the caller's list alone. Opposite
    // direction is what makes a hole under non-zero winding: the inner outline cancels the count
    // of the one around it.
    if (reversed)
        std::reverse(points.begin(), points.end());
    BezierPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.moveTo(points[i]);
        else
            path.lineTo(points[i]);
    }
    path.closePath();
    return path;
}

Point onCircle(Point c, double r, double degrees)
{
    // Degrees are measured counter-clockwise from the positive x axis, with y pointing up.
    const double t = degrees * M_PI / 180;
    return Point(c.x + r * std::cos(t), c.y + r * std::sin(t));
}

// A bent arrow round the centre from angle `from` over `span` degrees, its head beyond.
std::vector<Point> chasingArrow(Point c, double from, double span)
{
    // The outline runs along the outer arc, out to one barb, to the tip, in to the other barb and
    // back along the inner arc. For a positive span that is counter-clockwise, so a caller that
    // wants a hole has to reverse it.
    std::vector<Point> points;
    constexpr int kSteps = 8;
    // The shaft lies between radii 4.6 and 6.6. The barbs reach 1.4 beyond it on either side, to 8
    // and 3.2, and the tip sits at the middle radius of 5.6, 22 degrees past the shaft's end.
    constexpr double kInner = 4.6, kOuter = 6.6, kHead = 22;
    for (int i = 0; i <= kSteps; ++i)
        points.push_back(onCircle(c, kOuter, from + span * i / kSteps));
    points.push_back(onCircle(c, kOuter + 1.4, from + span));
    points.push_back(onCircle(c, (kInner + kOuter) / 2, from + span + kHead));
    points.push_back(onCircle(c, kInner - 1.4, from + span));
    for (int i = kSteps; i >= 0; --i)
        points.push_back(onCircle(c, kInner, from + span * i / kSteps));
    return points;
}

// A circle as four cubic quarter arcs from the angle, counter-clockwise.
BezierPath circleFrom(Point c, double r, double startDegrees)
{
    // Handle length, as a fraction of the radius, with which a cubic curve closely follows a
    // quarter circle: 4/3 of (√2 − 1). It holds for 90-degree arcs only; drawIconFeedback computes
    // its own factor because its last arc is shorter.
    constexpr double kQuarter = 0.5522847498;
    BezierPath path;
    path.moveTo(onCircle(c, r, startDegrees));
    for (int i = 0; i < 4; ++i) {
        const double a0 = (startDegrees + 90 * i) * M_PI / 180, a1 = a0 + M_PI / 2;
        const Point p0 = onCircle(c, r, startDegrees + 90 * i), p1 = onCircle(c, r, startDegrees + 90 * (i + 1));
        // curveTo takes the end point first and then the two control points. Each control point
        // lies on the tangent at its end of the arc, forward from p0 and backward from p1.
        path.curveTo(p1, Point(p0.x - kQuarter * r * std::sin(a0), p0.y + kQuarter * r * std::cos(a0)),
                     Point(p1.x + kQuarter * r * std::sin(a1), p1.y - kQuarter * r * std::cos(a1)));
    }
    path.closePath();
    return path;
}

// The path with every point mapped.
template <typename Map>
BezierPath mappedPath(const BezierPath &path, Map map)
{
    // Works on a copy and keeps the element kinds, changing only coordinates. All three point
    // slots go through the map whether or not the element uses them, so the map must accept
    // arbitrary values. A mirroring map reverses the winding, while a half turn keeps it.
    BezierPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        Point points[3];
        for (int j = 0; j < 3; ++j)
            points[j] = map(mapped.element(i).points[j]);
        mapped.setElementPoints(i, points);
    }
    return mapped;
}

BezierPath clockwiseCircle(Point c, double r)
{
    // The counter-clockwise circle mirrored about its horizontal axis runs the other way.
    return mappedPath(circleFrom(c, r, 0), [c](Point p) { return Point(p.x, 2 * c.y - p.y); });
}

// The full-screen glyph's lower-left arrow, in the glyph's own coordinates.
BezierPath fullScreenArrow(bool turned)
{
    // Handle length for a quarter arc of radius 1.5, split equally into x and y because the arc's
    // ends lie on the diagonals, where the tangents run at 45 degrees.
    constexpr double k = 0.5522847498 * 1.5 * 0.70710678;
    // These three points lie on a circle of radius 1.5 about (6.39, -9.11), so the two curves
    // below form the half-round end of the arrow's shaft.
    const Point s(5.33, -8.05), t(7.45, -8.05), e(7.45, -10.17);
    BezierPath path;
    path.moveTo(Point(1, -7.5));
    path.lineTo(Point(3.45, -9.95));
    path.lineTo(Point(3.56, -9.82));
    path.lineTo(s);
    path.curveTo(t, Point(s.x + k, s.y + k), Point(t.x - k, t.y + k));
    path.curveTo(e, Point(t.x + k, t.y - k), Point(e.x + k, e.y + k));
    path.lineTo(Point(5.68, -11.94));
    path.lineTo(Point(5.6, -12.02));
    path.lineTo(Point(8, -14.5));
    path.lineTo(Point(1, -14.5));
    path.closePath();
    // The other arrow is this one turned half a turn about the glyph's centre (8, −7.5).
    return turned ? mappedPath(path, [](Point p) { return Point(16 - p.x, -15 - p.y); }) : path;
}

void drawAreaButton(DrawingContext &context, bool isPressed, const Rect &hole)
{
    const ToolIconScheme &s = toolScheme();
    // The outer frame covers x 1 to 24 and y 1 to 19. The hole has to lie within it, and its
    // corners are listed counter-clockwise so that outlineOf turns them clockwise.
    BezierPath path = BezierPath::rect(Rect(1, 1, 23, 18));
    path.append(outlineOf({{hole.minX(), hole.minY()}, {hole.maxX(), hole.minY()}, {hole.maxX(), hole.maxY()},
                           {hole.minX(), hole.maxY()}},
                          true));
    raisedFill(context, path, isPressed ? s.blue : s.greyGradient, 90);
}

} // namespace

// ---- Drawing tools --------------------------------------------------------------------------

void QMStylebook::drawIconRectangle(DrawingContext &context, bool, bool isPressed)
{
    // Highlighting is ignored here, and the unnamed parameter keeps the signature that the tool
    // table needs. The table uses this picture for both "rect" and "roundedrect".
    raisedFill(context, BezierPath::roundedRect(Rect(4, 4, 24, 24), 4, 4), shapeGradient(isPressed));
}

void QMStylebook::drawIconOval(DrawingContext &context, bool, bool isPressed)
{
    raisedFill(context, BezierPath::oval(Rect(4, 4, 24, 24)), shapeGradient(isPressed));
}

void QMStylebook::drawIconText(DrawingContext &context, bool, bool isPressed)
{
    BezierPath a = D::polygon(
        {{27, 4}, {22, 4}, {19.74, 10}, {11.24, 10}, {8.98, 4}, {4, 4}, {13.06, 28}, {18.03, 28}});
    // The counter runs counter-clockwise while the letter's outline runs clockwise, so it is cut
    // out. Its base at y 14 and the outline's edge at y 10 leave a crossbar 4 units thick.
    a.append(D::polygon({{18.74, 14}, {15.49, 22.4}, {12.74, 14}}));
    raisedFill(context, a, shapeGradient(isPressed));
}

void QMStylebook::drawIconPolygon(DrawingContext &context, bool, bool isPressed)
{
    raisedFill(context, regularOutline(Point(16.5, 14.5), {13}, 5), shapeGradient(isPressed));
}

void QMStylebook::drawIconStar(DrawingContext &context, bool, bool isPressed)
{
    // Ten vertices make five tips. The notch radius is 0.6 of the tip radius: 13.25 × 0.6 = 7.95.
    raisedFill(context, regularOutline(Point(16.5, 14.75), {13.25, 7.95}, 10), shapeGradient(isPressed));
}

void QMStylebook::drawIconBezier(DrawingContext &context, bool, bool isPressed)
{
    const ToolIconScheme &s = toolScheme();
    // Only the curve and the rings of its anchors use this colour, so pressing turns them green
    // while the nib stays grey.
    const Color &lineColor = isPressed ? s.green : s.line;
    BezierPath nib = D::polygon({{20.55, 28}, {27, 18.48}, {25.23, 9.5}, {15.77, 9.5}, {14, 18.48}});
    nib.append(BezierPath::oval(Rect(19, 13, 3, 3)));
    raisedFill(context, nib, s.greyGradient);
    BezierPath curve;
    curve.moveTo(Point(18.5, 28.5));
    // The curve stops short of the anchor centres. It starts at x 18.5, and the first anchor's
    // ring, 1.5 wide at radius 1.75 about x 20.5, covers 18 to 19.5, so the joint is hidden once
    // the anchors are drawn.
    curve.curveTo(Point(9.45, 24.55), Point(15.2, 28.2), Point(11.9, 26.9));
    curve.curveTo(Point(5.5, 15.5), Point(7, 22.2), Point(5.5, 18.9));
    // The shadow is part of the graphics state, so the save and restore keep it to this one
    // stroke; otherwise everything drawn after it would cast it too.
    context.saveGState();
    D::setShadow(context, s.dropShadow);
    D::stroke(context, curve, lineColor);
    context.restoreGState();
    raisedFill(context, D::roundedRect(Rect(13, 3, 15, 6), 2, D::TopLeft | D::TopRight), shapeGradient(isPressed));
    D::strokeLine(context, Point(20.5, 26.5), Point(20.5, 15.5), s.slit);
    // Anchors come last so that their fill and ring cover the ends of the curve.
    for (const Point &c : {Point(20.5, 28.5), Point(5.5, 13.5)}) {
        const BezierPath anchor = BezierPath::oval(Rect(c.x - 1.75, c.y - 1.75, 3.5, 3.5));
        D::fillWithShadow(context, anchor, toolbarGradientColor(), s.dropShadow);
        D::stroke(context, anchor, lineColor, 1.5);
    }
}

void QMStylebook::drawIconFrame(DrawingContext &context, bool isPressed)
{
    const ToolIconScheme &s = toolScheme();
    const Gradient &gradient = isPressed ? s.blue : s.greyGradient;
    context.saveGState();
    // Alpha has to be set before the layer opens, since it applies when the finished layer is
    // composited. The two layers multiply: the rear square shows at 0.7 × 0.7 = 0.49, the middle
    // one at 0.7, and the front one, drawn after both layers close, at full strength.
    context.setAlpha(0.7);
    context.beginTransparencyLayer();
    context.saveGState();
    context.setAlpha(0.7);
    context.beginTransparencyLayer();
    flatFill(context, squareOutline(9, 7, 16), gradient);
    context.endTransparencyLayer();
    context.restoreGState();
    raisedFill(context, squareOutline(8, 10, 14), gradient);
    context.endTransparencyLayer();
    context.restoreGState();
    BezierPath dots;
    // Seven positions, 3 to 27 in steps of 4, give the two horizontal rows.
    for (double v = 3; v <= 27; v += 4) {
        dots.append(BezierPath::rect(Rect(v, 3, 2, 2)));
        dots.append(BezierPath::rect(Rect(v, 27, 2, 2)));
        // The rows already contain the four corners, so the columns skip them and no dot enters
        // the path twice. The total is 14 + 10 = 24.
        if (v != 3 && v != 27) {
            dots.append(BezierPath::rect(Rect(3, v, 2, 2)));
            dots.append(BezierPath::rect(Rect(27, v, 2, 2)));
        }
    }
    D::fill(context, dots, s.frameDot);
    raisedFill(context, squareOutline(7, 13, 12), gradient);
}

// ---- Commands ---------------------------------------------------------------------------------

void QMStylebook::drawIconFront(DrawingContext &context, bool) { drawStack(context, true); }

// Puts the blue square at the rear, so the two grey ones partly cover it.
void QMStylebook::drawIconBack(DrawingContext &context, bool) { drawStack(context, false); }

void QMStylebook::drawIconGroup(DrawingContext &context, bool isHighlighted)
{
    const Color &c = toolScheme().lineColor(isHighlighted);
    D::stroke(context, BezierPath::rect(Rect(8.5, 14.5, 10, 10)), c);
    // The second square is traced only where the first does not cover it, as an L along the first
    // one's edges. Nothing is filled, so a full outline would show through the front square.
    D::stroke(context, D::polygon({{13.5, 14.5}, {13.5, 9.5}, {23.5, 9.5}, {23.5, 19.5}, {18.5, 19.5}, {18.5, 14.5}}),
              c);
    for (const Point &h : {Point(3.5, 27.5), Point(26.5, 27.5), Point(26.5, 4.5), Point(3.5, 4.5)})
        strokeHandle(context, h.x, h.y, c);
    // The frame's lines run along the middles of the handles: 27.5 + 1 gives y 28.5, and 3.5 + 1
    // gives x 4.5.
    D::strokeLine(context, Point(6, 28.5), Point(27, 28.5), c);
    D::strokeLine(context, Point(6, 5.5), Point(27, 5.5), c);
    D::strokeLine(context, Point(4.5, 27), Point(4.5, 6), c);
    D::strokeLine(context, Point(27.5, 27), Point(27.5, 6), c);
}

void QMStylebook::drawIconUngroup(DrawingContext &context, bool isHighlighted)
{
    const Color &c = toolScheme().lineColor(isHighlighted);
    // Two squares have eight corners, but there are seven handles: the upper left corner of the
    // lower square, at (13.5, 17.5), would fall inside the upper square and is left out.
    for (const Point &h : {Point(7.5, 23.5), Point(17.5, 13.5), Point(17.5, 23.5), Point(23.5, 17.5), Point(7.5, 13.5),
                           Point(13.5, 7.5), Point(23.5, 7.5)}) {
        // The toolbar's colour goes in first, so the handle looks empty but still covers what was
        // drawn beneath it.
        D::fill(context, BezierPath::rect(Rect(h.x, h.y, 2, 2)), toolbarGradientColor());
        strokeHandle(context, h.x, h.y, c);
    }
    // Edges of the lower square are cut where the upper one hides them. Its top edge, for example,
    // runs only from x 19 to 23.
    const struct {
        Point from, to;
    } edges[] = {{{8.5, 23}, {8.5, 16}},   {{10, 24.5}, {17, 24.5}},  {{16, 8.5}, {23, 8.5}},
                 {{10, 14.5}, {17, 14.5}}, {{18.5, 23}, {18.5, 16}},  {{19, 18.5}, {23, 18.5}},
                 {{14.5, 14}, {14.5, 10}}, {{24.5, 17}, {24.5, 10}}};
    for (const auto &e : edges)
        D::strokeLine(context, e.from, e.to, c);
}

void QMStylebook::drawIconUnion(DrawingContext &context, bool)
{
    // One outline around two 17-unit squares, at (4, 12) and (12, 4), so no inner edge shows where
    // they overlap.
    raisedFill(context,
               D::polygon({{21, 29}, {21, 21}, {29, 21}, {29, 4}, {12, 4}, {12, 12}, {4, 12}, {4, 29}}),
               toolScheme().blue);
}

void QMStylebook::drawIconIntersection(DrawingContext &context, bool)
{
    const ToolIconScheme &s = toolScheme();
    // One group around all three pieces gives them a common shadow, which is why they use
    // flatFill. The blue square is the overlap of two 16-unit squares, 13 to 20 on both axes, and
    // the grey remainders stand about 2 units clear of it.
    D::drawGroupWithShadow(context, s.dropShadow, [&] {
        flatFill(context, D::polygon({{4, 13}, {10.96, 13}, {11, 22}, {20, 22.02}, {20, 29}, {4, 29}}),
                 s.greyGradient);
        flatFill(context, squareOutline(13, 13, 7), s.blue);
        flatFill(context, D::polygon({{13, 11}, {13, 4}, {29, 4}, {29, 20}, {22, 20}, {22, 11}}), s.greyGradient);
    });
}

void QMStylebook::drawIconDifference(DrawingContext &context, bool)
{
    const ToolIconScheme &s = toolScheme();
    raisedFill(context, squareOutline(14, 4, 15), s.greyGradient);
    // The notch keeps 2 units clear of the grey square: its edges are at x 12 and y 21, against
    // the square's left side at 14 and top at 19.
    raisedFill(context, D::polygon({{4, 13}, {12, 13}, {12, 21}, {20, 21}, {20, 29}, {4, 29}}), s.blue);
}

void QMStylebook::drawIconContract(DrawingContext &context, bool isHighlighted)
{
    drawResizeIcon(context, isHighlighted, false);
}

void QMStylebook::drawIconExpand(DrawingContext &context, bool isHighlighted)
{
    drawResizeIcon(context, isHighlighted, true);
}

void QMStylebook::drawIconFlipHorizontal(DrawingContext &context, bool isHighlighted)
{
    const ToolIconScheme &s = toolScheme();
    // The triangles mirror each other about x 16.5, so matching x values add up to 33 (14.5 +
    // 18.5, 7 + 26). Move both together.
    raisedFill(context, D::polygon({{14.5, 16.5}, {7, 24}, {7, 9}}), s.blue);
    D::strokeLine(context, Point(16.5, 27), Point(16.5, 6), s.lineColor(isHighlighted));
    raisedFill(context, D::polygon({{18.5, 16.5}, {26, 24}, {26, 9}}), s.blue);
}

void QMStylebook::drawIconFlipVertical(DrawingContext &context, bool isHighlighted)
{
    const ToolIconScheme &s = toolScheme();
    context.saveGState();
    context.translateCTM(18.5, 9.5);
    // After the quarter turn a local point (x, y) lands at (18.5 - y, 9.5 + x), so the tip (5, 2)
    // appears at (16.5, 14.5), 2 units below the line.
    context.rotateCTM(M_PI / 2);
    // The gradient angle allows for the rotation: 180 + 90 is the same direction as -90, and the
    // second triangle reaches it with 0 - 90. Both are therefore shaded like the unrotated shapes.
    raisedFill(context, D::polygon({{5, 2}, {-2.5, 9.5}, {-2.5, -5.5}}), s.blue, 180);
    context.restoreGState();
    D::strokeLine(context, Point(6, 16.5), Point(27, 16.5), s.lineColor(isHighlighted));
    context.saveGState();
    context.translateCTM(18.5, 21.5);
    context.rotateCTM(-M_PI / 2);
    raisedFill(context, D::polygon({{3, -2}, {-4.5, -9.5}, {-4.5, 5.5}}), s.blue, 0);
    context.restoreGState();
}

// ---- State icons ------------------------------------------------------------------------------

void QMStylebook::drawIconSymbol(DrawingContext &context, bool isPressed)
{
    const ToolIconScheme &s = toolScheme();
    const Point c(16, 16);
    BezierPath disc = circleFrom(c, 12, 45);
    // Three arrows start 120 degrees apart. The first shaft runs from 100 to 180 and its tip
    // reaches 202, leaving 18 degrees before the next begins at 220. Reversing them cuts them out
    // of the counter-clockwise disc.
    for (double from : {100.0, 220.0, 340.0})
        disc.append(outlineOf(chasingArrow(c, from, 80), true));
    raisedFill(context, disc, isPressed ? s.greenGradient : s.greyGradient);
}

void QMStylebook::drawIconFeedback(DrawingContext &context, bool isPressed)
{
    const ToolIconScheme &s = toolScheme();
    const Point c(16, 16);
    // atan2 gives a negative angle for points below the centre, and adding 360 makes it positive:
    // the tail leaves the circle at about 255.8 degrees and rejoins it at about 225.4.
    const double leave = std::atan2(4.36 - 16, 13.06 - 16) * 180 / M_PI + 360;
    const double rejoin = std::atan2(7.45 - 16, 7.58 - 16) * 180 / M_PI + 360;
    BezierPath bubble;
    bubble.moveTo(Point(13.06, 4.36));
    // Counter-clockwise round the circle from where the tail leaves to where it rejoins.
    double a = leave;
    // A full turn is added because the rejoining angle is smaller than the leaving one. The arc
    // then goes the long way round, about 330 degrees, and not across the tail.
    const double end = rejoin + 360;
    // Steps are at most 90 degrees: three full quarters and a last arc of about 60. The small
    // tolerance prevents an extra sliver caused by rounding.
    while (a < end - 1e-9) {
        const double b = std::min(a + 90, end);
        // Handle length for an arc of any size up to a quarter: 4/3 of the tangent of a quarter of
        // the sweep. Dividing by 720 converts degrees to radians and takes that quarter; for 90
        // degrees it gives 0.5523, the constant in circleFrom.
        const double k = 4.0 / 3 * std::tan((b - a) * M_PI / 720);
        const double t0 = a * M_PI / 180, t1 = b * M_PI / 180;
        const Point p0 = onCircle(c, 12, a), p1 = onCircle(c, 12, b);
        bubble.curveTo(p1, Point(p0.x - k * 12 * std::sin(t0), p0.y + k * 12 * std::cos(t0)),
                       Point(p1.x + k * 12 * std::sin(t1), p1.y - k * 12 * std::cos(t1)));
        a = b;
    }
    // This is the tail's tip. Closing the path draws the tail's other side back to the starting
    // point.
    bubble.lineTo(Point(6, 3));
    bubble.closePath();
    // The exclamation mark, clockwise so that it is a hole.
    BezierPath bar;
    bar.moveTo(Point(15.69, 12.87));
    bar.lineTo(Point(14.15, 21.74));
    bar.curveTo(Point(16, 23.5), Point(14.15, 22.71), Point(14.98, 23.5));
    bar.curveTo(Point(17.85, 21.74), Point(17.02, 23.5), Point(17.85, 22.71));
    bar.lineTo(Point(16.31, 12.87));
    bar.closePath();
    bubble.append(bar);
    bubble.append(clockwiseCircle(Point(16, 10), 1.5));
    raisedFill(context, bubble, isPressed ? s.greenGradient : s.greyGradient);
}

void QMStylebook::drawIconWyrdlink(DrawingContext &context, bool isPressed)
{
    const ToolIconScheme &s = toolScheme();
    const BezierPath body = BezierPath::roundedRect(Rect(14, 3, 16, 26), 2, 2);
    context.saveGState();
    // The body needs a tighter, slightly darker shadow than the scheme's, so the steps of
    // raisedFill are written out here.
    D::drawGroupWithShadow(context, Shadow{Size(0.1, -1.1), 2, Color::rgb(0, 0, 0, 0.69)},
                           [&] { D::fillWithGradient(context, body, s.greyGradient, -90); });
    D::drawInnerShadow(context, body, s.innerHighlight);
    context.restoreGState();
    const Gradient screen{{displayColorOff().highlightWithLevel(0.3), displayColorOff()}, {0, 1}};
    D::fillWithGradient(context, BezierPath::rect(Rect(15, 7, 14, 18)), screen, -90);
    D::fill(context, BezierPath::oval(Rect(21, 4, 2, 2)), Color::rgb(0.282, 0.282, 0.282));
    const Color &signal = isPressed ? connectedColor() : disconnectedColor();
    context.saveGState();
    context.beginTransparencyLayer();
    // The clip is a wedge with its point at (2.5, 16), the common centre of the rings and the dot,
    // so only the parts facing the body show. Restoring the state below ends both the clip and the
    // shadow.
    context.clipToPath(D::polygon({{16, 29}, {16, 2}, {2.5, 16}}));
    D::setShadow(context, s.dropShadow);
    D::stroke(context, BezierPath::oval(Rect(-5.5, 8, 16, 16)), signal, 2);
    D::stroke(context, BezierPath::oval(Rect(-2, 11.5, 9, 9)), signal, 2);
    D::fill(context, BezierPath::oval(Rect(0.5, 14, 4, 4)), signal);
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMStylebook::drawFullScreenIcon(DrawingContext &context, const Rect &frame, bool isHighlighted, bool isHovered)
{
    // Highlighting takes precedence over hovering when both are set.
    const Color &color = isHighlighted ? tbAccHighlight() : isHovered ? tbAccOver() : tbAccNormalColor();
    context.saveGState();
    // The origin moves to the frame's corner at minX and maxY, which is why the arrow's y
    // coordinates are negative. The glyph is not scaled to the frame.
    context.translateCTM(frame.minX(), frame.maxY());
    for (bool turned : {false, true}) {
        const BezierPath arrow = fullScreenArrow(turned);
        D::fillWithShadow(context, arrow, color, Shadow{Size(0.1, -1.1), 0.5, Color::rgb(0, 0, 0, 0.27)});
        D::drawInnerShadow(context, arrow, Shadow{Size(0.1, -1.1), 0.5, Color::rgb(1, 1, 1, 0.31)});
    }
    context.restoreGState();
}

void QMStylebook::drawBottomView(DrawingContext &context, bool isPressed)
{
    // The hole leaves a band 6 deep at the high-y side (13 to 19) and 2 units on the other three.
    drawAreaButton(context, isPressed, Rect(3, 3, 19, 10));
}

void QMStylebook::drawLeftView(DrawingContext &context, bool isPressed)
{
    // Here the 6-unit band is at the low-x side, from 1 to 7, with 2 units left elsewhere.
    drawAreaButton(context, isPressed, Rect(7, 3, 15, 14));
}

// ---- The toolbar button's picture -----------------------------------------------------------

bool QMStylebook::drawToolbarIcon(DrawingContext &context, const QString &name, bool isHighlighted, bool isPressed)
{
    using Shape = void (*)(DrawingContext &, bool, bool);
    using Command = void (*)(DrawingContext &, bool);
    // Tool names in the order they are compared; the first match wins.
    static const struct {
        // Compared exactly, including case, so "toFront" matches but "tofront" does not.
        const char *name;
        // Each row sets exactly one of the three function pointers. The dispatch below calls the
        // state function without testing it, so a new row with none set would call a null pointer.
        Shape shape;
        Command command; // passed isHighlighted
        Command state;   // passed isPressed
    } kTools[] = {
        {"rect", drawIconRectangle, nullptr, nullptr},
        {"roundedrect", drawIconRectangle, nullptr, nullptr},
        {"polygon", drawIconPolygon, nullptr, nullptr},
        {"star", drawIconStar, nullptr, nullptr},
        {"circle", drawIconOval, nullptr, nullptr},
        {"text", drawIconText, nullptr, nullptr},
        {"bezier", drawIconBezier, nullptr, nullptr},
        {"toFront", nullptr, drawIconFront, nullptr},
        {"toBack", nullptr, drawIconBack, nullptr},
        {"expand", nullptr, drawIconExpand, nullptr},
        {"contract", nullptr, drawIconContract, nullptr},
        {"difference", nullptr, drawIconDifference, nullptr},
        {"union", nullptr, drawIconUnion, nullptr},
        {"intersection", nullptr, drawIconIntersection, nullptr},
        {"flipV", nullptr, drawIconFlipVertical, nullptr},
        {"flipH", nullptr, drawIconFlipHorizontal, nullptr},
        {"frame", nullptr, nullptr, drawIconFrame},
        {"symbol", nullptr, nullptr, drawIconSymbol},
        {"group", nullptr, drawIconGroup, nullptr},
        {"ungroup", nullptr, drawIconUngroup, nullptr},
        {"wyrdlink", nullptr, nullptr, drawIconWyrdlink},
        {"feedback", nullptr, nullptr, drawIconFeedback},
    };
    for (const auto &tool : kTools) {
        if (name != QLatin1String(tool.name))
            continue;
        if (tool.shape)
            tool.shape(context, isHighlighted, isPressed);
        else if (tool.command)
            tool.command(context, isHighlighted);
        else
            tool.state(context, isPressed);
        return true;
    }
    // An unknown name draws nothing, and the caller learns of it only from this result.
    return false;
}

Image QMStylebook::toolbarButtonImage(const QString &toolName, Size frameSize, bool isHighlighted, bool isPressed,
                                      double scale)
{
    return QMArtworkImageCache::newImage(frameSize, scale, [&](DrawingContext &context) {
        // The left operand does the drawing, so it must stay first: the icon is painted in every
        // case, and only a known, highlighted tool goes on to be tinted.
        if (!drawToolbarIcon(context, toolName, isHighlighted, isPressed) || !isHighlighted)
            return;
        // These four mark highlighting in their own strokes.
        for (const char *own : {"group", "ungroup", "expand", "contract"})
            if (toolName == QLatin1String(own))
                return;
        context.saveGState();
        // Source-atop paints only where the icon already has coverage, so the background stays
        // transparent. Black at 0.2 keeps 80 percent of each colour: an opaque 0.5 becomes 0.4.
        context.setBlendMode(BlendMode::SourceAtop);
        context.setFillColor(Color::rgb(0, 0, 0, 0.2));
        context.fillRect(Rect(Point(), frameSize));
        context.restoreGState();
    });
}
