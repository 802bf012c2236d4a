// Menu icons, editor marks, button bezels, illustrations and export icons, probed in pixels.
#include <cmath>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "platform/qt/QtImage.h"

using qm::DrawingContext;
using qm::Rect;
using qmtest::artworkBitmap;
using qmtest::artworkPixel;
using qmtest::ArtworkPixel;
using S = QMStylebook;

namespace {

// The warning sign's font for the scope of a test.
class EmojiFamilyOverride {
public:
    explicit EmojiFamilyOverride(const QString &family) { S::setColorEmojiFamilyForTesting(family); }
    ~EmojiFamilyOverride() { S::setColorEmojiFamilyForTesting(QString()); }
};

// The box of pixels (points, y up, max exclusive) where two pictures differ.
qmtest::InkBox differenceBox(const DrawingContext &a, const DrawingContext &b)
{
    auto mask = artworkBitmap(a.pixelWidth() / a.scale(), a.pixelHeight() / a.scale(), a.scale());
    mask->setFillColor(qm::Color::rgb(0, 0, 0));
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixelAt(x, y) != b.pixelAt(x, y))
                mask->fillRect(Rect(x / a.scale(), (a.pixelHeight() - 1 - y) / a.scale(), 1 / a.scale(), 1 / a.scale()));
    return qmtest::inkBox(*mask);
}

TEST(StylebookMenuIconsTest, MergePointsStagesAreCompositedOnce)
{
    auto c = artworkBitmap(23, 15, 4);
    S::drawBezierIconMergePoints(*c);
    // At a point mark's centre its white fills overlap; a stage shows them at its alpha once.
    EXPECT_NEAR(artworkPixel(*c, 4.5, 7.5).a, 0.1 * 255, 2);
    EXPECT_NEAR(artworkPixel(*c, 18.5, 7.5).a, 0.1 * 255, 2);
    EXPECT_NEAR(artworkPixel(*c, 7.5, 7.5).a, 0.3 * 255, 2);
    EXPECT_NEAR(artworkPixel(*c, 11.5, 7.5).a, 255, 1);
    // The end lines reach the image's edges.
    EXPECT_GT(artworkPixel(*c, 0.1, 7.5).a, 0);
    EXPECT_GT(artworkPixel(*c, 22.9, 7.5).a, 0);
}

TEST(StylebookMenuIconsTest, Canvas7LeavesTheContextUntouched)
{
    auto c = artworkBitmap(23, 15);
    c->setFillColor(qm::Color::rgb(0.2, 0.4, 0.6, 0.5));
    c->fillRect(Rect(3, 3, 10, 5));
    const QImage before = qm::toQImage(c->makeImage());
    const qm::AffineTransform ctm = c->ctm();
    S::drawCanvas7(*c);
    EXPECT_EQ(qm::toQImage(c->makeImage()), before);
    EXPECT_EQ(c->ctm(), ctm);
    EXPECT_EQ(c->fillColor(), qm::Color::rgb(0.2, 0.4, 0.6, 0.5));
}

TEST(StylebookMenuIconsTest, ToolbarPictureIsCutAtTheImagesTop)
{
    auto tall = artworkBitmap(23, 20, 2);
    S::drawIconUIToolbar(*tall);
    EXPECT_GT(qmtest::inkBox(*tall).maxY, 15); // the body's top and the grey screen run on
    const QImage image = qm::toQImage(S::imageOfIconUIToolbar(2));
    ASSERT_EQ(image.height(), 30);
    // Its top row shows the grey screen band.
    const QRgb top = image.pixel(23, 0);
    EXPECT_NEAR(qRed(top), 0.797 * 255, 2);
    EXPECT_EQ(qAlpha(top), 255);
}

