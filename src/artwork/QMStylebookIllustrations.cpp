// Illustrations of QMStylebook: the inspector, the library with its rows and thumbnails, and
// the Images picture of two photo prints.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "artwork/QMStylebookSampleColors.h"
#include "platform/DrawingContext.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// Paints fixed sample pictures of an inspector panel, a library panel and two tilted prints. The
// panel methods fill a background, then pass sections, rows and controls through placeElement or
// placeAt, which clip, move the origin and call back into a drawing method. Frames are y-up, and b
// runs from the frame's top edge down to an element's bottom edge. Later calls paint over earlier
// ones, so backgrounds come first and swatches and dots last. The prints go another way: two
// methods build silhouettes in print coordinates, and drawImages fills them under a rotated
// transform.
struct LibrarySamples : QMStylebookSampleColors {
    Gradient twoColour{{Color::rgb(0.557, 0.588, 0.624), Color::rgb(1, 0.781, 0.343)}, {0, 1}};
};

// An element a points right of the frame's left edge and b points below its top edge, w × h:
// clipped to its rectangle and drawn into (0, 0, w, h) there; a flipped one from its top down.
void placeElement(DrawingContext &context, const Rect &frame, double a, double b, double w, double h, bool flipped,
                  const std::function<void(const Rect &)> &draw)
{
    // This is the element's bottom edge; its top lies b - h below the frame's top. With b = 23 and
    // h = 23 an element touches the top, and with b = 48 and h = 25 it starts right under that
    // one.
    const Point origin(frame.minX() + a, frame.maxY() - b);
    context.saveGState();
    // The clip comes before the translation because its rectangle is in the frame's coordinates.
    context.clipToRect(Rect(origin.x, origin.y, w, h));
    context.translateCTM(origin.x, origin.y);
    if (flipped) {
        // The origin moves to the top edge before y is mirrored, so the callback's y = 0 is the
        // top. Scaling first would turn the shift of h downwards and put the drawing outside the
        // clip.
        context.translateCTM(0, h);
        context.scaleCTM(1, -1);
    }
    // The callback runs before this function returns, so callers can capture their locals by
    // reference.
    draw(Rect(0, 0, w, h));
    context.restoreGState();
}

// The same, for a rectangle given in the frame's own coordinates.
void placeAt(DrawingContext &context, const Rect &r, bool flipped, const std::function<void(const Rect &)> &draw)
{
    context.saveGState();
    context.clipToRect(r);
    context.translateCTM(r.minX(), r.minY());
    if (flipped) {
        context.translateCTM(0, r.height());
        context.scaleCTM(1, -1);
    }
    draw(Rect(0, 0, r.width(), r.height()));
    context.restoreGState();
}

// Draws straight into the frame, without a clip or a moved origin. The right-aligned box is 65
// wide, so the text ends 7 points before the fields at a = 72, and an equal b lines a label up
// with its field.
void sectionLabel(DrawingContext &context, const Rect &frame, double b, const QString &text)
{
    D::TextStyle style;
    style.font = Font::systemFont(QStringLiteral("labelFont")).value_or(Font()).withSize(D::kLabelFontSize);
    style.color = QMStylebook::staticTextColor();
    style.alignment = TextAlignment::Right;
    D::drawCenteredText(context, text, Rect(frame.minX(), frame.maxY() - b, 65, 19), style);
}

void textField(DrawingContext &context, const Rect &frame, double a, double b, double w, double h, const QString &label)
{
    placeElement(context, frame, a, b, w, h, true, [&](const Rect &f) {
        QMStylebook::drawTextfield(context, f, label, QStringLiteral("Label"));
    });
}

void popUp(DrawingContext &context, const Rect &frame, double a, double b, double w, double h)
{
    placeElement(context, frame, a, b, w, h, true,
                 [&](const Rect &f) { QMStylebook::drawPopUpButton(context, f, false); });
}

void collapseHeader(DrawingContext &context, const Rect &frame, double a, double b, const QString &title)
{
    placeElement(context, frame, a, b, 106, 20, true, [&](const Rect &f) {
        QMStylebook::drawInspectorCollapseHeader(context, f, title, false, true);
    });
}

void libraryWell(DrawingContext &context, const Rect &frame)
{
    placeElement(context, frame, 168, 35, 77, 24, false,
                 [&](const Rect &f) { QMStylebook::drawLibraryItemWell(context, f, false); });
}

// Spans 175 to 185 across and 18 to 28 down, inside libraryWell's 168 to 245 and 11 to 35. It has
// to be called after libraryWell, which would otherwise be painted on top.
void closeSymbol(DrawingContext &context, const Rect &frame)
{
    placeElement(context, frame, 175, 28, 10, 10, true,
                 [&](const Rect &f) { QMStylebook::drawConnectionCloseSymbol(context, f, false, true); });
}

