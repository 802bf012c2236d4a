/*
 * Drives a drawing context through small scenes and checks the resulting pixels against values
 * worked out by hand, by formula or by outside programs. Most tests build a bitmap context, set
 * state, paint one or two shapes and read single pixels back through a y-up lookup that returns
 * premultiplied components. Sample points sit just inside and just outside the edge where an
 * effect should end, so a shift or a leak shows up as a wrong colour. The blend tests carry their
 * own model of the compositing formulas. The document tests draw one shared scene twice, once into
 * a file that an external renderer turns into an image and once into a bitmap, and compare the two
 * on white.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cairo.h>

#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

using namespace qm;

namespace {

// Premultiplied components in 0…1.
struct Px {
    double a, r, g, b;
};

// Reads a 32-bit pixel with alpha in the top byte, then red, green and blue. For example
// 0xffff0000 gives a = 1, r = 1, g = 0, b = 0. The colours stay premultiplied, so half-transparent
// red reads as a and r both near 0.5.
Px unpack(uint32_t v)
{
    return {((v >> 24) & 0xff) / 255.0, ((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// The pixel whose centre is (x + 0.5, y + 0.5) in y-up device space.
Px up(const DrawingContext &dc, int x, int y) { return unpack(dc.pixelAt(x, dc.pixelHeight() - 1 - y)); }

// Width and height are pixels, not points: bitmap(20, 10, 2) is a canvas of 10 × 5 points. The
// check is an EXPECT because ASSERT macros can't be used in a function that returns a value.
std::unique_ptr<DrawingContext> bitmap(int w, int h, double scale = 1)
{
    auto dc = DrawingContext::makeBitmap(w, h, scale);
    EXPECT_TRUE(dc);
    return dc;
}

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kBlack{0, 0, 0, 1};

// Arguments run alpha, red, green, blue, and the colours are premultiplied. The pixel expression
// is evaluated once, into q_, and the do/while makes the macro a single statement. A tolerance of
// 0 asks for exact equality, which suits unblended colours and untouched pixels.
#define EXPECT_PX(p, A, R, G, B, tol)                                                                        \
    do {                                                                                                     \
        const Px q_ = (p);                                                                                   \
        EXPECT_NEAR(q_.a, (A), (tol));                                                                       \
        EXPECT_NEAR(q_.r, (R), (tol));                                                                       \
        EXPECT_NEAR(q_.g, (G), (tol));                                                                       \
        EXPECT_NEAR(q_.b, (B), (tol));                                                                       \
    } while (0)

} // namespace

TEST(DrawingContext, BitmapIsYUpAndScaledToPixels)
{
    auto dc = bitmap(20, 10, 2); // 10 × 5 points
    EXPECT_DOUBLE_EQ(dc->size().width, 10);
    EXPECT_DOUBLE_EQ(dc->size().height, 5);
    // The scale is part of the initial matrix, so user space is already in points before a caller
    // transforms anything.
    EXPECT_EQ(dc->ctm(), AffineTransform(2, 0, 0, 2, 0, 0));
    dc->setFillColor(kRed);
    // Two by one points become columns 0…3 and rows 0…1, so (3, 1) is the last painted corner
    // while (4, 0) and (0, 2) are the first pixels beyond it.
    dc->fillRect(Rect(0, 0, 2, 1)); // bottom-left: 4 × 2 pixels
    EXPECT_PX(up(*dc, 0, 0), 1, 1, 0, 0, 0);
    EXPECT_PX(up(*dc, 3, 1), 1, 1, 0, 0, 0);
    EXPECT_PX(up(*dc, 4, 0), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 0, 2), 0, 0, 0, 0, 0);
    // The top-left pixel in memory is the top of the picture.
    EXPECT_EQ(dc->pixelAt(0, 0), 0u);
    // pixelAt counts rows from the top, so the bottom row of ten is row 9, and that is where a
    // fill at y = 0 lands.
    EXPECT_EQ(dc->pixelAt(0, 9), 0xffff0000u);
}

// Covers the two ways of getting an image out: makeImage leaves the context in use, while
// takeImage hands over its pixel buffer. The first result serves as the reference for what the
// second must still contain later.
TEST(DrawingContext, TakenImageHoldsTheBitmapsOwnPixels)
{
    auto dc = DrawingContext::makeBitmap(5, 3, 1);
    ASSERT_TRUE(dc);
    dc->setFillColor(Color{0, 1, 0, 0.5});
    dc->fillRect(Rect(0, 0, 2, 1));
    const qm::Image copy = dc->makeImage();
    // The address is noted before takeImage, so that the comparison below proves the buffer moved
    // into the image instead of being copied.
    const uint8_t *bits = dc->pixels();
    qm::Image taken = dc->takeImage();
    EXPECT_EQ(taken.constData(), bits);
    dc.reset(); // the image outlives its context
    EXPECT_EQ(qm::toQImage(taken), qm::toQImage(copy));
    // Drawn as a source (surfaces share an image's pixels), the image stays as it was.
    auto other = DrawingContext::makeBitmap(5, 3, 1);
    other->drawImage(Rect(0, 0, 5, 3), taken);
    other->setFillColor(Color{1, 0, 0, 1});
    // An opaque fill over the whole destination would show up in the taken image if drawing it had
    // left the two sharing writable pixels.
    other->fillRect(Rect(0, 0, 5, 3));
    EXPECT_EQ(qm::toQImage(taken), qm::toQImage(copy));
    // Asking for a writable row has to detach shared data. The corner was transparent, as the fill
    // covered only the bottom row, so the new value is plainly different and must not reach the
    // earlier copy.
    taken.row(0)[0] = 0xff0000ffu; // writing copies first
    EXPECT_EQ(taken.pixelAt(0, 0), 0xff0000ffu);
    EXPECT_EQ(copy.pixelAt(0, 0), qm::toQImage(copy).pixel(0, 0));
}

TEST(DrawingContext, BitmapForSizeTruncatesAndHonoursStride)
{
    // 3 × 1.5 = 4.5 is cut to 4 columns and 2 × 1.5 gives 3 rows. Four pixels of four bytes need
    // at least 16 bytes a row; the stride may be larger, so code that walks the rows must use it
    // and not the width.
    auto dc = DrawingContext::makeBitmapForSize(Size(3, 2), 1.5);
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->pixelWidth(), 4);
    EXPECT_EQ(dc->pixelHeight(), 3);
    EXPECT_GE(dc->stride(), 16);
    dc->setFillColor(Color{0, 1, 0, 0.5});
    dc->fillRect(Rect(0, 0, 3, 2));
    const QImage img = qm::toQImage(dc->makeImage());
    ASSERT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(img.size(), QSize(4, 3));
    // The last column of the last row is the pixel most sensitive to a wrong stride. Its alpha is
    // 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(img.pixel(3, 2), dc->pixelAt(3, 2));
    EXPECT_EQ(qAlpha(img.pixel(3, 2)), 128);

    // Impossible sizes yield a null pointer rather than a broken context: a zero side, a side
    // above the 32767 pixels a cairo image surface can have, a zero or NaN scale, and a size of
    // 0.5 that truncates to 0 pixels.
    EXPECT_FALSE(DrawingContext::makeBitmap(0, 10));
    EXPECT_FALSE(DrawingContext::makeBitmap(40000, 10));
    EXPECT_FALSE(DrawingContext::makeBitmap(10, 10, 0));
    EXPECT_FALSE(DrawingContext::makeBitmap(10, 10, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(DrawingContext::makeBitmapForSize(Size(0.5, 10), 1));
}

TEST(DrawingContext, TransformsComposeLikeThePlatform)
{
    auto dc = bitmap(40, 40);
    // The operation added later applies to points first: scale, then translate.
    ASSERT_TRUE(dc->translateCTM(10, 0));
    // With this matrix a user point (x, y) lands on (2x + 10, 2y), so the corner (5, 5) goes to
    // (20, 10). In the opposite order the translation would have been doubled to 20.
    ASSERT_TRUE(dc->scaleCTM(2, 2));
    EXPECT_EQ(dc->ctm(), AffineTransform(2, 0, 0, 2, 10, 0));
    dc->setFillColor(kRed);
    dc->fillRect(Rect(0, 0, 5, 5)); // device (10, 0)–(20, 10)
    EXPECT_PX(up(*dc, 10, 0), 1, 1, 0, 0, 0);
    EXPECT_PX(up(*dc, 19, 9), 1, 1, 0, 0, 0);
    EXPECT_PX(up(*dc, 9, 0), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 20, 0), 0, 0, 0, 0, 0);

    ASSERT_TRUE(dc->setCTM(AffineTransform::identity()));
    // A quarter turn sends (x, y) to (−y, x). The rectangle with x 30…35 and y −5…0 therefore
    // covers device x 0…5 and y 30…35. The matrix is set to identity first, or the earlier scale
    // and translation would still apply.
    ASSERT_TRUE(dc->rotateCTM(M_PI / 2)); // counter-clockwise: +x goes to +y
    dc->setFillColor(kBlue);
    dc->fillRect(Rect(30, -5, 5, 5)); // device x 0…5, y 30…35
    EXPECT_PX(up(*dc, 2, 32), 1, 0, 0, 1, 0);
}

// A matrix that can't be inverted, or that holds NaN or infinity, must be turned down by a false
// return with the old matrix kept. Cairo would otherwise take it into its own state and put the
// whole context into an error.
TEST(DrawingContext, RefusesSingularAndNonFiniteTransforms)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One refused operation. The callback returns what the transform call returned; twoSteps marks
    // callbacks whose first call may succeed and change the matrix, so comparing with the matrix
    // from before would be wrong for them.
    struct Case {
        const char *name;
        std::function<bool(DrawingContext &)> apply;
        bool twoSteps = false; // the first step may succeed
    };
    // The rank 1 matrix has determinant 1 × 4 − 2 × 2 = 0. The last two are made of factors that
    // are finite on their own but not usable as a product: 1e-200 × 1e-200 underflows a double to
    // 0, and 1e300 × 1e300 overflows to infinity. The check must therefore look at the combined
    // matrix, not just at the arguments.
    const Case cases[] = {
        {"scale 0", [](DrawingContext &dc) { return dc.scaleCTM(0, 1); }},
        {"scale NaN", [&](DrawingContext &dc) { return dc.scaleCTM(nan, 1); }},
        {"translate inf", [&](DrawingContext &dc) { return dc.translateCTM(inf, 0); }},
        {"rotate NaN", [&](DrawingContext &dc) { return dc.rotateCTM(nan); }},
        {"concat rank 1", [](DrawingContext &dc) { return dc.concatCTM(AffineTransform(1, 2, 2, 4, 0, 0)); }},
        {"set all zero", [](DrawingContext &dc) { return dc.setCTM(AffineTransform(0, 0, 0, 0, 0, 0)); }},
        {"underflowing product",
         [](DrawingContext &dc) { return dc.scaleCTM(1e-200, 1e-200) && dc.scaleCTM(1e-200, 1e-200); }, true},
        {"overflowing scale", [](DrawingContext &dc) { return dc.scaleCTM(1e300, 1e300) && dc.scaleCTM(1e300, 1); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = bitmap(10, 10);
        // Starting from a matrix other than identity tells a refused call that keeps the matrix
        // from one that resets it.
        dc->translateCTM(1, 1);
        const AffineTransform before = dc->ctm();
        EXPECT_FALSE(c.apply(*dc));
        if (!c.twoSteps) {
            EXPECT_EQ(dc->ctm(), before);
        }
        // The context still draws.
        ASSERT_TRUE(dc->setCTM(AffineTransform::identity()));
        dc->setFillColor(kRed);
        dc->fillRect(Rect(0, 0, 10, 10));
        // An error in a cairo context is permanent and turns later drawing into nothing, so the
        // status and a painted pixel are both checked after the refusal.
        EXPECT_EQ(cairo_status(dc->cairoContext()), CAIRO_STATUS_SUCCESS);
        EXPECT_PX(up(*dc, 5, 5), 1, 1, 0, 0, 0);
    }
}

// Changes one value from each part of the state between a save and a restore, then reads them all
// back. The values expected afterwards are also the defaults of a fresh context, among them black
// as fill colour and a line width of 1.
TEST(DrawingContext, SaveAndRestoreCoverTheWholeState)
{
    auto dc = bitmap(10, 10);
    dc->saveGState();
    dc->translateCTM(3, 4);
    dc->setAlpha(0.5);
    dc->setBlendMode(BlendMode::Multiply);
    dc->setShadow(Size(1, 1), 2);
    dc->setFillColor(kRed);
    dc->setLineWidth(7);
    dc->clipToRect(Rect(0, 0, 1, 1));
    dc->restoreGState();
    EXPECT_EQ(dc->ctm(), AffineTransform::identity());
    EXPECT_EQ(dc->alpha(), 1);
    EXPECT_EQ(dc->blendMode(), BlendMode::Normal);
    EXPECT_FALSE(dc->shadow().castsShadow());
    EXPECT_EQ(dc->fillColor(), kBlack);
    EXPECT_EQ(dc->lineWidth(), 1);
    // The clip had shrunk to one unit, so the full width of 10 shows that the restore widened it
    // again, which cairo can do only through its own saved state.
    EXPECT_DOUBLE_EQ(dc->clipBoundingBox().size.width, 10);
    // Unbalanced restores and layer ends are ignored.
    dc->restoreGState();
    dc->endTransparencyLayer();
    EXPECT_EQ(cairo_status(dc->cairoContext()), CAIRO_STATUS_SUCCESS);

    // Alpha is limited to 0…1, so 1.5 reads back as 1 and −1 as 0. After a NaN it reads 1, and a
    // mode number outside the enumeration reads back as Normal.
    dc->setAlpha(1.5);
    EXPECT_EQ(dc->alpha(), 1);
    dc->setAlpha(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(dc->alpha(), 1);
    dc->setAlpha(-1);
    EXPECT_EQ(dc->alpha(), 0);
    dc->setBlendMode(99);
    EXPECT_EQ(dc->blendMode(), BlendMode::Normal);
}

// A blur too wide for any scratch plane spreads the shadow to nothing: the shape is drawn, its
// shadow is not, on bitmaps and documents alike.
TEST(DrawingContext, ShadowsOfHugeBlursVanish)
{
    // The list runs from the edge of what a double can hold down to 1e6, which is a finite and
    // representable radius but still far too wide for a scratch surface.
    for (double blur : {1e300, std::numeric_limits<double>::max(), 1e12, 1e6}) {
        SCOPED_TRACE(blur);
        auto dc = bitmap(60, 20);
        dc->setShadow(Size(0, 0), blur, kBlack);
        dc->setFillColor(kRed);
        dc->fillRect(Rect(0, 0, 20, 20));
        // Drawing through a layer as well takes the layer's own shadow path, since the shadow set
        // above is applied when the layer ends.
        dc->beginTransparencyLayer(Rect(0, 0, 60, 20));
        dc->fillRect(Rect(0, 0, 10, 10));
        dc->endTransparencyLayer();
        EXPECT_EQ(cairo_status(dc->cairoContext()), CAIRO_STATUS_SUCCESS);
        EXPECT_PX(up(*dc, 15, 15), 1, 1, 0, 0, 0);
        EXPECT_PX(up(*dc, 45, 10), 0, 0, 0, 0, 0);

        // The buffer is declared before the document that writes to it, so it is destroyed after
        // it.
        QByteArray out;
        auto pdf = DrawingContext::makeDocument(DrawingContext::Target::PDF, &out, Size(60, 20));
        ASSERT_TRUE(pdf);
        pdf->setShadow(Size(0, 0), blur, kBlack);
        pdf->fillRect(Rect(0, 0, 20, 20));
        EXPECT_EQ(cairo_status(pdf->cairoContext()), CAIRO_STATUS_SUCCESS);
    }
}

// A long edge blurred with blur radius b falls off like the Gaussian error function with
// sigma = b / 2, and sits at the offset.
TEST(DrawingContext, ShadowIsAGaussianOfHalfTheBlurAtTheOffset)
{
    struct Case {
        double blur, tolerance;
    };
    for (const Case c : {Case{8, 0.012}, Case{30, 0.02}}) {
        SCOPED_TRACE(c.blur);
        auto dc = bitmap(260, 20);
        dc->setShadow(Size(150, 0), c.blur, Color{0.5, 0, 0, 1});
        dc->setFillColor(Color{0, 0, 1, 1});
        // The rectangle reaches about 100 pixels beyond the bitmap above and below, so its
        // horizontal edges don't influence the sampled row and the falloff there depends on x
        // alone.
        dc->fillRect(Rect(-200, -100, 250, 220)); // right edge at x = 50, shadow edge at x = 200
        const double sigma = c.blur / 2;
        double worst = 0;
        // The scan covers 50 pixels on either side of the shadow edge at x = 200. The shape ends
        // at x = 50, so the alpha read here is that of the shadow alone.
        for (int x = 150; x < 250; ++x) {
            // This is the share of a Gaussian centred on the pixel that falls on the covered side,
            // taken at the pixel centre. It is 0.5 right at the edge. With blur 8, sigma is 4, and
            // pixel 203 lies 3.5 beyond the edge, which gives about 0.19.
            const double expected = 0.5 * std::erfc((x + 0.5 - 200) / (sigma * std::sqrt(2.0)));
            worst = std::max(worst, std::abs(up(*dc, x, 10).a - expected));
        }
        EXPECT_LT(worst, c.tolerance);
        // The shadow is tinted with its colour and the shape is drawn over it.
        EXPECT_PX(up(*dc, 100, 10), 1, 0.5, 0, 0, 0.01);
        EXPECT_PX(up(*dc, 10, 10), 1, 0, 0, 1, 0);
    }
}

// A positive offset height lifts the shadow in the y-up space. Repeating it at scale 2 with a
// doubled offset must give the same picture in points, which holds only if the offset ignores the
// matrix.
TEST(DrawingContext, ShadowOffsetHeightMovesUp)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto dc = bitmap(int(40 * scale), int(40 * scale), scale);
        // Offsets are in device pixels, whatever the transform.
        dc->setShadow(Size(0, 10 * scale), 0, Color{0, 1, 0, 1});
        // The shape covers y 10…20 points and its shadow y 20…30, so the samples at 25, 15 and 5
        // hit the shadow, the shape and the empty side.
        dc->fillRect(Rect(10, 10, 10, 10));
        // Takes a position in points and looks up the matching pixel, so the same three checks
        // serve both scales.
        auto at = [&](double x, double y) { return up(*dc, int(x * scale), int(y * scale)); };
        EXPECT_PX(at(15, 25), 1, 0, 1, 0, 0);  // above the shape
        EXPECT_PX(at(15, 15), 1, 0, 0, 0, 0);  // the shape covers its own shadow
        EXPECT_PX(at(15, 5), 0, 0, 0, 0, 0);   // nothing below
    }
}

TEST(DrawingContext, ShapesOutsideTheBitmapStillCastShadowsIntoIt)
{
    auto dc = bitmap(20, 20);
    dc->setShadow(Size(-15, 0), 0, kBlack);
    // The shape spans x 25…35 and its shadow x 10…20. Skipping shapes that miss the bitmap would
    // lose the shadow, so pixel 12 must be black and pixel 8 empty.
    dc->fillRect(Rect(25, 0, 10, 20)); // entirely right of the bitmap
    EXPECT_PX(up(*dc, 12, 10), 1, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 8, 10), 0, 0, 0, 0, 0);
}

// A layer with bounds reaching beyond the clip collects what lies outside, so that its
// shadow still falls into the clip (the renderers bound shadowed gradient fills that way).
TEST(DrawingContext, BoundedLayerCastsShadowsFromOutsideTheClip)
{
    auto dc = bitmap(40, 10);
    dc->clipToRect(Rect(0, 0, 20, 10));
    dc->setShadow(Size(-15, 0), 0, kBlack);
    // The bounds tell the layer to keep content up to x = 40 although the clip ends at 20. The red
    // shape at 25…35 is thus recorded, and its shadow falls on 10…20.
    dc->beginTransparencyLayer(Rect(0, 0, 40, 10));
    dc->setFillColor(kRed);
    dc->fillRect(Rect(25, 0, 10, 10));
    dc->endTransparencyLayer();
    EXPECT_PX(up(*dc, 12, 5), 1, 0, 0, 0, 0); // the shadow of the part outside the clip
    EXPECT_PX(up(*dc, 5, 5), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 27, 5), 0, 0, 0, 0, 0); // the shape itself stays clipped

    // Without a layer, a clipped shape's shadow comes from what the clip shows.
    auto plain = bitmap(40, 10);
    plain->clipToRect(Rect(0, 0, 20, 10));
    plain->setShadow(Size(-15, 0), 0, kBlack);
    // Only 15…20 passes the clip, which puts the shadow on 0…5. Had the hidden part up to 35 cast
    // one too, pixel 8 would be dark.
    plain->fillRect(Rect(15, 0, 20, 10));
    EXPECT_PX(up(*plain, 2, 5), 1, 0, 0, 0, 0);   // shadow of the visible part (15…20)
    EXPECT_PX(up(*plain, 8, 5), 0, 0, 0, 0, 0);
}

// The same beyond the bitmap's edge: a bitmap holding one tile of a larger picture shows the
// shadow of a layer whose content lies in the next tile, also inside another layer.
TEST(DrawingContext, BoundedLayerCastsShadowsFromBeyondTheBitmap)
{
    for (bool nested : {false, true}) {
        auto dc = bitmap(20, 10);
        dc->translateCTM(-20, 0); // the tile (20, 0, 20, 10) of a 40 × 10 picture
        if (nested)
            dc->beginTransparencyLayer();
        dc->setShadow(Size(25, 0), 0, kBlack);
        dc->beginTransparencyLayer(Rect(0, 0, 40, 10));
        dc->setFillColor(kRed);
        // The shape lies at device x −20…−10, wholly left of the bitmap. Its shadow is at 25…35 in
        // the picture, which is 5…15 in the tile, so pixel 7 is inside and pixels 2 and 17 are on
        // either side.
        dc->fillRect(Rect(0, 0, 10, 10));
        dc->endTransparencyLayer();
        if (nested)
            dc->endTransparencyLayer();
        SCOPED_TRACE(nested);
        EXPECT_PX(up(*dc, 7, 5), 1, 0, 0, 0, 0); // the shadow at 25…35
        EXPECT_PX(up(*dc, 2, 5), 0, 0, 0, 0, 0);
        EXPECT_PX(up(*dc, 17, 5), 0, 0, 0, 0, 0);
    }
    // A clipped shape beyond the edge casts what its clip shows, not what the bitmap shows.
    auto clipped = bitmap(20, 10);
    clipped->translateCTM(-20, 0);
    clipped->clipToRect(Rect(5, 0, 35, 10));
    clipped->setShadow(Size(25, 0), 0, kBlack);
    clipped->setFillColor(kRed);
    // The shadow at 30…35 is 10…15 in the tile. If the clip were ignored it would start at 5 and
    // darken pixel 7; if the bitmap's edge acted as the clip there would be no shadow at all.
    clipped->fillRect(Rect(0, 0, 10, 10)); // clipped to 5…10, its shadow at 30…35
    EXPECT_PX(up(*clipped, 12, 5), 1, 0, 0, 0, 0);
    EXPECT_PX(up(*clipped, 7, 5), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*clipped, 17, 5), 0, 0, 0, 0, 0);
    // A layer left open ends with its context.
    auto open = bitmap(20, 10);
    open->translateCTM(-20, 0);
    // No endTransparencyLayer follows. There is nothing to expect here beyond the context being
    // destroyed cleanly with its layer still open.
    open->beginTransparencyLayer(Rect(0, 0, 40, 10));
    open->fillRect(Rect(0, 0, 40, 10));
}

// Alpha, shadow and blend mode are taken away from the state when a layer begins, applied once to
// the finished group when it ends, and then put back. Each block checks both the state values and
// the pixels for one of the three.
TEST(DrawingContext, LayerAppliesAlphaShadowAndBlendModeOnce)
{
    // Alpha: two overlapping opaque squares in a layer at alpha 0.5 give 0.5, not 0.75.
    {
        auto dc = bitmap(30, 10);
        dc->setAlpha(0.5);
        dc->beginTransparencyLayer();
        EXPECT_EQ(dc->alpha(), 1);
        dc->setFillColor(kRed);
        dc->fillRect(Rect(0, 0, 20, 10));
        // The rectangles overlap in x 10…20. Applying alpha to each of them would give 1 − 0.5 ×
        // 0.5 = 0.75 at x = 15, but the group is opaque and is scaled once.
        dc->fillRect(Rect(10, 0, 20, 10));
        dc->endTransparencyLayer();
        EXPECT_EQ(dc->alpha(), 0.5);
        EXPECT_NEAR(up(*dc, 15, 5).a, 0.5, 0.01);
        EXPECT_NEAR(up(*dc, 5, 5).a, 0.5, 0.01);
    }
    // Shadow: one shadow of the union, so overlapping shadows do not darken each other.
    {
        auto dc = bitmap(40, 20);
        dc->setShadow(Size(0, -10), 0, Color{0, 0, 0, 0.5});
        dc->beginTransparencyLayer();
        EXPECT_FALSE(dc->shadow().castsShadow());
        dc->fillRect(Rect(0, 10, 25, 10));
        // Both shadows fall on y 0…10 and would overlap in x 15…25. Pixel 20 lies in that overlap
        // and pixel 5 under one shape only, and both must read 0.5.
        dc->fillRect(Rect(15, 10, 25, 10));
        dc->endTransparencyLayer();
        EXPECT_TRUE(dc->shadow().castsShadow());
        EXPECT_NEAR(up(*dc, 20, 5).a, 0.5, 0.01);
        EXPECT_NEAR(up(*dc, 5, 5).a, 0.5, 0.01);
    }
    // Blend mode: normal inside, multiply once at the end.
    {
        auto dc = bitmap(10, 10);
        dc->setFillColor(Color{0.5, 0.5, 0.5, 1});
        dc->fillRect(Rect(0, 0, 10, 10));
        dc->setBlendMode(BlendMode::Multiply);
        dc->beginTransparencyLayer();
        EXPECT_EQ(dc->blendMode(), BlendMode::Normal);
        dc->setFillColor(Color{1, 1, 1, 1});
        dc->fillRect(Rect(0, 0, 10, 10));
        dc->setFillColor(Color{1, 0, 0, 1});
        dc->fillRect(Rect(0, 0, 5, 10));
        dc->endTransparencyLayer();
        EXPECT_EQ(dc->blendMode(), BlendMode::Multiply);
        EXPECT_PX(up(*dc, 7, 5), 1, 0.5, 0.5, 0.5, 0.01); // white × grey
        EXPECT_PX(up(*dc, 2, 5), 1, 0.5, 0, 0, 0.01);     // red × grey
    }
}

// Ending a layer also has to drop the saves made within it, or the state stack would stay out of
// step with the layers.
TEST(DrawingContext, LayerEndUnwindsSavesMadeInside)
{
    auto dc = bitmap(10, 10);
    dc->beginTransparencyLayer();
    dc->saveGState();
    dc->translateCTM(5, 0);
    dc->saveGState();
    EXPECT_EQ(dc->transparencyLayerDepth(), 1);
    // Takes back the inner of the two saves. The first one, with the translation made after it, is
    // left for the layer end to undo, which is why the matrix must be identity afterwards.
    dc->restoreGState();
    dc->endTransparencyLayer();
    EXPECT_EQ(dc->transparencyLayerDepth(), 0);
    EXPECT_EQ(dc->gStateDepth(), 0);
    EXPECT_EQ(dc->ctm(), AffineTransform::identity());
    EXPECT_EQ(cairo_status(dc->cairoContext()), CAIRO_STATUS_SUCCESS);
}

// The inner-shadow recipe of the renderers: the shape and its displaced shadow composited
// with Source Out inside two layers leave only the band inside the shape that the displaced
// copy does not cover, in the shadow colour at its alpha.
TEST(DrawingContext, InnerShadowRecipe)
{
    for (double shadowAlpha : {1.0, 0.5}) {
        SCOPED_TRACE(shadowAlpha);
        auto dc = bitmap(100, 100);
        const BezierPath oval = BezierPath::oval(Rect(30, 30, 40, 40));
        const Color opaque{0.2, 0.4, 0.6, 1};
        dc->saveGState();
        dc->clipToRect(oval.bounds());
        dc->clearShadow();
        // The alpha belongs to the outer layer, so the band is built in the opaque colour and
        // faded once at the end. Putting it into the shadow colour would leave the displaced copy
        // only partly covering and spoil the cut-out.
        dc->setAlpha(shadowAlpha);
        dc->beginTransparencyLayer();
        dc->setShadow(Size(0, -6), 0, opaque);
        dc->setBlendMode(BlendMode::SourceOut);
        dc->beginTransparencyLayer();
        dc->setFillColor(opaque);
        // The oval spans y 30…70 and its displaced copy y 24…64. On the vertical through the
        // middle, Source Out therefore leaves y 64…70, which is where the sample at 67 sits; 50
        // and 31 are under the copy. The sample at 27 is below the clip box, which starts at 30.
        dc->fillPath(oval);
        dc->endTransparencyLayer();
        dc->endTransparencyLayer();
        dc->restoreGState();

        const double a = shadowAlpha;
        EXPECT_PX(up(*dc, 50, 67), a, 0.2 * a, 0.4 * a, 0.6 * a, 0.01); // top band inside
        EXPECT_PX(up(*dc, 50, 50), 0, 0, 0, 0, 0.004);                   // covered by the copy
        EXPECT_PX(up(*dc, 50, 31), 0, 0, 0, 0, 0.004);                   // bottom inside
        EXPECT_PX(up(*dc, 31, 31), 0, 0, 0, 0, 0.004);                   // box corner, outside
        EXPECT_PX(up(*dc, 50, 27), 0, 0, 0, 0, 0);                       // below the box
    }
}

// Bit 1 of the options paints before the start and bit 2 beyond the end; without them those areas
// must stay transparent, not merely take the end colour.
TEST(DrawingContext, GradientExtendsOnlyWhereAsked)
{
    const Gradient g{{kRed, kBlue}, {0, 1}};
    struct Case {
        unsigned options;
        bool before, after;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        auto linear = bitmap(40, 4);
        linear->drawLinearGradient(g, Point(10, 0), Point(30, 0), c.options);
        // The flags convert to 0 or 1, so one line expects opaque red where the gradient extends
        // and a fully transparent pixel where it does not.
        EXPECT_PX(up(*linear, 2, 1), c.before, c.before, 0, 0, 0.01);
        EXPECT_PX(up(*linear, 37, 1), c.after, 0, 0, c.after, 0.01);
        // Colours are taken at the pixel centre: 20.5 on an axis from 10 to 30 is a fraction of
        // 0.525.
        const double t = (20.5 - 10) / 20;
        EXPECT_PX(up(*linear, 20, 1), 1, 1 - t, 0, t, 0.01);

        // Concentric circles: inside the start circle lies before the start.
        auto radial = bitmap(40, 40);
        radial->drawRadialGradient(g, Point(20, 20), 5, Point(20, 20), 15, c.options);
        EXPECT_PX(up(*radial, 20, 20), c.before, c.before, 0, 0, 0.01);
        EXPECT_PX(up(*radial, 38, 20), c.after, 0, 0, c.after, 0.01);
        // The centre of pixel (30, 20) is (10.5, 0.5) away from the circles' centre, a distance of
        // about 10.51. Between the radii 5 and 15 that is a fraction of about 0.55.
        const double u = (std::hypot(10.5, 0.5) - 5) / 10;
        EXPECT_PX(up(*radial, 30, 20), 1, 1 - u, 0, u, 0.01);
    }
}

TEST(DrawingContext, GradientFillsTheClipAndSpacesStopsEvenly)
{
    auto dc = bitmap(40, 10);
    dc->clipToRect(Rect(10, 0, 20, 10));
    // An empty list of positions spreads the three colours over 0, 0.5 and 1.
    const Gradient g{{kRed, Color{0, 1, 0, 1}, kBlue}, {}};
    // The axis matches the clip exactly and both ends extend, so the clip alone keeps pixels 5 and
    // 35 empty. Pixel 20 has its centre at 0.525, slightly past the green stop, hence the small
    // share of blue that the tolerance allows for.
    dc->drawLinearGradient(g, Point(10, 0), Point(30, 0), GradientDrawsBeyondBothEnds);
    EXPECT_PX(up(*dc, 5, 5), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 35, 5), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 20, 5), 1, 0.03, 0.95, 0.03, 0.06); // the middle stop at 0.5
}

namespace {

// Separable and non-separable blend functions of the PDF/W3C compositing model.
double blendChannel(BlendMode m, double cb, double cs)
{
    // In these formulas cb is the backdrop and cs the source, both unpremultiplied. Hard light
    // doubles the source and picks multiply or screen by it: a backdrop of 0.6 with a source of
    // 0.3 gives 0.6 × 0.6 = 0.36.
    auto screen = [](double b, double s) { return b + s - b * s; };
    auto hard = [&](double b, double s) { return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1); };
    switch (m) {
    case BlendMode::Normal: return cs;
    case BlendMode::Multiply: return cb * cs;
    case BlendMode::Screen: return screen(cb, cs);
    // Overlay is hard light with the roles exchanged, so here the backdrop decides between
    // multiply and screen.
    case BlendMode::Overlay: return hard(cs, cb);
    case BlendMode::Darken: return std::min(cb, cs);
    case BlendMode::Lighten: return std::max(cb, cs);
    // The order of the tests settles the corner cases. A black backdrop stays 0 even under a full
    // source, where the quotient would be 0 / 0, and a full source on any other backdrop gives 1
    // without dividing by zero. ColorBurn below mirrors this with white as the fixed backdrop.
    case BlendMode::ColorDodge: return cb == 0 ? 0 : cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs));
    case BlendMode::ColorBurn: return cb >= 1 ? 1 : cs <= 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs);
    case BlendMode::HardLight: return hard(cb, cs);
    case BlendMode::SoftLight: {
        if (cs <= 0.5)
            return cb - (1 - 2 * cs) * cb * (1 - cb);
        // The polynomial and the square root meet at a backdrop of 0.25, where both give 0.5, so
        // the curve has no jump.
        const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        return cb + (2 * cs - 1) * (d - cb);
    }
    case BlendMode::Difference: return std::abs(cb - cs);
    case BlendMode::Exclusion: return cb + cs - 2 * cb * cs;
    default: return cs;
    }
}

using RGB = std::array<double, 3>;
// The weights add up to 1. Adding the same amount to the three channels thus moves the luminosity
// by exactly that amount, which setLum relies on.
double lum(const RGB &c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
// Pulls a colour back into 0…1 by shrinking its distance to its own luminosity, which stays
// unchanged. For {1.2, 0.5, 0.2} the luminosity is 0.677 and the factor 0.323 / 0.523, which
// brings the largest channel to 1. The limits are taken before the loop changes anything. Channels
// from valid colours differ by at most 1, so they can't leave the range at both ends at once.
RGB clipColor(RGB c)
{
    const double l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (double &v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}
RGB setLum(RGB c, double l)
{
    const double d = l - lum(c);
    for (double &v : c)
        v += d;
    return clipColor(c);
}
double sat(const RGB &c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
RGB setSat(RGB c, double s)
{
    int imax = 0, imin = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[size_t(i)] > c[size_t(imax)])
            imax = i;
        if (c[size_t(i)] < c[size_t(imin)])
            imin = i;
    }
    // The strict comparisons leave both indices at 0 only when the three channels are equal. Such
    // a grey has no hue to stretch, and going on would divide by zero.
    if (imax == imin)
        return {0, 0, 0};
    // The indices 0, 1 and 2 add up to 3, so the remaining one follows by subtraction.
    const int imid = 3 - imax - imin;
    RGB r{0, 0, 0};
    r[size_t(imid)] = (c[size_t(imid)] - c[size_t(imin)]) * s / (c[size_t(imax)] - c[size_t(imin)]);
    r[size_t(imax)] = s;
    return r;
}

RGB blend(BlendMode m, const RGB &cb, const RGB &cs)
{
    // The four modes that mix channels take the luminosity of one colour and the hue and
    // saturation of the other; the first three keep the backdrop's luminosity and the last takes
    // the source's. The remaining modes work channel by channel.
    switch (m) {
    case BlendMode::Hue: return setLum(setSat(cs, sat(cb)), lum(cb));
    case BlendMode::Saturation: return setLum(setSat(cb, sat(cs)), lum(cb));
    case BlendMode::Color: return setLum(cs, lum(cb));
    case BlendMode::Luminosity: return setLum(cb, lum(cs));
    default: return {blendChannel(m, cb[0], cs[0]), blendChannel(m, cb[1], cs[1]), blendChannel(m, cb[2], cs[2])};
    }
}

// Expected premultiplied result of source S over destination D (both premultiplied).
Px expectedComposite(BlendMode m, const Px &s, const Px &d)
{
    // Relies on the order of the enumeration: the modes up to Luminosity use a blend function with
    // source-over coverage, and the ones after it are handled by the switch further down.
    const int mi = int(m);
    if (mi <= int(BlendMode::Luminosity)) {
        // Blend functions need plain colours, so the premultiplied ones are divided by alpha. The
        // source must not be fully transparent here; the samples use 0.7 and 1. A transparent
        // destination is allowed and counts as black, and its colour then drops out because its
        // weight is d.a.
        const RGB cs{s.r / s.a, s.g / s.a, s.b / s.a};
        const RGB cb = d.a > 0 ? RGB{d.r / d.a, d.g / d.a, d.b / d.a} : RGB{0, 0, 0};
        const RGB b = blend(m, cb, cs);
        const double ao = s.a + d.a * (1 - s.a);
        // Adds the source where there is no backdrop, the backdrop where there is no source, and
        // the blended colour where both cover. Multiply with source red 0.8 at alpha 0.7 on 0.2 at
        // alpha 0.6 gives 0.56 × 0.4 + 0.12 × 0.3 + 0.42 × 0.16 = 0.3272, with a result alpha of
        // 0.88.
        auto ch = [&](int i, double sc, double dc) { return sc * (1 - d.a) + dc * (1 - s.a) + s.a * d.a * b[size_t(i)]; };
        return {ao, ch(0, s.r, d.r), ch(1, s.g, d.g), ch(2, s.b, d.b)};
    }
    // Porter–Duff modes differ only in the two factors applied to the premultiplied source and
    // destination. Source In with alphas 0.7 and 0.6 leaves 0.7 × 0.6 = 0.42.
    auto pd = [&](double fs, double fd) {
        return Px{s.a * fs + d.a * fd, s.r * fs + d.r * fd, s.g * fs + d.g * fd, s.b * fs + d.b * fd};
    };
    switch (m) {
    case BlendMode::Clear: return {0, 0, 0, 0};
    case BlendMode::Copy: return s;
    case BlendMode::SourceIn: return pd(d.a, 0);
    case BlendMode::SourceOut: return pd(1 - d.a, 0);
    case BlendMode::SourceAtop: return pd(d.a, 1 - s.a);
    case BlendMode::DestinationOver: return pd(1 - d.a, 1);
    case BlendMode::DestinationIn: return pd(0, s.a);
    case BlendMode::DestinationOut: return pd(0, 1 - s.a);
    case BlendMode::DestinationAtop: return pd(1 - d.a, s.a);
    case BlendMode::XOR: return pd(1 - d.a, 1 - s.a);
    case BlendMode::PlusLighter:
        return {std::min(1.0, s.a + d.a), std::min(1.0, s.r + d.r), std::min(1.0, s.g + d.g), std::min(1.0, s.b + d.b)};
    // Adds up how far each colour falls short of its own alpha and takes that from the result
    // alpha. With source 0.56 at alpha 0.7 and destination 0.12 at alpha 0.6, the alpha is capped
    // at 1 and the channel is 1 − 0.14 − 0.48 = 0.38.
    case BlendMode::PlusDarker: {
        const double ao = std::min(1.0, s.a + d.a);
        auto ch = [&](double sc, double dc) { return std::max(0.0, ao - (s.a - sc) - (d.a - dc)); };
        return {ao, ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b)};
    }
    default: return s;
    }
}

} // namespace

TEST(DrawingContext, EveryBlendModeFollowsItsFormula)
{
    struct Sample {
        Color dst, src;
    };
    const Sample samples[] = {
        {{0.2, 0.6, 0.9, 1}, {0.8, 0.3, 0.5, 1}},
        {{0.7, 0.4, 0.1, 1}, {0.3, 0.6, 0.35, 1}},
        {{0.2, 0.6, 0.9, 0.6}, {0.8, 0.3, 0.5, 0.7}},
    };
    // Goes through the mode numbers themselves, so a mode added to the enumeration is tested at
    // once and needs a formula in expectedComposite, whose fallback is plain replacement by the
    // source.
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        for (const Sample &sample : samples) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " dst alpha " << sample.dst.alpha);
            auto dc = bitmap(4, 4);
            dc->setFillColor(sample.dst);
            dc->fillRect(Rect(0, 0, 4, 4));
            const Px d = up(*dc, 1, 1);
            // The source colour is painted into a bitmap of its own and read back, like the
            // destination above. Both inputs of the formula are thus rounded to 8 bits just as the
            // context stores them, and the tolerance has to absorb only the rounding of the blend
            // itself.
            auto ref = bitmap(1, 1);
            ref->setFillColor(sample.src);
            ref->fillRect(Rect(0, 0, 1, 1));
            const Px s = up(*ref, 0, 0);

            dc->setBlendMode(mode);
            dc->setFillColor(sample.src);
            // Covers the left two of four columns: pixel (1, 1) is blended and pixel (3, 1) must
            // keep its exact value.
            dc->fillRect(Rect(0, 0, 2, 4));
            const Px e = expectedComposite(BlendMode(mode), s, d);
            const double tol = 2.5 / 255;
            EXPECT_PX(up(*dc, 1, 1), e.a, e.r, e.g, e.b, tol);
            // Outside the filled shape nothing changes, Porter–Duff modes included.
            EXPECT_PX(up(*dc, 3, 1), d.a, d.r, d.g, d.b, 0);
        }
    }
}

TEST(DrawingContext, PlusDarkerOfOpaquePixels)
{
    auto dc = bitmap(2, 1);
    dc->setFillColor(Color{0.8, 0.6, 0.3, 1});
    dc->fillRect(Rect(0, 0, 2, 1));
    dc->setBlendMode(BlendMode::PlusDarker);
    dc->setFillColor(Color{0.5, 0.7, 0.9, 1});
    // For opaque colours the mode reduces to S + D − 1: 0.5 + 0.8 − 1 = 0.3, 0.7 + 0.6 − 1 = 0.3
    // and 0.9 + 0.3 − 1 = 0.2.
    dc->fillRect(Rect(0, 0, 1, 1));
    // R = max(0, 1 − ((1 − D) + (1 − S)))
    EXPECT_PX(up(*dc, 0, 0), 1, 0.3, 0.3, 0.2, 1.5 / 255);
    EXPECT_PX(up(*dc, 1, 0), 1, 0.8, 0.6, 0.3, 1.0 / 255);
}

// Modes that erase the destination where the source is empty must not reach beyond the drawn
// shape. Cairo leaves some of these operators unbounded by a mask, so an unguarded stroke could
// wipe the rest of the clip.
TEST(DrawingContext, PorterDuffModesAreBoundedByStrokesAndLayersToo)
{
    auto dc = bitmap(20, 20);
    dc->setFillColor(kBlue);
    dc->fillRect(Rect(0, 0, 20, 20));
    dc->setBlendMode(BlendMode::Copy);
    dc->setStrokeColor(Color{1, 0, 0, 0.5});
    dc->setLineWidth(4);
    BezierPath line;
    line.moveTo(Point(0, 10));
    line.lineTo(Point(20, 10));
    dc->strokePath(line);
    EXPECT_PX(up(*dc, 5, 10), 0.5, 0.5, 0, 0, 0.01); // replaced by the half-transparent red
    EXPECT_PX(up(*dc, 5, 2), 1, 0, 0, 1, 0);         // untouched away from the stroke

    // Inside a layer the layer's whole area is its shape: Source In with an empty layer
    // clears the clip.
    dc->setBlendMode(BlendMode::SourceIn);
    dc->saveGState();
    dc->clipToRect(Rect(0, 0, 5, 20));
    dc->beginTransparencyLayer();
    // The empty group has alpha 0, and Source In scales the source by the backdrop and drops the
    // backdrop itself, so the five columns of the clip end up transparent while pixel 7 stays
    // blue.
    dc->endTransparencyLayer();
    dc->restoreGState();
    EXPECT_PX(up(*dc, 2, 2), 0, 0, 0, 0, 0);
    EXPECT_PX(up(*dc, 7, 2), 1, 0, 0, 1, 0);
}

TEST(DrawingContext, AlphaScalesTheSourceBeforeTheMode)
{
    auto dc = bitmap(2, 1);
    dc->setFillColor(kBlue);
    dc->fillRect(Rect(0, 0, 2, 1));
    dc->setAlpha(0.5);
    dc->setFillColor(kRed);
    // Red at alpha 0.5 over opaque blue leaves half of each: 0.5 red and 1 × (1 − 0.5) = 0.5 blue,
    // still fully opaque.
    dc->fillRect(Rect(0, 0, 1, 1));
    EXPECT_PX(up(*dc, 0, 0), 1, 0.5, 0, 0.5, 0.01);
    dc->setBlendMode(BlendMode::Copy);
    dc->fillRect(Rect(1, 0, 1, 1));
    EXPECT_PX(up(*dc, 1, 0), 0.5, 0.5, 0, 0, 0.01); // copy of red at half alpha, not a mix
}

TEST(DrawingContext, ClipsByPathRuleRectAndMask)
{
    // Both rectangles run in the same direction, so the middle has a winding number of 2: filled
    // under the non-zero rule and a hole under the even-odd rule.
    BezierPath donut = BezierPath::rect(Rect(0, 0, 30, 30));
    donut.append(BezierPath::rect(Rect(10, 10, 10, 10)));
    for (WindingRule rule : {WindingRule::NonZero, WindingRule::EvenOdd}) {
        auto dc = bitmap(30, 30);
        dc->clipToPath(donut, rule);
        dc->fillRect(Rect(0, 0, 30, 30));
        EXPECT_EQ(up(*dc, 15, 15).a, rule == WindingRule::NonZero ? 1 : 0);
        EXPECT_EQ(up(*dc, 5, 5).a, 1);
    }

    auto dc = bitmap(20, 10);
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    // Without this the two mask pixels would be blended across the middle when stretched to 20
    // pixels, and the samples would not be exactly 0 or 1.
    dc->setShouldInterpolate(false);
    dc->clipToMask(Rect(0, 0, 20, 10), qm::imageFromQImage(mask));
    dc->clipToRect(Rect(0, 0, 20, 5));
    dc->fillRect(Rect(0, 0, 20, 10));
    EXPECT_EQ(up(*dc, 5, 2).a, 1);
    EXPECT_EQ(up(*dc, 15, 2).a, 0); // masked out by black
    EXPECT_EQ(up(*dc, 5, 7).a, 0);  // clipped by the rectangle
}

TEST(DrawingContext, ImagesAreUprightAndInterpolateOnlyWhenAsked)
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0)); // top-left
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(255, 255, 255));
    auto dc = bitmap(2, 2);
    dc->drawImage(Rect(0, 0, 2, 2), qm::imageFromQImage(img));
    EXPECT_EQ(dc->pixelAt(0, 0), 0xffff0000u);
    EXPECT_EQ(dc->pixelAt(1, 0), 0xff00ff00u);
    EXPECT_EQ(dc->pixelAt(0, 1), 0xff0000ffu);

    QImage bar(2, 1, QImage::Format_RGB32);
    bar.setPixel(0, 0, qRgb(0, 0, 0));
    bar.setPixel(1, 0, qRgb(255, 255, 255));
    for (bool smooth : {false, true}) {
        auto big = bitmap(20, 1);
        big->setShouldInterpolate(smooth);
        big->drawImage(Rect(0, 0, 20, 1), qm::imageFromQImage(bar));
        // The centre of pixel 8 maps to 0.85 in the two-pixel image. Nearest lookup stays in the
        // black pixel, while linear filtering between the centres 0.5 and 1.5 mixes in about 35 %
        // white.
        const Px p = up(*big, 8, 0);
        if (smooth)
            EXPECT_GT(p.r, 0.05);
        else
            EXPECT_EQ(p.r, 0);
        EXPECT_EQ(up(*big, 0, 0).r, 0);
        // The outermost pixels lie beyond the last pixel centres of the image. Full white here
        // shows that smoothing repeats the edge and does not fade into transparency.
        EXPECT_EQ(up(*big, 19, 0).r, 1);
    }
}

TEST(DrawingContext, TiledImagesAndPatternColoursRepeat)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgb(0, 0, 255));
    // Row 1 of a QImage is the lower one, so the red pixel comes out at the lowest y of a tile and
    // repeats where x is a multiple of 3 and y a multiple of 2.
    img.setPixel(0, 1, qRgb(255, 0, 0)); // bottom-left of each tile in y-up space
    auto dc = bitmap(9, 4);
    dc->setFillPatternImage(qm::imageFromQImage(img));
    dc->setShouldInterpolate(false);
    dc->fillRect(Rect(0, 0, 9, 4));
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(up(*dc, x, y).r, (x % 3 == 0 && y % 2 == 0) ? 1 : 0) << x << "," << y;

    auto tiled = bitmap(9, 4);
    tiled->setShouldInterpolate(false);
    tiled->clipToRect(Rect(0, 0, 6, 4));
    // The rectangle places one tile and the rest follow from it in both directions. Red falls on x
    // = 1 and again at (4, 2), one tile to the right and one up, while x = 0 belongs to the last,
    // blue column of the tile before.
    tiled->drawTiledImage(Rect(1, 0, 3, 2), qm::imageFromQImage(img));
    EXPECT_EQ(up(*tiled, 1, 0).r, 1);
    EXPECT_EQ(up(*tiled, 4, 2).r, 1);
    EXPECT_EQ(up(*tiled, 0, 0).b, 1);
    EXPECT_EQ(up(*tiled, 7, 0).a, 0); // outside the clip
}

TEST(DrawingContext, StrokesFollowLineStateAndRejectBadDashes)
{
    BezierPath line;
    line.moveTo(Point(0, 1));
    line.lineTo(Point(20, 1));
    auto dc = bitmap(20, 2);
    dc->setLineWidth(2);
    // The phase starts the line one unit into its first dash: one pixel is left of it, then two
    // off, two on and so on, giving 1 0 0 1 1 0 0 1.
    dc->setLineDash(1, {2, 2});
    dc->strokePath(line);
    const int expected[] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(up(*dc, x, 0).a, expected[x]) << x;

    // A negative length, lengths that are all zero and NaN. Cairo answers the first two with a
    // permanent error on the context, so they have to be caught before they reach it.
    for (const std::vector<double> &bad : {std::vector<double>{-1, 2}, {0, 0}, {std::nan(""), 1}}) {
        auto d2 = bitmap(20, 2);
        d2->setLineWidth(2);
        d2->setLineDash(0, bad); // ignored: solid line
        d2->strokePath(line);
        EXPECT_EQ(cairo_status(d2->cairoContext()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(up(*d2, 3, 0).a, 1);
    }

    // A path's own attributes.
    BezierPath own = line;
    own.setLineWidth(2);
    // The path takes the pattern first and the phase second, the reverse of the context's
    // setLineDash. Four on and four off make x = 2 solid and x = 6 a gap.
    own.setLineDash({4, 4}, 0);
    auto d3 = bitmap(20, 2);
    d3->strokeWithPathAttributes(own);
    EXPECT_EQ(up(*d3, 2, 0).a, 1);
    EXPECT_EQ(up(*d3, 6, 0).a, 0);
    EXPECT_EQ(d3->lineWidth(), 1); // the context's own is untouched

    // Width 0 is the thinnest visible line: one device pixel, whatever the scale.
    auto d4 = bitmap(40, 8, 2);
    // At scale 2 the line lies at pixel height 2 and a one-pixel stroke covers 1.5…2.5. Each
    // neighbouring row gets half of it, so the test adds the two alphas instead of expecting one
    // full row.
    d4->setLineWidth(0);
    d4->strokePath(line); // y = 1 pt: between pixel rows 1 and 2 (y-up)
    EXPECT_NEAR(up(*d4, 10, 1).a + up(*d4, 10, 2).a, 1, 0.01);
    EXPECT_EQ(up(*d4, 10, 4).a, 0);
}

TEST(DrawingContext, ClearRectIgnoresModeAndShadow)
{
    auto dc = bitmap(10, 10);
    dc->setFillColor(kRed);
    dc->fillRect(Rect(0, 0, 10, 10));
    dc->setBlendMode(BlendMode::Multiply);
    dc->setShadow(Size(3, 0), 0, kBlack);
    // Under Multiply a transparent source would leave the red alone, so the erased half proves the
    // mode is bypassed. A shadow of the cleared area would cover x 3…8, and pixel 7 would no
    // longer be pure red.
    dc->clearRect(Rect(0, 0, 5, 10));
    EXPECT_EQ(up(*dc, 2, 5).a, 0);
    EXPECT_PX(up(*dc, 7, 5), 1, 1, 0, 0, 0);
}

TEST(DrawingContext, CustomDrawingCastsShadowsAndTakesAlpha)
{
    // The callback draws through cairo directly, so the context can't know its extent. It has to
    // give the same result when the caller states the bounds and when they are left out.
    for (std::optional<Rect> bounds : {std::optional<Rect>(), std::optional<Rect>(Rect(0, 0, 10, 10))}) {
        auto dc = bitmap(30, 10);
        dc->setAlpha(0.5);
        dc->setShadow(Size(15, 0), 0, kBlack);
        dc->drawCustom(
            [](cairo_t *cr) {
                cairo_set_source_rgb(cr, 0, 1, 0);
                cairo_rectangle(cr, 0, 0, 10, 10);
                cairo_fill(cr);
            },
            bounds);
        // The green square is opaque in the callback and halved on the way out, and so is its
        // shadow at x 15…25. Pixel 12 lies in the gap between the two.
        EXPECT_PX(up(*dc, 5, 5), 0.5, 0, 0.5, 0, 0.01);
        EXPECT_PX(up(*dc, 20, 5), 0.5, 0, 0, 0, 0.01);
        EXPECT_EQ(up(*dc, 12, 5).a, 0);
    }
}

TEST(DrawingContext, ClipBoundingBoxIsInUserSpace)
{
    auto dc = bitmap(40, 40, 2);
    EXPECT_TRUE(dc->clipBoundingBox().isClose(Rect(0, 0, 20, 20)));
    dc->clipToRect(Rect(2, 3, 4, 5));
    // Moving the origin by (1, 1) leaves the clip where it is on the device but changes its
    // coordinates, so the corner (2, 3) reads as (1, 2).
    dc->translateCTM(1, 1);
    EXPECT_TRUE(dc->clipBoundingBox().isClose(Rect(1, 2, 4, 5)));
}

namespace {

// Exactly what a reader of a document sees on white paper, against the bitmap.
struct Diff {
    // Both start at the worst possible value, so a comparison that gives up early also fails the
    // limits its caller checks.
    double mean = 1;
    double p99 = 1;
};

// Lays both images over white, since renderers differ in whether they deliver a transparent or a
// white page, and measures each pixel by its worst channel. The mean catches broad errors such as
// a missing shape, and the 99th percentile catches local ones while leaving room for differing
// edge smoothing.
Diff compareOnWhite(const DrawingContext &bitmapContext, const QImage &rendered)
{
    Diff d;
    const QImage ref = qm::toQImage(bitmapContext.makeImage());
    if (rendered.size() != ref.size()) {
        ADD_FAILURE() << "size " << rendered.width() << "x" << rendered.height();
        return d;
    }
    const QImage other = rendered.convertToFormat(QImage::Format_ARGB32);
    std::vector<double> diffs;
    double sum = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb p = ref.pixel(x, y); // premultiplied values
            const QRgb q = other.pixel(x, y);
            const int a = qAlpha(p);
            // A premultiplied colour on white is the colour plus the uncovered rest:
            // half-transparent black with alpha 128 gives 127 / 255, about 0.5. The rendered image
            // below is not premultiplied, so it has to be weighted by its alpha first.
            const double on[3] = {(qRed(p) + 255.0 - a) / 255, (qGreen(p) + 255.0 - a) / 255, (qBlue(p) + 255.0 - a) / 255};
            const double qa = qAlpha(q) / 255.0;
            const double got[3] = {qRed(q) / 255.0 * qa + 1 - qa, qGreen(q) / 255.0 * qa + 1 - qa, qBlue(q) / 255.0 * qa + 1 - qa};
            double m = 0;
            for (int i = 0; i < 3; ++i)
                m = std::max(m, std::abs(on[i] - got[i]));
            diffs.push_back(m);
            sum += m;
        }
    std::sort(diffs.begin(), diffs.end());
    d.mean = sum / double(diffs.size());
    // For 120 × 80 pixels this is entry 9504 of 9600 in ascending order, so 95 pixels may be worse
    // than the reported value.
    d.p99 = diffs[diffs.size() * 99 / 100];
    return d;
}

// The common picture for the document comparisons, on a canvas of 120 × 80 points. It brings
// together a blurred shadow, a clipped gradient, a layer with alpha, a shadow inside a clip and a
// joined stroke. Each effect sits between a save and a restore, or it would carry over into the
// next; the stroke comes last and changes the state for good.
void drawScene(DrawingContext &dc)
{
    dc.setFillColor(Color{0.9, 0.9, 0.7, 1});
    dc.fillRect(Rect(0, 0, 120, 80));
    dc.saveGState();
    dc.setShadow(Size(4, -4), 6, Color{0, 0, 0, 0.6});
    dc.setFillColor(Color{0.2, 0.5, 0.8, 1});
    dc.fillPath(BezierPath::oval(Rect(10, 20, 40, 40)));
    dc.restoreGState();

    dc.saveGState();
    dc.clipToPath(BezierPath::roundedRect(Rect(60, 10, 50, 30), 6, 6));
    dc.drawLinearGradient(Gradient{{Color{1, 0.4, 0, 1}, Color{0.3, 0, 0.6, 1}}, {0, 1}}, Point(60, 10),
                          Point(110, 40), GradientDrawsBeyondBothEnds);
    dc.restoreGState();

    dc.saveGState();
    dc.setAlpha(0.7);
    dc.beginTransparencyLayer();
    dc.setFillColor(Color{0, 0.6, 0.2, 1});
    dc.fillRect(Rect(65, 45, 20, 25));
    dc.fillRect(Rect(75, 55, 30, 20));
    dc.endTransparencyLayer();
    dc.restoreGState();

    dc.saveGState();
    dc.clipToRect(Rect(0, 60, 60, 20));
    dc.setShadow(Size(3, 3), 2, Color{0.5, 0, 0, 0.8});
    dc.setFillColor(Color{1, 1, 1, 1});
    // The rectangle reaches past the clip and past the top of the page at y = 80, so the formats
    // must agree on how a cut-off shape casts its shadow.
    dc.fillRect(Rect(5, 65, 50, 30));
    dc.restoreGState();

    dc.setStrokeColor(Color{0.1, 0.1, 0.1, 1});
    dc.setLineWidth(3);
    dc.setLineJoin(LineJoin::Round);
    BezierPath zig;
    zig.moveTo(Point(5, 5));
    zig.lineTo(Point(30, 15));
    zig.lineTo(Point(55, 5));
    dc.strokePath(zig);
}

// Returns an empty string when the program is not on the search path; the tests use that to skip
// themselves where an optional renderer is not installed.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A program that can't be started or runs longer than a minute gives a plain false, while a crash
// or a non-zero exit code also records its error output. Callers have to assert the result, as the
// output file may not exist otherwise.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

} // namespace

TEST(DrawingContext, PDFAgreesWithTheBitmapAndCarriesMetadata)
{
    if (tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm missing";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scene.pdf");
    {
        auto doc = DrawingContext::makeDocument(DrawingContext::Target::PDF, pdf, Size(120, 80),
                                                DocumentInfo{"Scène title", "An Author", "Quillmark"});
        ASSERT_TRUE(doc);
        drawScene(*doc);
        // The file is complete only after finish, so it comes before the renderer reads it; its
        // result also tells whether the writing worked.
        ASSERT_TRUE(doc->finish());
    }
    // At 72 dots per inch one point becomes one pixel, which matches the unscaled reference
    // bitmap; any other resolution would fail the size check. The singlefile option keeps page
    // numbers out of the output name.
    ASSERT_TRUE(run(tool("pdftoppm"), {"-r", "72", "-png", "-singlefile", pdf, dir.filePath("out")}));
    auto ref = bitmap(120, 80);
    drawScene(*ref);
    const Diff d = compareOnWhite(*ref, QImage(dir.filePath("out.png")));
    EXPECT_LT(d.mean, 0.01);
    EXPECT_LT(d.p99, 0.12);

    // The metadata check is an extra that is left out where pdfinfo is missing, without skipping
    // the picture comparison above.
    if (!tool("pdfinfo").isEmpty()) {
        QProcess p;
        p.start(tool("pdfinfo"), {pdf});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Scène title"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+An Author"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quillmark"))) << info.toStdString();
    }
}

TEST(DrawingContext, SVGRendersInAnIndependentRenderer)
{
    if (tool("rsvg-convert").isEmpty())
        GTEST_SKIP() << "rsvg-convert missing";
    QTemporaryDir dir;
    QByteArray svg;
    {
        // Writes to memory instead of a path, so this test covers the byte array target as well as
        // the format.
        auto doc = DrawingContext::makeDocument(DrawingContext::Target::SVG, &svg, Size(120, 80));
        ASSERT_TRUE(doc);
        drawScene(*doc);
        ASSERT_TRUE(doc->finish());
    }
    QFile f(dir.filePath("scene.svg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg);
    // Closing flushes the buffered bytes; the converter would otherwise risk reading a shortened
    // file.
    f.close();
    ASSERT_TRUE(run(tool("rsvg-convert"), {"-o", dir.filePath("out.png"), f.fileName()}));
    auto ref = bitmap(120, 80);
    drawScene(*ref);
    const Diff d = compareOnWhite(*ref, QImage(dir.filePath("out.png")));
    EXPECT_LT(d.mean, 0.01);
    EXPECT_LT(d.p99, 0.12);
}

TEST(DrawingContext, EPSRendersInGhostscript)
{
    if (tool("gs").isEmpty())
        GTEST_SKIP() << "gs missing";
    QTemporaryDir dir;
    const QString eps = dir.filePath("scene.eps");
    {
        // Titles become DSC comments: single ASCII lines of limited length.
        auto doc = DrawingContext::makeDocument(DrawingContext::Target::EPS, eps, Size(120, 80),
                                                DocumentInfo{"Zoë\nline " + QString(400, 'x'), {}, "Quillmark"});
        ASSERT_TRUE(doc);
        drawScene(*doc);
        ASSERT_TRUE(doc->finish());
    }
    // EPSCrop makes the page as large as the bounding box, so the size matches the bitmap at 72
    // dpi. The alpha bits switch on edge smoothing, without which edges would differ far more from
    // the antialiased reference.
    ASSERT_TRUE(run(tool("gs"), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=png16m", "-dEPSCrop",
                                 "-r72", "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4",
                                 "-sOutputFile=" + dir.filePath("out.png"), eps}));
    QFile file(eps);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Neither the ë nor the line break may reach the header: a raw line break would end the
    // comment and let the rest of the title run as PostScript.
    EXPECT_TRUE(text.contains("%%Title: Zo??line xxx"));
    EXPECT_TRUE(text.contains("%%Creator: Quillmark"));
    auto ref = bitmap(120, 80);
    drawScene(*ref);
    const Diff d = compareOnWhite(*ref, QImage(dir.filePath("out.png")));
    // The limits are looser than for PDF and SVG.
    EXPECT_LT(d.mean, 0.015);
    EXPECT_LT(d.p99, 0.2);
}

// Creating a document at a path that can't be written still succeeds, and the failure comes out
// when finish is called, so callers must check that result. An empty page size, by contrast, is
// refused at once with a null pointer.
TEST(DrawingContext, DocumentWriteFailureIsReported)
{
    auto doc = DrawingContext::makeDocument(DrawingContext::Target::PDF, QStringLiteral("/nonexistent-dir/x.pdf"),
                                            Size(10, 10));
    ASSERT_TRUE(doc);
    doc->fillRect(Rect(0, 0, 5, 5));
    EXPECT_FALSE(doc->finish());
    EXPECT_FALSE(DrawingContext::makeDocument(DrawingContext::Target::PDF, QStringLiteral("x.pdf"), Size(0, 10)));
}

// Inside a layer that starts away from the surface's corner, modes that read the destination
// and clip masks line up with what lies below.
TEST(DrawingContext, DestinationReadsLineUpInsideOffsetLayers)
{
    auto dc = bitmap(40, 40);
    // The clip makes the layer's area start at (10, 10), so positions in the layer and on the
    // bitmap may differ by that much. Code that copies the destination or places a mask must allow
    // for the shift, or the checks at the end would find the colours 10 pixels off.
    dc->clipToRect(Rect(10, 10, 20, 20));
    dc->beginTransparencyLayer();
    dc->setFillColor(kBlue);
    dc->fillRect(Rect(10, 10, 20, 20));
    BezierPath line;
    line.moveTo(Point(10, 20));
    line.lineTo(Point(30, 20));
    dc->setBlendMode(BlendMode::Copy);
    dc->setLineWidth(2);
    dc->setStrokeColor(kRed);
    // The stroke is 2 wide around y = 20 and covers rows 19 and 20, so row 22 must still be blue.
    dc->strokePath(line);
    dc->setBlendMode(BlendMode::PlusDarker);
    dc->setFillColor(Color{0.5, 0.5, 0.5, 1});
    dc->fillRect(Rect(25, 25, 5, 5)); // blue + grey: max(0, S + D − 1)
    dc->setBlendMode(BlendMode::Normal);
    QImage mask(1, 2, QImage::Format_Grayscale8);
    mask.setPixel(0, 0, qRgb(255, 255, 255)); // top half shows
    mask.setPixel(0, 1, qRgb(0, 0, 0));
    // The save confines the mask clip and the switched-off interpolation to this one fill.
    dc->saveGState();
    dc->setShouldInterpolate(false);
    dc->clipToMask(Rect(10, 10, 5, 20), qm::imageFromQImage(mask));
    dc->setFillColor(Color{0, 1, 0, 1});
    dc->fillRect(Rect(10, 10, 5, 20));
    dc->restoreGState();
    dc->endTransparencyLayer();

    EXPECT_PX(up(*dc, 20, 20), 1, 1, 0, 0, 0);      // the copied stroke
    EXPECT_PX(up(*dc, 20, 22), 1, 0, 0, 1, 0);      // blue just above it
    EXPECT_PX(up(*dc, 27, 27), 1, 0, 0, 0.5, 0.01); // plus-darker in place
    EXPECT_PX(up(*dc, 24, 27), 1, 0, 0, 1, 0);
    EXPECT_PX(up(*dc, 12, 25), 1, 0, 1, 0, 0);      // mask's white half
    EXPECT_PX(up(*dc, 12, 15), 1, 0, 0, 1, 0);      // mask's black half keeps blue
    EXPECT_PX(up(*dc, 5, 5), 0, 0, 0, 0, 0);
}

// Numbers from documents can be anything; none may break the context or take long.
TEST(DrawingContext, HostileNumbersNeverBreakTheContext)
{
    const double big = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto dc = bitmap(32, 32);
    // The path mixes coordinates that are huge but finite with NaN and infinity, and then returns
    // to a normal point, so both kinds go through the fill, the stroke and the shadow.
    BezierPath p;
    p.moveTo(Point(-big, 0));
    p.lineTo(Point(big, big));
    p.curveTo(Point(nan, 1), Point(inf, 2), Point(3, -inf));
    p.lineTo(Point(16, 16));
    p.closePath();
    dc->setShadow(Size(big, -big), big, kBlack);
    dc->fillPath(p);
    dc->strokePath(p);
    dc->setShadow(Size(nan, inf), nan, kBlack);
    dc->fillRect(Rect(0, 0, big, big));
    dc->setShadow(Size(2, 2), 1e6, kBlack);
    dc->fillRect(Rect(-big, -big, 2 * big, 2 * big));
    dc->fillRect(Rect(nan, 0, 1, 1));
    // A blur of 2000 is large for a 32-pixel bitmap but not absurd, in contrast to the values
    // before it, so it tests a costly size rather than an impossible one.
    dc->setShadow(Size(2, 2), 2000, kBlack);
    dc->fillRect(Rect(0, 0, 4, 4));
    dc->setMiterLimit(nan);
    dc->setLineWidth(inf);
    dc->strokeRect(Rect(1, 1, 10, 10));
    // Option 3 extends both ends, combined with stop positions that can't be sorted or compared in
    // the usual way because one is NaN.
    dc->drawLinearGradient(Gradient{{kRed, kBlue}, {nan, inf}}, Point(0, 0), Point(big, -big), 3);
    dc->drawRadialGradient(Gradient{{kRed}, {}}, Point(0, 0), big, Point(1, 1), nan, 1);
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(qRgb(1, 2, 3));
    dc->drawImage(Rect(0, 0, big, 1e-300), qm::imageFromQImage(img));
    dc->drawTiledImage(Rect(0, 0, 1e-300, 1e-300), qm::imageFromQImage(img));
    dc->beginTransparencyLayer(Rect(-big, -big, big, inf));
    dc->beginTransparencyLayer(Rect(-big, -big, 2 * big, 2 * big));
    dc->clipToMask(Rect(0, 0, big, big), qm::imageFromQImage(img));
    dc->fillRect(Rect(0, 0, 4, 4));
    // Closes the inner of the two layers, which also drops the mask clip made in it. The outer one
    // is left open, so the fills that follow are still drawn with a layer pending.
    dc->endTransparencyLayer();
    dc->setFillColor(Color{nan, inf, -1, nan});
    dc->fillRect(Rect(0, 0, 4, 4));
    dc->setPatternPhase(Size(nan, big));
    dc->setFillPatternImage(qm::imageFromQImage(img));
    dc->fillRect(Rect(0, 0, 4, 4));
    // Cairo keeps the first error of a context, so a status read after the whole series still
    // shows a failure from an earlier call on it.
    EXPECT_EQ(cairo_status(dc->cairoContext()), CAIRO_STATUS_SUCCESS);

    dc->setBlendMode(BlendMode::Normal);
    dc->clearShadow();
    dc->setFillColor(kRed);
    // A second context drawn afterwards checks that the extreme values left nothing behind that
    // affects other bitmaps.
    auto fresh = bitmap(4, 4);
    fresh->setFillColor(kRed);
    fresh->fillRect(Rect(0, 0, 4, 4));
    EXPECT_PX(up(*fresh, 1, 1), 1, 1, 0, 0, 0);
}
