// Icons, button bezels and headers of QMStylebook, and the editor marks, the no-symbol sign
// and the document icons.
#include <cmath>
#include <mutex>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "artwork/QMStylebookSampleColors.h"
#include "artwork/QMStylebookTrafficLights.h"
#include "platform/DrawingContext.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// Control-point distance of a cubic curve standing for a quarter circle, as a fraction of the
// radius: 4/3 · tan(22.5°). The corner helpers use 1 minus this value, the distance from the
// corner itself.
constexpr double kIconKappa = 0.5522847498;

const Color kIconWhite = Color::rgb(1, 1, 1);
const Color kIconBlack = Color::rgb(0, 0, 0);
const Color kIconRed = Color::rgb(1, 0, 0);
const Color kIconGray = Color::rgb(0.5, 0.5, 0.5);
const Color kIconLightGray = Color::rgb(2.0 / 3, 2.0 / 3, 2.0 / 3);
const Color kIconDarkGray = Color::rgb(1.0 / 3, 1.0 / 3, 1.0 / 3);

// Appends an arc of the ellipse from a0 to a1 degrees (a1 > a0: counter-clockwise, y up),
// at most a quarter turn per curve; the path's current point is the arc's start.
void appendEllipseArc(BezierPath &path, Point c, double rx, double ry, double a0, double a1)
{
    // The tiny term taken off before rounding up keeps an exact quarter turn at one piece despite
    // rounding errors: 270 degrees give 3 pieces, not 4. An empty sweep still counts as one piece,
    // so the division below never meets zero.
    const int pieces = std::max(1, int(std::ceil(std::fabs(a1 - a0) / 90 - 1e-9)));
    // The step carries the sign of the sweep. With a1 below a0 it is negative, and so is k, which
    // turns the control points the other way and makes the arc run clockwise.
    const double step = (a1 - a0) / pieces * M_PI / 180;
    const double k = 4.0 / 3 * std::tan(step / 4);
    double t = a0 * M_PI / 180;
    for (int i = 0; i < pieces; ++i, t += step) {
        const double t1 = t + step;
        const Point p0(c.x + rx * std::cos(t), c.y + ry * std::sin(t));
        const Point p1(c.x + rx * std::cos(t1), c.y + ry * std::sin(t1));
        // The end point comes first, then the two control points on the ellipse's tangents: ahead
        // of p0 and behind p1.
        path.curveTo(p1, Point(p0.x - k * rx * std::sin(t), p0.y + k * ry * std::cos(t)),
                     Point(p1.x + k * rx * std::sin(t1), p1.y - k * ry * std::cos(t1)));
    }
}

// An oval running clockwise (y up), for holes in a non-zero fill.
BezierPath clockwiseOval(const Rect &r)
{
    BezierPath path;
    const Point c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // The arc helper adds only curves, so the path must already stand at the arc's start, here the
    // rightmost point at 360 degrees.
    path.moveTo(Point(c.x + rx, c.y));
    appendEllipseArc(path, c, rx, ry, 360, 0);
    path.closePath();
    return path;
}

BezierPath circleAround(Point c, double r, bool clockwise)
{
    const Rect box(c.x - r, c.y - r, 2 * r, 2 * r);
    return clockwise ? clockwiseOval(box) : BezierPath::oval(box);
}

void strokeDashed(DrawingContext &context, const BezierPath &path, const Color &color, double phase,
                  std::vector<double> pattern)
{
    context.saveGState();
    context.setLineDash(phase, pattern);
    D::stroke(context, path, color);
    context.restoreGState();
}

// One cut line of a scissors icon. The dashed and the solid stroke have their own end points,
// since the dashed one may be shorter or run the other way, which shifts where its dashes fall.
struct ScissorsLine {
    Point dashedFrom, dashedTo, solidFrom, solidTo;
};

// Paints the frame, then the red dashes of all lines, then a faint solid red line over each. All
// lines share the phase and pattern; with an empty list just the frame is drawn and both go
// unused.
void drawScissorsMode(DrawingContext &context, std::initializer_list<ScissorsLine> lines, double phase,
                      std::vector<double> pattern)
{
    D::stroke(context, BezierPath::roundedRect(Rect(2.5, 2.5, 14, 14), 1.5, 1.5), QMStylebook::lighterStaticTextColor());
    for (const ScissorsLine &l : lines)
        strokeDashed(context, D::line(l.dashedFrom, l.dashedTo), kIconRed, phase, pattern);
    for (const ScissorsLine &l : lines)
        D::stroke(context, D::line(l.solidFrom, l.solidTo), Color::rgb(1, 0, 0, 0.212));
}

const ScissorsLine kScissorsVertical[] = {{{6.5, 3}, {6.5, 16}, {6.5, 3}, {6.5, 16}},
                                          {{12.5, 3}, {12.5, 16}, {12.5, 3}, {12.5, 16}}};
const ScissorsLine kScissorsHorizontal[] = {{{3, 6.5}, {16, 6.5}, {3, 6.5}, {16, 6.5}},
                                            {{3, 12.5}, {16, 12.5}, {3, 12.5}, {16, 12.5}}};

// ---- Stylebook box icons ----

