// The toolbar's tool, command and state icons, probed in pixels.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "platform/qt/QtImage.h"

using qm::DrawingContext;
using qm::Rect;
using qmtest::artworkBitmap;
using qmtest::artworkPixel;
using qmtest::ArtworkPixel;
using S = QMStylebook;

namespace {

// Pixels per point in the images toolIcon makes. pixelOf and differingPoints convert with this
// constant, so they must not be given the toolbar button images below, which are made at scale 2.
constexpr double kToolScale = 4;

// Draws into a fresh bitmap, so two calls share no drawing state and their images can be compared
// whole. The default 32 by 32 points give 128 by 128 pixels.
template <typename Draw>
QImage toolIcon(Draw draw, double width = 32, double height = 32)
{
    auto context = artworkBitmap(width, height, kToolScale);
    draw(*context);
    return qm::toQImage(context->makeImage());
}

ArtworkPixel pixelOf(const QImage &image, double x, double y)
{
    // Points count up from the bottom while image rows count down from the top. In a
    // 128-pixel-high image the point (16, 5) is column 64, row 127 - 20 = 107.
    const QRgb v = image.pixel(int(x * kToolScale), image.height() - 1 - int(y * kToolScale));
    const double a = qAlpha(v);
    // A fully transparent pixel has no colour to recover and would divide by zero below.
    if (a == 0)
        return {};
    // Undoes premultiplied alpha so that the colour tests see the paint's own colour: a stored 64
    // at alpha 128 becomes 127.5.
    return {qRed(v) * 255 / a, qGreen(v) * 255 / a, qBlue(v) * 255 / a, a};
}

// The alpha limit keeps soft edges and shadows from counting as a colour. Blue must lead red by
// more than 40 and isGrey allows less than 25 between them, so no pixel passes both.
bool isBlue(const ArtworkPixel &p) { return p.a > 200 && p.b > p.r + 40 && p.b > p.g + 20; }
bool isGreen(const ArtworkPixel &p) { return p.a > 200 && p.g > p.r + 20 && p.g > p.b + 20; }
// Only the spread between channels counts, not the brightness, so black and white pass as grey
// too.
bool isGrey(const ArtworkPixel &p) { return p.a > 200 && std::fabs(p.r - p.b) < 25 && std::fabs(p.r - p.g) < 25; }

// The points (in points, y up) of the pixels that differ.
std::vector<qm::Point> differingPoints(const QImage &a, const QImage &b)
{
    // Both images must have the same size, since the bounds are taken from the first alone.
    std::vector<qm::Point> points;
    // Each differing pixel is reported by its centre. In a 128-pixel-high image, column 0 of row
    // 127 becomes (0.125, 0.125), so a pixel inside a one-point line never lands exactly on the
    // line's edge.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                points.emplace_back((x + 0.5) / kToolScale, (a.height() - y - 0.5) / kToolScale);
    return points;
}

using ShapeDraw = void (*)(DrawingContext &, bool, bool);
using OneDraw = void (*)(DrawingContext &, bool);

TEST(StylebookToolIconsTest, ShapeToolsFollowOnlyTheirState)
{
    // Each probe point must lie on a filled part of its icon. The text and bezier icons are
    // therefore probed low down, at y = 5, and not in the middle.
    const struct {
        const char *name;
        ShapeDraw draw;
        qm::Point inside;
    } tools[] = {{"rectangle", S::drawIconRectangle, {16, 16}}, {"oval", S::drawIconOval, {16, 16}},
                 {"text", S::drawIconText, {7.5, 5}},         {"bezier", S::drawIconBezier, {16, 5}},
                 {"polygon", S::drawIconPolygon, {16.5, 14.5}}, {"star", S::drawIconStar, {16.5, 14.75}}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.name);
        for (bool pressed : {false, true}) {
            const QImage plain = toolIcon([&](DrawingContext &c) { t.draw(c, false, pressed); });
            // The second flag must change nothing in either state. Comparing whole images shows
            // this for every pixel, while the probe below checks only the colour the third flag
            // picks.
            EXPECT_EQ(plain, toolIcon([&](DrawingContext &c) { t.draw(c, true, pressed); }));
            const ArtworkPixel p = pixelOf(plain, t.inside.x, t.inside.y);
            EXPECT_TRUE(pressed ? isGreen(p) : isBlue(p)) << p.r << " " << p.g << " " << p.b << " " << p.a;
        }
    }
}

