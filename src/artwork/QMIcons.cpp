/*
 * Paints cursors, disclosure triangles, control backgrounds and small icons from fixed
 * coordinates, and holds a palette of replaceable colours with shadows derived from it. A cursor
 * method picks a size, a hot spot and a picture function; iconsCursor renders it through
 * QMArtworkImageCache, kept by name when the picture has no parameter and drawn anew when it
 * depends on an angle. Pictures use y up coordinates and depend on painting order, since later
 * shapes cover earlier ones. Colours sit in mutex-guarded slots that the accessors fill on first
 * use and setColor replaces.
 */
#include "artwork/QMIcons.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "foundation/ColorAdditions.h"
#include "foundation/ShadowAdditions.h"
#include "platform/AffineTransform.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;
using D = QMArtworkDrawing;

// ---- palette ------------------------------------------------------------------------------------

namespace {

// The colour colorSlots by entry. A replaced colour is kept, so references handed out stay valid.
struct IconsColorSlots {
    std::mutex mutex;
    // Keyed by the address of the accessor function that returns the colour, so an entry needs no
    // separate identifier.
    std::map<QMIcons::ColorEntry, std::shared_ptr<const Color>> current;
    std::vector<std::shared_ptr<const Color>> retired;
};

IconsColorSlots &iconsColorSlots()
{
    static IconsColorSlots colorSlots;
    return colorSlots;
}

// Returns the slot's colour, creating it from the initial value on the first request; later calls
// ignore that argument. The reference points into an object owned by a shared pointer, so it stays
// good after the lock is released and when the map grows.
const Color &iconsColor(QMIcons::ColorEntry entry, const Color &initial)
{
    IconsColorSlots &colorSlots = iconsColorSlots();
    std::lock_guard<std::mutex> lock(colorSlots.mutex);
    std::shared_ptr<const Color> &slot = colorSlots.current[entry];
    if (!slot)
        slot = std::make_shared<const Color>(initial);
    return *slot;
}

} // namespace

// The shadows copy their colour at their first request, so a replacement meant for
// iconShadowColor, for instance, has to be made before iconShadow is first asked for. Images
// already kept by the image cache do not change either.
void QMIcons::setColor(ColorEntry entry, const Color &color)
{
    if (!entry)
        return;
    // This has to happen before the lock below is taken: the accessor goes through iconsColor,
    // which locks the same mutex, and std::mutex cannot be locked twice by one thread.
    entry(); // the slot holds its first colour before it is replaced
    IconsColorSlots &colorSlots = iconsColorSlots();
    std::lock_guard<std::mutex> lock(colorSlots.mutex);
    std::shared_ptr<const Color> &slot = colorSlots.current[entry];
    // The old colour goes into the retired list before the slot is overwritten. In the other order
    // its last owner would disappear and references returned earlier would dangle. The list grows
    // by one with each replacement.
    colorSlots.retired.push_back(slot);
    slot = std::make_shared<const Color>(color);
}

// Defines an accessor that passes its own address as the slot key. The value expression is
// evaluated on each call but used just for the first one.
#define QM_ICONS_COLOR(name, value)                                                                              \
    const Color &QMIcons::name() { return iconsColor(&QMIcons::name, value); }

QM_ICONS_COLOR(baseGrayColor, colorWithSaturationComponent(Color::rgb(0.38, 0.42, 0.51), 0.3))
QM_ICONS_COLOR(baseGray50Color, Color::white(0.5))
QM_ICONS_COLOR(baseBlueColor, Color::rgb(0.3, 0.58, 0.8))
QM_ICONS_COLOR(baseBlueCursorColor, Color::rgb(0, 0.32, 0.86))
QM_ICONS_COLOR(baseGreenGroupColor, Color::rgb(0.43, 0.66, 0.28))
QM_ICONS_COLOR(baseBlueGroupColor, Color::rgb(0.35, 0.58, 0.8))
QM_ICONS_COLOR(baseOrangeGroupColor, Color::rgb(0.88, 0.62, 0.14))
QM_ICONS_COLOR(baseWhiteGroupColor, Color::rgb(1, 1, 1))
QM_ICONS_COLOR(triangleColor, Color::rgb(1, 1, 0))
QM_ICONS_COLOR(controlShadowWhite, Color::rgb(1, 1, 1, 0.41))
QM_ICONS_COLOR(iconShadowColor, Color::rgb(0.42, 0.42, 0.42, 0.75))
QM_ICONS_COLOR(iconShadowDarkerColor, Color::rgb(0.5, 0.5, 0.5))

// A shadow takes its colour entry's colour at its first request and keeps it.
#define QM_ICONS_SHADOW(name, colorEntry, dx, dy, blur)                                                          \
    const Shadow &QMIcons::name()                                                                                \
    {                                                                                                            \
        static const Shadow shadow = shadowWithColor(colorEntry(), Size(dx, dy), blur);                          \
        return shadow;                                                                                           \
    }

QM_ICONS_SHADOW(iconShadow, iconShadowColor, 0, 1, 2)
QM_ICONS_SHADOW(innerShadow, controlShadowWhite, 0, 0, 4)
QM_ICONS_SHADOW(cursorShadow, iconShadowDarkerColor, 1, 1, 1)
QM_ICONS_SHADOW(cursorPenShadow, iconShadowDarkerColor, 0.1, 0.1, 1.5)