// The circular slider that follows the section's size.
void circularSlider(DrawingContext &context, const Rect &f, double marginX, double marginY, double fx, double fy)
{
    // X and Y set the left and bottom edges. The other two stay fixed, marginX from the frame's
    // right and marginY from its top: with a width of 260 and marginX 42 the right edge is at 218
    // whatever X is.
    const double X = D::scaledLength(f.width(), marginX, fx), Y = D::scaledLength(f.height(), marginY, fy);
    placeAt(context, Rect(f.minX() + X, f.minY() + Y, (f.width() - marginX) - X, (f.height() - marginY) - Y), true,
            [&](const Rect &r) { QMStylebook::drawCircularSlider(context, r, false, 0); });
}

void libraryHeader(DrawingContext &context, const Rect &f, double width, const QString &title)
{
    // The fill stops where the 23-point header strip begins. It has to precede the rows, or it
    // would cover them.
    D::fill(context, BezierPath::rect(Rect(f.minX(), f.minY(), f.width(), f.height() - 23)),
            QMStylebook::inspectorBoxBottomColor());
    placeElement(context, f, 0, 23, width, 23, true,
                 [&](const Rect &r) { QMStylebook::drawInspectorHeader(context, r, title, false); });
}

void libraryDot(DrawingContext &context, const Rect &f)
{
    // The 10 × 10 dot sits 7 points in from the right and top edges, in rows and headers alike.
    // The callback ignores its rectangle because drawConnectionDot uses fixed coordinates.
    placeAt(context, Rect(f.maxX() - 17, f.maxY() - 17, 10, 10), false,
            [&](const Rect &) { QMStylebook::drawConnectionDot(context, false); });
}

// Rows 25 high from b = 48 down.
void libraryRows(DrawingContext &context, const Rect &f, int count,
                 const std::function<void(int, const Rect &)> &drawRow)
{
    // Row 0 fills 23 to 48 below the top, directly under the header, and row 4 ends at 148. A
    // drawRow that indexes a table with i needs at least count entries in it.
    for (int i = 0; i < count; ++i)
        placeElement(context, f, 0, 48 + 25 * i, f.width(), 25, false, [&](const Rect &r) { drawRow(i, r); });
}

QString numbered(const char *word, int i) { return QStringLiteral("%1 %2").arg(QLatin1String(word)).arg(i + 1); }

void rowTitle(DrawingContext &context, const QString &title, const Rect &r)
{
    D::TextStyle style;
    style.font = Font::systemFont(QStringLiteral("controlContentFont")).value_or(Font()).withSize(D::kSmallSystemFontSize);
    style.color = QMStylebook::staticTextColor();
    D::drawTextFromTop(context, title, r, style);
}

// A row: its title, connection dot and thumbnail.
void tableItem(DrawingContext &context, const Rect &f, const QString &title,
               const std::function<void()> &thumbnail)
{
    // The title starts at 28, clear of the thumbnail ending at 22, and stops 18 points before the
    // right edge, 1 point short of the dot.
    rowTitle(context, title,
             Rect(f.minX() + 28, f.minY() + D::scaledLength(f.height(), 14, 0.54545), f.width() - 46, 14));
    libraryDot(context, f);
    // The thumbnail methods draw at fixed coordinates from 0 to 14, so they depend on placeAt
    // moving the origin for them.
    placeAt(context, Rect(f.minX() + 8, f.maxY() - 19, 14, 14), false, [&](const Rect &) { thumbnail(); });
}

// ---- The Images picture ----

// Appends a gentle cubic from the current point to p (controls at a third and two thirds,
// bowed sideways by `bow`).
void bowTo(BezierPath &path, Point p, double bow = 0)
{
    const Point a = path.currentPoint();
    const double dx = p.x - a.x, dy = p.y - a.y;
    // The step turned a quarter turn left and scaled by bow, so the bulge grows with the step's
    // length and a negative bow goes right. From (0, 0) to (3, 0) with bow 0.1, n is (0, 0.3) and
    // the controls are (1, 0.3) and (2, 0.3).
    const Point n(-dy * bow, dx * bow);
    path.curveTo(p, Point(a.x + dx / 3 + n.x, a.y + dy / 3 + n.y), Point(a.x + 2 * dx / 3 + n.x, a.y + 2 * dy / 3 + n.y));
}

// A palm tree: one closed outline of one move and 238 cubic curves (a trunk of 2 × 17 curves
// and a base of 2, seven fronds of 2 × 14 and six joins between them), within x 10.82 to
// 21.38 and y −0.02 to 14.85 of the print.
} // namespace

