// Canvases drawn through their snapshots: bitmaps of any part at any scale, backgrounds, the
// rendering view, and the wave-1 hooks the renderers fill.
#include "RenderTestSupport.h"

#include "canvas/render/QMRenderingView.h"
#include "document/QMSimulatedControl.h"
#include "foundation/ImageAdditions.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

class CanvasRendererTest : public RenderTest {};

TEST_F(CanvasRendererTest, BitmapSizesAndTheRectanglesCorner)
{
    struct Case {
        Rect rect;
        double scale;
        int width, height;
    };
    for (const Case &c : {Case{Rect(10.25, 0, 100, 50), 2, 200, 100}, Case{Rect(0.0004, 0, 100, 50), 2, 200, 100},
                          Case{Rect(0, 0, 100.2, 50), 1, 101, 50}, Case{Rect(0, 0, 51.2, 10), 10, 512, 100}}) {
        const auto bitmap = canvasRenderer()->bitmapForRect(c.rect, c.scale, 3);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->pixelWidth(), c.width) << c.rect.minX();
        EXPECT_EQ(bitmap->pixelHeight(), c.height) << c.rect.minX();
    }
    // The left edge of the bitmap shows canvas x = 10.25.
    addRect(Rect(0, 0, 10.25, 50), color(0, 0, 1));
    addRect(Rect(10.25, 0, 50, 50), color(1, 0, 0));
    const QImage shifted = render(2, 2, Rect(10.25, 0, 100, 50));
    EXPECT_EQ(pixelOf(shifted, 0, 50), kRed);
    EXPECT_EQ(pixelOf(shifted, 99, 50), kRed);
    EXPECT_EQ(pixelOf(shifted, 100, 50), kTransparent);
    // Within a thousandth of the origin nothing is shifted.
    EXPECT_EQ(render(2, 2, Rect(0.0004, 0, 100, 50)), render(2, 2, Rect(0, 0, 100, 50)));
}

TEST_F(CanvasRendererTest, ModeBitsChooseBackgroundAndContent)
{
    canvas->setBackgroundColor(qm::Color::rgb(0, 1, 0));
    addRect(Rect(40, 40, 20, 20), color(1, 0, 0));
    struct Case {
        std::uint32_t mode;
        Rgba background, content;
    };
    for (const Case &c : {Case{1, kGreen, kGreen}, Case{2, kTransparent, kRed}, Case{3, kGreen, kRed}}) {
        const QImage image = render(1, c.mode);
        EXPECT_EQ(at(image, 10, 10), c.background) << c.mode;
        EXPECT_EQ(at(image, 50, 50), c.content) << c.mode;
    }
}

