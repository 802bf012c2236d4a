/*
 * Draws fixed-size vector pictures of devices and connection states, and wraps each in a method
 * that returns it as an image. A portrait joins two inputs: a constant geometry for its model and
 * a set of colours, worked out from a frame and a body code or fixed for the white models;
 * drawPortrait then paints both back to front. Image methods run the matching draw method through
 * QMArtworkImageCache, by key where the picture takes no input and as a new image where it does.
 * The shared state is a palette built on first use and constants that are only read, so the
 * methods can be called in whatever order. Coordinates have y pointing up, so a home button has a
 * small y and a speaker or camera a large one.
 */
#include "artwork/QMWyrdlinkIcons.h"

#include <cmath>
#include <optional>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// The palette in the order it is built; derived colours follow their bases.
struct WyrdlinkPalette {
    // Members initialise in declaration order, so a colour derived from another, such as
    // disconnectedColorHi, must stay below its base or it would read an unbuilt colour.
    Color whiteDeviceColor = Color::rgb(0.937, 0.937, 0.937);
    Color blackDeviceColor = Color::rgb(0, 0, 0);
    Color silverDeviceColor = Color::rgb(0.8, 0.808, 0.808);
    Color goldDeviceColor = Color::rgb(1, 0.712, 0.094);
    Color blueDeviceColor = Color::rgb(0, 0.558, 1);
    Color greenDeviceColor = Color::rgb(0.365, 1, 0);
    Color yellowDeviceColor = Color::rgb(1, 0.91, 0.145);
    Color redDeviceColor = Color::rgb(1, 0.518, 0.557);
    Color darkSilverDeviceColor = Color::rgb(0.459, 0.467, 0.478);
    Color disconnectedColor = Color::rgb(0.701, 0.701, 0.701);
    Color disconnectedColorHi = disconnectedColor.shadowWithLevel(0.5);
    Color connectedColor = Color::rgb(0.052, 0.738, 0.149);
    Color connectedColorHi = connectedColor.shadowWithLevel(0.3);
    Color outlineOnlineColor = Color::rgb(0.466, 0.64, 0.924);
    Color hostOfflineColor = Color::rgb(0.682, 0.682, 0.682);
    Color deviceConnectedColor = Color::rgb(0.429, 0.775, 0.306);
    Color displayColorOff = Color::rgb(0.177, 0.177, 0.177);
};

// The function-local static is built once, on the first call, and lives until the program ends.
// That is why the accessors and deviceColorForCode can hand out references and pointers into it.
const WyrdlinkPalette &wyrdlinkPalette()
{
    static const WyrdlinkPalette palette;
    return palette;
}

// The platform's colours the pictures use.
const Color kSystemWhite = Color::white(1);
const Color kSystemLightGray = Color::white(2.0 / 3);
const Color kOpaqueBlack = Color::rgb(0, 0, 0);
const Color kButtonGrey = Color::rgb(0.446, 0.446, 0.446);
const Color kPhoneRingGrey = Color::rgb(0.736, 0.736, 0.736);
// The usual control-point distance, as a fraction of the radius, with which one cubic curve
// approximates a quarter circle.
constexpr double kWyrdlinkKappa = 0.5522847498;

// Black at 0.33, the even blend of black and the button grey at 0.73, the grey at 1.
Gradient darkButtonGradient()
{
    return Gradient{{kOpaqueBlack, D::evenBlend(kOpaqueBlack, kButtonGrey), kButtonGrey}, {0.33, 0.73, 1}};
}

// Both variants run from fully transparent to opaque white. The start colour has no visible paint
// of its own, so picking white for body code 0 and black for the rest can only show in the blend
// between the two stops.
Gradient glossGradient(double bodyCode)
{
    const Color start = bodyCode == 0 ? Color::rgb(1, 1, 1, 0) : Color::rgb(0, 0, 0, 0);
    return Gradient{{start, kSystemWhite}, {0, 1}};
}

// Ring fills the button with the face colour and adds a thin outline. Gradient and White both fill
// with the home gradient, but at opposite angles, so the same stops run in opposite directions.
enum class HomeStyle { Ring, Gradient, White };
// Which rule gives a ring its colour, and in which order the details are drawn.
enum class RingRule { Phone, Pad };
// Each order draws only the two details it names: a geometry with a camera needs one of the camera
// orders, and one with a speaker a speaker order, or the detail is left out. In the geometries
// below, the details of a model lie at opposite ends of the device and don't overlap.
enum class DetailOrder { SpeakerThenHome, HomeThenSpeaker, CameraThenHome, HomeThenCamera };