struct BoxColors : QMStylebookSampleColors {
    // The shades derive from this colour, and member initialisers run in order of declaration, so
    // it must stay ahead of light, lighter and dark.
    Color base = Color::rgb(0.682, 0.718, 0.747);
    Color light = base.highlightWithLevel(0.5);
    Color lighter = base.highlightWithLevel(0.8);
    Color dark = base.shadowWithLevel(0.1);
    Shadow flapShadow{Size(0.1, -1.1), 1, Color::rgb(0, 0, 0, 0.38)};
};

struct BoxOpening {
    Point contentsStart;
    double contentsStartRadius;
    Point contentsEnd;
    double contentsEndRadius;
    Point glowStart, glowEnd;
};

// Fills the opening twice: the contents gradient first, then the glow over it at 80 percent. Both
// gradients come from the base class of BoxColors. Layers and saved states are nested and must be
// closed in reverse order.
void drawBoxOpening(DrawingContext &context, const BezierPath &opening, const BoxColors &c, const BoxOpening &o)
{
    // The outer layer isolates the pair, so the Lighten blend compares the glow with the contents
    // gradient and not with whatever the caller has already painted underneath.
    context.beginTransparencyLayer();
    D::fillWithRadialGradient(context, opening, c.contents, o.contentsStart, o.contentsStartRadius, o.contentsEnd,
                              o.contentsEndRadius);
    context.saveGState();
    context.setAlpha(0.8);
    context.setBlendMode(BlendMode::Lighten);
    context.beginTransparencyLayer();
    D::fillWithLinearGradient(context, opening, c.glow, o.glowStart, o.glowEnd);
    context.endTransparencyLayer();
    context.restoreGState();
    context.endTransparencyLayer();
}

void fillFlap(DrawingContext &context, const BezierPath &flap, const Color &color, const BoxColors &c)
{
    D::fillWithShadow(context, flap, color, c.flapShadow);
}

// ---- Warning sign ----

std::mutex iconEmojiMutex;
bool iconEmojiOverridden = false;
QString iconEmojiOverride;

// The sign for use without a colour font: a yellow triangle with a brown outline, then a bar
// narrowing from 1.6 points at the top to 0.7 at the bottom and a dot, all centred on x = 7.
void drawDrawnWarningSign(DrawingContext &context)
{
    BezierPath triangle = D::polygon({{7, 13}, {13.5, 1.5}, {0.5, 1.5}});
    context.saveGState();
    context.setLineJoin(LineJoin::Round);
    D::fill(context, triangle, Color::rgb(1, 0.8, 0.1));
    D::stroke(context, triangle, Color::rgb(0.55, 0.38, 0), 1, LineCap::Butt, LineJoin::Round);
    context.restoreGState();
    D::fill(context, D::polygon({{6.2, 10.5}, {7.8, 10.5}, {7.35, 5.5}, {6.65, 5.5}}), kIconBlack);
    D::fill(context, BezierPath::oval(Rect(6.2, 2.6, 1.6, 1.6)), kIconBlack);
}

// ---- Gear of the drop-down button ----