TEST(StylebookToolIconsTest, FrameIconIsGreyOrBlueWithItsDottedSquare)
{
    for (bool pressed : {false, true}) {
        const QImage icon = toolIcon([&](DrawingContext &c) { S::drawIconFrame(c, pressed); });
        // This point belongs to the part that changes colour with the state; the dots checked
        // below look the same in both.
        const ArtworkPixel front = pixelOf(icon, 13, 19);
        EXPECT_TRUE(pressed ? isBlue(front) : isGrey(front)) << front.r << " " << front.g << " " << front.b;
        // A dot wherever the list puts one, and nothing of the dot colour between them.
        std::set<std::pair<int, int>> dots;
        // Seven positions, 3 to 27 in steps of 4, on four sides make 28 entries. Each corner is
        // listed by two sides and the set merges them, which leaves 24.
        for (int v = 3; v <= 27; v += 4)
            for (const auto &d : {std::pair{v, 3}, std::pair{v, 27}, std::pair{3, v}, std::pair{27, v}})
                dots.insert(d);
        ASSERT_EQ(dots.size(), 24u);
        // Green has to be fairly high as well, which tells the dots from a plain dark blue.
        const auto dotLike = [](const ArtworkPixel &p) { return p.a > 200 && p.b > 200 && p.r < 90 && p.g > 120; };
        // The list holds lower-left corners, so the probe moves one point inwards on both axes.
        for (const auto &[x, y] : dots)
            EXPECT_TRUE(dotLike(pixelOf(icon, x + 1, y + 1))) << x << ", " << y;
        // Probes the gaps of the bottom and left sides: for v = 3 the point x = 6 lies halfway
        // between the dots probed at 4 and 8.
        for (int v = 3; v < 27; v += 4) {
            EXPECT_FALSE(dotLike(pixelOf(icon, v + 3, 4))) << v;
            EXPECT_FALSE(dotLike(pixelOf(icon, 4, v + 3))) << v;
        }
    }
}

TEST(StylebookToolIconsTest, ToolbarButtonPicksTheIconByName)
{
    const qm::Size frame(32, 32);
    // Two names may share one icon, so the images must match pixel for pixel.
    EXPECT_EQ(qm::toQImage(S::toolbarButtonImage(QStringLiteral("rect"), frame, false, true, 2)),
              qm::toQImage(S::toolbarButtonImage(QStringLiteral("roundedrect"), frame, false, true, 2)));
    // An unknown name still gives a usable image of the requested size. It is asked for with both
    // flags set, to show that neither the highlight nor the state paints anything into it.
    const qm::Image unknown = S::toolbarButtonImage(QStringLiteral("lasso"), frame, true, true, 2);
    ASSERT_FALSE(unknown.isNull());
    EXPECT_EQ(unknown.size(), frame);
    EXPECT_EQ(qm::toQImage(unknown), qm::toQImage(qm::Image::blank(64, 64, 2)));
    // Each name draws its own method with the flags the table passes.
    const struct {
        const char *name;
        std::function<void(DrawingContext &)> draw;
    } named[] = {{"star", [](DrawingContext &c) { S::drawIconStar(c, false, true); }},
                 {"frame", [](DrawingContext &c) { S::drawIconFrame(c, true); }},
                 {"flipV", [](DrawingContext &c) { S::drawIconFlipVertical(c, false); }},
                 {"wyrdlink", [](DrawingContext &c) { S::drawIconWyrdlink(c, true); }}};
    // Every image is requested with highlight off and state on. The expected flags thus show which
    // of the two reaches each method: flipV gets the highlight, so false, while frame and wyrdlink
    // get the state, so true.
    for (const auto &n : named) {
        // The scale has to equal the 2 passed to toolbarButtonImage, or the images would differ in
        // size.
        auto expected = artworkBitmap(32, 32, 2);
        n.draw(*expected);
        EXPECT_EQ(qm::toQImage(S::toolbarButtonImage(QString::fromLatin1(n.name), frame, false, true, 2)),
                  qm::toQImage(expected->makeImage()))
            << n.name;
    }
}