// Traces the outline anticlockwise in one go: along the foot, up the trunk's right side, out and
// back round the fronds, then down the trunk's left side. Each segment starts where the last one
// ended, so the loops can't be reordered.
BezierPath QMStylebook::imagesPalmSilhouette()
{
    constexpr int kTrunk = 17, kFrondSide = 14;
    const Point crown(16.6, 10.4);
    // Limits the end points passed through it; the control points that bowTo derives from them are
    // not clamped.
    const auto clampPoint = [](Point p) {
        return Point(std::clamp(p.x, 10.9, 21.3), std::clamp(p.y, 0.0, 14.8));
    };
    // The trunk's spine from its base near the print's lower right edge up to the crown.
    const auto spine = [&](double u) {
        // A straight line from (20.3, 0) to the crown, pulled left by up to 0.9 halfway: at u =
        // 0.5 the line is at x = 18.45 and the spine at 17.55.
        return Point(20.3 + (crown.x - 20.3) * u - 0.9 * std::sin(M_PI * u), crown.y * u);
    };
    const auto halfWidth = [](double u) { return 0.55 - 0.3 * u; };
    BezierPath path;
    path.moveTo(clampPoint(Point(spine(0).x - halfWidth(0), 0)));
    path.curveTo(Point(20.3, 0), Point(19.95, 0), Point(20.15, 0));
    path.curveTo(Point(spine(0).x + halfWidth(0), 0), Point(20.45, 0), Point(20.7, 0));
    const auto normalAt = [&](double u) {
        // The direction is taken from two nearby points. At u = 0 and u = 1 the clamps make the
        // difference one-sided, so the spine isn't sampled beyond its ends and len stays above
        // zero.
        const Point a = spine(std::max(0.0, u - 0.01)), b = spine(std::min(1.0, u + 0.01));
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        return Point(dy / len, -dx / len); // to the right of the way up
    };
    // Starts at 1 because the foot's second curve has already reached the right foot at (20.85,
    // 0).
    for (int i = 1; i <= kTrunk; ++i) {
        const double u = double(i) / kTrunk;
        const Point s = spine(u), n = normalAt(u);
        bowTo(path, clampPoint(Point(s.x + n.x * halfWidth(u), s.y + n.y * halfWidth(u))), 0.02);
    }
    // Fronds counter-clockwise round the crown, each out along one side and back along the other.
    const double directions[] = {-15, 15, 45, 80, 115, 150, 190};
    const double lengths[] = {4.6, 4.7, 4.5, 4.3, 4.6, 4.9, 4.8};
    const double droops[] = {2.6, 2.4, 1.6, 0.6, 1.4, 2.4, 3.0};
    for (int k = 0; k < 7; ++k) {
        const double t = directions[k] * M_PI / 180;
        const Point dir(std::cos(t), std::sin(t));
        const auto frond = [&](double s) {
            // Straight out along dir, less a sag that grows with the square of s, so a frond bends
            // down more towards its tip. For k = 3, at 80 degrees, 4.3 out and 0.6 down ends near
            // (17.35, 14.03).
            return Point(crown.x + dir.x * lengths[k] * s, crown.y + dir.y * lengths[k] * s - droops[k] * s * s);
        };
        const auto frondNormal = [&](double s) {
            const Point a = frond(std::max(0.0, s - 0.01)), b = frond(std::min(1.0, s + 0.01));
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            return Point(dy / len, -dx / len);
        };
        // Half the frond's width: about 0.39 at the crown, a peak of 0.85 near s = 0.41 and
        // nothing at the tip. The min keeps rounding from taking the sine past pi, where it would
        // turn negative.
        const auto width = [](double s) { return 0.85 * std::sin(M_PI * std::min(1.0, 0.15 + 0.85 * s)); };
        // The first frond continues from the top of the trunk's right side; the others need a join
        // from where the previous one ended.
        if (k > 0)
            bowTo(path, clampPoint(frond(0.06)));
        for (int j = 1; j <= kFrondSide; ++j) {
            const double s = double(j) / kFrondSide;
            const Point p = frond(s), n = frondNormal(s);
            // Zero width at the tip makes both sides meet in one point.
            const double w = j == kFrondSide ? 0 : width(s);
            bowTo(path, clampPoint(Point(p.x + n.x * w, p.y + n.y * w)), 0.04);
        }
        for (int j = kFrondSide - 1; j >= 0; --j) {
            // The way back ends on the frond's midline a little off the crown, at s = 0.06, the
            // same fraction at which the next frond's join lands.
            const double s = j == 0 ? 0.06 : double(j) / kFrondSide;
            const Point p = frond(s), n = frondNormal(s);
            const double w = j == 0 ? 0 : width(s);
            // Subtracting n gives the other side. The bow changes sign with the direction of
            // travel, so both edges curve to the same side of the frond.
            bowTo(path, clampPoint(Point(p.x - n.x * w, p.y - n.y * w)), -0.04);
        }
    }
    for (int i = kTrunk - 1; i >= 0; --i) {
        const double u = double(i) / kTrunk;
        const Point s = spine(u), n = normalAt(u);
        // The normal is tilted at the foot, where the left point would fall to about y = -0.29;
        // the max lifts it to the ground line.
        bowTo(path, clampPoint(Point(s.x - n.x * halfWidth(u), std::max(0.0, s.y - n.y * halfWidth(u)))), 0.02);
    }
    path.closePath();
    return path;
}