BezierPath dropDownGear(Point c)
{
    BezierPath gear;
    // The half angle that makes a tooth's tip one point wide at radius 6.5: asin(0.5 / 6.5) is
    // about 4.4 degrees. The root is wider, 12 degrees to each side at radius 4.64.
    const double tipHalf = std::asin(0.5 / 6.5) * 180 / M_PI, rootHalf = 12;
    const auto at = [c](double r, double degrees) {
        const double t = degrees * M_PI / 180;
        return Point(c.x + r * std::cos(t), c.y + r * std::sin(t));
    };
    // Eight teeth, 45 degrees apart, each adding root, tip, tip, root with the angle rising, so
    // the outline runs counter-clockwise. The line to the next tooth spans the gap, for example
    // from 12 to 33 degrees.
    for (int k = 0; k < 8; ++k) {
        const double a = k * 45.0;
        const Point p0 = at(4.64, a - rootHalf);
        if (k == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(at(6.5, a - tipHalf));
        gear.lineTo(at(6.5, a + tipHalf));
        gear.lineTo(at(4.64, a + rootHalf));
    }
    gear.closePath();
    // Clockwise against the counter-clockwise outline, so the windings cancel and the circle stays
    // open as a hole in a non-zero fill.
    gear.append(circleAround(c, 2.32, true));
    return gear;
}

// Shared body of the plus and minus buttons. The bezel follows the frame's size, but the symbol
// sits at fixed offsets from the min corner, its bars centred on (10, 10), so it is in the middle
// of a 20 × 20 frame only. The highlight goes on before the symbol, which keeps its full colour.
void drawRoundButton(DrawingContext &context, const Rect &f, bool isHighlighted, bool plus)
{
    const Rect disc(f.minX() + 0.5, f.minY() + 0.5, D::scaledLength(f.width(), 0.5, 0.97436),
                    D::scaledLength(f.height(), 0.5, 0.97436));
    const BezierPath discPath = BezierPath::roundedRect(disc, 9.5, 9.5);
    D::fillWithGradient(context, discPath, QMStylebook::inspectorButtonGradient(), 90);
    D::stroke(context, discPath, QMStylebook::borderColor());
    if (isHighlighted) {
        const Rect lit(f.minX() + 1, f.minY() + 1, D::scaledLength(f.width(), 1, 0.94737),
                       D::scaledLength(f.height(), 1, 0.94737));
        D::fill(context, BezierPath::roundedRect(lit, 9, 9), QMStylebook::darkHighlightOverlay());
    }
    D::fill(context, BezierPath::rect(Rect(f.minX() + 6, f.minY() + 9, 8, 2)), QMStylebook::buttonSymbolColor());
    if (plus)
        D::fill(context, BezierPath::rect(Rect(f.minX() + 9, f.minY() + 6, 2, 8)), QMStylebook::buttonSymbolColor());
}

D::TextStyle headerTitleStyle(double size)
{
    D::TextStyle style;
    style.font = D::boldSystemFont(size);
    style.color = QMStylebook::staticTextColor();
    return style;
}

// ---- Document pictures ----

struct DocumentColors {
    // The order of declaration is the order of initialisation: foldHighlight needs foldLight, and
    // the gradients need the colours above them, so they must come last.
    Color pageDark = Color::rgb(0.074, 0.4, 0.868);
    Color pageLight = Color::rgb(0.388, 0.722, 0.937);
    Color foldLight = Color::rgb(0.737, 0.868, 0.956);
    Color foldHighlight = foldLight.highlightWithLevel(0.3);
    Color foldShadowColor = Color::rgb(0.209, 0.465, 0.732);
    Gradient page{{pageDark, pageLight}, {0, 1}};
    Gradient fold{{foldLight, foldLight.blendedColorWithFraction(0.5, foldHighlight), foldHighlight}, {0, 0.58, 1}};
};

void fillInLayerWithShadow(DrawingContext &context, const BezierPath &path, const Gradient &gradient, double angle,
                           const Shadow &shadow)
{
    D::drawGroupWithShadow(context, shadow, [&] { D::fillWithGradient(context, path, gradient, angle); });
}

// A rounded rectangle's outline left open in its top and bottom edges between the x ranges.
BezierPath openFrame(const Rect &r, double radius, double topGapFrom, double topGapTo, double bottomGapFrom,
                     double bottomGapTo)
{
    const double k = radius * (1 - kIconKappa);
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    BezierPath path;
    // Two open pieces, both counter-clockwise: first the right side, from the bottom gap up to the
    // top gap, then the left side back down. Neither is closed, since closing would draw a line
    // across the frame.
    path.moveTo(Point(bottomGapTo, y0));
    path.lineTo(Point(x1 - radius, y0));
    path.curveTo(Point(x1, y0 + radius), Point(x1 - k, y0), Point(x1, y0 + k));
    path.lineTo(Point(x1, y1 - radius));
    path.curveTo(Point(x1 - radius, y1), Point(x1, y1 - k), Point(x1 - k, y1));
    path.lineTo(Point(topGapTo, y1));
    path.moveTo(Point(topGapFrom, y1));
    path.lineTo(Point(x0 + radius, y1));
    path.curveTo(Point(x0, y1 - radius), Point(x0 + k, y1), Point(x0, y1 - k));
    path.lineTo(Point(x0, y0 + radius));
    path.curveTo(Point(x0 + radius, y0), Point(x0, y0 + k), Point(x0 + k, y0));
    path.lineTo(Point(bottomGapFrom, y0));
    return path;
}

// A slanted leg from the bar down to a flat foot with rounded lower corners.
BezierPath standLeg(double topLeft, double topRight, double footLeft, double footRight)
{
    // The top lies just below 353.5, the lower edge of the bar in drawIcon, so a leg meets it
    // without a gap. A foot must be wider than 2 · r = 16 points, or its two rounded corners would
    // overlap.
    const double top = 353.44, foot = 215.5, r = 8;
    BezierPath path;
    path.moveTo(Point(topLeft, top));
    path.lineTo(Point(topRight, top));
    path.lineTo(Point(footRight, foot + r));
    path.curveTo(Point(footRight - r, foot), Point(footRight, foot + r * (1 - kIconKappa)),
                 Point(footRight - r * (1 - kIconKappa), foot));
    path.lineTo(Point(footLeft + r, foot));
    path.curveTo(Point(footLeft, foot + r), Point(footLeft + r * (1 - kIconKappa), foot),
                 Point(footLeft, foot + r * (1 - kIconKappa)));
    path.closePath();
    return path;
}

} // namespace

// ---- Icons, buttons and headers -------------------------------------------------------------