// Everything that differs between models. The constants below fill it by position, so adding or
// moving a field means changing each of them.
struct PortraitGeometry {
    Size size;
    Rect frame;
    Rect screen;
    Rect home;
    HomeStyle homeStyle;
    std::optional<Rect> camera;
    std::optional<double> speakerY;
    // A sits on the left edge of the face and B on its top edge, the face being the frame inset by
    // 1. For the iPhone 6 the frame (3, 4, 17, 33) gives a face from (4, 5) to (19, 36), hence A.x
    // = 4 and B.y = 36. Move these points whenever the frame moves.
    Point glossA, glossB;
    double glossRadius;
    bool isPhone;
    bool blackFace;     // the iPad and iPad 2–4: no body rule
    RingRule ringRule;
    DetailOrder order;
};

const PortraitGeometry kIPhone6Plus{{23, 39}, {2, 1, 19, 37}, {4, 7, 15, 25}, {10, 3, 3, 3}, HomeStyle::Ring, std::nullopt,
                                    34.25, {3, 7}, {18, 37}, 1.5, true, false, RingRule::Phone, DetailOrder::SpeakerThenHome};
const PortraitGeometry kIPhone6{{23, 39}, {3, 4, 17, 33}, {5, 10, 13, 21}, {10, 6, 3, 3}, HomeStyle::Ring, std::nullopt,
                                33.5, {4, 8}, {17, 36}, 1, true, false, RingRule::Phone, DetailOrder::SpeakerThenHome};
// Same frame, screen, speaker and gloss as kIPhone5; only the home button differs, a 3-point ring
// here and a 2-point gradient there, together with the detail order.
const PortraitGeometry kIPhone5S{{23, 39}, {4, 5, 15, 29}, {6, 11, 11, 17}, {10, 7, 3, 3}, HomeStyle::Ring, std::nullopt,
                                 30.5, {5, 8}, {16, 33}, 1, true, false, RingRule::Phone, DetailOrder::SpeakerThenHome};
const PortraitGeometry kIPhone5{{23, 39}, {4, 5, 15, 29}, {6, 11, 11, 17}, {10.5, 7.5, 2, 2}, HomeStyle::Gradient,
                                std::nullopt, 30.5, {5, 8}, {16, 33}, 1, true, false, RingRule::Phone,
                                DetailOrder::HomeThenSpeaker};
// The frame starts a point higher than that of kIPhone5 and ends at the same top, y = 34, so the
// body is one point shorter while the speaker stays put.
const PortraitGeometry kIPhone4{{23, 39}, {4, 6, 15, 28}, {6, 11, 11, 18}, {10.5, 8, 2, 2}, HomeStyle::Gradient,
                                std::nullopt, 30.5, {5, 9}, {16, 33}, 1, true, false, RingRule::Phone,
                                DetailOrder::HomeThenSpeaker};
// Has no camera, so the camera step of its order paints nothing and only the home button appears.
const PortraitGeometry kIPad{{34, 39}, {2, 1, 30, 37}, {6, 5, 22, 29}, {16, 2.5, 2, 2}, HomeStyle::Gradient, std::nullopt,
                             std::nullopt, {3, 6}, {26, 37}, 1, false, true, RingRule::Pad, DetailOrder::CameraThenHome};
// Drawn with whiteColors rather than codes, so blackFace and ringRule are not consulted for it;
// the same holds for kIPad234White.
const PortraitGeometry kIPadWhite{{34, 39}, {2, 1, 30, 37}, {6, 5, 22, 29}, {16, 2.5, 2, 2}, HomeStyle::White,
                                  std::nullopt, std::nullopt, {3, 6}, {26, 37}, 1, false, false, RingRule::Pad,
                                  DetailOrder::CameraThenHome};
const PortraitGeometry kIPad234{{32, 39}, {2, 1, 29, 37}, {6, 5, 21, 29}, {15.5, 2.5, 2, 2}, HomeStyle::Gradient,
                                Rect(16, 35, 1, 1), std::nullopt, {3, 6}, {24, 37}, 1, false, true, RingRule::Pad,
                                DetailOrder::CameraThenHome};
// Cannot share kIPad234 with another style: the canvas is a point wider and the home button starts
// at x 16 instead of 15.5.
const PortraitGeometry kIPad234White{{33, 39}, {2, 1, 29, 37}, {6, 5, 21, 29}, {16, 2.5, 2, 2}, HomeStyle::White,
                                     Rect(16, 35, 1, 1), std::nullopt, {3, 6}, {24, 37}, 1, false, false, RingRule::Pad,
                                     DetailOrder::CameraThenHome};
const PortraitGeometry kIPadAir{{29, 39}, {1, 1, 27, 37}, {3, 5, 23, 29}, {13.5, 2.5, 2, 2}, HomeStyle::Gradient,
                                Rect(14, 35, 1, 1), std::nullopt, {2, 6}, {23, 37}, 1, false, false, RingRule::Pad,
                                DetailOrder::CameraThenHome};
