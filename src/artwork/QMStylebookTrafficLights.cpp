/*
 * Draws round window buttons as glossy balls, with one painter for every variant. Each public
 * method builds a fresh description of colours, gradients, circles and an optional symbol, and
 * hands it to drawSemaphore, which paints the layers from the face upwards. The geometry is in
 * fixed coordinates around a ball centred at (9, 10), so a caller positions a button through the
 * context. Nothing is kept between calls; hover and press arrive as arguments.
 */
#include "artwork/QMStylebookTrafficLights.h"

#include <optional>

#include "artwork/QMArtworkDrawing.h"
#include "foundation/ColorAdditions.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

using TD = QMArtworkDrawing;

// One end of a radial gradient. The glow and highlight start at the larger circle and end at the
// smaller, so their first colour lies outermost.
struct SemaphoreCircle {
    Point center;
    double radius;
};

// Everything that tells one button's picture from another's.
struct SemaphoreLook {
    Gradient face;
    Color rim;
    Gradient glow;
    SemaphoreCircle glowStart, glowEnd;
    Rect highlightOval;
    Gradient highlight;
    SemaphoreCircle highlightStart, highlightEnd;
    Gradient vignette;
    // Also decides whether the button reacts at all: without a value, drawSemaphore ignores both
    // hover and press, and the symbol may stay empty.
    std::optional<Color> symbolColor;
    BezierPath symbol;
};

Gradient semaphoreVignette(const Color &dark, const Color &rim)
{
    // Clear up to 0.3 of the way, then darkening towards the rim colour. With the radii 3.22 and
    // 5.51 used below, the darkening starts at about 3.9 from the centre.
    return Gradient{{Color::rgb(0, 0, 0, 0), dark, rim}, {0.3, 0.75, 0.89}};
}

Gradient semaphoreHighlight(const Color &base, const Color &middle, double at)
{
    return Gradient{{base, middle, Color::rgb(1, 1, 1, 0.729)}, {0, at, 1}};
}

// Centre (9, 10), radius 5.5. The vignette and the pressed overlay repeat this centre as literals,
// so all three must move together.
const Rect kSemaphoreBall(3.5, 4.5, 11, 11);

// The glow and highlight circles that the minimise and zoom buttons share.
void minimiseAndZoomGeometry(SemaphoreLook &l)
{
    l.glowStart = {{9.02, 6.62}, 3.7};
    l.glowEnd = {{9, 7.5}, 1.36};
    l.highlightOval = Rect(6, 12.5, 6, 3);
    l.highlightStart = {{9, 16.15}, 3.57};
    l.highlightEnd = {{9.01, 14.52}, 0.62};
}

SemaphoreLook closeLook()
{
    const Color base = Color::rgb(0.961, 0.234, 0.238);
    SemaphoreLook l;
    l.face = Gradient{{base, Color::rgb(0.961, 0.234, 0.238), base}, {0, 0.51, 1}};
    // The rim must be set before the vignette, which takes it as its last colour; the other looks
    // depend on the same order.
    l.rim = colorWithBrightnessComponent(base, 0.596);
    l.glow = Gradient{{base, Color::rgb(0.961, 0.446, 0.449), colorWithSaturationComponent(base, 0.315)},
                      {0.01, 0.48, 1}};
    l.glowStart = {{9.02, 6.62}, 3.83};
    l.glowEnd = {{8.82, 6.13}, 1.34};
    l.highlightOval = Rect(6, 12.5, 6, 3);
    l.highlight = semaphoreHighlight(base, Color::rgb(0.98, 0.617, 0.619, 0.864), 0.45);
    l.highlightStart = {{9, 14.35}, 3.15};
    l.highlightEnd = {{9, 15.86}, 0.95};
    l.vignette = semaphoreVignette(Color::rgb(0.298, 0.073, 0.074, 0.5), l.rim);
    l.symbolColor = Color::rgb(0.508, 0, 0);
    l.symbol = TD::polygon({{11.16, 13.41}, {12.57, 12}, {10.45, 9.88}, {12.57, 7.76}, {11.16, 6.34}, {9.04, 8.46},
                            {6.91, 6.34}, {5.5, 7.76}, {7.62, 9.88}, {5.5, 12}, {6.91, 13.41}, {9.04, 11.29}});
    return l;
}

SemaphoreLook hideLook()
{
    const Color base = Color::rgb(1, 0.804, 0.309);
    SemaphoreLook l;
    l.face = Gradient{{colorWithHueComponent(base, 0.086), Color::rgb(1, 0.734, 0.309), base}, {0, 0.3, 0.69}};
    l.rim = base.shadowWithLevel(0.404);
    l.glow = Gradient{{base, Color::rgb(1, 0.853, 0.482), base.highlightWithLevel(0.5)}, {0, 0.59, 1}};
    l.highlight = semaphoreHighlight(base, Color::rgb(1, 0.902, 0.654, 0.864), 0.5);
    // Fills in only the circles and the highlight's oval; the gradients are set separately, so the
    // order of these calls does not matter.
    minimiseAndZoomGeometry(l);
    l.vignette = semaphoreVignette(Color::rgb(0.298, 0.239, 0.092, 0.5), l.rim);
    l.symbolColor = Color::rgb(0.651, 0.392, 0.008);
    l.symbol = BezierPath::rect(Rect(5, 9, 8, 2));
    return l;
}