void QMStylebook::drawIconScissors(DrawingContext &context, Point center, double angle)
{
    context.saveGState();
    // Move first, then turn, so the glyph rotates about its own origin; in the other order the
    // centre would swing round the caller's origin. The minus sign makes a positive angle turn
    // clockwise with y up.
    context.translateCTM(center.x, center.y);
    context.rotateCTM(-angle * M_PI / 180);
    const Point upperRing(-4.935, 2.125), lowerRing(-4.935, -2.16);
    BezierPath glyph;
    // The outline counter-clockwise: the notch between the blades, the upper blade, its ring,
    // the neck, the lower ring and the lower blade.
    glyph.moveTo(Point(5.35, -1.86));
    glyph.lineTo(Point(0.4, -0.02));
    glyph.lineTo(Point(5.35, 1.83));
    // This is the upper ring's outer ellipse at 30 degrees (−4.935 + 1.375 · cos 30° = −3.744,
    // 2.125 + 1.315 · sin 30° = 2.783), where the arc that follows has to start.
    glyph.lineTo(Point(-3.744, 2.783));
    appendEllipseArc(glyph, upperRing, 1.375, 1.315, 30, 300);
    glyph.lineTo(Point(-3.2, 0.35));
    glyph.lineTo(Point(-3.2, -0.4));
    glyph.lineTo(Point(lowerRing.x + 1.375 * 0.5, lowerRing.y + 1.31 * std::sin(M_PI / 3)));
    appendEllipseArc(glyph, lowerRing, 1.375, 1.31, 60, 330);
    glyph.closePath();
    glyph.append(clockwiseOval(Rect(-5.89, 1.25, 1.91, 1.78)));
    glyph.append(clockwiseOval(Rect(-5.89, -3.06, 1.91, 1.79)));
    D::fill(context, glyph, kIconBlack);
    context.restoreGState();
}

void QMStylebook::drawIconScissorsNone(DrawingContext &context) { drawScissorsMode(context, {}, 0, {}); }

void QMStylebook::drawIconScissorsVertical(DrawingContext &context)
{
    // Phase 2 starts each line in the gap of the 2–1 pattern, which leaves 3–4 open and puts the
    // dashes at 4–6, 7–9, 10–12 and 13–15, evenly placed between the ends at 3 and 16.
    drawScissorsMode(context, {kScissorsVertical[0], kScissorsVertical[1]}, 2, {2, 1});
}

void QMStylebook::drawIconScissorsHorizontal(DrawingContext &context)
{
    // Drawn from right to left with phase 0, the dashes cover 15–13, 12–10, 9–7 and 6–4, the same
    // places as in the vertical icon. Ending at 4 or at 3 looks the same, as the last point falls
    // in a gap.
    drawScissorsMode(context,
                     {{{15, 6.5}, {4, 6.5}, {16, 6.5}, {3, 6.5}}, {{15, 12.5}, {3, 12.5}, {16, 12.5}, {3, 12.5}}}, 0,
                     {2, 1});
}

void QMStylebook::drawIconScissorsVerticalAndHorizontal(DrawingContext &context)
{
    // With an even 1–1 pattern and phase 1, the dashes cover 4–5, 6–7 and so on to 14–15. Both 6.5
    // and 12.5 lie in the middle of a dash, so red meets red where the lines cross.
    drawScissorsMode(context,
                     {kScissorsVertical[0], kScissorsVertical[1], kScissorsHorizontal[0], kScissorsHorizontal[1]}, 1,
                     {1, 1});
}

// Paints an open box from back to front: the opening, the two strips of the far rim, then each
// near wall followed by its flap, so that the flap's shadow falls on the wall. The group gives the
// whole box one outer shadow; the dark wash comes after it and adds nothing to that shadow.
void QMStylebook::drawIconExportStylebook(DrawingContext &context)
{
    const BoxColors c;
    D::drawGroupWithShadow(context, exportIconShadow(), [&] {
        drawBoxOpening(context, D::polygon({{16, 27}, {27, 21.5}, {16, 16}, {5, 21.5}}), c,
                       {{7.1, 21.15}, 1.03, {6.75, 21.01}, 19.13, {16, 15.39}, {14.76, 25.18}});
        D::fill(context, D::polygon({{28, 23}, {16, 29}, {16, 26}, {28, 20}}), c.lighter);
        D::fill(context, D::polygon({{4, 23}, {16, 29}, {16, 26}, {4, 20}}), c.light);
        D::fill(context, D::polygon({{16, 17}, {28, 23}, {28, 8}, {16, 2}}), c.dark);
        fillFlap(context, D::polygon({{16, 17}, {20, 12}, {32, 18}, {28, 23}}), c.base, c);
        D::fill(context, D::polygon({{16, 17}, {4, 23}, {4, 8}, {16, 2}}), c.light);
        fillFlap(context, D::polygon({{16, 17}, {12, 12}, {0, 18}, {4, 23}}), c.lighter, c);
    });
    D::fill(context, D::polygon({{7, 21.5}, {16, 26}, {25, 21.5}, {16, 17}}), darkHighlightOverlay());
}

void QMStylebook::drawIconStylebookMini(DrawingContext &context)
{
    // The same kind of box at a smaller size, but the far walls are full faces painted before the
    // opening, and there is neither a group shadow nor a final wash.
    const BoxColors c;
    D::fill(context, D::polygon({{3, 18}, {12, 21.5}, {12, 13.5}, {3, 10}}), c.base);
    D::fill(context, D::polygon({{21, 18}, {12, 21.5}, {12, 13}, {21, 12}}), c.light);
    drawBoxOpening(context, D::polygon({{12, 20}, {19, 17}, {12, 14}, {5, 17}}), c,
                   {{6.49, 16.79}, 0.64, {6.27, 16.7}, 11.85, {12, 13.67}, {11.21, 19.01}});
    D::fill(context, D::polygon({{12, 14}, {21, 18}, {21, 7}, {12, 3}}), c.dark);
    fillFlap(context, D::polygon({{12, 14}, {15, 10}, {24, 14}, {21, 18}}), c.base, c);
    D::fill(context, D::polygon({{12, 14}, {3, 18}, {3, 7}, {12, 3}}), c.light);
    fillFlap(context, D::polygon({{12, 14}, {9, 10}, {0, 14}, {3, 18}}), c.lighter, c);
}

