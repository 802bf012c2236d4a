// One snapshot drawn as tiles on worker threads equals the canvas drawn in one piece: shadows
// that cross the seams, layers, text, background patterns and symbols included.
#include <thread>

#include "SymbolTestSupport.h"

#include "canvas/render/QMCanvasRenderer.h"
#include "graphics/QMOval.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;
using qm::Size;

namespace {

class CanvasRendererTilesTest : public SymbolRenderTest {
protected:
    static constexpr double kSide = 200;
    static constexpr double kScale = 2;

    // Every tile of the canvas drawn on a thread of its own, compared with the one piece.
    void expectTilesEqualOnePiece(int perSide, int tolerance)
    {
        const auto renderer = canvasRenderer();
        const auto whole = renderer->bitmapForRect(Rect(0, 0, kSide, kSide), kScale, 3);
        ASSERT_TRUE(whole);
        const QImage piece = qm::toQImage(whole->makeImage());
        const double side = kSide / perSide;
        std::vector<QImage> tiles(size_t(perSide * perSide));
        std::vector<std::thread> workers;
        for (int i = 0; i < perSide * perSide; ++i)
            workers.emplace_back([&, i] {
                const Rect tile((i % perSide) * side, (i / perSide) * side, side, side);
                if (const auto bitmap = renderer->bitmapForRect(tile, kScale, 3))
                    tiles[size_t(i)] = qm::toQImage(bitmap->makeImage());
            });
        for (std::thread &worker : workers)
            worker.join();
        const int pixels = int(side * kScale);
        for (int i = 0; i < perSide * perSide; ++i) {
            // Tiles count up from the bottom of the canvas; images from the top.
            const QImage expected =
                piece.copy((i % perSide) * pixels, piece.height() - (i / perSide + 1) * pixels, pixels, pixels);
            int x = 0, y = 0;

            EXPECT_LE(maxPremultipliedDifference(tiles[size_t(i)], expected, &x, &y), tolerance)
                << "tile " << i << " at pixel " << x << ", " << y;
        }
    }
};

TEST_F(CanvasRendererTilesTest, SixteenTilesOnWorkerThreadsEqualOnePiece)
{
    setCanvasSize(kSide, kSide);
    canvas->setBackgroundColor(qm::Color::rgb(0.95, 0.95, 0.9));
    auto drop = shadow(color(0, 0, 0), 8, -6, 6, 0.7);

    // A shadowed gradient, turned, in a scaled group: its shadow crosses the seams at 50, 100.
    auto turned = addGroup();
    auto gradientBox = addRect(Rect(30, 60, 40, 30), gradient(color(1, 0, 0), color(0, 0, 1)), turned.get());
    gradientBox->setFillGradientType(0);
    gradientBox->setFillGradientAngle(20);
    gradientBox->setRotation(30);
    gradientBox->setFillOuterShadow(drop);
    gradientBox->setFillInnerShadow(shadow(color(1, 1, 1), -3, 3, 2));
    turned->setScaleX(1.5);
    turned->setScaleY(1.5);

    // A shadowed, half-transparent group of a stroked oval and a square.
    auto faded = addGroup();
    auto oval = addOval(Rect(110, 110, 60, 40), color(0, 0.6, 0), faded.get());
    oval->setStrokeColor(color(0, 0, 0));
    oval->setStrokeWidth(5);
    oval->setStrokeShadow(shadow(color(1, 0, 0), -4, 4, 3));
    addRect(Rect(140, 90, 40, 40), color(1, 0.8, 0), faded.get());
    faded->setAlpha(0.8);
    faded->setShadow(shadow(color(0, 0, 0.5), 12, -12, 10, 0.8));

    // An image fixed to the background, across four tiles.
    QImage checker(6, 6, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            checker.setPixel(x, y, (x < 3) != (y < 3) ? 0xff3060c0 : 0xffe0e0e0);
    auto patterned = addRect(Rect(20, 120, 70, 60), image({{checker, 1}}));
    patterned->setFillPatternType(2);

    // Text with a shadow across a seam.
    auto text = addRect(Rect(95, 20, 90, 60), color(1, 1, 1, 0.5));
    text->setText(QStringLiteral("Tiles join up, shadows too"));
    text->setFontSize(15);
    text->setTextOuterShadow(shadow(color(0.3, 0, 0.3), 2, -2, 2));

    // A symbol across the middle, with its nested symbol.
    auto inner = addProvider(QStringLiteral("Inner"), Size(10, 10));
    compiler.setProgram(*inner, {{Rect(0, 0, 10, 10), qm::Color::rgb(0, 0.5, 0.5)}});
    auto badge = addProvider(QStringLiteral("Badge"), Size(20, 20));
    compiler.setProgram(*badge, {{Rect(0, 0, 20, 20), qm::Color::rgb(0.5, 0, 0.5, 0.7)}},
                        {{keyOf(*inner), Rect(5, 5, 10, 10), Size(10, 10)}});
    addSymbol(*badge, *inner, Rect(5, 5, 10, 10));
    addSymbol(*canvas, *badge, Rect(85, 85, 30, 30));
    commit();

    // Gradients may differ by a few levels: they are stepped along each row from its first pixel.
    expectTilesEqualOnePiece(4, 6);
    EXPECT_GE(compiler.runs().size(), 2u);
}

} // namespace