TEST(StylebookMarksTest, LinearityStopIgnoresTheWidthAndGrowsWhenHighlighted)
{
    const qm::Color stop = qm::Color::rgb(0.9, 0.2, 0.1);
    const auto draw = [&](const Rect &frame, bool highlighted) {
        auto c = artworkBitmap(60, 40, 4);
        S::drawLinearityStop(*c, frame, stop, highlighted);
        return c;
    };
    const QImage reference = qm::toQImage(draw(Rect(5, 5, 20, 30), false)->makeImage());
    EXPECT_EQ(qm::toQImage(draw(Rect(5, 5, 50, 30), false)->makeImage()), reference);
    EXPECT_EQ(qm::toQImage(draw(Rect(5, 20, 3, 15), false)->makeImage()), reference); // same top edge
    EXPECT_NE(qm::toQImage(draw(Rect(6, 5, 20, 30), false)->makeImage()), reference);
    // Across its diagonal the inner (stop-coloured) square grows by 2√2 and so does the outer.
    const auto widths = [&](bool highlighted) {
        auto c = draw(Rect(5, 5, 20, 30), highlighted);
        const double y = 35 - 9; // the centre row
        int inner = 0, outer = 0;
        for (int x = 0; x < c->pixelWidth(); ++x) {
            const ArtworkPixel p = artworkPixel(*c, (x + 0.5) / 4, y);
            inner += p.a > 250 && p.r > 200 && p.g < 90;
            outer += p.a > 250;
        }
        return std::pair{inner / 4.0, outer / 4.0};
    };
    const auto [inner0, outer0] = widths(false);
    const auto [inner1, outer1] = widths(true);
    EXPECT_NEAR(inner1 - inner0, 2 * std::sqrt(2.0), 0.75);
    EXPECT_NEAR(outer1 - outer0, 2 * std::sqrt(2.0), 0.75);
}

TEST(StylebookMarksTest, CenterCrossShowsThePlusOrTheArrowNeverBoth)
{
    const qm::Color cross = qm::Color::rgb(0.1, 0.1, 0.1);
    const Rect frame(10, 10, 23, 23);
    const qm::Point c(21.5, 21.5); // (x + 11.5, top − 11.5)
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted);
        auto context = artworkBitmap(45, 45, 4);
        S::drawCenterCrosss(*context, frame, cross, highlighted);
        EXPECT_GT(artworkPixel(*context, c.x + 10, c.y).a, 100); // the circle
        int heads = 0;
        for (const qm::Point &d : {qm::Point(-1, 0), qm::Point(0, 1), qm::Point(1, 0), qm::Point(0, -1)})
            heads += artworkPixel(*context, c.x + d.x * 5.6 - d.y * 1.1, c.y + d.y * 5.6 + d.x * 1.1).a > 100;
        EXPECT_EQ(heads, highlighted ? 4 : 0);
        // The plus's arm ends 4.5 from the centre; the arrow's runs on to its head.
        EXPECT_EQ(artworkPixel(*context, c.x - 5.3, c.y).a > 100, highlighted);
        EXPECT_GT(artworkPixel(*context, c.x - 3, c.y).a, 100);
    }
}

TEST(StylebookMarksTest, NoSymbolSign)
{
    auto c = artworkBitmap(40, 25, 4);
    S::drawIconNoSymbol(*c);
    const ArtworkPixel centre = artworkPixel(*c, 20.5, 12.5);
    EXPECT_EQ(centre.a, 255);
    EXPECT_NEAR(centre.r, 0.8 * 255, 2);
    EXPECT_EQ(artworkPixel(*c, 17, 16).a, 0);       // upper-left inner part
    EXPECT_EQ(artworkPixel(*c, 24, 9).a, 0);        // lower-right inner part
    EXPECT_EQ(artworkPixel(*c, 20.5, 21).a, 255);   // the ring
    EXPECT_EQ(artworkPixel(*c, 23.5, 15.5).a, 255); // the bar
    EXPECT_EQ(artworkPixel(*c, 2, 2).a, 0);
}

TEST(StylebookMarksTest, StylebookIconShowsTheFoldShadowNotItsCaster)
{
    auto tall = artworkBitmap(32, 48, 4);
    S::drawStylebook(*tall);
    EXPECT_GT(qmtest::inkBox(*tall).maxY, 34); // the caster lies above the icon
    // Its shadow falls beside the fold: darker than the fold's light blue around it.
    const QImage icon = qm::toQImage(S::imageOfStylebook(4));
    const auto lum = [&](double x, double y) {
        const QRgb v = icon.pixel(int(x * 4), icon.height() - 1 - int(y * 4));
        return qRed(v) + qGreen(v) + qBlue(v);
    };
    int darkest = 255 * 3;
    for (double x = 18; x < 24; x += 0.5)
        for (double y = 25; y < 30; y += 0.5)
            darkest = std::min(darkest, lum(x, y));
    EXPECT_LT(darkest, 0.9 * (0.737 + 0.868 + 0.956) * 255);
}