void QMStylebook::drawIconOutlineStylebook(DrawingContext &context)
{
    const BezierPath square = BezierPath::rect(Rect(0.5, 0.5, 15, 15));
    D::fill(context, square, kIconWhite);
    D::stroke(context, square, kIconGray);
    // The fill refers to a colour constant of this file, which outlives the table. With y up,
    // circles form the upper row and squares the lower, and the grey fills sit on one diagonal.
    const struct {
        Rect rect;
        bool round;
        const Color &fill;
    } marks[] = {{Rect(2.5, 9.5, 4, 4), true, kIconLightGray},
                 {Rect(9.5, 9.5, 4, 4), true, kIconWhite},
                 {Rect(9.5, 2.5, 4, 4), false, kIconLightGray},
                 {Rect(2.5, 2.5, 4, 4), false, kIconWhite}};
    for (const auto &m : marks) {
        const BezierPath path = m.round ? BezierPath::oval(m.rect) : BezierPath::rect(m.rect);
        D::fill(context, path, m.fill);
        D::stroke(context, path, kIconGray);
    }
}

QString QMStylebook::colorEmojiFamily()
{
    {
        std::lock_guard<std::mutex> lock(iconEmojiMutex);
        // An override that names no usable family gives an empty result instead of falling through
        // to the installed fonts, which is how the drawn sign can be forced.
        if (iconEmojiOverridden)
            return Font::withFamily(iconEmojiOverride, 400, false, 11) ? iconEmojiOverride : QString();
    }
    // Searched once, on the first call without an override, in the order listed. The result, found
    // or empty, is kept for the life of the process, so a font added later goes unnoticed.
    static const QString installed = [] {
        for (const char *family : {"Noto Color Emoji", "Twemoji", "JoyPixels", "EmojiOne Color"})
            if (Font::withFamily(QString::fromLatin1(family), 400, false, 11))
                return QString::fromLatin1(family);
        return QString();
    }();
    return installed;
}

// A null family ends the override; a non-null one starts it. Both variables change under one lock,
// so a reader cannot pair a new flag with an old name.
void QMStylebook::setColorEmojiFamilyForTesting(const QString &family)
{
    std::lock_guard<std::mutex> lock(iconEmojiMutex);
    iconEmojiOverridden = !family.isNull();
    iconEmojiOverride = family;
}

void QMStylebook::drawWarningIcon(DrawingContext &context)
{
    const QString family = colorEmojiFamily();
    const std::optional<Font> font =
        family.isEmpty() ? std::nullopt : Font::withFamily(family, 400, false, D::kSmallSystemFontSize);
    if (!font) {
        drawDrawnWarningSign(context);
        return;
    }
    D::TextStyle style;
    style.font = *font;
    style.color = kIconBlack;
    style.alignment = TextAlignment::Center;
    D::drawTextFromTop(context, QStringLiteral("\u26A0"), Rect(0, -2, 14, 23), style);
}

// Both symbols hang from the right edge at fixed distances: the arrow between maxX − 12 and maxX −
// 5, the gear between maxX − 30 and maxX − 17 (centre at 23.5, tips 6.5 out). The highlight comes
// last and, unlike in the round buttons, darkens the symbols too.
void QMStylebook::drawDropDownButton(DrawingContext &context, const Rect &f, bool isHighlighted)
{
    const Rect bezel(f.minX() + 0.5, f.minY() + 0.5, D::scaledLength(f.width(), 0.5, 0.9969),
                     D::scaledLength(f.height(), 0.5, 0.97436));
    const BezierPath bezelPath = BezierPath::roundedRect(bezel, 3, 3);
    D::fillWithGradient(context, bezelPath, inspectorButtonGradient(), 90);
    D::stroke(context, bezelPath, borderColor());
    const double maxX = f.maxX(), y = f.minY();
    D::fill(context, D::polygon({{maxX - 8.5, y + 13}, {maxX - 12, y + 7}, {maxX - 5, y + 7}}), buttonSymbolColor());
    D::fill(context, dropDownGear(Point(maxX - 23.5, y + 9.5)), buttonSymbolColor());
    if (isHighlighted) {
        const Rect lit(f.minX() + 1, f.minY() + 1, D::scaledLength(f.width(), 1, 0.99379),
                       D::scaledLength(f.height(), 1, 0.94737));
        D::fill(context, BezierPath::roundedRect(lit, 2, 2), darkHighlightOverlay());
    }
}