// A cable-stayed bridge: seven closed subpaths of 13 lines and 41 cubic curves (a deck of 11
// and 10, two legs and a strut of 2 each, a cap of 4, stays of 6 and 4), within x
// 0.53 to 26.72 and y −14.96 to −5.19 of the front print.
BezierPath QMStylebook::imagesBridgeSilhouette()
{
    BezierPath path;
    // The deck: a band rising gently to the right, running on beyond the print.
    constexpr int kDeckCurves = 10;
    // Rises by 1.6 over a width of 26.19, from -14.2 at the left end to -12.6 at the right. The
    // stays use it too, so their feet follow the deck if its slope changes.
    const auto deckTop = [](double x) { return -14.2 + 1.6 * (x - 0.53) / 26.19; };
    path.moveTo(Point(0.53, deckTop(0.53)));
    for (int i = 1; i <= kDeckCurves + 1; ++i) {
        const double x = 0.53 + 26.19 * i / (kDeckCurves + 1);
        bowTo(path, Point(x, deckTop(x)), 0.01);
    }
    path.lineTo(Point(26.72, deckTop(26.72) - 0.8));
    // Starts at 9, not 10, because the line before it has already reached the right end.
    for (int i = kDeckCurves - 1; i >= 0; --i) {
        const double x = 0.53 + 26.19 * i / kDeckCurves;
        // The deck thickens from 0.76 towards 0.8 on the way left. At i = 0 the formula would give
        // -15.0, below the shape's lower extent, so -14.96 is used instead.
        bowTo(path, Point(x, i == 0 ? -14.96 : deckTop(x) - 0.76 - 0.04 * (kDeckCurves - i) / kDeckCurves), -0.01);
    }
    path.lineTo(Point(0.53, deckTop(0.53)));
    path.closePath();
    // The pylon's two legs, leaning to the right towards its head.
    const auto leg = [&](Point foot, Point head, double width) {
        // foot is the bottom left corner, but head is the middle of the top edge. The first leg's
        // corners are (3.2, -14.1), (3.9, -14.1), (5.65, -6.5) and (4.95, -6.5).
        path.moveTo(foot);
        path.lineTo(Point(foot.x + width, foot.y));
        bowTo(path, Point(head.x + width / 2, head.y), 0.03);
        path.lineTo(Point(head.x - width / 2, head.y));
        bowTo(path, foot, 0.03);
        path.closePath();
    };
    leg(Point(3.2, -14.1), Point(5.3, -6.5), 0.7);
    leg(Point(6.6, -13.7), Point(5.8, -6.5), 0.6);
    // The cap on the pylon's head.
    path.moveTo(Point(6.4, -6.1));
    path.curveTo(Point(5.6, -5.19), Point(6.4, -5.6), Point(6.0, -5.19));
    path.curveTo(Point(4.8, -6.1), Point(5.2, -5.19), Point(4.8, -5.6));
    path.curveTo(Point(5.6, -6.8), Point(4.8, -6.5), Point(5.2, -6.8));
    path.curveTo(Point(6.4, -6.1), Point(6.0, -6.8), Point(6.4, -6.5));
    path.closePath();
    // A thin strut to the pylon's left.
    path.moveTo(Point(1.6, -14.2));
    path.lineTo(Point(1.95, -14.2));
    bowTo(path, Point(4.0, -9.0), 0.02);
    path.lineTo(Point(3.75, -9.0));
    bowTo(path, Point(1.6, -14.2), 0.02);
    path.closePath();
    // Stay cables fanning down to the right: thin wedges from the head to the deck.
    path.moveTo(Point(6.0, -6.7));
    // One subpath makes three wedges: down to the deck, 0.4 along it, then back to the head
    // slightly lower, at -7.0 and -7.3, where the next wedge begins. The last returns to the
    // start.
    bowTo(path, Point(11.0, deckTop(11.0)), 0.01);
    path.lineTo(Point(11.4, deckTop(11.4)));
    bowTo(path, Point(6.1, -7.0), -0.01);
    bowTo(path, Point(15.5, deckTop(15.5)), 0.01);
    path.lineTo(Point(15.9, deckTop(15.9)));
    bowTo(path, Point(6.2, -7.3), -0.01);
    bowTo(path, Point(20.5, deckTop(20.5)), 0.01);
    path.lineTo(Point(20.9, deckTop(20.9)));
    bowTo(path, Point(6.0, -6.7), -0.01);
    path.closePath();
    // Back stays down to the left.
    path.moveTo(Point(5.2, -6.7));
    bowTo(path, Point(1.0, deckTop(1.0)), -0.01);
    path.lineTo(Point(1.4, deckTop(1.4)));
    bowTo(path, Point(5.2, -7.1), 0.01);
    bowTo(path, Point(2.6, deckTop(2.6)), -0.01);
    path.lineTo(Point(3.0, deckTop(3.0)));
    bowTo(path, Point(5.2, -6.7), 0.01);
    path.closePath();
    // Control points stay inside the extents too.
    for (int i = 0; i < path.elementCount(); ++i) {
        // Each element is handled as three points, whatever its kind. A cubic curve stays within
        // the hull of its end and control points, so clamping them all keeps the whole curve
        // inside; clamping the end points alone would not.
        Point points[3];
        for (int j = 0; j < 3; ++j)
            points[j] = Point(std::clamp(path.element(i).points[j].x, 0.53, 26.72),
                              std::clamp(path.element(i).points[j].y, -14.96, -5.19));
        path.setElementPoints(i, points);
    }
    return path;
}