// Differs from kIPadAir only in the home button style, which is what brings the ring colour into
// play.
const PortraitGeometry kIPadAir2{{29, 39}, {1, 1, 27, 37}, {3, 5, 23, 29}, {13.5, 2.5, 2, 2}, HomeStyle::Ring,
                                 Rect(14, 35, 1, 1), std::nullopt, {2, 6}, {23, 37}, 1, false, false, RingRule::Pad,
                                 DetailOrder::CameraThenHome};
const PortraitGeometry kIPadMini{{26, 39}, {2, 5, 22, 31}, {4, 9, 18, 23}, {12, 6.5, 2, 2}, HomeStyle::Gradient,
                                 Rect(12.5, 33, 1, 1), std::nullopt, {3, 10}, {19, 35}, 1, false, false, RingRule::Pad,
                                 DetailOrder::CameraThenHome};
const PortraitGeometry kIPadMini3{{26, 39}, {2, 5, 22, 31}, {4, 9, 18, 23}, {12, 6.5, 2, 2}, HomeStyle::Ring,
                                  Rect(12.5, 33, 1, 1), std::nullopt, {3, 10}, {19, 35}, 1, false, false, RingRule::Pad,
                                  DetailOrder::HomeThenCamera};

// The colours one drawing of a portrait uses.
struct PortraitColors {
    Color frame;
    Color face;
    double glossCode; // the body code the gloss follows
    Color ring;
    Gradient homeGradient;
};

// Turns the two codes into colours for one model. On an iPad Air 2, frame code 3 with body code 1
// gives a gold frame, a black face and a gold ring; on an iPhone 6 the same codes give a ring of
// darkened grey, because phones do not take the ring from the frame.
PortraitColors codedColors(const PortraitGeometry &g, double frameCode, double bodyCode)
{
    PortraitColors colors;
    colors.frame = QMWyrdlinkIcons::frameColorForCode(frameCode);
    // A black-faced model ignores the body code here, yet the code still selects its gloss through
    // glossCode.
    colors.face = g.blackFace ? kOpaqueBlack : QMWyrdlinkIcons::bodyColorForCode(bodyCode);
    colors.glossCode = bodyCode;
    // The ring has to stand out from the face, so white and dark silver bodies have their own
    // cases. All other codes, including those outside the palette, whose face is black, take the
    // last branch. Only geometries with HomeStyle::Ring use the result.
    if (bodyCode == 0)
        colors.ring = g.ringRule == RingRule::Phone ? kPhoneRingGrey : kButtonGrey;
    else if (bodyCode == 8)
        colors.ring = wyrdlinkPalette().whiteDeviceColor;
    else
        colors.ring = g.ringRule == RingRule::Phone ? kPhoneRingGrey.shadowWithLevel(0.3) : colors.frame;
    // Only the iPhone 4 and 5 take a light button from a white body.
    colors.homeGradient = g.isPhone && bodyCode == 0 ? Gradient{{kSystemLightGray, wyrdlinkPalette().whiteDeviceColor}, {0, 1}}
                                                     : darkButtonGradient();
    return colors;
}

// The fixed colours of the white portraits. The ring is left at its default, so these colours suit
// only geometries whose home style is not Ring.
PortraitColors whiteColors()
{
    PortraitColors colors;
    colors.frame = wyrdlinkPalette().darkSilverDeviceColor;
    colors.face = wyrdlinkPalette().whiteDeviceColor;
    // Code 0 selects the gloss that starts from transparent white, matching the white face.
    colors.glossCode = 0;
    colors.homeGradient = Gradient{{kSystemLightGray, wyrdlinkPalette().whiteDeviceColor}, {0, 1}};
    return colors;
}

// From A straight to B, left along B's height to r past A, a quarter circle down to A's x,
// and down to A.
BezierPath glossWedge(Point a, Point b, double r)
{
    // For the iPhone 6, with A (4, 8), B (17, 36) and r 1, the path runs to (17, 36), back to (5,
    // 36), curves to (4, 35) with controls near (4.45, 36) and (4, 35.55), and closes down to A.
    // The rounding keeps the wedge from filling the face's top left corner squarely.
    BezierPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo({a.x + r, b.y});
    path.curveTo({a.x, b.y - r}, {a.x + r - r * kWyrdlinkKappa, b.y}, {a.x, b.y - r + r * kWyrdlinkKappa});
    path.closePath();
    return path;
}