void QMStylebook::drawPlainPopUpButton(DrawingContext &context, const Rect &f, bool isHighlighted, bool isHovered)
{
    // Just the two arrows show until the pointer is over the button. The highlight needs isHovered
    // as well, so isHighlighted alone changes nothing.
    if (isHovered)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX(), f.minY(), D::roundHalfUp(f.width()), D::roundHalfUp(f.height())),
                                        3, 3),
                Color::rgb(0.797, 0.797, 0.797));
    const double a = f.minY() + D::scaledLength(f.height(), 10, 0.5), maxX = f.maxX();
    D::fill(context, D::polygon({{maxX - 8, a + 4}, {maxX - 3, a + 4}, {maxX - 5.5, a}}), buttonSymbolColor());
    D::fill(context, D::polygon({{maxX - 8, a + 6}, {maxX - 3, a + 6}, {maxX - 5.5, a + 10}}), buttonSymbolColor());
    if (isHovered && isHighlighted)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + 1, D::roundHalfUp(f.width() - 2),
                                             D::roundHalfUp(f.height() - 2)),
                                        2, 2),
                darkHighlightOverlay());
}

void QMStylebook::drawRoundPlusButton(DrawingContext &context, const Rect &frame, bool isHighlighted)
{
    drawRoundButton(context, frame, isHighlighted, true);
}

void QMStylebook::drawRoundMinusButton(DrawingContext &context, const Rect &frame, bool isHighlighted)
{
    drawRoundButton(context, frame, isHighlighted, false);
}

void QMStylebook::drawPlainHeader(DrawingContext &context, const Rect &f, const QString &title, bool topLine,
                                  bool bottomLine)
{
    // This line goes under the band, the one at minY over it. The band's gradient is opaque white
    // up to its middle and then fades to clear, so the order decides what stays visible.
    if (bottomLine)
        D::strokeLine(context, Point(f.minX(), f.maxY() - 0.5), Point(f.maxX(), f.maxY() - 0.5), lightSeparatorColor());
    const BezierPath band = BezierPath::rect(f);
    D::fillWithGradient(context, band, Gradient{{kIconWhite, Color::rgb(1, 1, 1, 0)}, {0.5, 1}}, 90);
    D::drawInnerShadow(context, band, Shadow{Size(0.1, -1.1), 0, Color::rgb(1, 1, 1, 0.11)});
    D::drawCenteredText(context, title, Rect(f.minX() + 5, f.minY(), f.width() - 10, f.height()),
                        headerTitleStyle(D::kLabelFontSize));
    if (topLine)
        D::strokeLine(context, Point(f.minX(), f.minY() + 0.5), Point(f.maxX(), f.minY() + 0.5), lightSeparatorColor());
}

void QMStylebook::drawGeneralHeader(DrawingContext &context, const Rect &f, const Color &headerFillColor,
                                    const QString &title)
{
    // Leaves a row of one point free at both edges; the separators below are centred in those
    // rows, half a point in from the frame.
    const Rect band(f.minX(), f.minY() + 1, f.width(), f.height() - 2);
    D::fill(context, BezierPath::rect(band), headerFillColor);
    D::TextStyle style = headerTitleStyle(D::kSmallSystemFontSize);
    style.shadow = headerTextShadow();
    D::drawCenteredText(context, title, Rect(band.minX() + 5, band.minY(), band.width() - 10, band.height()), style);
    D::strokeLine(context, Point(f.minX(), f.minY() + 0.5), Point(f.maxX(), f.minY() + 0.5), lightSeparatorColor());
    D::strokeLine(context, Point(f.minX(), f.maxY() - 0.5), Point(f.maxX(), f.maxY() - 0.5), lightSeparatorColor());
}

// Rendered once, at a fixed scale of 2, and then shared: the local static is set up on the first
// call, even when several threads arrive together, and the reference stays valid afterwards. The
// buttons start at x = 1, 22 and 43.
const Image &QMStylebook::semaphoreImage()
{
    // The three window buttons side by side, 64 × 20 points.
    static const Image image = QMArtworkImageCache::newImage(Size(64, 20), 2, [](DrawingContext &c) {
        for (int i = 0; i < 3; ++i) {
            c.saveGState();
            c.translateCTM(1 + 21 * i, 1);
            if (i == 0)
                QMStylebookTrafficLights::drawCloseSemaphore(c, false, false);
            else if (i == 1)
                QMStylebookTrafficLights::drawHideSemaphore(c, false, false);
            else
                QMStylebookTrafficLights::drawZoomSemaphore(c, false, false);
            c.restoreGState();
        }
    });
    return image;
}

void QMStylebook::drawUpperToolbar(DrawingContext &context, const Rect &f)
{
    const double x = f.minX(), y = f.minY(), maxX = f.maxX(), maxY = f.maxY();
    BezierPath path;
    path.moveTo(Point(x, y));
    path.lineTo(Point(maxX, y));
    path.appendBezierPathWithArcWithCenter(Point(maxX - 4, maxY - 4), 4, 0, 90);
    path.appendBezierPathWithArcWithCenter(Point(x + 4, maxY - 4), 4, 90, 180);
    path.closePath();
    D::fillWithGradient(context, path, backgroundGradient(), -90);
    D::drawInnerShadow(context, path, windowHighlight());
    const Image &tile = semaphoreImage();
    if (tile.isNull())
        return;
    const Rect strip(x + 6, maxY - 24, 64, 20);
    context.saveGState();
    context.beginTransparencyLayer();
    // The strip is as large as the 64 × 20 picture and shares its origin, so the clip lets one
    // copy through and cuts off the repeats of the tiling.
    context.clipToRect(strip);
    context.drawTiledImage(Rect(strip.origin, tile.size()), tile);
    context.endTransparencyLayer();
    context.restoreGState();
}