QMIcons::ControlColors QMIcons::controlColorsForBaseColor(const Color &base, const Color &on)
{
    // The members with On in their name come from the second colour, the others from the base,
    // except the fixed white lineColor. The highlighted inner ramps swap the strengths of the
    // normal ones: dark 0.1 to light 0.3 becomes dark 0.3 to light 0.1.
    const auto dark = [](const Color &c, double level) { return c.shadowWithLevel(level); };
    const auto light = [](const Color &c, double level) { return c.highlightWithLevel(level); };
    const auto ramp = [](const Color &from, const Color &to) { return Gradient{{from, to}, {0, 1}}; };
    ControlColors colors;
    colors.frameColor = dark(base, 0.1);
    colors.frameColorHi = dark(base, 0.3);
    colors.frameColorLighter = light(base, 0.1);
    colors.innerGradient = ramp(dark(base, 0.1), light(base, 0.3));
    colors.innerGradientHi = ramp(dark(base, 0.3), light(base, 0.1));
    colors.innerLighterGradient = ramp(light(base, 0.4), light(base, 0.7));
    colors.frameColorOn = dark(on, 0.3);
    colors.frameColorOnHi = dark(on, 0.4);
    colors.frameColorOnLighter = light(on, 0.4);
    colors.innerGradientOn = ramp(dark(on, 0.1), light(on, 0.3));
    colors.innerGradientOnHi = ramp(dark(on, 0.3), light(on, 0.1));
    colors.innerLighterGradientOn = ramp(light(on, 0.4), light(on, 0.7));
    colors.lineColor = Color::rgb(1, 1, 1);
    return colors;
}

// Zero selects the off gradients, and a non-zero state, negative ones included, the on gradients.
// The result refers into the colours passed in, so they must outlive it; a temporary argument
// would leave it dangling.
const Gradient &QMIcons::innerGradientForState(int state, bool highlight, const ControlColors &colors)
{
    if (state == 0)
        return highlight ? colors.innerGradientHi : colors.innerGradient;
    return highlight ? colors.innerGradientOnHi : colors.innerGradientOn;
}

// ---- cursors ------------------------------------------------------------------------------------