void drawHomeButton(DrawingContext &context, const PortraitGeometry &g, const PortraitColors &colors)
{
    const BezierPath circle = BezierPath::oval(g.home);
    switch (g.homeStyle) {
    case HomeStyle::Ring:
        // The fill matches the face beneath, so what shows of the button is its quarter-point
        // outline.
        D::fill(context, circle, colors.face);
        D::stroke(context, circle, colors.ring, 0.25);
        break;
    case HomeStyle::Gradient:
        D::fillWithGradient(context, circle, colors.homeGradient, -90);
        break;
    case HomeStyle::White:
        D::fillWithGradient(context, circle, colors.homeGradient, 90);
        break;
    }
}

// Paints back to front: frame, face, screen, details, then the gloss over all of them. Later steps
// cover earlier ones, so the order must hold.
void drawPortrait(DrawingContext &context, const PortraitGeometry &g, const PortraitColors &colors)
{
    // The face is inset by one point and its corner radius is one less than the frame's, which
    // keeps the two corners concentric and the visible rim evenly one point wide.
    const double frameRadius = g.isPhone ? 3 : 2, faceRadius = g.isPhone ? 2 : 1;
    D::fill(context, BezierPath::roundedRect(g.frame, frameRadius, frameRadius), colors.frame);
    D::fill(context, BezierPath::roundedRect(g.frame.insetBy(1, 1), faceRadius, faceRadius), colors.face);
    D::fill(context, BezierPath::rect(g.screen), wyrdlinkPalette().displayColorOff);
    // The x range 9 to 14 is fixed and centred on 11.5, the middle of the 23-point phone canvas; a
    // model of another width could not reuse it.
    const auto speaker = [&] {
        if (g.speakerY)
            D::strokeLine(context, {9, *g.speakerY}, {14, *g.speakerY}, wyrdlinkPalette().displayColorOff, 0.5);
    };
    const auto camera = [&] {
        if (g.camera)
            D::fill(context, BezierPath::oval(*g.camera), kButtonGrey);
    };
    switch (g.order) {
    case DetailOrder::SpeakerThenHome:
        speaker();
        drawHomeButton(context, g, colors);
        break;
    case DetailOrder::HomeThenSpeaker:
        drawHomeButton(context, g, colors);
        speaker();
        break;
    case DetailOrder::CameraThenHome:
        camera();
        drawHomeButton(context, g, colors);
        break;
    case DetailOrder::HomeThenCamera:
        drawHomeButton(context, g, colors);
        camera();
        break;
    }
    // The alpha is set before the layer begins so that it applies to the finished gloss as a
    // whole. Saving and restoring around it keeps the 0.2 out of whatever the caller draws next.
    context.saveGState();
    context.setAlpha(0.2);
    context.beginTransparencyLayer();
    D::fillWithGradient(context, glossWedge(g.glossA, g.glossB, g.glossRadius), glossGradient(colors.glossCode), 45);
    context.endTransparencyLayer();
    context.restoreGState();
}

// The coded draw and image methods both come through here, so a model looks the same either way.
void drawCodedPortrait(DrawingContext &context, const PortraitGeometry &g, double frameCode, double bodyCode)
{
    drawPortrait(context, g, codedColors(g, frameCode, bodyCode));
}

Image codedPortraitImage(const PortraitGeometry &g, double frameCode, double bodyCode, double scale)
{
    // The painter captures the arguments by reference, so it may only run while newImage is
    // executing. A new image is made each time because the result depends on both codes.
    return QMArtworkImageCache::newImage(g.size, scale, [&](DrawingContext &context) {
        drawCodedPortrait(context, g, frameCode, bodyCode);
    });
}

// A circle run clockwise (y up), to cut a hole out of a shape that runs the other way.
void appendClockwiseCircle(BezierPath &path, Point center, double radius)
{
    // Moving to the arc's own starting point, at angle 0, opens a separate subpath with no line
    // joining it to the shape already in the path.
    path.moveTo({center.x + radius, center.y});
    path.appendBezierPathWithArcWithCenter(center, radius, 0, -360, true);
    path.closePath();
}

// A ring: the outer circle counter-clockwise, the inner one clockwise.
BezierPath ring(Point center, double outer, double inner)
{
    // The opposite directions cancel inside the inner circle, which leaves it unfilled. Centre
    // (53, 8.38) with radii 1.45 and 0.83 gives a band 0.62 wide. The inner radius must be the
    // smaller one.
    BezierPath path = BezierPath::oval(Rect(center.x - outer, center.y - outer, 2 * outer, 2 * outer));
    appendClockwiseCircle(path, center, inner);
    return path;
}

