// The small menu icons of QMStylebook: point editing, alignment, distribution and
// arrangement, and the pictures of the phone toolkit's controls.
#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "foundation/ColorAdditions.h"
#include "platform/DrawingContext.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// The point icons and the alignment icons use two slightly different blues, so a change to one
// leaves the other group as it is.
const Color kMenuPointBlue = Color::rgb(0.102, 0.682, 0.933);
const Color kMenuAlignBlue = Color::rgb(0.114, 0.705, 1);
const Color kMenuRed = Color::rgb(1, 0, 0);
const Color kMenuWhite = Color::rgb(1, 1, 1);
const Color kMenuBlack = Color::rgb(0, 0, 0);
// The decimal point keeps the division in floating point. Written as 2 / 3 it would be integer
// division and give 0, which is black.
const Color kMenuLightGray = Color::rgb(2.0 / 3, 2.0 / 3, 2.0 / 3);
const Color kMenuDarkGray = Color::rgb(1.0 / 3, 1.0 / 3, 1.0 / 3);

// A blue ring with a white core.
void drawPointMark(DrawingContext &context, double cx, double cy)
{
    const BezierPath ring = BezierPath::oval(Rect(cx - 1.5, cy - 1.5, 3, 3));
    D::fill(context, ring, kMenuWhite);
    // The stroke is 2 wide and centred on a radius of 1.5, so it covers radii 0.5 to 2.5.
    D::stroke(context, ring, kMenuPointBlue, 2);
    // Must come last: it paints radius 1 over the inner part of the stroke, leaving a ring from 1
    // to 2.5. Callers can count on a mark reaching 2.5 units from its centre and hiding line ends
    // beneath it.
    D::fill(context, BezierPath::oval(Rect(cx - 1, cy - 1, 2, 2)), kMenuWhite);
}

// Draws one arm of a red cross; callers draw two at opposite angles. The bar is 12 by 1 and
// centred on the origin, so moving the origin to the centre first makes the rotation turn it about
// its own middle. Rotating first would swing the centre away as well. At 45 degrees an arm reaches
// about 4.6 units each way, so around y 7.5 it spans roughly 2.9 to 12.1 and fits the 15-unit
// height.
void drawCrossBar(DrawingContext &context, Point centre, double radians)
{
    context.saveGState();
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(radians);
    D::fill(context, BezierPath::rect(Rect(-6, -0.5, 12, 1)), kMenuRed);
    context.restoreGState();
}

void strokePointLine(DrawingContext &context, std::initializer_list<Point> points)
{
    D::stroke(context, D::polyline(points), kMenuPointBlue);
}

// The phase comes last here but first in setLineDash. It says how far into the on-off pattern the
// line begins. The saved state keeps the dashes from leaking into later strokes, such as the ring
// of a point mark.
void strokeDashedPointLine(DrawingContext &context, Point from, Point to, double on, double off, double phase)
{
    context.saveGState();
    context.setLineDash(phase, {on, off});
    D::stroke(context, D::line(from, to), kMenuPointBlue);
    context.restoreGState();
}

// One stage of Merge Points: composited once at the alpha.
template <typename Draw>
void drawMergeStage(DrawingContext &context, double alpha, Draw draw)
{
    context.saveGState();
    context.setAlpha(alpha);
    // The alpha must be set before the layer begins, since it applies to the layer as a whole.
    // Inside, shapes cover each other at full strength, so a line end doesn't show through the
    // mark drawn over it.
    context.beginTransparencyLayer();
    draw();
    context.endTransparencyLayer();
    context.restoreGState();
}

void drawAlignIcon(DrawingContext &context, const Rect &a, const Rect &b, Point from, Point to)
{
    D::fill(context, BezierPath::roundedRect(a, 1, 1), kMenuAlignBlue);
    D::fill(context, BezierPath::roundedRect(b, 1, 1), kMenuAlignBlue);
    D::strokeLine(context, from, to, kMenuRed);
}

// The x and y are the corner with the smallest coordinates, not the centre, so callers centring a
// square subtract 1.5. A radius of 0 takes the plain rectangle path.
void fillAlignSquare(DrawingContext &context, double x, double y, double radius)
{
    const Rect r(x, y, 3, 3);
    D::fill(context, radius > 0 ? BezierPath::roundedRect(r, radius, radius) : BezierPath::rect(r), kMenuAlignBlue);
}

// ---- Phone toolkit ----