namespace {

const Color kIconsWhite = Color::rgb(1, 1, 1);
const Color kIconsBlack = Color::rgb(0, 0, 0);
// The platform's dark grey.
const Color kIconsDarkGray = Color::white(1.0 / 3);
const Size kCursorSize16(16, 16);
const Size kPenCursorSize(23, 23);
const Point kCursorHotSpot16(7, 7);
const Point kPenHotSpot(7, 3);

using CursorPicture = std::function<void(DrawingContext &)>;

// The picture drawn into its own image with the antialiasing given; kept under the name
// when one is given, else new.
QMArtworkCursor iconsCursor(const char *cacheName, Size size, Point hotSpot, bool antialias, double scale,
                            const CursorPicture &draw)
{
    const QMArtworkImageCache::Picture picture = [&](DrawingContext &context) {
        context.saveGState();
        context.setShouldAntialias(antialias);
        draw(context);
        context.restoreGState();
    };
    // The cache tells pictures apart by name and scale alone. A picture that depends on an angle
    // must therefore come without a name, or the first angle drawn would be returned for the
    // others. The prefix keeps these names apart from other users of the same cache.
    const Image image = cacheName ? QMArtworkImageCache::cachedImage(QStringLiteral("QMIcons.") + QLatin1String(cacheName),
                                                                      size, scale, picture)
                                  : QMArtworkImageCache::newImage(size, scale, picture);
    return {image, hotSpot};
}

// Turns what follows about the centre by the angle in degrees, counter-clockwise.
void rotateAbout(DrawingContext &context, Point center, double degrees)
{
    // The transform added last acts first on a point. For centre (7, 7) and 90 degrees, (10, 7) is
    // moved to (3, 0), turned to (0, 3) and moved back to (7, 10).
    context.translateCTM(center.x, center.y);
    context.rotateCTM(degrees * M_PI / 180);
    context.translateCTM(-center.x, -center.y);
}

// The stroke is centred on the outline and so enlarges the shape by half a point all round. With
// vertices on half points, as in most of the cursor shapes, an upright edge at 5.5 is painted from
// 5 to 6 and fills whole pixels at scale 1.
void fillAndStroke(DrawingContext &context, const BezierPath &path, const Color &color)
{
    D::fill(context, path, color);
    D::stroke(context, path, color, 1);
}

// The vertical double arrow of the resize cursors, and its parts that the left-right arrow
// shares in a mirrored frame.
const std::initializer_list<Point> kResizeLowerHead = {{5.5, 3.5}, {9.5, 3.5}, {7.5, 1.5}};
const std::initializer_list<Point> kResizeUpperHead = {{5.5, 11.5}, {9.5, 11.5}, {7.5, 13.5}};
// Initialising these lists directly from braces gives the array behind them the lifetime of the
// named constant. An initializer_list copied from a temporary would point at an array that is
// already gone.
const std::initializer_list<Point> kResizeLowerOutline = {{6.5, 6.5}, {8.5, 6.5}, {8.5, 4.5}, {9.5, 4.5}, {10.5, 3.5},
                                                          {7.5, 0.5}, {4.5, 3.5}, {5.5, 4.5}, {6.5, 4.5}};
const std::initializer_list<Point> kResizeUpperOutline = {{6.5, 8.5}, {8.5, 8.5}, {8.5, 10.5}, {9.5, 10.5}, {10.5, 11.5},
                                                          {7.5, 14.5}, {4.5, 11.5}, {5.5, 10.5}, {6.5, 10.5}};

// Paints just the black heads, the two shaft pieces and the crossbar. The two callers add the
// white parts in different orders, so the black must not rely on a background of its own.
void drawResizeBlackParts(DrawingContext &context)
{
    fillAndStroke(context, D::polygon(kResizeUpperHead), kIconsBlack);
    fillAndStroke(context, D::polygon(kResizeLowerHead), kIconsBlack);
    D::strokeLine(context, {7.5, 6}, {7.5, 4}, kIconsBlack);
    D::strokeLine(context, {7.5, 9}, {7.5, 11}, kIconsBlack);
    D::strokeLine(context, {6, 7.5}, {9, 7.5}, kIconsBlack);
}

void drawResizePicture(DrawingContext &context)
{
    // The white bar runs from 5 to 10 and the black one over it from 6 to 9, which leaves one
    // point of white showing at either end.
    D::strokeLine(context, {5, 7.5}, {10, 7.5}, kIconsWhite);
    drawResizeBlackParts(context);
    // These outlines can follow the black because they are stroked and not filled; their one point
    // line runs around the heads and shafts without covering them.
    D::stroke(context, D::polygon(kResizeLowerOutline), kIconsWhite);
    D::stroke(context, D::polygon(kResizeUpperOutline), kIconsWhite);
}

void drawLeftRightPicture(DrawingContext &context)
{
    context.saveGState();
    // (x, y) → (y, x + 1): the resize arrow laid on its side, one point above its axis.
    context.concatCTM(AffineTransform(0, 1, 1, 0, 0, 1));
    D::strokeLine(context, {5, 7.5}, {10, 7.5}, kIconsWhite);
    // Here the outlines are filled as well as stroked, so they have to be painted before the black
    // parts, which they would otherwise hide. In this frame the lower tip (7.5, 1.5) lands at
    // (1.5, 8.5), at the left end.
    fillAndStroke(context, D::polygon(kResizeLowerOutline), kIconsWhite);
    fillAndStroke(context, D::polygon(kResizeUpperOutline), kIconsWhite);
    drawResizeBlackParts(context);
    context.restoreGState();
}

// Black shapes with a white outline one point wide around them all.
void drawOutlinedBlack(DrawingContext &context, const std::vector<BezierPath> &filled, const std::vector<BezierPath> &lines)
{
    // The white of every shape is laid down before the first black one. Done shape by shape, the
    // halo of a later shape would cut into the black of an earlier one. A white stroke of 3 under
    // a black stroke of 1 leaves (3 − 1) / 2 = 1 point visible on each side.
    for (const BezierPath &path : filled) {
        D::fill(context, path, kIconsWhite);
        D::stroke(context, path, kIconsWhite, 3, LineCap::Round, LineJoin::Round);
    }
    for (const BezierPath &path : lines)
        D::stroke(context, path, kIconsWhite, 3, LineCap::Round, LineJoin::Round);
    for (const BezierPath &path : filled)
        fillAndStroke(context, path, kIconsBlack);
    for (const BezierPath &path : lines)
        D::stroke(context, path, kIconsBlack, 1);
}

// From lower left to upper right; mirrored, from lower right to upper left.
void drawDiagonalPicture(DrawingContext &context, bool mirrored)
{
    context.saveGState();
    // The matrix maps x to 16 − x within the 16 point picture and leaves y alone, so the corner at
    // (2.5, 1.5) moves to (13.5, 1.5).
    if (mirrored)
        context.concatCTM(AffineTransform(-1, 0, 0, 1, 16, 0));
    // The short line crosses the long one at its midpoint, (8.5, 7.5), at a right angle. The
    // triangles are the arrowheads at the two ends.
    drawOutlinedBlack(context,
                      {D::polygon({{2.5, 4.5}, {2.5, 1.5}, {5.5, 1.5}}), D::polygon({{11.5, 13.5}, {14.5, 13.5}, {14.5, 10.5}})},
                      {D::line({3.5, 2.5}, {13.5, 12.5}), D::line({7, 9}, {10, 6})});
    context.restoreGState();
}

void drawRotatePicture(DrawingContext &context)
{
    // The white silhouette as one closed path: from the left head along the lower edge of the band
    // to the right head, then back along the upper edge. It is filled first so that the black
    // heads and arc below lie on top of it.
    BezierPath outline;
    outline.moveTo({0.5, 4.5});
    for (Point p : {Point(4.5, 4.5), Point(5.5, 5.5), Point(4.5, 6.5), Point(4.5, 7.5)})
        outline.lineTo(p);
    outline.curveTo({7.5, 8.5}, {4.5, 7.5}, {6, 8.5});
    outline.curveTo({10.5, 7.5}, {9, 8.5}, {10.5, 7.5});
    for (Point p : {Point(10.5, 6.5), Point(9.5, 5.5), Point(10.5, 4.5), Point(14.5, 4.5), Point(14.5, 8.5),
                    Point(13.5, 9.5), Point(12.5, 8.5), Point(11.5, 8.5)})
        outline.lineTo(p);
    outline.curveTo({7.5, 10.5}, {11.5, 8.5}, {9.5, 10.5});
    outline.curveTo({3.5, 8.5}, {5.5, 10.5}, {3.5, 8.5});
    for (Point p : {Point(2.5, 8.5), Point(1.5, 9.5), Point(0.5, 8.5)})
        outline.lineTo(p);
    outline.closePath();
    fillAndStroke(context, outline, kIconsWhite);
    fillAndStroke(context, D::polygon({{1.5, 8.5}, {1.5, 5.5}, {4.5, 5.5}}), kIconsBlack);
    fillAndStroke(context, D::polygon({{10.5, 5.5}, {13.5, 5.5}, {13.5, 8.5}}), kIconsBlack);
    // The black arc runs through the middle of the white band: its crest at y = 9.5 lies between
    // the band's lower crest at 8.5 and its upper crest at 10.5.
    BezierPath arc;
    arc.moveTo({3.5, 7.5});
    arc.curveTo({7.5, 9.5}, {3.5, 7.5}, {5.5, 9.5});
    arc.curveTo({11.5, 7.5}, {9.5, 9.5}, {11.5, 7.5});
    D::stroke(context, arc, kIconsBlack, 1);
}

// A handle's rotation arrow: an arc from start through middle to end, as the top-centre
// arc runs, with an arrowhead at each end pointing back along the arc, outlined in white.
void drawHandleRotatePicture(DrawingContext &context, Point start, Point middle, Point end)
{
    // Using the same tangent on both sides of the middle point makes the two curves join without a
    // kink. For the bottom centre arrow, (3, 9) to (12, 9), it is (2.25, 0), so the control points
    // beside (7.5, 6.5) are (5.25, 6.5) and (9.75, 6.5).
    const Point tangent = (end - start) * 0.25;
    BezierPath arc;
    arc.moveTo(start);
    arc.curveTo(middle, start, middle - tangent);
    arc.curveTo(end, middle + tangent, end);
    const auto head = [](Point tip, Point from) {
        const Point d = tip - from;
        const double length = std::hypot(d.x, d.y);
        // u points outward from the arc's end and v is u turned a quarter turn counter-clockwise.
        // The head's apex lies about 2.83 points beyond the end, its base corners about 0.71
        // beyond and 2.12 to either side. If the two points coincide there is no direction to
        // normalise, and a downward one is used to avoid dividing by zero.
        const Point u = length > 0 ? d * (1 / length) : Point(0, -1), v(-u.y, u.x);
        return D::polygon({tip + u * (2 * M_SQRT2), tip + u * M_SQRT1_2 + v * (3 * M_SQRT1_2),
                           tip + u * M_SQRT1_2 - v * (3 * M_SQRT1_2)});
    };
    // The outer control points coincide with the arc's ends, so the curve leaves each end towards
    // the inner control point. Taking the head's direction from that point lines it up with the
    // arc.
    drawOutlinedBlack(context, {head(start, middle - tangent), head(end, middle + tangent)}, {arc});
}

void drawAddPicture(DrawingContext &context)
{
    const BezierPath plus = D::polygon({{14.5, 4.5}, {15.5, 5.5}, {15.5, 6.5}, {16.5, 6.5}, {17.5, 7.5}, {16.5, 8.5},
                                        {15.5, 8.5}, {15.5, 9.5}, {14.5, 10.5}, {13.5, 9.5}, {13.5, 8.5}, {12.5, 8.5},
                                        {11.5, 7.5}, {12.5, 6.5}, {13.5, 6.5}, {13.5, 5.5}});
    // The fill is painted without a shadow and the outline then casts one. The state is restored
    // before the black arrow and the blue cross, so neither of them throws a shadow.
    D::fill(context, plus, kIconsWhite);
    context.saveGState();
    D::setShadow(context, QMStyle::cursorButtonShadow());
    D::stroke(context, plus, kIconsWhite, 1);
    context.restoreGState();
    fillAndStroke(context, D::polygon({{3.5, 18.5}, {3.5, 8.5}, {6.5, 11.5}, {10.5, 11.5}}), kIconsBlack);
    D::strokeLine(context, {12, 7.5}, {17, 7.5}, QMStyle::blueCursorColor());
    D::strokeLine(context, {14.5, 10}, {14.5, 5}, QMStyle::blueCursorColor());
    context.saveGState();
    D::setShadow(context, QMStyle::cursorButtonShadow());
    // The path is left open, from (2.5, 19.5) round the arrow to (2.5, 20.5), and stroked after
    // the black arrow so that its white line stays on top along the edge.
    D::stroke(context,
              D::polyline({{2.5, 19.5}, {2.5, 8.5}, {3.5, 7.5}, {6.5, 10.5}, {10.5, 10.5}, {11.5, 11.5}, {2.5, 20.5}}),
              kIconsWhite, 1);
    context.restoreGState();
}

void fillWithPenShadow(DrawingContext &context, const BezierPath &path, const Color &color)
{
    context.saveGState();
    D::setShadow(context, QMIcons::cursorPenShadow());
    D::fill(context, path, color);
    context.restoreGState();
}

// The pen; its pivot hole dark grey, or filled with the pen colour when a mark follows.
void drawPenPicture(DrawingContext &context, bool filledHole)
{
    // Handle and nib outlines are joined in one path and stroked in one call, so they cast one
    // shadow together; two calls would let the second outline's shadow fall on the first. The 3
    // point stroke reaches beyond the pen painted over it and remains as its white border.
    BezierPath halo = D::polygon({{4.26, 6.5}, {10.8, 6.5}, {11.5, 5.8}, {11.5, 3.5}, {3.5, 3.5}, {3.5, 5.8}});
    halo.append(D::polygon({{10.5, 7.5}, {11.5, 12.5}, {7.5, 18.5}, {3.53, 12.5}, {4.5, 7.5}}));
    context.saveGState();
    D::setShadow(context, QMIcons::cursorPenShadow());
    D::stroke(context, halo, kIconsWhite, 3);
    context.restoreGState();
    // At 180 degrees the gradient runs from right to left, so its first colour is at the right
    // edge of the handle. The nib below is filled in the same direction.
    D::fillWithGradient(context, D::polygon({{4, 7}, {11, 7}, {12, 6}, {12, 3}, {3, 3}, {3, 6}}),
                        QMStyle::penCursorHandleGradient(), 180);
    const BezierPath nib = D::polygon({{4.5, 7.5}, {10.5, 7.5}, {11.5, 12.5}, {7.5, 18.5}, {3.5, 12.5}});
    D::fillWithGradient(context, nib, QMStyle::penCursorPinGradient(), 180);
    D::stroke(context, nib, QMStyle::penCursorColor(), 1);
    D::strokeLine(context, {7.5, 10.5}, {7.5, 18.5}, QMStyle::penCursorColor());
    // The hole is centred at (7.5, 10.5), where the slit begins, and is painted after it to cover
    // the slit's end. The stroke widens the one point circle to two points across.
    const BezierPath hole = BezierPath::oval(Rect(7, 10, 1, 1));
    D::fill(context, hole, filledHole ? QMStyle::penCursorColor() : kIconsDarkGray);
    D::stroke(context, hole, QMStyle::penCursorColor(), 1);
}

void drawPenAddPicture(DrawingContext &context)
{
    drawPenPicture(context, true);
    // The white plus spans 14 to 21 by 2 to 9 and the black one 15 to 20 by 3 to 8, which leaves a
    // white border one point wide. The shadow comes from the white shape alone.
    fillWithPenShadow(context,
                      D::polygon({{19, 7}, {21, 7}, {21, 4}, {19, 4}, {19, 2}, {16, 2}, {16, 4}, {14, 4}, {14, 7}, {16, 7},
                                  {16, 9}, {19, 9}}),
                      kIconsWhite);
    D::fill(context,
            D::polygon({{18, 6}, {20, 6}, {20, 5}, {18, 5}, {18, 3}, {17, 3}, {17, 5}, {15, 5}, {15, 6}, {17, 6}, {17, 8},
                        {18, 8}}),
            kIconsBlack);
}

void drawPenClosePicture(DrawingContext &context)
{
    drawPenPicture(context, false);
    // Three discs about the same centre, (17.5, 5.5), with diameters 7, 5 and 3. Painted from
    // large to small they leave a white rim and a black ring, each one point wide, around a white
    // middle.
    fillWithPenShadow(context, BezierPath::oval(Rect(14, 2, 7, 7)), kIconsWhite);
    D::fill(context, BezierPath::oval(Rect(15, 3, 5, 5)), kIconsBlack);
    D::fill(context, BezierPath::oval(Rect(16, 4, 3, 3)), kIconsWhite);
}

// The I-beam around the origin.
void drawTextPicture(DrawingContext &context)
{
    D::strokeLine(context, {-2.5, 0}, {2.5, 0}, kIconsWhite);
    // The white traces lines half a point to either side of the beam's serif ends and stem.
    // Stroked 2 wide it reaches 1.5 points from the beam's centre line, of which the dark stroke
    // later covers 0.5, so one point of white remains.
    BezierPath halo = D::polyline({{3.5, -7.5}, {2, -7.5}, {0, -5.5}, {-2, -7.5}, {-3.5, -7.5}, {-3.5, -6.5}, {-2, -6.5},
                                   {0, -4.5}, {2, -6.5}, {3.5, -6.5}, {3.5, -7.5}});
    halo.append(D::polyline({{3.5, 8.5}, {2, 8.5}, {0, 6.5}, {-2, 8.5}, {-3.5, 8.5}, {-3.5, 7.5}, {-2, 7.5}, {0, 5.5},
                             {2, 7.5}, {3.5, 7.5}, {3.5, 8.5}}));
    halo.append(BezierPath::rect(Rect(-0.5, -6.5, 1, 14)));
    D::stroke(context, halo, kIconsWhite, 2);
    BezierPath beam = D::polyline({{3.5, 8}, {2, 8}, {0, 6}, {-2, 8}, {-3.5, 8}});
    beam.append(D::polyline({{3.5, -7}, {2, -7}, {0, -5}, {-2, -7}, {-3.5, -7}}));
    beam.append(D::line({0, 6.5}, {0, -5.5}));
    beam.append(D::line({-1.5, 0}, {1.5, 0}));
    D::stroke(context, beam, Color::rgb(0.104, 0.104, 0.104), 1);
}

// The arrow that stands in for the platform's: 20 × 24 points, tip at (5, 20).
const Size kArrowCursorSize(20, 24);
// Hot spots count down from the top edge while pictures are drawn y up: the tip at y = 20 in a
// picture 24 high gives 24 − 20 = 4.
const Point kArrowHotSpot(5, 4);

void drawDuplicatePicture(DrawingContext &context)
{
    const BezierPath arrow = D::polygon({{5, 20}, {5, 5}, {8.5, 8.5}, {11, 3}, {13, 4}, {10.5, 9.5}, {15.5, 9.5}});
    D::fill(context, arrow, kIconsWhite);
    // Half of the 2 point stroke lies outside the arrow and forms its white border. The inner half
    // is covered by the black fill that follows, which is why the order matters.
    D::stroke(context, arrow, kIconsWhite, 2, LineCap::Round, LineJoin::Round);
    D::fill(context, arrow, kIconsBlack);
    D::fill(context,
            D::polygon({{22, 12}, {22, 9}, {25, 9}, {25, 5}, {22, 5}, {22, 2}, {18, 2}, {18, 5}, {15, 5}, {15, 9}, {18, 9},
                        {18, 12}}),
            kIconsWhite);
    // The same plus drawn one point smaller on every side, 16 to 24 by 3 to 11 inside 15 to 25 by
    // 2 to 12, so the white below shows as a border.
    D::fill(context,
            D::polygon({{21, 11}, {21, 8}, {24, 8}, {24, 6}, {21, 6}, {21, 3}, {19, 3}, {19, 6}, {16, 6}, {16, 8}, {19, 8},
                        {19, 11}}),
            kIconsBlack);
}

QMArtworkCursor handleRotateCursor(const char *name, double scale, Point start, Point middle, Point end)
{
    return iconsCursor(name, kCursorSize16, kCursorHotSpot16, false, scale,
                       [=](DrawingContext &context) { drawHandleRotatePicture(context, start, middle, end); });
}

} // namespace