// ---- Editor marks, no-symbol sign and document icons ----------------------------------------

void QMStylebook::drawLinearityStop(DrawingContext &context, const Rect &f, const Color &stopColor, bool isHighlighted)
{
    context.saveGState();
    // The turn by 45 degrees makes a diamond of a plain square around the origin, which is placed
    // 10 points right of the frame's left edge and 9 below maxY.
    context.translateCTM(f.minX() + 10, f.maxY() - 9);
    context.rotateCTM(M_PI / 4);
    // Both squares grow by 2 points when highlighted, so the border between them stays 2 points
    // wide. Half the outer diagonal grows from 6.7 to 8.1, still less than the 9 points up to
    // maxY.
    const double outer = isHighlighted ? 11.5 : 9.5, inner = isHighlighted ? 7.5 : 5.5;
    const BezierPath outerSquare = BezierPath::rect(Rect(-outer / 2, -outer / 2, outer, outer));
    D::fillWithShadow(context, outerSquare, kIconWhite, exportIconShadow());
    D::stroke(context, outerSquare, kIconDarkGray, 0.5);
    const BezierPath innerSquare = BezierPath::rect(Rect(-inner / 2, -inner / 2, inner, inner));
    D::fill(context, innerSquare, stopColor);
    D::stroke(context, innerSquare, kIconLightGray, 0.5);
    context.restoreGState();
}