struct PhoneColors {
    // Must stay the first member: default initialisers run in declaration order, and the next two
    // colours are derived from this one.
    Color controlBlue = Color::rgb(0.452, 0.705, 1);
    Color lightControlBlue = controlBlue.highlightWithLevel(0.8);
    Color saturatedBlue = colorWithSaturationComponent(controlBlue, 1);
    Color switchGreen = Color::rgb(0.251, 0.816, 0.31);
    Color barGrey = Color::rgb(0.797, 0.797, 0.797);
};

// Centres the text across the rectangle and lays it out from the top, so moving the rectangle
// vertically moves the text.
void drawPhoneText(DrawingContext &context, const QString &text, const Rect &rect, const Color &color,
                   double size = 7)
{
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("Helvetica"), size);
    style.color = color;
    style.alignment = TextAlignment::Center;
    D::drawTextFromTop(context, text, rect, style);
}

// Draws the phone for both the toolbar and the tab bar icon, painting from back to front. The flag
// changes just one thing, the colour of one dot. The shadowed body goes first so that the bands
// cover the shadow inside it.
void drawPhoneBar(DrawingContext &context, bool tabBar)
{
    const PhoneColors c;
    const BezierPath body = D::roundedRect(Rect(1.5, 1.5, 20, 15), 2, D::BottomLeft | D::BottomRight);
    D::fillWithShadow(context, body, kMenuWhite, Shadow{Size(0.1, 0.1), 2, kMenuBlack});
    D::stroke(context, body, kMenuWhite);
    D::fill(context, D::roundedRect(Rect(2, 2, 19, 5), 2, D::BottomLeft | D::BottomRight), kMenuWhite);
    D::fill(context, BezierPath::rect(Rect(2, 7, 19, 5)), c.controlBlue);
    const BezierPath home = BezierPath::oval(Rect(10, 3, 3, 3));
    D::fill(context, home, kMenuWhite);
    D::stroke(context, home, kMenuLightGray);
    // The dots are 2 wide and 4 apart, so their centres run from 5.5 to 17.5 and balance around
    // 11.5, the middle of the 23-unit width.
    for (double x : {12.5, 16.5, 4.5, 8.5}) {
        const BezierPath dot = BezierPath::oval(Rect(x, 8.5, 2, 2));
        // Comparing doubles with == works here because x is taken straight from the same literal
        // in the list, with no arithmetic in between.
        const Color &color = tabBar && x == 12.5 ? kMenuBlack : kMenuWhite;
        D::fill(context, dot, color);
        D::stroke(context, dot, color);
    }
    D::fill(context, BezierPath::rect(Rect(2, 12, 19, 5)), c.barGrey);
}

} // namespace

// ---- Point icons ------------------------------------------------------------------------------

void QMStylebook::drawBezierIconSharpPoint(DrawingContext &context)
{
    strokePointLine(context, {{2.5, 2.5}, {11.5, 11.5}, {20.5, 2.5}});
    // Drawn after the line so that the ring covers the corner where the two halves meet.
    drawPointMark(context, 11.5, 11.5);
}

void QMStylebook::drawBezierIconRoundPoint(DrawingContext &context)
{
    BezierPath arch;
    arch.moveTo(Point(2.56, 2));
    // curveTo takes the end point first, then the two control points. The arch mirrors itself
    // about x 11.5: 5.14 and 17.86 add up to 23, as do the other pairs. The middle curve peaks at
    // (11.5, 12), just above the mark's centre, so the mark sits on the arch.
    arch.curveTo(Point(5.14, 9.36), Point(2.26, 4.62), Point(3.12, 7.35));
    arch.curveTo(Point(17.86, 9.36), Point(8.65, 12.88), Point(14.35, 12.88));
    arch.curveTo(Point(20.44, 2), Point(19.88, 7.35), Point(20.74, 4.62));
    D::stroke(context, arch, kMenuPointBlue);
    drawPointMark(context, 11.5, 11.5);
}

void QMStylebook::drawBezierIconRemovePoint(DrawingContext &context)
{
    drawCrossBar(context, Point(11.5, 7.5), -M_PI / 4);
    drawCrossBar(context, Point(11.5, 7.5), M_PI / 4);
    // With 2 on, 2 off and a phase of 3, the line begins 1 unit before the end of a gap. Dashes
    // then start at 2.5, 6.5, 10.5, 14.5 and 18.5, which places the middle one evenly around x
    // 11.5, under the mark.
    strokeDashedPointLine(context, Point(1.5, 7.5), Point(22.5, 7.5), 2, 2, 3);
    drawPointMark(context, 11.5, 7.5);
}