// ---- Inspector ------------------------------------------------------------------------------

void QMStylebook::drawIdentityInspector(DrawingContext &context, const Rect &f)
{
    // The box comes first here and in the other section methods, because the controls are painted
    // on top of it.
    drawInspectorBox(context, f);
    textField(context, f, 16, 37, 227, 20, QStringLiteral("Shape Name"));
    popUp(context, f, 16, 65, 227, 20);
}

void QMStylebook::drawPositionInspector(DrawingContext &context, const Rect &f)
{
    drawInspectorBox(context, f);
    textField(context, f, 72, 34, 77, 19, QStringLiteral("X\n"));
    textField(context, f, 72, 61, 77, 19, QStringLiteral("W\n"));
    textField(context, f, 168, 34, 77, 19, QStringLiteral("Y\n"));
    textField(context, f, 168, 61, 77, 19, QStringLiteral("H\n"));
    // Starts at 148, one point over the X field's right edge at 149, so it follows the fields.
    placeElement(context, f, 148, 34, 11, 19, false, [&](const Rect &r) { drawStepper(context, r, false, false); });
}

void QMStylebook::drawTransformsInspector(DrawingContext &context, const Rect &f)
{
    drawInspectorBox(context, f);
    textField(context, f, 72, 61, 77, 19, QStringLiteral("X\n"));
    textField(context, f, 72, 88, 77, 19, QStringLiteral("X"));
    textField(context, f, 168, 88, 77, 19, QStringLiteral("Y\n"));
    collapseHeader(context, f, 4, 30, QStringLiteral("Transforms"));
    textField(context, f, 72, 115, 77, 19, QStringLiteral("X\n"));
    textField(context, f, 168, 115, 77, 19, QStringLiteral("Y\n"));
    circularSlider(context, f, 42, 38, 0.8945, 0.75532);
    sectionLabel(context, f, 61, QStringLiteral("Rotation"));
    sectionLabel(context, f, 88, QStringLiteral("Offset"));
    sectionLabel(context, f, 115, QStringLiteral("Scale"));
}

void QMStylebook::drawFillInspector(DrawingContext &context, const Rect &f)
{
    drawInspectorBox(context, f);
    textField(context, f, 204, 91, 41, 19, QStringLiteral("\n"));
    collapseHeader(context, f, 4, 33, QStringLiteral("Fill"));
    sectionLabel(context, f, 91, QStringLiteral("Gradient"));
    // The swatches in this well and in the pop-up below it are painted by drawInspector, so this
    // section drawn by itself shows none.
    libraryWell(context, f);
    popUp(context, f, 18, 64, 227, 20);
    popUp(context, f, 72, 92, 77, 20);
    circularSlider(context, f, 73, 70, 0.87701, 0.37838);
    closeSymbol(context, f);
}

void QMStylebook::drawStrokeInspector(DrawingContext &context, const Rect &f)
{
    drawInspectorBox(context, f);
    collapseHeader(context, f, 4, 33, QStringLiteral("Stroke"));
    sectionLabel(context, f, 91, QStringLiteral("Width"));
    libraryWell(context, f);
    popUp(context, f, 18, 64, 227, 20);
    popUp(context, f, 72, 119, 173, 20);
    closeSymbol(context, f);
    textField(context, f, 72, 91, 77, 19, QStringLiteral("\n"));
    placeElement(context, f, 168, 84, 77, 5, true, [&](const Rect &r) { drawSliderTrack(context, r); });
    placeElement(context, f, 200, 88, 13, 13, true, [&](const Rect &r) { drawSliderKnob(context, r, false); });
    sectionLabel(context, f, 119, QStringLiteral("Pattern"));
}