TEST(StylebookButtonsTest, BezelSizes)
{
    // Drop-down at 162 × 20: a 161 × 19 bezel (stroked on the half point) and a 160 × 18 highlight.
    auto plain = artworkBitmap(170, 24), lit = artworkBitmap(170, 24);
    S::drawDropDownButton(*plain, Rect(0, 0, 162, 20), false);
    S::drawDropDownButton(*lit, Rect(0, 0, 162, 20), true);
    EXPECT_EQ(qmtest::inkBox(*plain), (qmtest::InkBox{0, 0, 162, 20}));
    EXPECT_EQ(differenceBox(*plain, *lit), (qmtest::InkBox{1, 1, 161, 19}));
    // Round buttons at 20 × 20: a disc 19 across and a highlight 18 across.
    for (auto draw : {S::drawRoundPlusButton, S::drawRoundMinusButton}) {
        auto p = artworkBitmap(24, 24), h = artworkBitmap(24, 24);
        draw(*p, Rect(0, 0, 20, 20), false);
        draw(*h, Rect(0, 0, 20, 20), true);
        EXPECT_EQ(qmtest::inkBox(*p), (qmtest::InkBox{0, 0, 20, 20}));
        EXPECT_EQ(differenceBox(*p, *h), (qmtest::InkBox{1, 1, 19, 19}));
    }
    // The plain pop-up highlighted but not hovered: its arrows alone.
    auto arrows = artworkBitmap(60, 20), idle = artworkBitmap(60, 20);
    S::drawPlainPopUpButton(*arrows, Rect(0, 0, 60, 20), true, false);
    S::drawPlainPopUpButton(*idle, Rect(0, 0, 60, 20), false, false);
    EXPECT_EQ(qm::toQImage(arrows->makeImage()), qm::toQImage(idle->makeImage()));
    EXPECT_EQ(qmtest::inkBox(*arrows), (qmtest::InkBox{52, 5, 57, 15}));
}

TEST(StylebookButtonsTest, ScissorsPointTheirBlades)
{
    for (double angle : {0.0, 270.0}) {
        auto c = artworkBitmap(30, 30, 4);
        S::drawIconScissors(*c, qm::Point(15, 15), angle);
        const qmtest::InkBox box = qmtest::inkBox(*c);
        if (angle == 0) {
            // Blades to +x: 5.35 right of the centre, the rings 6.31 left.
            EXPECT_EQ(box, (qmtest::InkBox{8, 11, 21, 19}));
        } else {
            EXPECT_EQ(box, (qmtest::InkBox{11, 8, 19, 21}));
            // The blades point up: the notch between them opens above the centre.
            EXPECT_GT(artworkPixel(*c, 13.5, 18).a, 100);
            EXPECT_EQ(artworkPixel(*c, 15, 19.5).a, 0);
        }
        // The finger holes stay open.
        const qm::Point hole = angle == 0 ? qm::Point(15 - 4.935, 15 + 2.14) : qm::Point(15 - 2.14, 15 - 4.935);
        EXPECT_EQ(artworkPixel(*c, hole.x, hole.y).a, 0);
    }
}

TEST(StylebookButtonsTest, WarningSignIsNeverBlank)
{
    const auto sign = [] {
        auto c = artworkBitmap(14, 14, 4);
        const int layouts = QMArtworkDrawing::textLayoutCount();
        S::drawWarningIcon(*c);
        int coloured = 0, inked = 0;
        for (int y = 0; y < c->pixelHeight(); ++y)
            for (int x = 0; x < c->pixelWidth(); ++x) {
                const ArtworkPixel p = artworkPixel(*c, (x + 0.5) / 4, (y + 0.5) / 4);
                inked += p.a > 128;
                coloured += p.a > 128 && p.r > 180 && p.b < 100;
            }
        return std::tuple{QMArtworkDrawing::textLayoutCount() - layouts, inked, coloured};
    };
    {
        // Without a colour emoji font: the drawn sign.
        EmojiFamilyOverride none(QStringLiteral("No Such Emoji Family"));
        EXPECT_TRUE(S::colorEmojiFamily().isEmpty());
        const auto [texts, inked, coloured] = sign();
        EXPECT_EQ(texts, 0);
        EXPECT_GT(inked, 14 * 14 * 16 / 4);
        EXPECT_GT(coloured, 14 * 14 * 16 / 8);
    }
    if (S::colorEmojiFamily().isEmpty())
        GTEST_SKIP() << "no colour emoji font installed";
    const auto [texts, inked, coloured] = sign();
    EXPECT_EQ(texts, 1);
    EXPECT_GT(inked, 14 * 14 * 16 / 4);
    EXPECT_GT(coloured, 14 * 14 * 16 / 8);
}