void QMStylebook::drawBezierIconDuplicatePoint(DrawingContext &context)
{
    // The two halves are half-turn copies of each other about (11.5, 7.5): matching points add up
    // to (23, 15). Each line ends about 1.4 units from its mark's centre, beneath the ring, so the
    // marks must follow the lines.
    strokePointLine(context, {{9.5, 10.5}, {6.5, 7.5}, {1, 7.5}});
    strokePointLine(context, {{13.5, 4.5}, {16.5, 7.5}, {22, 7.5}});
    drawPointMark(context, 10.5, 11.5);
    drawPointMark(context, 12.5, 3.5);
}

void QMStylebook::drawBezierIconRemoveSegment(DrawingContext &context)
{
    // The length of 23 is odd, so dashes of 1 starting at phase 0 begin and end the line with a
    // full dash.
    strokeDashedPointLine(context, Point(0, 7.5), Point(23, 7.5), 1, 1, 0);
    drawCrossBar(context, Point(11.5, 7.5), M_PI / 4);
    drawCrossBar(context, Point(11.6, 7.6), -M_PI / 4);
}

void QMStylebook::drawBezierIconSplitSegment(DrawingContext &context)
{
    strokePointLine(context, {{0, 7.5}, {8, 7.5}});
    // The line runs to x 8, past the mark's centre, so the white core must be painted over its
    // end.
    drawPointMark(context, 7.5, 7.5);
    strokePointLine(context, {{15, 7.5}, {23, 7.5}});
    drawPointMark(context, 15.5, 7.5);
    D::strokeLine(context, Point(11.5, 13), Point(11.5, 2), kMenuRed);
}

void QMStylebook::drawBezierIconMergePoints(DrawingContext &context)
{
    // The marks move inward as the alpha rises: 7 units from the middle at 0.1, 4 units at 0.3,
    // then the middle itself at full strength. Neighbouring stages overlap, for example between x
    // 5 and 7, so the fainter ones have to be drawn first.
    drawMergeStage(context, 0.1, [&] {
        strokePointLine(context, {{0, 7.5}, {2.5, 7.5}});
        strokePointLine(context, {{20.5, 7.5}, {23, 7.5}});
        drawPointMark(context, 4.5, 7.5);
        drawPointMark(context, 18.5, 7.5);
    });
    drawMergeStage(context, 0.3, [&] {
        drawPointMark(context, 7.5, 7.5);
        drawPointMark(context, 15.5, 7.5);
    });
    drawPointMark(context, 11.5, 7.5);
}

// ---- Alignment, distribution and arrangement -----------------------------------------------

void QMStylebook::drawAlignIconVerticalTop(DrawingContext &context)
{
    // Both bars end at y 12 (7 + 5 and 2 + 10), and the red line lies beyond them at 13.5. The top
    // is thus at the larger y, and the bottom icon uses the smaller one.
    drawAlignIcon(context, Rect(3, 7, 4, 5), Rect(8, 2, 4, 10), Point(14, 13.5), Point(1, 13.5));
}

void QMStylebook::drawAlignIconVerticalCenter(DrawingContext &context)
{
    drawAlignIcon(context, Rect(3, 5, 4, 5), Rect(8, 3, 4, 9), Point(14, 7.5), Point(1, 7.5));
}

void QMStylebook::drawAlignIconVerticalBottom(DrawingContext &context)
{
    drawAlignIcon(context, Rect(3, 3, 4, 5), Rect(8, 3, 4, 10), Point(14, 1.5), Point(1, 1.5));
}

void QMStylebook::drawAlignIconHorizontalLeft(DrawingContext &context)
{
    drawAlignIcon(context, Rect(3, 8, 5, 4), Rect(3, 3, 10, 4), Point(1.5, 14), Point(1.5, 1));
}

void QMStylebook::drawAlignIconHorizontalCenter(DrawingContext &context)
{
    // Both bars are centred on x 7.5 (5 + 5 / 2 and 3 + 9 / 2), which is where the red line
    // crosses them.
    drawAlignIcon(context, Rect(5, 8, 5, 4), Rect(3, 3, 9, 4), Point(7.5, 14), Point(7.5, 1));
}

void QMStylebook::drawAlignIconHorizontalRight(DrawingContext &context)
{
    drawAlignIcon(context, Rect(7, 8, 5, 4), Rect(2, 3, 10, 4), Point(13.5, 14), Point(13.5, 1));
}