QMArtworkCursor QMIcons::cursorResizeWithAngle(double angle, double scale)
{
    return iconsCursor(nullptr, kCursorSize16, kCursorHotSpot16, true, scale, [angle](DrawingContext &context) {
        // The rotation has to be set up before the picture is drawn, as a transform affects just
        // what follows it. This is the one cursor here that asks for antialiasing.
        rotateAbout(context, {7, 7}, angle);
        drawResizePicture(context);
    });
}

QMArtworkCursor QMIcons::cursorRotateWithAngle(double angle, double scale)
{
    return iconsCursor(nullptr, kCursorSize16, kCursorHotSpot16, false, scale, [angle](DrawingContext &context) {
        rotateAbout(context, {7, 7}, angle);
        drawRotatePicture(context);
    });
}

QMArtworkCursor QMIcons::cursorUpDownWithAngle(double angle, double scale)
{
    // The kept up-down picture is fetched before drawing starts: the image cache is not
    // re-entered from inside a picture.
    const Image upDown = cursorUpDown(scale).image;
    return iconsCursor(nullptr, kCursorSize16, kCursorHotSpot16, false, scale, [&](DrawingContext &context) {
        // The origin goes to (7.5, 7.5), the middle of the arrow, and the image is placed from
        // (−7.5, −7.5), so at angle 0 it covers the 16 × 16 picture exactly. Copy mode puts the
        // image's pixels in place, transparent ones included, instead of blending them over the
        // background.
        context.translateCTM(7.5, 7.5);
        context.rotateCTM(angle * M_PI / 180);
        context.setBlendMode(BlendMode::Copy);
        context.drawImage(Rect(-7.5, -7.5, 16, 16), upDown);
    });
}