BezierPath disc(Point center, double radius)
{
    return BezierPath::oval(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

const Size kWifiSize(37, 39);

// Strokes three full circles centred on (19, 10), with radii 14, 10 and 6, and lets the clip
// reduce them to arcs. The triangle's sides rise at 45 degrees from (19, 10.5), making a
// quarter-circle fan; its top at 27.5 clears the outermost stroke, which ends at 10 + 14 + 1 = 25.
// The dot is cut by the same wedge.
void drawWifi(DrawingContext &context, const Color &color)
{
    context.saveGState();
    context.beginTransparencyLayer();
    context.clipToPath(D::polygon({{19, 10.5}, {2, 27.5}, {36, 27.5}}));
    for (const Rect &circle : {Rect(5, -4, 28, 28), Rect(9, 0, 20, 20), Rect(13, 4, 12, 12)})
        D::stroke(context, BezierPath::oval(circle), color, 2);
    D::fill(context, BezierPath::oval(Rect(16.5, 8.5, 5, 5)), color);
    context.endTransparencyLayer();
    context.restoreGState();
}

// The no-device illustrations' parts: bodies near white outlined in the base colour, screens
// in the base colour lightened.
struct NoDevicePaint {
    // The constructor derives screen from the colour passed in, so one base colour sets the tint
    // of a whole illustration while body stays fixed.
    Color base;
    Color body = Color::rgb(0.993, 0.993, 0.993);
    Color screen;

    explicit NoDevicePaint(const Color &c) : base(c), screen(c.highlightWithLevel(0.683)) {}

    // The fill comes first because the stroke straddles the path: filling afterwards would cover
    // its inner half. Paths placed on half points therefore get lines on whole points, for example
    // an edge at 35.5 covers 35 to 36.
    void outlined(DrawingContext &context, const BezierPath &path) const
    {
        D::fill(context, path, body);
        D::stroke(context, path, base, 1);
    }
    // The stroke in the fill's own colour adds half a point all round, giving a solid shape the
    // same outer size as an outlined one on the same path.
    void solid(DrawingContext &context, const BezierPath &path) const
    {
        D::fill(context, path, base);
        D::stroke(context, path, base, 1);
    }
    void screenIn(DrawingContext &context, const Rect &rect) const { D::fill(context, BezierPath::rect(rect), screen); }
    // A phone: body, screen, home button ring and speaker.
    void phone(DrawingContext &context, const Rect &body, const Rect &screenRect, const Rect &home, Point speakerFrom,
               Point speakerTo) const
    {
        outlined(context, BezierPath::roundedRect(body, 2, 2));
        screenIn(context, screenRect);
        D::stroke(context, BezierPath::oval(home), base, 0.5);
        D::strokeLine(context, speakerFrom, speakerTo, base, 1);
    }
};

} // namespace

// The accessor and the palette field share one name, so a new colour needs a field, a declaration
// in the class and a line in this list.
#define QM_WYRDLINK_COLOR(name)                                                                                  \
    const Color &QMWyrdlinkIcons::name() { return wyrdlinkPalette().name; }

QM_WYRDLINK_COLOR(whiteDeviceColor)
QM_WYRDLINK_COLOR(blackDeviceColor)
QM_WYRDLINK_COLOR(silverDeviceColor)
QM_WYRDLINK_COLOR(goldDeviceColor)
QM_WYRDLINK_COLOR(blueDeviceColor)
QM_WYRDLINK_COLOR(greenDeviceColor)
QM_WYRDLINK_COLOR(yellowDeviceColor)
QM_WYRDLINK_COLOR(redDeviceColor)
QM_WYRDLINK_COLOR(darkSilverDeviceColor)
QM_WYRDLINK_COLOR(disconnectedColor)
QM_WYRDLINK_COLOR(disconnectedColorHi)
QM_WYRDLINK_COLOR(connectedColor)
QM_WYRDLINK_COLOR(connectedColorHi)
QM_WYRDLINK_COLOR(outlineOnlineColor)
QM_WYRDLINK_COLOR(hostOfflineColor)
QM_WYRDLINK_COLOR(deviceConnectedColor)
QM_WYRDLINK_COLOR(displayColorOff)

const Color *QMWyrdlinkIcons::deviceColorForCode(double code)
{
    const WyrdlinkPalette &p = wyrdlinkPalette();
    // The position in this table is the colour code, so reordering it changes what stored or
    // passed codes mean. The loop bound below must equal its length.
    const Color *colors[] = {&p.whiteDeviceColor,  &p.blackDeviceColor,  &p.silverDeviceColor,
                             &p.goldDeviceColor,   &p.blueDeviceColor,   &p.greenDeviceColor,
                             &p.yellowDeviceColor, &p.redDeviceColor,    &p.darkSilverDeviceColor};
    // Comparing instead of converting the code to an index keeps odd values harmless: 3.0 finds
    // gold, while 2.5, -1, 12 and not-a-number equal no index and fall through to null. Negative
    // zero equals 0 and gives white.
    for (int i = 0; i < 9; ++i)
        if (code == i)
            return colors[i];
    return nullptr;
}

Color QMWyrdlinkIcons::frameColorForCode(double code)
{
    // Only the frame makes this swap; bodyColorForCode keeps white and silver. A device coded 2
    // and 2 thus has a dark silver frame around a silver face.
    if (code == 0 || code == 2)
        return darkSilverDeviceColor();
    const Color *color = deviceColorForCode(code);
    return color ? *color : kOpaqueBlack;
}

Color QMWyrdlinkIcons::bodyColorForCode(double code)
{
    // Returns a copy, since the fallback black is not part of the palette. Code 9 therefore looks
    // like code 1 here, though deviceColorForCode tells them apart.
    const Color *color = deviceColorForCode(code);
    return color ? *color : kOpaqueBlack;
}

// Defines a model's draw and image methods from the same geometry, so canvas size and drawing
// cannot drift apart. Both names are passed in full because they are not uniform: the iPad Air
// draw method has no "Icon" in its name.
#define QM_WYRDLINK_PORTRAIT(drawName, imageName, geometry)                                                      \
    void QMWyrdlinkIcons::drawName(DrawingContext &context, double frameCode, double bodyCode)                  \
    {                                                                                                            \
        drawCodedPortrait(context, geometry, frameCode, bodyCode);                                               \
    }                                                                                                            \
    Image QMWyrdlinkIcons::imageName(double frameCode, double bodyCode, double scale)                           \
    {                                                                                                            \
        return codedPortraitImage(geometry, frameCode, bodyCode, scale);                                         \
    }

QM_WYRDLINK_PORTRAIT(drawIPhone6PlusIconWithFrameColorCode, imageOfIPhone6PlusIconWithFrameColorCode, kIPhone6Plus)
QM_WYRDLINK_PORTRAIT(drawIPhone6IconWithFrameColorCode, imageOfIPhone6IconWithFrameColorCode, kIPhone6)
QM_WYRDLINK_PORTRAIT(drawIPhone5SIconWithFrameColorCode, imageOfIPhone5SIconWithFrameColorCode, kIPhone5S)
QM_WYRDLINK_PORTRAIT(drawIPhone5IconWithFrameColorCode, imageOfIPhone5IconWithFrameColorCode, kIPhone5)
QM_WYRDLINK_PORTRAIT(drawIPhone4IconWithFrameColorCode, imageOfIPhone4IconWithFrameColorCode, kIPhone4)
QM_WYRDLINK_PORTRAIT(drawIPadIconWithFrameColorCode, imageOfIPadIconWithFrameColorCode, kIPad)
QM_WYRDLINK_PORTRAIT(drawIPad234IconWithFrameColorCode, imageOfIPad234IconWithFrameColorCode, kIPad234)
QM_WYRDLINK_PORTRAIT(drawIPadAirWithFrameColorCode, imageOfIPadAirWithFrameColorCode, kIPadAir)
QM_WYRDLINK_PORTRAIT(drawIPadAir2IconWithFrameColorCode, imageOfIPadAir2IconWithFrameColorCode, kIPadAir2)
QM_WYRDLINK_PORTRAIT(drawIPadMiniIconWithFrameColorCode, imageOfIPadMiniIconWithFrameColorCode, kIPadMini)
QM_WYRDLINK_PORTRAIT(drawIPadMini3IconWithFrameColorCode, imageOfIPadMini3IconWithFrameColorCode, kIPadMini3)

void QMWyrdlinkIcons::drawIPadWhiteIcon(DrawingContext &context)
{
    drawPortrait(context, kIPadWhite, whiteColors());
}

void QMWyrdlinkIcons::drawIPad234IconWhite(DrawingContext &context)
{
    drawPortrait(context, kIPad234White, whiteColors());
}

Image QMWyrdlinkIcons::imageOfIPadWhiteIcon(double scale)
{
    // Caching by a fixed key works because the picture has no input but the scale. The key must be
    // unique to this picture; if the drawing ever took a parameter, the key would have to carry
    // it.
    return QMArtworkImageCache::cachedImage(QStringLiteral("QMWyrdlinkIcons.IPadWhiteIcon"), kIPadWhite.size, scale,
                                            drawIPadWhiteIcon);
}

Image QMWyrdlinkIcons::imageOfIPad234IconWhite(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("QMWyrdlinkIcons.IPad234IconWhite"), kIPad234White.size, scale,
                                            drawIPad234IconWhite);
}