void QMStylebook::drawDistributeIconVertically(DrawingContext &context)
{
    for (double y : {2.5, 12.5, 7.5}) {
        D::strokeLine(context, Point(1, y), Point(14, y), kMenuRed);
        // Centres the square on its line, and x 6 to 9 centres it in the 15-unit width. It follows
        // the line so that the square covers the crossing.
        fillAlignSquare(context, 6, y - 1.5, 1);
    }
}

void QMStylebook::drawDistributeIconHorizontally(DrawingContext &context)
{
    for (double x : {12.5, 7.5, 2.5}) {
        D::strokeLine(context, Point(x, 14), Point(x, 1), kMenuRed);
        fillAlignSquare(context, x - 1.5, 6, 1);
    }
}

void QMStylebook::drawIconArrangeInRow(DrawingContext &context)
{
    // A step of 4 is the square's 3 units plus a gap of 1. The column and the grid use the same
    // positions.
    for (double x : {10, 2, 6})
        fillAlignSquare(context, x, 6, 0);
}

void QMStylebook::drawIconArrangeInColumn(DrawingContext &context)
{
    for (double y : {10, 6, 2})
        fillAlignSquare(context, 6, y, 0);
}

void QMStylebook::drawIconArrangeInGrid(DrawingContext &context)
{
    for (double x : {2, 6, 10})
        for (double y : {2, 6, 10})
            fillAlignSquare(context, x, y, 0);
}

// ---- Phone toolkit controls ---------------------------------------------------------------

void QMStylebook::drawIconUIButton(DrawingContext &context)
{
    const PhoneColors c;
    const BezierPath button = BezierPath::roundedRect(Rect(2, 3.5, 19, 8), 4, 4);
    D::fill(context, button, c.lightControlBlue);
    D::stroke(context, button, c.controlBlue);
}

void QMStylebook::drawIconUIStepper(DrawingContext &context)
{
    const PhoneColors c;
    D::stroke(context, BezierPath::roundedRect(Rect(2.5, 3.5, 18, 8), 2, 2), c.controlBlue);
    // The divider sits at half the frame, 2.5 + 18 / 2. The next two lines cross at (15.5, 7.5) to
    // form the plus, and the last is the minus.
    D::strokeLine(context, Point(11.5, 11), Point(11.5, 4), c.controlBlue);
    D::strokeLine(context, Point(15.5, 10), Point(15.5, 5), c.controlBlue);
    D::strokeLine(context, Point(13, 7.5), Point(18, 7.5), c.controlBlue);
    D::strokeLine(context, Point(5, 7.5), Point(10, 7.5), c.controlBlue);
}

void QMStylebook::drawIconUIProgressView(DrawingContext &context)
{
    const PhoneColors c;
    // The two parts meet at x 10 and are rounded only at their outer ends, so the join stays
    // straight.
    D::fill(context, D::roundedRect(Rect(2, 6, 8, 2), 1, D::TopLeft | D::BottomLeft), c.saturatedBlue);
    D::fill(context, D::roundedRect(Rect(10, 6, 11, 2), 1, D::TopRight | D::BottomRight), kMenuLightGray);
}

void QMStylebook::drawIconUISwitch(DrawingContext &context)
{
    const PhoneColors c;
    const BezierPath track = BezierPath::roundedRect(Rect(3.5, 3.5, 16, 8), 4, 4);
    D::fill(context, track, c.switchGreen);
    D::stroke(context, track, c.switchGreen);
    // The knob's right edge, 11.5 + 8, matches the track's, 3.5 + 16, which puts the switch in its
    // on position.
    const BezierPath knob = BezierPath::oval(Rect(11.5, 3.5, 8, 8));
    D::fill(context, knob, kMenuWhite);
    D::stroke(context, knob, c.switchGreen);
}

void QMStylebook::drawIconUISlider(DrawingContext &context)
{
    const PhoneColors c;
    D::fill(context, BezierPath::rect(Rect(11, 7, 10, 1)), kMenuLightGray);
    // Overlaps the grey part between x 11 and 12. The knob, spanning 8 to 15, is drawn later and
    // hides the join.
    D::fill(context, BezierPath::rect(Rect(2, 7, 10, 1)), c.saturatedBlue);
    const BezierPath knob = BezierPath::oval(Rect(8, 4, 7, 7));
    D::fillWithShadow(context, knob, kMenuWhite, Shadow{Size(0.1, -2.1), 2, Color::rgb(0, 0, 0, 0.21)});
    D::stroke(context, knob, kMenuLightGray);
}