QMArtworkCursor QMIcons::cursorUpDown(double scale)
{
    return iconsCursor("cursorUpDown", kCursorSize16, kCursorHotSpot16, false, scale, drawResizePicture);
}

QMArtworkCursor QMIcons::cursorLeftRight(double scale)
{
    return iconsCursor("cursorLeftRight", kCursorSize16, kCursorHotSpot16, false, scale, drawLeftRightPicture);
}

QMArtworkCursor QMIcons::cursorDiagonal45(double scale)
{
    return iconsCursor("cursorDiagonal45", kCursorSize16, kCursorHotSpot16, false, scale,
                       [](DrawingContext &context) { drawDiagonalPicture(context, false); });
}

QMArtworkCursor QMIcons::cursorDiagonal135(double scale)
{
    return iconsCursor("cursorDiagonal135", kCursorSize16, kCursorHotSpot16, false, scale,
                       [](DrawingContext &context) { drawDiagonalPicture(context, true); });
}

QMArtworkCursor QMIcons::cursorRotateTopCenter(double scale)
{
    return iconsCursor("cursorRotateTopCenter", kCursorSize16, kCursorHotSpot16, false, scale, drawRotatePicture);
}

QMArtworkCursor QMIcons::cursorRotateBottomCenter(double scale)
{
    return handleRotateCursor("cursorRotateBottomCenter", scale, {3, 9}, {7.5, 6.5}, {12, 9});
}

