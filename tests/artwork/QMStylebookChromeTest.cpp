// The chrome pictures' edge cases, probed in pixels.
#include <cmath>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "platform/qt/QtImage.h"

using qm::Rect;
using qmtest::artworkPixel;
using qmtest::ArtworkPixel;

namespace {

// c + (1 − c) × alpha: a white wash of that alpha over an opaque grey level.
double washed(double c, double alpha) { return c + (1 - c) * alpha; }

// Channels are on the 0 to 255 scale, so callers multiply their 0 to 1 levels by 255 first. The
// one tolerance covers all four channels, alpha included; the default of 2 absorbs rounding to
// whole levels.
void expectRgb(const ArtworkPixel &p, double r, double g, double b, double a = 255, double tolerance = 2)
{
    EXPECT_NEAR(p.r, r, tolerance);
    EXPECT_NEAR(p.g, g, tolerance);
    EXPECT_NEAR(p.b, b, tolerance);
    EXPECT_NEAR(p.a, a, tolerance);
}

// The four states are told apart by how often the black overlay of 0.158 is laid on: once for
// hovering, once more for pressing.
TEST(StylebookChromeTest, TabCloseSymbolBacking)
{
    // An opaque level under the overlay keeps 0.842 of itself: 20.9 becomes 17.6 when hovered and
    // 14.8 when also pressed. Pressed alone has no backing below it, so the overlay shows as black
    // at alpha 40.
    const double dark = 0.082 * 255, overlay = 1 - 0.158;
    struct Case {
        bool hovered, pressed;
        double grey, alpha; // of the backing away from the cross
    };
    for (const Case &c : {Case{false, false, 0, 0}, Case{true, false, dark * overlay, 255},
                          Case{false, true, 0, 0.158 * 255}, Case{true, true, dark * overlay * overlay, 255}}) {
        SCOPED_TRACE(testing::Message() << c.hovered << c.pressed);
        auto context = qmtest::artworkBitmap(14, 14);
        QMStylebook::drawTabCloseSymbol(*context, Rect(0, 0, 14, 14), c.hovered, c.pressed);
        expectRgb(artworkPixel(*context, 7, 2.5), c.grey, c.grey, c.grey, c.alpha);
        // The tolerance of 40 applies to alpha too, so anything from 215 up passes as white and
        // opaque.
        expectRgb(artworkPixel(*context, 7, 7), 255, 255, 255, 255, 40); // the cross, always
    }
}

TEST(StylebookChromeTest, CollapseHeaderTriangle)
{
    // The first flag gives the turned shape; without it the second chooses between open (true) and
    // closed (false). The title is empty, so only the header and its triangle are drawn.
    const auto header = [](bool highlighted, bool pressed) {
        auto context = qmtest::artworkBitmap(160, 20);
        QMStylebook::drawInspectorCollapseHeader(*context, Rect(0, 0, 160, 20), QString(), highlighted, pressed);
        return context;
    };
    // Held down turns the triangle half-way, whether the section is open or not.
    EXPECT_EQ(qm::toQImage(header(true, true)->makeImage()), qm::toQImage(header(true, false)->makeImage()));
    // Each probe below is paired across two shapes, filled in one and clear in the other, so a
    // triangle in the wrong direction fails even if its size is right.
    auto turned = header(true, true), open = header(false, true), closed = header(false, false);
    EXPECT_EQ(artworkPixel(*turned, 13.3, 8.8).a, 255);   // inside the turned triangle
    EXPECT_EQ(artworkPixel(*turned, 16.5, 6.5).a, 0);     // only the open one reaches here
    EXPECT_EQ(artworkPixel(*open, 16.5, 6.5).a, 255);
    EXPECT_EQ(artworkPixel(*closed, 10.5, 12.5).a, 255);  // the closed one points right
    EXPECT_EQ(artworkPixel(*open, 10.5, 12.5).a, 0);
    expectRgb(artworkPixel(*open, 13.5, 8), 0.252 * 255, 0.252 * 255, 0.252 * 255);
}

// Selection and hovering each lay a white wash over the same band, and the combined state must
// show both rather than the stronger one.
TEST(StylebookChromeTest, DeskTabWashesStack)
{
    const double band = 0.262;
    const auto tab = [](bool highlighted, bool hovered) {
        auto context = qmtest::artworkBitmap(100, 24);
        QMStylebook::drawTab(*context, Rect(0, 0, 100, 24), QString(), highlighted, hovered);
        return artworkPixel(*context, 50, 8);
    };
    // In levels these are about 66.8, 102.8, 116.3 and 142.8. The order of the two washes does not
    // matter, since both leave (1 − 0.262) × 0.809 × 0.737 of the distance to white.
    const double none = band * 255, selected = washed(band, 0.191) * 255, hovered = washed(band, 0.263) * 255,
                 both = washed(washed(band, 0.191), 0.263) * 255;
    EXPECT_NEAR(tab(false, false).g, none, 2);
    EXPECT_NEAR(tab(true, false).g, selected, 2);
    EXPECT_NEAR(tab(false, true).g, hovered, 2);
    EXPECT_NEAR(tab(true, true).g, both, 2);
}

TEST(StylebookChromeTest, FixedSizesIgnoreLargerFrames)
{
    // The draw functions take different arguments, so captureless lambdas wrap them into one plain
    // function pointer type.
    struct Case {
        const char *name;
        void (*draw)(qm::DrawingContext &, const Rect &);
        qmtest::InkBox box; // in a 60 × 60 frame
    };
    // The boxes give the lower and upper edges of the touched pixels. The stepper fills y 42 to 60
    // and its outline reaches 41.5 and x 10.5, which touches row 41 and column 10, hence 41 and
    // 11. The knob and dial sit at the lower-left corner instead.
    const Case cases[] = {
        {"knob", [](qm::DrawingContext &c, const Rect &f) { QMStylebook::drawSliderKnob(c, f, true); }, {0, 0, 13, 13}},
        {"dial", [](qm::DrawingContext &c, const Rect &f) { QMStylebook::drawCircularSlider(c, f, true, 30); },
         {0, 0, 23, 23}},
        // 10 × 18 at the upper-left corner, outline half a point outside.
        {"stepper", [](qm::DrawingContext &c, const Rect &f) { QMStylebook::drawStepper(c, f, true, true); },
         {0, 41, 11, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto context = qmtest::artworkBitmap(60, 60);
        c.draw(*context, Rect(0, 0, 60, 60));
        EXPECT_EQ(qmtest::inkBox(*context), c.box);
    }
}

TEST(StylebookChromeTest, CircularSliderAngleTurnsClockwise)
{
    // The knob's outline at 7 points from the centre (11.5, 11.5): left at 90, right at −90.
    const auto dial = [](double angle) {
        // Both probes are 5 points from the centre at the same height, so they compare the two
        // sides of one picture and no absolute shade of the dial is needed.
        auto context = qmtest::artworkBitmap(23, 23);
        QMStylebook::drawCircularSlider(*context, Rect(0, 0, 23, 23), false, angle);
        return std::make_pair(artworkPixel(*context, 6.5, 11.5).g, artworkPixel(*context, 16.5, 11.5).g);
    };
    const auto [left90, right90] = dial(90);
    EXPECT_LT(left90, right90 - 40);
    const auto [leftMinus, rightMinus] = dial(-90);
    EXPECT_GT(leftMinus, rightMinus + 40);
}

TEST(StylebookChromeTest, TextFieldWithoutLabelsIsTheFieldAlone)
{
    const Rect frame(0, 0, 80, 22);
    auto bare = qmtest::artworkBitmap(80, 22), empty = qmtest::artworkBitmap(80, 22),
         labelled = qmtest::artworkBitmap(80, 22);
    // The counter is compared before the labelled field is drawn, so that only the two fields
    // without labels can move it.
    const int layouts = QMArtworkDrawing::textLayoutCount();
    QMStylebook::drawTextfield(*bare, frame, QString(), QString());
    // These strings are empty but not null, unlike the QString() above; both kinds must skip text
    // layout and give the same picture.
    QMStylebook::drawTextfield(*empty, frame, QStringLiteral(""), QStringLiteral(""));
    EXPECT_EQ(QMArtworkDrawing::textLayoutCount(), layouts);
    QMStylebook::drawTextfield(*labelled, frame, QStringLiteral("W"), QStringLiteral("pt"));
    EXPECT_EQ(qm::toQImage(bare->makeImage()), qm::toQImage(empty->makeImage()));
    EXPECT_NE(qm::toQImage(bare->makeImage()), qm::toQImage(labelled->makeImage()));
    expectRgb(artworkPixel(*bare, 40, 8), 255, 255, 255);
}

TEST(StylebookChromeTest, ConnectionCloseSymbolColours)
{
    struct Case {
        bool highlighted, valid;
        double r, g, b;
    };
    // The highlight washes each channel separately: 0.32 becomes 0.32 + 0.68 × 0.191 = 0.45, while
    // 0.8 only rises to 0.838.
    const double w = 0.191;
    for (const Case &c : {Case{false, true, 0.42, 0.048, 0.704}, Case{false, false, 0.8, 0.32, 0.32},
                          Case{true, false, washed(0.8, w), washed(0.32, w), washed(0.32, w)},
                          Case{true, true, washed(0.42, w), washed(0.048, w), washed(0.704, w)}}) {
        SCOPED_TRACE(testing::Message() << c.highlighted << c.valid);
        auto context = qmtest::artworkBitmap(10, 10);
        QMStylebook::drawConnectionCloseSymbol(*context, Rect(0, 0, 10, 10), c.highlighted, c.valid);
        expectRgb(artworkPixel(*context, 5, 1.5), c.r * 255, c.g * 255, c.b * 255);
        expectRgb(artworkPixel(*context, 5, 5), 255, 255, 255, 255, 30); // the white cross
    }
}

TEST(StylebookChromeTest, WindowButtonsPressedWithoutHoverAreDarkenedWithoutSymbol)
{
    using Draw = void (*)(qm::DrawingContext &, bool, bool);
    for (Draw draw : {Draw(QMStylebookTrafficLights::drawCloseSemaphore), Draw(QMStylebookTrafficLights::drawHideSemaphore),
                      Draw(QMStylebookTrafficLights::drawZoomSemaphore)}) {
        // Every state gets a fresh bitmap, so no earlier drawing shows through the next one.
        const auto button = [draw](bool hover, bool pressed) {
            auto context = qmtest::artworkBitmap(18, 18);
            draw(*context, hover, pressed);
            return context;
        };
        auto plain = button(false, false), pressed = button(false, true), symbol = button(true, true);
        // (9, 10.3) lies on every symbol; (7, 13) on the ball beside it.
        for (qm::Point p : {qm::Point(9, 10.3), qm::Point(7, 13)}) {
            // Halving must hold at both points. A symbol drawn without hover would break the ratio
            // at the first point but not at the second.
            const ArtworkPixel a = artworkPixel(*plain, p.x, p.y), b = artworkPixel(*pressed, p.x, p.y);
            EXPECT_NEAR(b.r, a.r * 0.5, 3);
            EXPECT_NEAR(b.g, a.g * 0.5, 3);
        }
        // pixelAt counts rows from the top, so row 10 from the bottom is 18 − 1 − 10 = 7. This
        // proves that the probed place does change once the symbol appears.
        EXPECT_NE(pressed->pixelAt(9, 18 - 1 - 10), symbol->pixelAt(9, 18 - 1 - 10));
    }
    auto once = qmtest::artworkBitmap(18, 18), twice = qmtest::artworkBitmap(18, 18);
    QMStylebookTrafficLights::drawInactiveSemaphore(*once);
    QMStylebookTrafficLights::drawInactiveSemaphore(*twice);
    EXPECT_EQ(qm::toQImage(once->makeImage()), qm::toQImage(twice->makeImage()));
    EXPECT_GT(artworkPixel(*once, 9, 10).a, 250);
}

TEST(StylebookChromeTest, DisclosureTriangleColours)
{
    // The active fill is probed against the first colour and the outline of the unselected
    // triangle against the second.
    const double top[] = {0.344 * 255, 0.622 * 255, 0.976 * 255};
    const double bottom[] = {0.063 * 255, 0.465 * 255, 0.976 * 255};
    // The button gradient from the top edge (y 11.5 open, 12.5 closed) down, at the probes.
    const auto faceAt = [](double t) { return 255 * (1 - 0.041 * std::min(t, 0.43) / 0.43 - (t > 0.43 ? 0.041 * (t - 0.43) / 0.57 : 0)); };
    struct Case {
        bool selected, active;
        double fill[3], outline[3];
    };
    const double lighter = 0.626 * 255, stat = 0.252 * 255;
    for (bool open : {true, false}) {
        // Fill probe and outline probe of each shape; both triangles span 7 or 8 points.
        const qm::Point fillAt = open ? qm::Point(7.5, 9.5) : qm::Point(5.5, 8.5);
        const qm::Point edgeAt = open ? qm::Point(7.5, 11.5) : qm::Point(3.5, 8.5);
        // Open gives t = 2 / 7 = 0.286, before the gradient's bend at 0.43, and a level of about
        // 248. Closed gives t = 0.5, past the bend, and about 243.
        const double face = open ? faceAt((11.5 - 9.5) / 7) : faceAt((12.5 - 8.5) / 8);
        // The table is rebuilt for each direction because face depends on the probe's height.
        // Selection alone turns the outline white; the fill is grey only when neither flag is set.
        const Case cases[] = {
            {true, true, {top[0], top[1], top[2]}, {255, 255, 255}},
            {false, true, {top[0], top[1], top[2]}, {bottom[0], bottom[1], bottom[2]}},
            {true, false, {face, face, face}, {255, 255, 255}},
            {false, false, {lighter, lighter, lighter}, {stat, stat, stat}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "open " << open << " selected " << c.selected << " active " << c.active);
            const qm::Image image = QMStylebookExtras::imageOfDisclosureTriangle(open, c.selected, c.active);
            // The image is drawn into a 16 × 16 bitmap at its origin so that artworkPixel can read
            // it in the same points as the probes.
            auto context = qmtest::artworkBitmap(16, 16);
            context->drawImage(Rect(0, 0, 16, 16), image);
            expectRgb(artworkPixel(*context, fillAt.x, fillAt.y), c.fill[0], c.fill[1], c.fill[2], 255, 2.5);
            expectRgb(artworkPixel(*context, edgeAt.x, edgeAt.y), c.outline[0], c.outline[1], c.outline[2], 255, 2.5);
        }
    }
}

} // namespace