void QMStylebook::drawIconUISegmentedControl(DrawingContext &context)
{
    const PhoneColors c;
    D::fill(context, D::roundedRect(Rect(1, 3, 10, 9), 2, D::TopLeft | D::BottomLeft), c.saturatedBlue);
    const BezierPath right = D::roundedRect(Rect(11.5, 3.5, 10, 8), 2, D::TopRight | D::BottomRight);
    D::fill(context, right, kMenuWhite);
    D::stroke(context, right, c.saturatedBlue);
    // The labels come after both fills, and each takes the colour that contrasts with its half.
    drawPhoneText(context, QStringLiteral("1"), Rect(3, 5, 9, 7), kMenuWhite);
    drawPhoneText(context, QStringLiteral("2"), Rect(12, 5, 9, 7), c.saturatedBlue);
}

void QMStylebook::drawIconUITextField(DrawingContext &context)
{
    D::stroke(context, BezierPath::roundedRect(Rect(2.5, 2.5, 18, 10), 3, 3), kMenuLightGray);
    drawPhoneText(context, QStringLiteral("Text"), Rect(3, 5, 17, 7), staticTextColor());
}

void QMStylebook::drawIconUIBarButtonItemBack(DrawingContext &context)
{
    const PhoneColors c;
    BezierPath outline;
    outline.moveTo(Point(1.5, 7.5));
    // The first control point equals the start, and the last curve mirrors this, so the two curves
    // meet in a sharp tip at (1.5, 7.5).
    outline.curveTo(Point(7, 2.5), Point(1.5, 7.5), Point(5.34, 2.5));
    outline.lineTo(Point(19.5, 2.5));
    outline.curveTo(Point(21.5, 4.5), Point(20.66, 2.5), Point(21.5, 3.34));
    outline.lineTo(Point(21.5, 10.5));
    outline.curveTo(Point(19.5, 12.5), Point(21.5, 11.66), Point(20.66, 12.5));
    outline.lineTo(Point(7, 12.5));
    outline.curveTo(Point(1.5, 7.5), Point(5.34, 12.5), Point(1.5, 7.5));
    // The last curve already returns to the start; closing makes the stroke join at the tip
    // instead of ending in two caps.
    outline.closePath();
    D::stroke(context, outline, c.saturatedBlue);
    // The rectangle is centred on x 12.5 rather than 11.5, shifting the word away from the tip.
    drawPhoneText(context, QStringLiteral("Back"), Rect(3.5, 3.5, 18, 8), c.saturatedBlue, 6);
}

void QMStylebook::drawIconUIBarButtonItem(DrawingContext &context)
{
    const PhoneColors c;
    D::stroke(context, BezierPath::roundedRect(Rect(1.5, 2.5, 20, 10), 3, 3), c.saturatedBlue);
    drawPhoneText(context, QStringLiteral("Item"), Rect(1.5, 4.5, 20, 8), c.saturatedBlue);
}

void QMStylebook::drawIconUIToolbar(DrawingContext &context) { drawPhoneBar(context, false); }

void QMStylebook::drawIconUITabBar(DrawingContext &context) { drawPhoneBar(context, true); }

void QMStylebook::drawIconUINavigationBar(DrawingContext &context)
{
    const PhoneColors c;
    D::fill(context, BezierPath::rect(Rect(1, 1, 21, 13)), c.controlBlue);
    // The width is spelled out because the cap and join arguments come after it.
    D::stroke(context, D::polyline({{5.5, 9.5}, {3.5, 7.5}, {5.5, 5.5}}), kMenuWhite, 1, LineCap::Round,
              LineJoin::Bevel);
    drawPhoneText(context, QStringLiteral("Nav"), Rect(6.5, 2, 15, 10), kMenuWhite);
}

void QMStylebook::drawIconUISearchBar(DrawingContext &context)
{
    const PhoneColors c;
    D::fill(context, BezierPath::rect(Rect(1, 1, 21, 13)), c.controlBlue);
    // Only the left corners are rounded; the right edge runs to x 22, level with the bar's own
    // edge, so the field looks cut off there.
    D::fill(context, D::roundedRect(Rect(3, 3, 19, 9), 3, D::TopLeft | D::BottomLeft), c.lightControlBlue);
    D::stroke(context, BezierPath::oval(Rect(5.75, 5.75, 4.5, 4.5)), kMenuDarkGray);
    // The outline goes out and back along one line, giving the handle. It starts about 2.1 units
    // from the lens centre at (8, 8), just inside the radius of 2.25, so it joins the ring without
    // a gap.
    D::stroke(context, D::polygon({{9.5, 6.5}, {11.5, 4.5}, {9.5, 6.5}}), kMenuDarkGray);
}

void QMStylebook::drawCanvas7(DrawingContext &) {}