QMArtworkCursor QMIcons::cursorRotateCenterLeft(double scale)
{
    return handleRotateCursor("cursorRotateCenterLeft", scale, {9.5, 3.5}, {6.5, 8.5}, {9.5, 13.5});
}

QMArtworkCursor QMIcons::cursorRotateCenterRight(double scale)
{
    return handleRotateCursor("cursorRotateCenterRight", scale, {6.5, 3.5}, {9.5, 8.5}, {6.5, 13.5});
}

QMArtworkCursor QMIcons::cursorRotateTopLeft(double scale)
{
    return handleRotateCursor("cursorRotateTopLeft", scale, {4.5, 5.5}, {5.5, 10.5}, {10.5, 11.5});
}

QMArtworkCursor QMIcons::cursorRotateTopRight(double scale)
{
    return handleRotateCursor("cursorRotateTopRight", scale, {5.5, 11.5}, {10.5, 10.5}, {11.5, 5.5});
}

QMArtworkCursor QMIcons::cursorRotateBottomLeft(double scale)
{
    return handleRotateCursor("cursorRotateBottomLeft", scale, {4.5, 10.5}, {5.5, 5.5}, {10.5, 4.5});
}

QMArtworkCursor QMIcons::cursorRotateBottomRight(double scale)
{
    return handleRotateCursor("cursorRotateBottomRight", scale, {5.5, 4.5}, {10.5, 5.5}, {11.5, 10.5});
}

QMArtworkCursor QMIcons::cursorAdd(double scale)
{
    return iconsCursor("cursorAdd", Size(21, 21), Point(2, 2), false, scale, drawAddPicture);
}

QMArtworkCursor QMIcons::cursorPen(double scale)
{
    return iconsCursor("cursorPen", kPenCursorSize, kPenHotSpot, false, scale,
                       [](DrawingContext &context) { drawPenPicture(context, false); });
}

QMArtworkCursor QMIcons::cursorPenAdd(double scale)
{
    return iconsCursor("cursorPenAdd", kPenCursorSize, kPenHotSpot, false, scale, drawPenAddPicture);
}

QMArtworkCursor QMIcons::cursorPenClose(double scale)
{
    return iconsCursor("cursorPenClose", kPenCursorSize, kPenHotSpot, false, scale, drawPenClosePicture);
}