TEST(StylebookToolIconsTest, HighlightDarkensOnlyPaintedPixels)
{
    // A frame larger than the icon: the icon stays at its lower-left corner, unscaled.
    const qm::Size frame(40, 36);
    const QImage plain = qm::toQImage(S::toolbarButtonImage(QStringLiteral("circle"), frame, false, false, 2));
    const QImage lit = qm::toQImage(S::toolbarButtonImage(QStringLiteral("circle"), frame, true, false, 2));
    ASSERT_EQ(plain.size(), QSize(80, 72));
    int darkened = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y), q = lit.pixel(x, y);
            // The wash may change colour but not coverage; otherwise it would show as a tinted
            // square around the icon.
            ASSERT_EQ(qAlpha(p), qAlpha(q)) << x << ", " << y;
            // Faint edge pixels hold small channel values, where rounding would blur the ratio
            // tested next.
            if (qAlpha(p) < 128)
                continue;
            // A blue of 200 has to come out near 160; the tolerance covers rounding.
            EXPECT_NEAR(qBlue(q), qBlue(p) * 0.8, 2.5);
            darkened += qBlue(q) < qBlue(p);
        }
    // The loop alone would also pass for two empty images, or for pixels whose blue is 0, so a
    // minimum number of pixels must really have become darker.
    EXPECT_GT(darkened, 1000);
    // At scale 2 the icon ends at column 63; column 79 of the top row is the far corner of the
    // wider frame.
    EXPECT_EQ(qAlpha(plain.pixel(79, 0)), 0); // beyond the 32-point icon
    // The four that mark highlighting themselves get no wash.
    for (const char *name : {"group", "ungroup", "expand", "contract"}) {
        // drawToolbarIcon gets the same highlight flag, so the icon's own marking is in both
        // images and any wash added by toolbarButtonImage would show as a difference.
        auto c = artworkBitmap(32, 32, 2);
        S::drawToolbarIcon(*c, QString::fromLatin1(name), true, false);
        EXPECT_EQ(qm::toQImage(S::toolbarButtonImage(QString::fromLatin1(name), {32, 32}, true, false, 2)), qm::toQImage(c->makeImage()))
            << name;
    }
}

TEST(StylebookCommandIconsTest, HighlightChangesOnlyWhatTheIconMarksItWith)
{
    for (OneDraw draw : {S::drawIconFront, S::drawIconBack, S::drawIconUnion, S::drawIconIntersection,
                         S::drawIconDifference})
        EXPECT_EQ(toolIcon([&](DrawingContext &c) { draw(c, false); }),
                  toolIcon([&](DrawingContext &c) { draw(c, true); }));
    // Lines and outlines change; fills stay.
    const struct {
        const char *name;
        OneDraw draw;
        qm::Point stroke, fill;
    } lines[] = {{"group", S::drawIconGroup, {4.5, 16}, {}},
                 {"ungroup", S::drawIconUngroup, {8.5, 20}, {8.5, 24.5}},
                 {"contract", S::drawIconContract, {8.5, 11}, {21.5, 16.5}},
                 {"expand", S::drawIconExpand, {8.5, 11}, {5.5, 16.5}}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.name);
        const QImage plain = toolIcon([&](DrawingContext &c) { l.draw(c, false); });
        const QImage lit = toolIcon([&](DrawingContext &c) { l.draw(c, true); });
        EXPECT_TRUE(isBlue(pixelOf(lit, l.stroke.x, l.stroke.y)));
        EXPECT_FALSE(isBlue(pixelOf(plain, l.stroke.x, l.stroke.y)));
        // The group icon has no fill probe. Its empty point has x = 0 and is skipped here.
        if (l.fill.x > 0) {
            const ArtworkPixel a = pixelOf(plain, l.fill.x, l.fill.y), b = pixelOf(lit, l.fill.x, l.fill.y);
            // Makes sure the probe hits paint, since two transparent pixels would compare equal as
            // well.
            EXPECT_GT(a.a, 200);
            EXPECT_EQ(std::tie(a.r, a.g, a.b, a.a), std::tie(b.r, b.g, b.b, b.a));
        }
    }
    // The flips change their axis alone.
    const QImage h0 = toolIcon([](DrawingContext &c) { S::drawIconFlipHorizontal(c, false); });
    const QImage h1 = toolIcon([](DrawingContext &c) { S::drawIconFlipHorizontal(c, true); });
    const QImage v0 = toolIcon([](DrawingContext &c) { S::drawIconFlipVertical(c, false); });
    const QImage v1 = toolIcon([](DrawingContext &c) { S::drawIconFlipVertical(c, true); });
    const auto hDiff = differingPoints(h0, h1), vDiff = differingPoints(v0, v1);
    EXPECT_GT(hDiff.size(), 100u);
    EXPECT_GT(vDiff.size(), 100u);
    // The horizontal flip has an upright axis, one point wide from x = 16 to 17. The vertical flip
    // below has the same bounds with x and y exchanged.
    for (const qm::Point &p : hDiff)
        ASSERT_TRUE(p.x > 16 && p.x < 17 && p.y > 6 && p.y < 27) << p.x << ", " << p.y;
    for (const qm::Point &p : vDiff)
        ASSERT_TRUE(p.y > 16 && p.y < 17 && p.x > 6 && p.x < 27) << p.x << ", " << p.y;
    EXPECT_TRUE(isBlue(pixelOf(h0, 9, 16.5)) && isBlue(pixelOf(v0, 16.5, 9)));
}