void QMStylebook::drawShadowInspector(DrawingContext &context, const Rect &f)
{
    drawInspectorBox(context, f);
    collapseHeader(context, f, 4, 30, QStringLiteral("Shadows"));
    sectionLabel(context, f, 61, QStringLiteral("Outer Fill"));
    sectionLabel(context, f, 88, QStringLiteral("Inner Fill"));
    popUp(context, f, 72, 61, 173, 20);
    popUp(context, f, 72, 89, 173, 20);
}

void QMStylebook::drawInspector(DrawingContext &context, const Rect &f)
{
    D::fill(context, BezierPath::rect(f), inspectorBoxBottomColor());
    placeElement(context, f, 0, 23, 260, 23, true,
                 [&](const Rect &r) { drawInspectorHeader(context, r, QStringLiteral("Canvas"), false); });
    using Section = void (*)(DrawingContext &, const Rect &);
    // Each b - h equals the b of the section above: identity 23 to 106, position to 185,
    // transforms to 318, fill to 425, stroke to 562, shadow to 669. A changed height means moving
    // everything below it. The table's order is free since the sections don't overlap.
    const struct {
        Section draw;
        double b, h;
    } sections[] = {{drawTransformsInspector, 318, 133}, {drawIdentityInspector, 106, 83},
                    {drawPositionInspector, 185, 79},    {drawFillInspector, 425, 107},
                    {drawStrokeInspector, 562, 137},     {drawShadowInspector, 669, 107}};
    for (const auto &s : sections)
        placeElement(context, f, 0, s.b, 260, s.h, false, [&](const Rect &r) { s.draw(context, r); });
    const Color green = Color::rgb(0, 0.886, 0.295), orange = Color::rgb(1, 0.781, 0.343);
    const Gradient sample{{green, orange}, {0, 1}};
    // These offsets count from the whole frame's top, so they must move with the sections. Fill
    // starts at 318, which puts the first swatch's bottom edge 29.5 into it, inside the well; the
    // second lies in the pop-up. The stroke pair repeats both 107 lower.
    const struct {
        double a, b, w, h;
        bool gradient;
    } swatches[] = {{191.5, 347.5, 48, 13, true},
                    {21.5, 378.5, 13, 13, true},
                    {191.5, 454.5, 48, 13, false},
                    {21.5, 485.5, 13, 13, false}};
    for (const auto &s : swatches) {
        const BezierPath swatch =
            BezierPath::roundedRect(Rect(f.minX() + s.a, f.maxY() - s.b, s.w, s.h), 2, 2);
        if (s.gradient)
            D::fillWithGradient(context, swatch, sample, 0);
        else
            D::fill(context, swatch, orange);
        D::stroke(context, swatch, borderColor());
    }
}

// ---- Library --------------------------------------------------------------------------------

void QMStylebook::drawColorsLibrary(DrawingContext &context, const Rect &f, const Color &libraryColor)
{
    const LibrarySamples s;
    libraryHeader(context, f, f.width(), QStringLiteral("Colors"));
    // The rows point at libraryColor and at members of s, which both outlive the loop. The loop's
    // count of nine has to match this table.
    const struct {
        const Color *color;
        bool indented;
    } rows[] = {{&libraryColor, false}, {&s.orange, true}, {&s.green, true},   {&s.blue, false},  {&s.red, false},
                {&s.violet, true},      {&s.orange, false}, {&libraryColor, false}, {&s.violet, false}};
    for (int i = 0; i < 9; ++i) {
        // An indented row loses in width what it gains on the left, so its right edge and dot stay
        // in line: in a frame 260 wide, 22 + 238 = 260.
        const double a = rows[i].indented ? 22 : 0;
        const double w = D::roundHalfUp(f.width() - a);
        placeElement(context, f, a, 48 + 25 * i, w, 25, false, [&](const Rect &r) {
            drawColorTableItem(context, r, *rows[i].color, numbered("Color", i));
        });
    }
    libraryDot(context, f);
}