void QMWyrdlinkIcons::drawIPhoneOutlineWithFrameColorCode(DrawingContext &context, double frameCode)
{
    // The iPhone 5 body with its screen and home button as holes running the other way.
    BezierPath outline = BezierPath::roundedRect(Rect(4, 5, 15, 29), 3, 3);
    // These corners go up the left side and down the right, clockwise with y up, against the
    // direction of the body; listed the other way round, the screen would be filled instead of cut
    // out. They repeat the screen rectangle of kIPhone5 by hand, so a change there needs one here.
    outline.append(D::polygon({{6, 11}, {6, 28}, {17, 28}, {17, 11}}));
    appendClockwiseCircle(outline, {11.5, 7.5}, 1);
    D::fill(context, outline, frameColorForCode(frameCode));
}

Image QMWyrdlinkIcons::imageOfIPhoneOutlineWithFrameColorCode(double frameCode, double scale)
{
    // The size is that of the phone portraits, so the outline lines up with them when one replaces
    // the other.
    return QMArtworkImageCache::newImage(Size(23, 39), scale, [frameCode](DrawingContext &context) {
        drawIPhoneOutlineWithFrameColorCode(context, frameCode);
    });
}

void QMWyrdlinkIcons::drawWifiIconConnected(DrawingContext &context)
{
    drawWifi(context, connectedColor());
}