TEST(StylebookCommandIconsTest, TurnedArrowheadsCastTheirShadowDown)
{
    // The upper arrowhead of expand is drawn turned a quarter; its shadow still falls down:
    // beside it left and right alike, under its base more than over its tip.
    const QImage icon = toolIcon([](DrawingContext &c) { S::drawIconExpand(c, false); });
    const double left = pixelOf(icon, 13.7, 27).a, right = pixelOf(icon, 19.3, 27).a;
    // Without this, a missing shadow would pass the next check with 0 on both sides.
    EXPECT_GT(left + right, 20);
    EXPECT_NEAR(left, right, 12);
    EXPECT_GT(pixelOf(icon, 16.5, 25.4).a, pixelOf(icon, 16.5, 29.9).a + 40);
    // The lower one, turned the other way, darkens under its tip.
    EXPECT_GT(pixelOf(icon, 16.5, 3.2).a, pixelOf(icon, 16.5, 7.6).a);
}

TEST(StylebookStateIconsTest, StateColours)
{
    const struct {
        const char *name;
        OneDraw draw;
        qm::Point inside;
        // The colour test for the switched-on state; switched off, all four icons must be grey.
        bool (*on)(const ArtworkPixel &);
    } icons[] = {{"symbol", S::drawIconSymbol, {16, 26}, isGreen},
                 {"feedback", S::drawIconFeedback, {16, 26}, isGreen},
                 {"bottom", S::drawBottomView, {12, 16}, isBlue},
                 {"left", S::drawLeftView, {4, 10}, isBlue}};
    for (const auto &i : icons) {
        SCOPED_TRACE(i.name);
        const ArtworkPixel off = pixelOf(toolIcon([&](DrawingContext &c) { i.draw(c, false); }), i.inside.x, i.inside.y);
        const ArtworkPixel on = pixelOf(toolIcon([&](DrawingContext &c) { i.draw(c, true); }), i.inside.x, i.inside.y);
        EXPECT_TRUE(isGrey(off)) << off.r << " " << off.g << " " << off.b;
        EXPECT_TRUE(i.on(on)) << on.r << " " << on.g << " " << on.b;
    }
    // The exclamation mark is a hole: only the bubble's drop shadow shows in it.
    EXPECT_LT(pixelOf(toolIcon([](DrawingContext &c) { S::drawIconFeedback(c, false); }), 16, 18).a, 200);
    // Live preview: only the signal left of the device changes.
    const QImage off = toolIcon([](DrawingContext &c) { S::drawIconWyrdlink(c, false); });
    const QImage on = toolIcon([](DrawingContext &c) { S::drawIconWyrdlink(c, true); });
    const auto changed = differingPoints(off, on);
    // Guards the loop below, which would pass without checking anything if the two images were
    // equal.
    EXPECT_GT(changed.size(), 50u);
    for (const qm::Point &p : changed)
        ASSERT_LT(p.x, 16) << p.y;
}

TEST(StylebookStateIconsTest, FullScreenGlyphHangsFromTheFrameUnscaled)
{
    const auto glyph = [](const Rect &frame, bool highlighted, bool hovered) {
        auto c = artworkBitmap(60, 60, 2);
        S::drawFullScreenIcon(*c, frame, highlighted, hovered);
        return c;
    };
    const auto small = glyph(Rect(0, 0, 18, 17), false, false);
    // The top edge goes from 0 + 17 to 3 + 40 = 43, a rise of 26. A glyph hung from the bottom
    // would rise by only 3, and one scaled to the larger frame would fail the size checks.
    const auto moved = glyph(Rect(7, 3, 30, 40), false, false);
    const qmtest::InkBox a = qmtest::inkBox(*small), b = qmtest::inkBox(*moved);
    // The frame's top-left corner moved by (7, 26).
    EXPECT_EQ(b.minX - a.minX, 7);
    EXPECT_EQ(b.maxY - a.maxY, 26);
    EXPECT_EQ(b.maxX - b.minX, a.maxX - a.minX);
    EXPECT_EQ(b.maxY - b.minY, a.maxY - a.minY);
    // Highlighting wins over hovering: once highlighted, the hover flag makes no difference.
    // Hovering alone has a look of its own, unlike both the highlighted and the plain glyph.
    EXPECT_EQ(qm::toQImage(glyph(Rect(0, 0, 18, 17), true, true)->makeImage()), qm::toQImage(glyph(Rect(0, 0, 18, 17), true, false)->makeImage()));
    EXPECT_NE(qm::toQImage(glyph(Rect(0, 0, 18, 17), true, true)->makeImage()), qm::toQImage(glyph(Rect(0, 0, 18, 17), false, true)->makeImage()));
    EXPECT_NE(qm::toQImage(glyph(Rect(0, 0, 18, 17), false, true)->makeImage()), qm::toQImage(small->makeImage()));
}

} // namespace