void QMStylebook::drawGradientsLibrary(DrawingContext &context, const Rect &f, const Gradient &libraryGradient)
{
    const LibrarySamples s;
    libraryHeader(context, f, 260, QStringLiteral("Gradients"));
    // Has to hold as many pointers as the row count passed to libraryRows below.
    const Gradient *gradients[] = {&s.glow, &libraryGradient, &s.contents, &s.twoColour, &libraryGradient};
    libraryRows(context, f, 5, [&](int i, const Rect &r) {
        drawGradientTableItem(context, r, *gradients[i],
                              i == 3 ? QStringLiteral("Gradient 4\n") : numbered("Gradient", i));
    });
    libraryDot(context, f);
}

void QMStylebook::drawShadowsLibrary(DrawingContext &context, const Rect &f, const Gradient &libraryShadowGradient)
{
    libraryHeader(context, f, 260, QStringLiteral("Shadows"));
    libraryRows(context, f, 5, [&](int i, const Rect &r) {
        drawShadowTableItem(context, r, libraryShadowGradient, numbered("Shadow", i));
    });
    libraryDot(context, f);
}

void QMStylebook::drawImagesLibrary(DrawingContext &context, const Rect &f, const Image &libraryImage)
{
    libraryHeader(context, f, 260, QStringLiteral("Images"));
    libraryRows(context, f, 5, [&](int i, const Rect &r) {
        drawImageTableItem(context, r, libraryImage, i == 3 ? QStringLiteral("Image 4\n") : numbered("Image", i));
    });
    libraryDot(context, f);
}

void QMStylebook::drawVariablesLibrary(DrawingContext &context, const Rect &f)
{
    libraryHeader(context, f, 260, QStringLiteral("Variables"));
    libraryRows(context, f, 5,
                [&](int i, const Rect &r) { drawVariableTableItem(context, r, numbered("Variable", i)); });
    libraryDot(context, f);
}

void QMStylebook::drawLibrary(DrawingContext &context, const Rect &f, const Color &libraryColor,
                              const Gradient &libraryGradient, const Gradient &libraryShadowGradient,
                              const Image &libraryImage)
{
    D::fill(context, BezierPath::rect(f), inspectorBoxBottomColor());
    // Heights are the header plus rows: 23 + 9 × 25 = 248 here, and 23 + 5 × 25 = 148 for
    // gradients and variables. Shadows get 23, so their rows are clipped away, and images get 69,
    // enough for one row and 21 points of the next. Each b adds the section's height to the b
    // before it.
    placeElement(context, f, 0, 248, 260, 248, false, [&](const Rect &r) { drawColorsLibrary(context, r, libraryColor); });
    placeElement(context, f, 0, 396, 260, 148, false,
                 [&](const Rect &r) { drawGradientsLibrary(context, r, libraryGradient); });
    placeElement(context, f, 0, 419, 260, 23, false,
                 [&](const Rect &r) { drawShadowsLibrary(context, r, libraryShadowGradient); });
    placeElement(context, f, 0, 488, 260, 69, false, [&](const Rect &r) { drawImagesLibrary(context, r, libraryImage); });
    placeElement(context, f, 0, 636, 260, 148, false, [&](const Rect &r) { drawVariablesLibrary(context, r); });
}

void QMStylebook::drawColorTableItem(DrawingContext &context, const Rect &f, const Color &libraryColor,
                                     const QString &title)
{
    tableItem(context, f, title, [&] { drawColorThumbnail(context, libraryColor); });
}

void QMStylebook::drawGradientTableItem(DrawingContext &context, const Rect &f, const Gradient &libraryGradient,
                                        const QString &title)
{
    tableItem(context, f, title, [&] { drawGradientThumbnail(context, libraryGradient); });
}

void QMStylebook::drawShadowTableItem(DrawingContext &context, const Rect &f, const Gradient &libraryShadowGradient,
                                      const QString &title)
{
    tableItem(context, f, title, [&] { drawShadowThumbnail(context, libraryShadowGradient); });
}

void QMStylebook::drawImageTableItem(DrawingContext &context, const Rect &f, const Image &libraryImage,
                                     const QString &title)
{
    tableItem(context, f, title, [&] { drawImageThumbnail(context, libraryImage); });
}

void QMStylebook::drawVariableTableItem(DrawingContext &context, const Rect &f, const QString &title)
{
    // With no thumbnail the title can start at 9; the narrower width still ends it 18 points
    // before the right edge, as in tableItem.
    rowTitle(context, title, Rect(f.minX() + 9, f.minY() + D::scaledLength(f.height(), 14, 0.54545), f.width() - 27, 14));
    libraryDot(context, f);
}

void QMStylebook::drawColorThumbnail(DrawingContext &context, const Color &libraryColor)
{
    D::fill(context, BezierPath::oval(Rect(0, 0, 14, 14)), libraryColor);
    // Inset by half a point, so a line one point wide stays within the 14 × 14 box that tableItem
    // clips to.
    D::stroke(context, BezierPath::oval(Rect(0.5, 0.5, 13, 13)), Color::rgb(0, 0, 0, 0.525));
}