// ---- Illustrations ----

// Runs of dark pixels down the column x (the rings of the connection dots).
int darkRuns(const DrawingContext &c, double x)
{
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < c.pixelHeight(); ++y) {
        const uint32_t v = c.pixelAt(int(x * c.scale()), y);
        const bool dark = (v >> 24) > 200 && ((v >> 8) & 0xff) < 140;
        runs += dark && !inRun;
        inRun = dark;
    }
    return runs;
}

TEST(StylebookIllustrationsTest, LibrarySectionsShowTheirRows)
{
    const qm::Color color = qm::Color::rgb(0.2, 0.6, 0.3);
    const qm::Gradient gradient{{qm::Color::rgb(1, 0, 0), qm::Color::rgb(0, 0, 1)}, {0, 1}};
    // Two arcs of a dot's ring per row, and those of the section's own dot.
    auto gradients = artworkBitmap(260, 148);
    S::drawGradientsLibrary(*gradients, Rect(0, 0, 260, 148), gradient);
    EXPECT_EQ(darkRuns(*gradients, 248), 2 * (5 + 1));
    auto colours = artworkBitmap(260, 248);
    S::drawColorsLibrary(*colours, Rect(0, 0, 260, 248), color);
    EXPECT_EQ(darkRuns(*colours, 248), 2 * (9 + 1));
    // Whole: colours 9, gradients 5, shadows its header only, images one row and the upper 21
    // points of the next (with its dot), variables 5.
    auto library = artworkBitmap(260, 636);
    S::drawLibrary(*library, Rect(0, 0, 260, 636), color, gradient, gradient, qmtest::artworkSampleImage());
    EXPECT_EQ(darkRuns(*library, 248), 2 * (10 + 6 + 1 + 3 + 6));
    // The images section's rows show the image passed in: its red lower-left corner.
    const ArtworkPixel thumb = artworkPixel(*library, 8 + 3, 636 - 488 + 69 - 48 + 25 - 19 + 3);
    EXPECT_GT(thumb.r, 200);
    EXPECT_LT(thumb.g, 40);
}

TEST(StylebookIllustrationsTest, ImageThumbnailShowsTheLowerLeftCornerOrRepeats)
{
    const auto thumbnail = [](const qm::Image &image) {
        auto c = artworkBitmap(20, 20, 2);
        S::drawImageThumbnail(*c, image);
        return c;
    };
    // 20 × 20 in four colours: the lower-left 14 × 14.
    auto large = thumbnail(qmtest::artworkSampleImage());
    EXPECT_GT(artworkPixel(*large, 5, 5).r, 200);  // red lower left
    EXPECT_GT(artworkPixel(*large, 12, 5).g, 100); // green lower right
    EXPECT_GT(artworkPixel(*large, 5, 12).b, 200); // blue upper left
    EXPECT_EQ(artworkPixel(*large, 15, 5).a, 0);   // clipped at 14
    // 4 × 4, left half red and right half blue: repeated every 4 points.
    auto small = qm::DrawingContext::makeBitmap(4, 4);
    small->setFillColor(qm::Color::rgb(1, 0, 0));
    small->fillRect(Rect(0, 0, 2, 4));
    small->setFillColor(qm::Color::rgb(0, 0, 1));
    small->fillRect(Rect(2, 0, 2, 4));
    auto tiled = thumbnail(qm::Image(small->makeImage()));
    for (double x : {1.0, 5.0, 9.0}) {
        EXPECT_GT(artworkPixel(*tiled, x, 7).r, 200) << x;
        EXPECT_GT(artworkPixel(*tiled, x + 2, 7).b, 200) << x;
    }
    EXPECT_GT(artworkPixel(*tiled, 13, 7).r, 200);
}