TEST_F(CanvasRendererTest, OutlineModeDrawsTheBackgroundImageAtFortyPercent)
{
    QImage red(20, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(0xffff0000);
    canvas->setBackgroundImage(qm::imageFromQImage(red));
    canvas->setUseBackgroundImage(true);
    canvas->setBackgroundOffsetX(10);
    canvas->setBackgroundOffsetY(10);
    commit();
    const QImage plain = render(1, 1);
    EXPECT_EQ(at(plain, 15, 15), kRed);
    EXPECT_EQ(at(plain, 5, 5), kWhite);
    document->setDrawOutlinesOnly(true);
    const Rgba faint = at(render(1, 1), 15, 15);
    EXPECT_TRUE(faint.isClose(Rgba{255, 153, 153, 255}, 1)) << faint;
}

TEST_F(CanvasRendererTest, UnlimitedDensityShowsTheBackgroundOverBlack)
{
    canvas->setBackgroundColor(qm::Color::white(1, 0.5));
    document->setDisplayMode(2);
    const Rgba grey = at(render(1, 1), 50, 50);
    EXPECT_TRUE(grey.isClose(Rgba{128, 128, 128, 255}, 1)) << grey;
    document->setDisplayMode(0);
    EXPECT_TRUE(at(render(1, 1), 50, 50).isClose(Rgba{255, 255, 255, 128}, 1));
}

TEST_F(CanvasRendererTest, TooLargeABitmapIsNullAndLogged)
{
    setCanvasSize(20000, 20000);
    EXPECT_FALSE(canvasRenderer()->bitmapForRect(Rect(0, 0, 20000, 20000), 3, 3));
    EXPECT_TRUE(canvasRenderer()->imageForRect(Rect(0, 0, 20000, 20000), 3, 3).isNull());
    EXPECT_TRUE(qm::Logger::messages().join('\n').contains(QStringLiteral("60000 × 60000")));
    // Rectangles that are not finite get no bitmap either.
    EXPECT_FALSE(canvasRenderer()->bitmapForRect(Rect(0, 0, qInf(), 10), 1, 3));
    EXPECT_FALSE(canvasRenderer()->bitmapForRect(Rect(0, 0, 10, 10), std::nan(""), 3));
    // The canvas itself still draws in parts.
    EXPECT_TRUE(canvasRenderer()->bitmapForRect(Rect(0, 0, 512, 512), 3, 3));
}

// The scale a canvas of any size fits one bitmap at: the asked one when it fits, else the
// largest that keeps both sides and the pixel count inside the limits.
TEST(CanvasRendererScale, FitsTheBitmapLimits)
{
    struct Case {
        qm::Size size;
        double scale;
        double fitting; // 0: none; otherwise the expected scale within 0.1 %
    } cases[] = {
        {{100, 50}, 2, 2},
        // Exactly at the limits: drawn at full size.
        {{10000, 10000}, 1, 1},
        {{32767, 100}, 1, 1},
        {{16383.5, 100}, 2, 2},
        {{12000, 12000}, 1, std::sqrt(double(qm::Image::kMaxPixelCount)) / 12000},
        {{12000, 12000}, 2, std::sqrt(double(qm::Image::kMaxPixelCount)) / 12000},
        {{40000, 100}, 1, 32766.0 / 40000},
        {{0, 100}, 1, 1},
        {{qInf(), 100}, 1, 0},
        {{100, 100}, std::nan(""), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.width);
        const double scale = QMCanvasRenderer::scaleFittingBitmapLimits(c.size, c.scale);
        EXPECT_NEAR(scale, c.fitting, c.fitting * 1e-3);
        if (c.fitting == c.scale)
            EXPECT_EQ(scale, c.scale);
        if (scale > 0 && c.size.width > 0) {
            const double w = std::ceil(c.size.width * scale), h = std::ceil(c.size.height * scale);
            EXPECT_LE(w, QMCanvasRenderer::kMaxBitmapSide);
            EXPECT_LE(h, QMCanvasRenderer::kMaxBitmapSide);
            EXPECT_LE(w * h, double(qm::Image::kMaxPixelCount));
        }
    }
}

TEST_F(CanvasRendererTest, ImageIsTheBitmapAtTheScreensScale)
{
    addRect(Rect(0, 0, 100, 100), color(1, 0, 0));
    const qm::Image image = canvasRenderer()->imageForRect(Rect(0, 0, 40, 30), 2, 3);
    const double backing = qm::mainScreenBackingScaleFactor();
    EXPECT_EQ(image.pixelsWide(), 80);
    EXPECT_EQ(image.scale(), backing);
    EXPECT_EQ(image.size(), qm::Size(80 / backing, 60 / backing));
}

TEST_F(CanvasRendererTest, RenderingViewAlwaysDrawsTheWholeCanvas)
{
    setCanvasSize(320, 480);
    addRect(Rect(0, 0, 10, 10), color(1, 0, 0));
    addRect(Rect(310, 470, 10, 10), color(0, 0, 1));
    const auto view = QMRenderingView::viewWithCanvas(*canvas, 2);
    EXPECT_EQ(view->frame(), Rect(0, 0, 640, 960));
    auto context = qm::DrawingContext::makeBitmap(640, 960, 1);
    view->drawRect(*context, Rect(0, 0, 1, 1));
    const QImage image = qm::toQImage(context->makeImage());
    EXPECT_EQ(at(image, 5, 5, 2), kRed);
    EXPECT_EQ(at(image, 315, 475, 2), kBlue);
    EXPECT_EQ(at(image, 100, 100, 2), kWhite); // the canvas exports its background

    canvas->setIsBackgroundExported(false);
    commit();
    auto bare = qm::DrawingContext::makeBitmap(640, 960, 1);
    view->drawRect(*bare, Rect(0, 0, 1, 1));
    EXPECT_EQ(at(qm::toQImage(bare->makeImage()), 100, 100, 2), kTransparent);

    // A view made with a block draws only through it.
    int calls = 0;
    QMRenderingView plain(qm::Size(10, 10), [&calls](qm::DrawingContext &, const Rect &dirty) {
        calls += dirty == Rect(1, 2, 3, 4);
    });
    plain.drawRect(*bare, Rect(1, 2, 3, 4));
    EXPECT_EQ(calls, 1);
    QMRenderingView empty(Rect(5, 5, 10, 10));
    empty.drawRect(*bare, Rect(1, 2, 3, 4));
    EXPECT_EQ(empty.bounds(), Rect(0, 0, 10, 10));
}

TEST_F(CanvasRendererTest, OutermostBatchRebuildsTheRenderers)
{
    const auto documentRenderer = document->renderer();
    const auto before = canvas->renderer();
    ASSERT_TRUE(documentRenderer && before);
    document->beginChanges();
    addRect(Rect(0, 0, 10, 10), color(1, 0, 0));
    EXPECT_EQ(canvas->renderer(), before); // inside a batch the snapshot stays
    document->endChanges();
    EXPECT_NE(canvas->renderer(), before);
    EXPECT_NE(document->renderer(), documentRenderer);
    EXPECT_EQ(at(render(1, 2), 5, 5), kRed);
    // The old snapshot still draws the canvas as it was.
    const auto old = std::dynamic_pointer_cast<QMCanvasRenderer>(before)->bitmapForRect(Rect(0, 0, 100, 100), 1, 2);
    EXPECT_EQ(at(qm::toQImage(old->makeImage()), 5, 5), kTransparent);
    // Not asked for after a batch, the snapshot a later batch sees is still the state before it.
    commit();
    document->beginChanges();
    addRect(Rect(20, 0, 10, 10), color(0, 0, 1));
    EXPECT_EQ(at(render(1, 2), 25, 5), kTransparent);
    document->endChanges();
    EXPECT_EQ(at(render(1, 2), 25, 5), kBlue);
}

TEST_F(CanvasRendererTest, ThumbnailsAndSimulatedControlsShowContent)
{
    setCanvasSize(80, 50);
    addRect(Rect(0, 0, 40, 50), color(1, 0, 0));
    // 80 × 50 fits 40 × 25 at a half.
    const QImage thumbnail = qm::toQImage(canvas->thumbnail());
    EXPECT_EQ(pixelOf(thumbnail, 10, 12), kRed);
    EXPECT_EQ(pixelOf(thumbnail, 30, 12), kTransparent);

    auto buttonDesk = document->addNewDeskForControl(1);
    const auto control = QMSimulatedControl::simulatedControlWithDesk(buttonDesk);
    ASSERT_TRUE(control);
    // Controls show their state canvas where the host has drawn already.
    auto context = qm::DrawingContext::makeBitmapForSize(control->size(), 1);
    context->setFillColor(qm::Color::white(1));
    context->fillRect(Rect(qm::Point(), control->size()));
    control->draw(*context);
    const QImage drawn = qm::toQImage(context->makeImage());
    int shown = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            shown += pixelOf(drawn, x, y) != kWhite;
    EXPECT_GT(shown, 100);
}

} // namespace