void QMStylebook::drawCenterCrosss(DrawingContext &context, const Rect &f, const Color &crossColor, bool isHighlighted)
{
    const double x = f.minX(), t = f.maxY();
    const Point c(x + 11.5, t - 11.5);
    // The plain state is a cross nine points wide with arms one point thick, centred on c like the
    // circle; the highlighted state replaces it with four arrows joined at c into one path.
    if (!isHighlighted)
        D::fill(context,
                D::polygon({{x + 7, t - 12}, {x + 11, t - 12}, {x + 11, t - 16}, {x + 12, t - 16}, {x + 12, t - 12},
                            {x + 16, t - 12}, {x + 16, t - 11}, {x + 12, t - 11}, {x + 12, t - 7}, {x + 11, t - 7},
                            {x + 11, t - 11}, {x + 7, t - 11}}),
                crossColor);
    D::stroke(context, BezierPath::oval(Rect(x + 1.5, t - 21.5, 20, 20)), crossColor);
    if (isHighlighted) {
        BezierPath arrows;
        // Each arm: out from the centre 5 points, a head 4 wide and 2 deep whose tip is 7 out.
        const Point dirs[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
        bool first = true;
        for (const Point &d : dirs) {
            // The direction turned left by 90 degrees. For the arm (0, 1) it is (−1, 0), so at(5,
            // 2) is 5 points up and 2 to the left of the centre.
            const Point n(-d.y, d.x);
            const auto at = [&](double along, double across) {
                return Point(c.x + d.x * along + n.x * across, c.y + d.y * along + n.y * across);
            };
            if (first)
                arrows.moveTo(c);
            else
                arrows.lineTo(c);
            first = false;
            arrows.lineTo(at(5, 0));
            arrows.lineTo(at(5, 2));
            arrows.lineTo(at(7, 0));
            arrows.lineTo(at(5, -2));
            arrows.lineTo(at(5, 0));
        }
        arrows.closePath();
        D::fill(context, arrows, crossColor);
        D::stroke(context, arrows, crossColor);
    }
}

void QMStylebook::drawIconNoSymbol(DrawingContext &context)
{
    const Point c(20.5, 12.5);
    const double r = 7.5;
    const double h = 1.0; // half the width of the bar at 45°
    // Angles where the bar's edges cut the inner circle: the edge at distance h from the
    // diagonal meets the circle at 45° ± asin(h / r) (and 225° ± it).
    const double cut = std::asin(h / r) * 180 / M_PI;
    // The whole disc runs clockwise and the two cut-outs added later counter-clockwise, so a
    // non-zero fill leaves those open and keeps a ring and a bar, both 2 points thick.
    BezierPath sign = circleAround(c, 9.5, true);
    // Upper-left part: counter-clockwise from 45° + cut round to 225° − cut, then back along
    // the bar's upper edge.
    BezierPath upper;
    upper.moveTo(Point(c.x + r * std::cos((45 + cut) * M_PI / 180), c.y + r * std::sin((45 + cut) * M_PI / 180)));
    appendEllipseArc(upper, c, r, r, 45 + cut, 225 - cut);
    upper.closePath();
    BezierPath lower;
    lower.moveTo(Point(c.x + r * std::cos((225 + cut) * M_PI / 180), c.y + r * std::sin((225 + cut) * M_PI / 180)));
    // 405 is 45 plus a full turn: the end angle has to stay above the start, or the arc would run
    // backwards and clockwise.
    appendEllipseArc(lower, c, r, r, 225 + cut, 405 - cut);
    lower.closePath();
    sign.append(upper);
    sign.append(lower);
    D::fill(context, sign, invalidColor());
}

void QMStylebook::drawStylebook(DrawingContext &context)
{
    const DocumentColors c;
    context.saveGState();
    context.translateCTM(16.5, 17);
    context.rotateCTM(M_PI / 20);
    fillInLayerWithShadow(context,
                          D::polygon({{-11.5, -13}, {10.5, -13}, {10.5, 8.21}, {4.5, 8.21}, {4.5, 14}, {-11.5, 14}}),
                          c.page, 90, Shadow{Size(0.1, -1.1), 2, Color::rgb(0, 0, 0, 0.36)});
    D::stroke(context, D::polygon({{4, 12.5}, {9, 7.7}, {9, -11.5}, {-10, -11.5}, {-10, 12.5}}),
              Color::rgb(0.902, 0.902, 0.902, 0.631));
    // This shape lies above the top edge of the 32-point picture, its lowest point at about y =
    // 34. Its shadow, thrown 9.6 points down, is what lands in the picture, as the shade by the
    // folded corner. On a larger canvas the shape itself would show.
    fillInLayerWithShadow(context, D::polygon({{4.2, 16.91}, {10.52, 17.39}, {5.5, 18}, {4.5, 23}}), c.fold, -90,
                          Shadow{Size(1.6, -9.6), 1, c.foldShadowColor});
    D::fillWithGradient(context, D::polygon({{4.5, 8}, {10.5, 8}, {4.5, 14}}), c.fold, -90);
    const Color cubeFill = Color::rgb(0.999, 0.999, 1, 0.449), cubeStroke = Color::rgb(0.841, 0.911, 0.98);
    for (const BezierPath &face : {D::polygon({{-6, -4.5}, {0, -8.5}, {0, -1.5}, {-6, 2.5}}),
                                   D::polygon({{6, -4.5}, {0, -8.5}, {0, -1.5}, {6, 2.5}}),
                                   D::polygon({{6, 2.5}, {0, -1.5}, {-6, 2.5}, {0, 6.5}})}) {
        D::fill(context, face, cubeFill);
        D::stroke(context, face, cubeStroke, 1, LineCap::Butt, LineJoin::Round);
    }
    context.restoreGState();
}

void QMStylebook::drawIcon(DrawingContext &context)
{
    const DocumentColors c;
    fillInLayerWithShadow(context, D::polygon({{145, 39}, {879, 39}, {879, 772}, {661, 989}, {145, 989}}), c.page, 90,
                          Shadow{Size(0.1, -9.1), 13, Color::rgb(0, 0, 0, 0.394)});
    const Gradient caster{{c.pageLight, Color::rgb(0.569, 0.804, 0.965)}, {0.2, 1}};
    // The same device as in drawStylebook: the shape starts at y = 1030, above the 1024-point
    // picture, and its shadow, 275.1 points lower, falls between about 755 and 981. The fold is
    // painted afterwards, over it.
    fillInLayerWithShadow(context, D::polygon({{661, 1030}, {881, 1045}, {720, 1056}, {675, 1182}, {666, 1256}}), caster,
                          -135, Shadow{Size(1.1, -275.1), 8, c.foldShadowColor});
    D::fillWithGradient(context, D::polygon({{669, 777}, {879, 772}, {661, 989}}), c.fold, -90);
    const auto white = [&](const BezierPath &path) {
        D::stroke(context, path, kIconWhite, 9, LineCap::Butt, LineJoin::Round);
    };
    // The gaps match the pieces that cross the frame: 443.5 to 586.5 is the width of the one at
    // the top, 373.5 to 656.5 that of the bar at the bottom. Move them together.
    white(openFrame(Rect(265.5, 370.5, 499, 345), 6, 443.5, 586.5, 373.5, 656.5));
    white(BezierPath::roundedRect(Rect(443.5, 696.5, 143, 38), 6, 6));
    white(D::roundedRect(Rect(487.5, 734.5, 55, 77), 6, D::TopLeft | D::TopRight));
    white(BezierPath::roundedRect(Rect(373.5, 353.5, 283, 35), 6, 6));
    white(D::roundedRect(Rect(495.5, 313.5, 35, 40), 8, D::BottomLeft | D::BottomRight));
    // The legs mirror each other about x = 515: 570.55 here and 459.45 in the next call add up to
    // 1030, and so do the other pairs. A change to one leg needs the matching change to the other.
    white(standLeg(570.55, 625.1, 595.95, 650.5));
    white(standLeg(404.9, 459.45, 379.5, 434.05));
    const Rect button(321.5, 542.5, 387, 114);
    white(BezierPath::roundedRect(button, 33, 33));
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("Avenir-Black"), 77.5);
    style.color = kIconWhite;
    style.alignment = TextAlignment::Center;
    // The text rule of the other pictures, moved up by 21 points inside the button's clip.
    context.saveGState();
    context.clipToRect(button);
    D::drawCenteredText(context, QStringLiteral("OK"), button.offsetBy(0, 21), style);
    context.restoreGState();
}