void QMWyrdlinkIcons::drawWifiIconDisconnected(DrawingContext &context)
{
    drawWifi(context, disconnectedColor());
}

Image QMWyrdlinkIcons::imageOfWifiIconConnected(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("QMWyrdlinkIcons.WifiIconConnected"), kWifiSize, scale,
                                            drawWifiIconConnected);
}

Image QMWyrdlinkIcons::imageOfWifiIconDisconnected(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("QMWyrdlinkIcons.WifiIconDisconnected"), kWifiSize, scale,
                                            drawWifiIconDisconnected);
}

// Paints the phone first, then the signal to its left. Only the signal colour depends on the
// active flag.
void QMWyrdlinkIcons::drawConnectedIconWithActive(DrawingContext &context, bool active)
{
    const Color bodyBase = Color::rgb(0.682, 0.718, 0.747);
    const Gradient bodyGradient{{bodyBase.highlightWithLevel(0.5), bodyBase.shadowWithLevel(0.1)}, {0, 1}};
    const Gradient screenGradient{{displayColorOff().highlightWithLevel(0.3), displayColorOff()}, {0, 1}};
    // Both accessors return references to the shared palette, so binding a reference to either
    // result is valid for the whole call.
    const Color &signal = active ? connectedColor() : disconnectedColor();
    const Shadow drop{Size(0.1, -1.1), 2, Color::rgb(0, 0, 0, 0.69)};
    const Shadow inner{Size(0.1, -1.1), 1, Color::rgb(1, 1, 1, 0.3)};
    const Shadow signalShadow{Size(0.1, -1.1), 3, Color::rgb(0, 0, 0, 0.61)};

    const BezierPath body = BezierPath::roundedRect(Rect(14, 3, 16, 26), 2, 2);
    D::drawGroupWithShadow(context, drop, [&] { D::fillWithGradient(context, body, bodyGradient, -90); });
    // Follows the body fill, which would otherwise cover it; the screen and home button then go on
    // top of both.
    D::drawInnerShadow(context, body, inner);
    D::fillWithGradient(context, BezierPath::rect(Rect(15, 7, 14, 18)), screenGradient, -90);
    D::fill(context, BezierPath::oval(Rect(21, 4, 2, 2)), Color::rgb(0.282, 0.282, 0.282));

    context.saveGState();
    context.beginTransparencyLayer();
    // The triangle's tip (2.5, 16) is the common centre of the dot and the three circles, so the
    // clip leaves arcs opening towards the phone. Its far side is x = 14, the left edge of the
    // body, which keeps the signal shadows off the phone. The largest circle reaches only 2.5 +
    // 8.5 + 0.5 = 11.5.
    context.clipToPath(D::polygon({{14, 27}, {14, 4}, {2.5, 16}}));
    D::fillWithShadow(context, BezierPath::oval(Rect(1, 14.5, 3, 3)), signal, signalShadow);
    for (const Rect &circle : {Rect(-1, 12.5, 7, 7), Rect(-3.5, 10, 12, 12), Rect(-6, 7.5, 17, 17)}) {
        // Each circle sets the shadow inside its own saved state, so it does not outlast the
        // stroke.
        context.saveGState();
        D::setShadow(context, signalShadow);
        D::stroke(context, BezierPath::oval(circle), signal, 1);
        context.restoreGState();
    }
    context.endTransparencyLayer();
    context.restoreGState();
}

Image QMWyrdlinkIcons::imageOfConnectedIconWithActive(bool active, double scale)
{
    return QMArtworkImageCache::newImage(Size(32, 32), scale,
                                         [active](DrawingContext &context) { drawConnectedIconWithActive(context, active); });
}