void QMStylebook::drawGradientThumbnail(DrawingContext &context, const Gradient &libraryGradient)
{
    D::fillWithGradient(context, BezierPath::rect(Rect(0, 0, 14, 14)), libraryGradient, -90);
    D::stroke(context, BezierPath::rect(Rect(0.5, 0.5, 13, 13)), Color::rgb(0, 0, 0, 0.525));
}

void QMStylebook::drawShadowThumbnail(DrawingContext &context, const Gradient &libraryShadowGradient)
{
    D::fillWithRadialGradient(context, BezierPath::oval(Rect(0, 0, 14, 14)), libraryShadowGradient, Point(7, 7), 0.17,
                              Point(7, 7), 6.64);
}

void QMStylebook::drawImageThumbnail(DrawingContext &context, const Image &libraryImage)
{
    // A null image leaves the thumbnail blank, while the row keeps its title and dot.
    if (libraryImage.isNull())
        return;
    context.saveGState();
    context.beginTransparencyLayer();
    context.clipToRect(Rect(0, 0, 14, 14));
    // The tile has the image's own size and starts at the origin, so nothing is scaled: a larger
    // image shows a 14 × 14 corner and a smaller one repeats.
    context.drawTiledImage(Rect(Point(), libraryImage.size()), libraryImage);
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMStylebook::drawConnectionDot(DrawingContext &context, bool isConnected)
{
    // The ring is drawn in both states; being connected adds a disc centred in it at (5, 5).
    D::stroke(context, BezierPath::oval(Rect(0.5, 0.5, 9, 9)), buttonSymbolColor());
    if (isConnected)
        D::fill(context, BezierPath::oval(Rect(3, 3, 4, 4)), buttonSymbolColor());
}

// ---- The Images illustration ----------------------------------------------------------------

void QMStylebook::drawImages(DrawingContext &context)
{
    const Gradient sky{{Color::rgb(0.780, 0.871, 0.933), Color::rgb(0.653, 0.781, 1.0), Color::rgb(0, 0.406, 0.806)},
                       {0, 0.42, 1}};
    const Gradient sunset{{Color::rgb(1, 1, 0.631), Color::rgb(0.894, 0.675, 0.345), Color::rgb(0.541, 0.341, 0.251)},
                          {0, 0.5, 1}};
    const Shadow printShadow{Size(0.1, -1.1), 2, Color::rgb(0, 0, 0, 0.36)};
    const Color white = Color::rgb(1, 1, 1), black = Color::rgb(0, 0, 0);

    // The back print: the sky with a palm, turned clockwise.
    context.saveGState();
    context.translateCTM(4.82, 12.95);
    // 15 degrees, clockwise because it is negative with y upwards. The translation comes first, so
    // the print turns about its own origin at (4.82, 12.95).
    context.rotateCTM(-0.2617993878);
    const Rect backPrint(0, 0.03, 22, 15);
    // The group holds just the sky rectangle, so the palm filled later adds nothing to the shadow.
    D::drawGroupWithShadow(context, printShadow, [&] {
        D::fillWithRadialGradient(context, BezierPath::rect(backPrint), sky, Point(12.3, 8.84), 2.86, Point(9.7, 6.23),
                                  14.09);
    });
    D::stroke(context, BezierPath::rect(backPrint), white);
    D::fill(context, imagesPalmSilhouette(), black);
    // Stroked again because the palm's foot at y = 0 crosses the print's bottom edge at 0.03 and
    // would leave a black gap in the white border.
    D::stroke(context, BezierPath::rect(backPrint), white);
    context.restoreGState();

    // The front print: the sunset with a bridge, turned anticlockwise, hanging below its origin.
    context.saveGState();
    context.translateCTM(1.5, 21.5);
    context.rotateCTM(0.2617993878);
    D::drawGroupWithShadow(context, printShadow, [&] {
        D::fillWithRadialGradient(context, BezierPath::rect(Rect(0, -15.39, 21, 15)), sunset, Point(8.54, -11.65), 1.65,
                                  Point(8.7, -11.59), 12.51);
    });
    context.saveGState();
    context.beginTransparencyLayer();
    // The bridge runs on to x = 26.72 but the print is 21 wide, so the clip cuts the deck off near
    // its right edge.
    context.clipToRect(Rect(-0.07, -14.75, 21, 15));
    D::fill(context, imagesBridgeSilhouette(), black);
    context.endTransparencyLayer();
    context.restoreGState();
    // Drawn after the clip is lifted, so the border is not trimmed with the bridge and covers its
    // cut end.
    D::stroke(context, BezierPath::rect(Rect(0, -15, 21, 15)), white);
    context.restoreGState();
}