QMArtworkCursor QMIcons::cursorTextWithAngle(double angle, double scale)
{
    return iconsCursor(nullptr, kPenCursorSize, Point(8, 5), false, scale, [angle](DrawingContext &context) {
        // Moves the origin to the middle of the 23 point picture. At angle 0 the beam's
        // whole-number coordinates then fall on pixel centres at scale 1: the line at y = 0 is
        // stroked from 11 to 12.
        context.translateCTM(11.5, 11.5);
        context.rotateCTM(angle * M_PI / 180);
        drawTextPicture(context);
    });
}

QMArtworkCursor QMIcons::cursorDuplicate(double scale)
{
    // The extra 6 points make the picture 26 wide, enough for the white plus, which reaches x =
    // 25. No name is passed, so each call draws a new image.
    return iconsCursor(nullptr, Size(kArrowCursorSize.width + 6, kArrowCursorSize.height), kArrowHotSpot, false, scale,
                       drawDuplicatePicture);
}

// ---- paths, triangles, backgrounds and icons -----------------------------------------------------

namespace {

// Five lines from y0 up in steps of 2; the long ones (second and fourth) run from their own
// start to their own end.
BezierPath textAlignPath(const Rect &rect, double offset, double longFrom, double longTo)
{
    // Truncating and adding a half to y puts one point strokes on whole pixels. In a 32 × 32
    // rectangle at the origin the lines lie at y = 12.5, 14.5, 16.5, 18.5 and 20.5. The offset
    // decides where the short lines start, and they are 23 points long.
    const double x0 = std::trunc(rect.midX() - offset);
    const double y0 = std::trunc(rect.midY() - 4) + 0.5;
    BezierPath path;
    for (int line = 0; line < 5; ++line) {
        const bool isLong = line % 2 == 1;
        const double y = y0 + 2 * line;
        path.moveTo({x0 + (isLong ? longFrom : 0), y});
        path.lineTo({x0 + (isLong ? longTo : 23), y});
    }
    return path;
}

// The white shadow cast inward from the upper edges: offset (0, −1) and blur 1, each offset
// component moved 0.1 further from zero. (Thrown by the cut-out shape moved out of a clip, as the
// original technique does, it would vanish here: the drawing layer casts shadows of the clipped
// shape; the common inner shadow paints the same.)
void drawTriangleInnerShadow(DrawingContext &context, const BezierPath &triangle)
{
    D::drawInnerShadow(context, triangle, shadowWithColor(Color::rgb(1, 1, 1), Size(0.1, -1.1), 1));
}

} // namespace

BezierPath QMIcons::pathForLeftAlignTextIconForRect(const Rect &rect)
{
    // In a 32 point wide rectangle at x = 0 the short lines run from 3 to 26 and the long ones
    // from 3 to 30, with their left ends flush.
    return textAlignPath(rect, 13, 0, 27);
}

BezierPath QMIcons::pathForRightAlignTextIconForRect(const Rect &rect)
{
    // Here the long lines start 4 points earlier and share the right end: 6 to 29 and 2 to 29 in a
    // 32 point wide rectangle.
    return textAlignPath(rect, 10, -4, 23);
}

BezierPath QMIcons::pathForMiddleAlignTextIconForRect(const Rect &rect)
{
    // The long lines overhang by 4 points on both sides, 0 to 31 around 4 to 27, so both lengths
    // are centred on 15.5.
    return textAlignPath(rect, 12, -4, 27);
}

void QMIcons::drawDisclosureTriangle(DrawingContext &context, bool open, bool active)
{
    BezierPath triangle;
    // The active triangles are slightly smaller because their white outline adds half a point all
    // round: an open base at 10.5 then reaches 11, the same as the inactive one, which has no
    // stroke.
    if (open)
        triangle = active ? D::polygon({{6.5, 4.5}, {10.5, 10.5}, {2.5, 10.5}}) : D::polygon({{6.5, 3.5}, {11, 11}, {2, 11}});
    else
        triangle = active ? D::polygon({{10.5, 7.5}, {3.5, 11.5}, {3.5, 3.5}}) : D::polygon({{10.5, 7.5}, {3, 12}, {3, 3}});
    if (active) {
        const Color &selection = QMStyle::tableViewSelectionColor1();
        // Both stops hold the same colour, so the result is a flat fill. The inactive triangle
        // below uses two colours, running from top to bottom at −90 degrees.
        D::fillWithGradient(context, triangle, Gradient{{selection, selection}, {0, 1}}, -90);
        D::stroke(context, triangle, kIconsWhite, 1);
    } else {
        D::fillWithGradient(context, triangle,
                            Gradient{{QMStyle::disclosureColor1(), QMStyle::disclosureColor2()}, {0, 1}}, -90);
        // Painted after the gradient, which would otherwise cover it.
        drawTriangleInnerShadow(context, triangle);
    }
}

Image QMIcons::disclosureTriangleClosedAndActive(bool active, double scale)
{
    // The flag is part of the name because the cache does not look at the picture function; with a
    // shared name, whichever variant was asked for first would serve both. The open triangle uses
    // two further names for the same reason.
    return QMArtworkImageCache::cachedImage(active ? QStringLiteral("QMIcons.triangleClosedActive")
                                                   : QStringLiteral("QMIcons.triangleClosedInactive"),
                                            Size(16, 16), scale,
                                            [active](DrawingContext &context) { drawDisclosureTriangle(context, false, active); });
}

Image QMIcons::disclosureTriangleOpenAndActive(bool active, double scale)
{
    return QMArtworkImageCache::cachedImage(active ? QStringLiteral("QMIcons.triangleOpenActive")
                                                   : QStringLiteral("QMIcons.triangleOpenInactive"),
                                            Size(16, 16), scale,
                                            [active](DrawingContext &context) { drawDisclosureTriangle(context, true, active); });
}