TEST(StylebookIllustrationsTest, ImagesShowsBothPrintsInsideTheSunsetOnTop)
{
    auto c = artworkBitmap(48, 48, 4);
    c->translateCTM(8, 8);
    S::drawImages(*c);
    // The prints with their borders (all but the soft edges of their shadows) stay inside.
    for (int y = 0; y < c->pixelHeight(); ++y)
        for (int x = 0; x < c->pixelWidth(); ++x) {
            const double px = (x + 0.5) / 4, py = (c->pixelHeight() - y - 0.5) / 4;
            if (px > 8 && px < 40 && py > 8 && py < 40)
                continue;
            ASSERT_LT(c->pixelAt(x, y) >> 24, 96u) << px << ", " << py;
        }
    // Where the prints overlap the sunset shows (warm), not the sky (blue).
    const ArtworkPixel overlap = artworkPixel(*c, 8 + 14, 8 + 20);
    EXPECT_GT(overlap.r, overlap.b + 60) << overlap.r << " " << overlap.g << " " << overlap.b;
    // The palm: one move and 238 curves, inside its extents.
    const auto counts = [](const qm::BezierPath &path) {
        std::array<int, 4> n{};
        for (const qm::PathElement &e : path.elements())
            ++n[size_t(e.type)];
        return n;
    };
    const auto within = [](const qm::BezierPath &path, double x0, double x1, double y0, double y1) {
        for (const qm::PathElement &e : path.elements())
            for (int i = 0; i < e.pointCount(); ++i)
                if (e.points[i].x < x0 || e.points[i].x > x1 || e.points[i].y < y0 || e.points[i].y > y1)
                    return false;
        return true;
    };
    const qm::BezierPath palm = S::imagesPalmSilhouette(), bridge = S::imagesBridgeSilhouette();
    using T = qm::PathElementType;
    const auto palmCounts = counts(palm), bridgeCounts = counts(bridge);
    EXPECT_EQ(palmCounts[size_t(T::MoveTo)], 1);
    EXPECT_EQ(palmCounts[size_t(T::LineTo)], 0);
    EXPECT_EQ(palmCounts[size_t(T::CurveTo)], 238);
    EXPECT_EQ(palmCounts[size_t(T::ClosePath)], 1);
    EXPECT_TRUE(within(palm, 10.82, 21.38, -0.02, 14.85));
    EXPECT_EQ(bridgeCounts[size_t(T::MoveTo)], 7);
    EXPECT_EQ(bridgeCounts[size_t(T::ClosePath)], 7);
    EXPECT_EQ(bridgeCounts[size_t(T::LineTo)], 13);
    EXPECT_EQ(bridgeCounts[size_t(T::CurveTo)], 41);
    EXPECT_TRUE(within(bridge, 0.53, 26.72, -14.96, -5.19));
    EXPECT_GT(bridge.bounds().maxX(), 21); // the deck runs beyond the print, under its clip
}

// ---- Export-format icons ----

TEST(ExportFormatIconsTest, FactoryMakesANewImageEachTime)
{
    const qm::Image a = qm::toolbarIconUsingSelector(qm::svgToolBarIcon, 2);
    const qm::Image b = qm::toolbarIconUsingSelector(qm::svgToolBarIcon, 2);
    EXPECT_EQ(a.size(), qm::Size(32, 32));
    EXPECT_EQ(qm::toQImage(a), qm::toQImage(b));
    EXPECT_FALSE(a.sharesPixelsWith(b));
    EXPECT_NE(qm::toQImage(a), qm::toQImage(qm::toolbarIconUsingSelector(qm::pdfToolBarIcon, 2)));
    EXPECT_TRUE(qm::toolbarIconUsingSelector(nullptr).isNull());
}

TEST(ExportFormatIconsTest, OnlyThePngLabelHasNoShadow)
{
    // The labels stand on one baseline; the theme's light text shadow, 1 point down, carries
    // the light below it.
    const auto lowestLight = [](void (*draw)(DrawingContext &)) {
        auto c = artworkBitmap(32, 32, 4);
        draw(*c);
        for (double y = 3; y < 17; y += 0.25) {
            const ArtworkPixel page = artworkPixel(*c, 5, y);
            for (double x = 6; x < 25; x += 0.25) {
                const ArtworkPixel p = artworkPixel(*c, x, y);
                if (p.r + p.g + p.b > page.r + page.g + page.b + 45)
                    return y;
            }
        }
        return 17.0;
    };
    const double png = lowestLight(qm::pngToolBarIcon);
    EXPECT_LT(png, 12);
    for (auto draw : {qm::svgToolBarIcon, qm::pdfToolBarIcon, qm::tiffToolBarIcon})
        EXPECT_LT(lowestLight(draw), png - 0.7);
}

} // namespace