// The phone spans x 66.5 to 83.5 and the tablet ends at 70.5, so the phone must be drawn last to
// stand in front of the tablet's right edge.
void QMWyrdlinkIcons::drawNoDeviceAlertWithDeviceBaseColor(DrawingContext &context, const Color &baseColor)
{
    const NoDevicePaint paint(baseColor);
    paint.outlined(context, BezierPath::roundedRect(Rect(35.5, 5.5, 35, 49), 2, 2));
    D::fill(context, ring({53, 8.38}, 1.45, 0.83), baseColor);
    D::fill(context, disc({53, 51.62}, 0.73), baseColor);
    paint.screenIn(context, Rect(37, 11, 32, 38));
    paint.phone(context, Rect(66.5, 4.5, 17, 34), Rect(68, 9, 14, 25), Rect(73.5, 5.5, 3, 3), {73, 36}, {77, 36});
}

// The devices overlap and are painted from back to front: the tablet and laptop cover the lower
// corners of the monitor, and the phone covers the tablet's right edge. Reordering the blocks
// changes which device stands in front.
void QMWyrdlinkIcons::drawNoDeviceAlert2WithDeviceBaseColor(DrawingContext &context, const Color &baseColor)
{
    const NoDevicePaint paint(baseColor);
    // Monitor: a stand whose foot narrows with curved flanks into the neck, the housing, its
    // screen and the chin below it.
    BezierPath stand;
    // The foot is 25 points wide at y 4.5 and the neck 17 at y 16.5, where it meets the lower edge
    // of the chin.
    stand.moveTo({50.5, 4.5});
    stand.lineTo({75.5, 4.5});
    stand.curveTo({71.5, 16.5}, {72, 5.5}, {71.5, 10});
    stand.lineTo({54.5, 16.5});
    stand.curveTo({50.5, 4.5}, {54.5, 10}, {54, 5.5});
    stand.closePath();
    paint.outlined(context, stand);
    // Housing and chin share the edge y = 25.5. Each rounds only its outer corners, so the seam
    // between them stays square and the two read as one case.
    paint.solid(context, D::roundedRect(Rect(23.5, 25.5, 80, 48), 1, D::TopLeft | D::TopRight));
    paint.screenIn(context, Rect(26, 28, 75, 43));
    paint.outlined(context, D::roundedRect(Rect(23.5, 16.5, 80, 9), 1, D::BottomLeft | D::BottomRight));
    // Tablet.
    paint.outlined(context, BezierPath::roundedRect(Rect(84.5, 4.5, 24, 34), 2, 2));
    D::fill(context, ring({96.5, 6.5}, 1, 0.57), baseColor);
    D::fill(context, disc({96.5, 36.5}, 0.5), baseColor);
    paint.screenIn(context, Rect(86, 8, 21, 27));
    // Laptop: the lid and its screen, then the base, a slab whose bottom corners curve in.
    paint.solid(context, D::roundedRect(Rect(9.5, 6.5, 49, 31), 2, D::TopLeft | D::TopRight));
    paint.screenIn(context, Rect(11, 7, 46, 29));
    BezierPath base;
    // The slab's top edge is at 5.5, so its outline reaches up to y 6, just where the outline of
    // the lid, whose path starts at 6.5, ends. Shifting either one opens a gap or an overlap.
    base.moveTo({3.5, 5.5});
    base.lineTo({63.5, 5.5});
    base.lineTo({63.5, 5});
    base.curveTo({60, 3.5}, {63.5, 4.2}, {62, 3.5});
    base.lineTo({7, 3.5});
    base.curveTo({3.5, 5}, {5, 3.5}, {3.5, 4.2});
    base.closePath();
    paint.outlined(context, base);
    // Phone.
    paint.phone(context, Rect(104.5, 3.5, 12, 24), Rect(106, 7, 9, 17), Rect(109.5, 4.5, 2, 2), {109, 25.5}, {112, 25.5});
}

Image QMWyrdlinkIcons::imageOfNoDeviceAlertWithDeviceBaseColor(const Color &baseColor, double scale)
{
    // The base colour can be any colour, so the image is made anew on each call. The painter holds
    // it by reference and must finish before this method returns.
    return QMArtworkImageCache::newImage(Size(120, 60), scale, [&](DrawingContext &context) {
        drawNoDeviceAlertWithDeviceBaseColor(context, baseColor);
    });
}

Image QMWyrdlinkIcons::imageOfNoDeviceAlert2WithDeviceBaseColor(const Color &baseColor, double scale)
{
    return QMArtworkImageCache::newImage(Size(120, 77), scale, [&](DrawingContext &context) {
        drawNoDeviceAlert2WithDeviceBaseColor(context, baseColor);
    });
}