void QMIcons::drawPlainControlBackground(DrawingContext &context, const Rect &rect)
{
    const Rect inner = rect.insetBy(2, 2);
    const Shadow &ring = QMStyle::pickerRingShadow();
    context.saveGState();
    D::setShadow(context, ring);
    context.setFillColor(ring.color.highlightWithLevel(0.85));
    // For a rectangle of 100 × 20 at the origin, inner is 2 to 98 by 2 to 18 and this fill covers
    // 1 to 98 by 2 to 19.
    context.fillRect(Rect(inner.minX() - 1, inner.minY(), inner.width() + 1, inner.height() + 1));
    context.restoreGState();
    context.saveGState();
    // Shifted by half a point, the one point white line runs along the inside of the filled area's
    // edge: in the same example its outer edge is again 1 to 98 by 2 to 19. It comes after the
    // restore, so it casts no shadow.
    D::stroke(context, BezierPath::rect(inner.offsetBy(-0.5, 0.5)), kIconsWhite, 1);
    context.restoreGState();
}

void QMIcons::drawChipInFrame(DrawingContext &context, const Rect &frame)
{
    // a is the white frame, b the coloured face one point inside it, and c the corners of the
    // shadow shape. The insets apply to both sides, so c keeps a positive size only in a frame
    // wider than 24 and taller than 20.
    const Rect a = frame.insetBy(2, 4), b = frame.insetBy(3, 5), c = frame.insetBy(12, 10);
    // The inner control points a quarter and three quarters across the frame.
    const double quarter = frame.minX() + frame.width() / 4, threeQuarters = frame.minX() + frame.width() * 3 / 4;
    BezierPath shadowShape;
    shadowShape.moveTo({c.minX(), c.maxY()});
    // Top and bottom edges bulge from c's corners out to a's edges. In a 40 × 30 frame at the
    // origin the top goes from (12, 20) up to (20, 26) and down to (28, 20), with inner control
    // points at x = 10 and 30.
    shadowShape.curveTo({c.midX(), a.maxY()}, {c.minX(), c.maxY()}, {quarter, a.maxY()});
    shadowShape.curveTo({c.maxX(), c.maxY()}, {threeQuarters, a.maxY()}, {c.maxX(), c.maxY()});
    shadowShape.lineTo({c.maxX(), c.minY()});
    shadowShape.curveTo({c.midX(), a.minY()}, {c.maxX(), c.minY()}, {threeQuarters, a.minY()});
    shadowShape.curveTo({c.minX(), c.minY()}, {quarter, a.minY()}, {c.minX(), c.minY()});
    shadowShape.closePath();
    // Painted from back to front: the shape that supplies the lower shadow, the white frame with
    // its own shadow, then the face. The face's corner radius is one less than the frame's, to
    // match its one point inset and keep the white border even around the corners.
    D::fillWithShadow(context, shadowShape, QMStyle::chipShadowBackgroundColor(), QMStyle::chipShadow());
    D::fillWithShadow(context, BezierPath::roundedRect(a, 4, 4), kIconsWhite, QMStyle::chipFrameShadow());
    D::fillWithGradient(context, BezierPath::roundedRect(b, 3, 3), QMStyle::chipVerticalInnerGradient(), 90);
}

void QMIcons::drawAttributeIcon(DrawingContext &context, bool connected)
{
    // Ring and disc share the centre (8, 7). The ring's inner edge has radius 4.5 − 0.5 = 4 and
    // the disc radius 3, which leaves a gap of one point between them.
    D::stroke(context, BezierPath::oval(Rect(3.5, 2.5, 9, 9)), Color::rgb(0, 0, 0, 0.703), 1);
    if (connected)
        D::fill(context, BezierPath::oval(Rect(5, 4, 6, 6)), QMStylebook::connectionColor());
}

Image QMIcons::attributeIconConnected(bool connected, double scale)
{
    // Drawn anew on each call, so the disc takes the connection colour as it is at that moment.
    return QMArtworkImageCache::newImage(Size(16, 16), scale,
                                         [connected](DrawingContext &context) { drawAttributeIcon(context, connected); });
}

Image QMIcons::unconnectedAttributeIcon(double scale)
{
    return attributeIconConnected(false, scale);
}

Image QMIcons::connectedAttributeIcon(double scale)
{
    return attributeIconConnected(true, scale);
}

void QMIcons::drawDummyIconWithText(DrawingContext &context, const QString &text)
{
    context.setFillColor(Color::rgb(1, 0.933, 0.8));
    context.fillRect(Rect(3, 11, 25, 11));
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("Helvetica"), D::kMiniSystemFontSize);
    style.color = kIconsBlack;
    style.alignment = TextAlignment::Center;
    // The rectangle's top, −1 + 23 = 22, coincides with the top of the coloured band, so the text
    // starts at the band's upper edge. It is centred across 32 points and wraps at that width,
    // since singleLine stays false. An empty text leaves just the band.
    D::drawTextFromTop(context, text, Rect(0, -1, 32, 23), style);
}

void QMIcons::drawPNGToolIcon(DrawingContext &context)
{
    drawDummyIconWithText(context, QStringLiteral("PNG"));
}

void QMIcons::drawTIFFToolIcon(DrawingContext &context)
{
    drawDummyIconWithText(context, QStringLiteral("TIFF"));
}

void QMIcons::drawPDFToolIcon(DrawingContext &context)
{
    drawDummyIconWithText(context, QStringLiteral("PDF"));
}

void QMIcons::drawSVGToolIcon(DrawingContext &context)
{
    drawDummyIconWithText(context, QStringLiteral("SVG"));
}