SemaphoreLook zoomLook()
{
    const Color base = Color::rgb(0.536, 0.81, 0.378);
    SemaphoreLook l;
    l.face = Gradient{{base.shadowWithLevel(0), base}, {0, 1}};
    l.rim = colorWithBrightnessComponent(base, 0.596);
    l.glow = Gradient{{base, Color::rgb(0.65, 0.857, 0.53), base.highlightWithLevel(0.489)}, {0, 0.53, 1}};
    l.highlight = semaphoreHighlight(base, Color::rgb(0.768, 0.905, 0.689, 0.864), 0.5);
    minimiseAndZoomGeometry(l);
    l.vignette = semaphoreVignette(Color::rgb(0.197, 0.298, 0.139, 0.5), l.rim);
    l.symbolColor = Color::rgb(0.282, 0.569, 0.008);
    l.symbol = TD::polygon({{10, 14}, {10, 11}, {13, 11}, {13, 9}, {10, 9}, {10, 6}, {8, 6}, {8, 9}, {5, 9}, {5, 11},
                            {8, 11}, {8, 14}});
    return l;
}

SemaphoreLook inactiveLook()
{
    const Color base = Color::rgb(0.565, 0.565, 0.565);
    SemaphoreLook l;
    l.face = Gradient{{Color::rgb(0.618, 0.618, 0.618), colorWithBrightnessComponent(base, 0.8)}, {0, 1}};
    l.rim = colorWithBrightnessComponent(base, 0.596);
    // The glow reuses the face's two greys, so this assignment has to follow the one to the face.
    l.glow = l.face;
    l.glowStart = {{9.02, 6.62}, 4.98};
    l.glowEnd = {{9, 7.5}, 1.36};
    l.highlightOval = Rect(6.5, 11.5, 5, 4);
    l.highlight = semaphoreHighlight(base, Color::rgb(0.782, 0.782, 0.782, 0.864), 0.5);
    l.highlightStart = {{9, 15.55}, 3.98};
    l.highlightEnd = {{9.01, 13.99}, 0.59};
    l.vignette = semaphoreVignette(Color::rgb(0.298, 0.298, 0.298, 0.5), l.rim);
    // No symbol or symbol colour is set, which leaves this look without any response to the
    // pointer.
    return l;
}

void drawSemaphore(DrawingContext &context, const SemaphoreLook &l, bool isHover, bool isPressed)
{
    const BezierPath ball = BezierPath::oval(kSemaphoreBall);
    const Shadow outer{Size(0.1, -1.1), 1, Color::rgb(0.822, 0.822, 0.822, 0.43)};
    // The group makes the stacked layers cast one shadow together. Order matters inside it: the
    // vignette comes last and darkens the edge over face, glow and highlight alike.
    TD::drawGroupWithShadow(context, outer, [&] {
        TD::fillWithGradient(context, ball, l.face, -90);
        TD::stroke(context, ball, l.rim, 0.5);
        TD::fillWithRadialGradient(context, BezierPath::oval(Rect(5.5, 4.5, 7, 6)), l.glow, l.glowStart.center,
                                   l.glowStart.radius, l.glowEnd.center, l.glowEnd.radius);
        TD::fillWithRadialGradient(context, BezierPath::oval(l.highlightOval), l.highlight, l.highlightStart.center,
                                   l.highlightStart.radius, l.highlightEnd.center, l.highlightEnd.radius);
        TD::fillWithRadialGradient(context, ball, l.vignette, Point(9, 10), 3.22, Point(9, 10), 5.51);
    });
    const bool coloured = l.symbolColor.has_value();
    if (coloured && isPressed) {
        context.saveGState();
        // The blend mode is set before the layer opens because it applies when the layer is
        // composited as a whole. Restoring the state returns to normal blending for the outline.
        context.setBlendMode(BlendMode::Multiply);
        context.beginTransparencyLayer();
        TD::fill(context, BezierPath::oval(Rect(4, 5, 10, 10)), Color::white(0.5));
        context.endTransparencyLayer();
        context.restoreGState();
    }
    // Drawn after the pressed overlay, so the dark outline looks the same in every state.
    TD::stroke(context, ball, Color::rgb(0, 0, 0, 0.505), 1);
    // The symbol appears only under the pointer and lies above the pressed darkening, so it keeps
    // its colour while the button is held.
    if (coloured && isHover) {
        TD::fill(context, l.symbol, *l.symbolColor);
        TD::drawInnerShadow(context, l.symbol, Shadow{Size(0.1, -1.1), 2, Color::rgb(0, 0, 0, 0.75)});
    }
}

} // namespace

void QMStylebookTrafficLights::drawCloseSemaphore(DrawingContext &context, bool isHover, bool isPressed)
{
    drawSemaphore(context, closeLook(), isHover, isPressed);
}

void QMStylebookTrafficLights::drawHideSemaphore(DrawingContext &context, bool isHover, bool isPressed)
{
    drawSemaphore(context, hideLook(), isHover, isPressed);
}

void QMStylebookTrafficLights::drawZoomSemaphore(DrawingContext &context, bool isHover, bool isPressed)
{
    drawSemaphore(context, zoomLook(), isHover, isPressed);
}

void QMStylebookTrafficLights::drawInactiveSemaphore(DrawingContext &context)
{
    drawSemaphore(context, inactiveLook(), false, false);
}
