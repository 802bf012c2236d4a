// Symbol instances and the document renderer: placement of the provider's compiled drawing,
// nesting, cycles, and the library as compiled drawing asks for it.
#include <functional>

#include "SymbolTestSupport.h"

#include "canvas/render/QMSymbolRenderer.h"
#include "document/QMSymbolDrawingGuard.h"
#include "graphics/QMFrame.h"
#include "library/QMColor.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;
using qm::Size;

namespace {

class SymbolRendererTest : public SymbolRenderTest {};

// The instance is twice as wide as the provider and equally high. The red half, x 0…25, therefore
// covers x 0…50 of the canvas: 45 is red and 55 is not. The point at y 15 lies below the instance,
// which starts at y 20.
TEST_F(SymbolRendererTest, ProviderIsScaledIntoTheInstanceUnlessItHasASymbolFrame)
{
    auto provider = addProvider(QStringLiteral("Badge"), Size(50, 50));
    // The provider's left half is red.
    compiler.setProgram(*provider, {{Rect(0, 0, 25, 50), qm::Color::rgb(1, 0, 0)}});
    auto symbol = addSymbol(*canvas, *provider, Rect(0, 20, 100, 50));
    const auto snapshot = std::dynamic_pointer_cast<QMSymbolRenderer>(symbol->renderer());
    // The cast gives null for any other kind of renderer, so this check must come before the
    // snapshot is read.
    ASSERT_TRUE(snapshot && snapshot->hasSymbolProvider());
    EXPECT_EQ(snapshot->symbolProviderSize(), Size(50, 50));
    QImage image = render(1, 2);
    EXPECT_EQ(at(image, 45, 45), kRed); // scaled by (2, 1)
    EXPECT_EQ(at(image, 55, 45), kTransparent);
    EXPECT_EQ(at(image, 45, 15), kTransparent);

    // With a symbol frame the content resizes itself: nothing is scaled.
    auto frame = QMFrame::frameWithCanvas(provider.get());
    frame->setFrame(Rect(0, 0, 50, 50));
    provider->rootGroup()->addGraphic(frame);
    commit();
    ASSERT_TRUE(provider->hasSymbolFrame());
    // The symbol's renderer was already read above, before the frame existed. It is dropped so
    // that the next batch builds one that knows of the frame.
    symbol->invalidateRendererCache();
    commit();
    image = render(1, 2);
    // Unscaled, the red ends at x 25, so 30 is empty. With the scale of 2 from before, 30 would
    // still be red; this point tells the two cases apart.
    EXPECT_EQ(at(image, 20, 45), kRed);
    EXPECT_EQ(at(image, 30, 45), kTransparent);
}

// The instance covers y 20…70. The square at the provider's origin hangs down from the top edge
// and covers x 20…30 and y 60…70, so (25, 65) is blue. Unflipped it would cover y 20…30, where
// (25, 25) must now be empty.
TEST_F(SymbolRendererTest, FlippedProviderHangsFromTheTopOfTheInstance)
{
    auto provider = addProvider(QStringLiteral("Flipped"), Size(50, 50));
    provider->setIsFlipped(true);
    // A 10-point square at the provider's origin.
    compiler.setProgram(*provider, {{Rect(0, 0, 10, 10), qm::Color::rgb(0, 0, 1)}});
    commit();
    addSymbol(*canvas, *provider, Rect(20, 20, 50, 50));
    const QImage image = render(1, 2);
    EXPECT_EQ(at(image, 25, 65), kBlue); // the origin lands at (x, y + height)
    EXPECT_EQ(at(image, 25, 25), kTransparent);
    ASSERT_FALSE(compiler.runs().empty());
    EXPECT_TRUE(compiler.runs().back().flipped);
}

// The symbol is drawn once with its provider, so that the faint colour afterwards can only come
// from deleting the canvas. The instance itself stays on the canvas and keeps its frame.
TEST_F(SymbolRendererTest, SymbolWithoutProviderShowsAFaintOrange)
{
    auto provider = addProvider(QStringLiteral("Gone"), Size(50, 50));
    compiler.setProgram(*provider, {{Rect(0, 0, 50, 50), qm::Color::rgb(1, 0, 0)}});
    auto symbol = addSymbol(*canvas, *provider, Rect(10, 10, 40, 40));
    EXPECT_EQ(at(render(1, 2), 30, 30), kRed);
    desk->deleteCanvases(QMDesk::CanvasSet{provider});
    commit();
    ASSERT_FALSE(symbol->symbolProvider());
    const Rgba faint = at(render(1, 2), 30, 30);
    // Orange at 10 % (the colour of so faint a pixel is coarse).
    EXPECT_NEAR(faint.a, 26, 1);
    // 10 % of 255 is about 26. At that alpha one step of a premultiplied channel is 255 / 26,
    // nearly 10 steps of the straight colour, hence the tolerance of 10.
    EXPECT_TRUE(faint.isClose(Rgba{255, 128, 0, 26}, 10)) << faint;
    EXPECT_EQ(at(render(1, 2), 60, 60), kTransparent);
}

// Three levels deep: the canvas shows A, A shows B and B shows C. B starts at 20 in A and C at 10
// in B, so C covers 30…40 of A. The instance is 80 points for A's 40, which makes it 60…80 on the
// canvas: (70, 70) is green and (50, 50) is empty.
TEST_F(SymbolRendererTest, NestedSymbolsRunWithTheirOwnCopiesOfTheParameters)
{
    auto c = addProvider(QStringLiteral("C"), Size(10, 10));
    compiler.setProgram(*c, {{Rect(0, 0, 10, 10), qm::Color::rgb(0, 1, 0)}});
    auto b = addProvider(QStringLiteral("B"), Size(20, 20));
    compiler.setProgram(*b, {}, {{keyOf(*c), Rect(10, 10, 10, 10), Size(10, 10)}});
    auto a = addProvider(QStringLiteral("A"), Size(40, 40));
    compiler.setProgram(*a, {}, {{keyOf(*b), Rect(20, 20, 20, 20), Size(20, 20)}});
    // The symbols that make the providers used (their own drawing is the programs').
    addSymbol(*b, *c, Rect(10, 10, 10, 10));
    // The programs refer to each other by key only. These symbols are what brings B and C into the
    // document renderer's compiled drawings, where a key is looked up.
    addSymbol(*a, *b, Rect(20, 20, 20, 20));
    addSymbol(*canvas, *a, Rect(0, 0, 80, 80));

    const QImage image = render(1, 2);
    // C lies at (30…40) of A, which the instance doubles.
    EXPECT_EQ(at(image, 70, 70), kGreen);
    EXPECT_EQ(at(image, 50, 50), kTransparent);
    const auto runs = compiler.runs();
    ASSERT_EQ(runs.size(), 3u);
    // Runs are listed in the order they begin, from the outermost provider to the innermost.
    EXPECT_EQ(runs[0].program, compiler.programs[a->key()].get());
    EXPECT_EQ(runs[2].program, compiler.programs[c->key()].get());
    // Each level must differ from the one around it, so that a nested drawing cannot change the
    // values its parent still uses.
    EXPECT_NE(runs[0].parameters, runs[1].parameters);
    EXPECT_NE(runs[1].parameters, runs[2].parameters);
}

// Each program draws its own half first and then the other canvas. Red from A and blue from B both
// show, which proves that the circle is cut only at its second A and not earlier.
TEST_F(SymbolRendererTest, CyclicDocumentDrawsWithoutOverflow)
{
    // A shows B and B shows A, as opened files or moved graphics can leave them.
    auto a = addProvider(QStringLiteral("A"), Size(40, 40));
    auto b = addProvider(QStringLiteral("B"), Size(40, 40));
    compiler.setProgram(*a, {{Rect(0, 0, 20, 40), qm::Color::rgb(1, 0, 0)}}, {{keyOf(*b), Rect(0, 0, 40, 40), Size(40, 40)}});
    compiler.setProgram(*b, {{Rect(20, 0, 20, 40), qm::Color::rgb(0, 0, 1)}}, {{keyOf(*a), Rect(0, 0, 40, 40), Size(40, 40)}});
    addSymbol(*a, *b, Rect(0, 0, 40, 40));
    addSymbol(*b, *a, Rect(0, 0, 40, 40));
    addSymbol(*canvas, *a, Rect(0, 0, 40, 40));
    // Building the circle runs several batches. The log is emptied after them, so that only
    // messages of the drawing itself are counted.
    qm::Logger::clear();
    const QImage image = render(1, 2);
    EXPECT_EQ(at(image, 10, 20), kRed);
    EXPECT_EQ(at(image, 30, 20), kBlue);
    // A, then B; the A inside B is not drawn, and said once.
    EXPECT_EQ(compiler.runs().size(), 2u);
    EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("shows itself")).size(), 1);
    // Every level that was entered has been left again. A level left behind would make the next
    // drawing refuse canvases it should show.
    EXPECT_EQ(QMSymbolDrawingGuard::depth(), 0);
    // Every drawing starts afresh.
    render(1, 2);
    // The totals add up over both drawings: 2 + 2 runs and 1 + 1 messages. An unchanged count
    // would mean that the second drawing was still blocked by the first.
    EXPECT_EQ(compiler.runs().size(), 4u);
    EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("shows itself")).size(), 2);
}

// Drives the document renderer directly instead of building that many nested canvases. Guards held
// by the test stand for the outer levels.
TEST_F(SymbolRendererTest, NestingBeyondTheCapIsNotDrawn)
{
    auto deep = addProvider(QStringLiteral("Deep"), Size(10, 10));
    compiler.setProgram(*deep, {{Rect(0, 0, 10, 10), qm::Color::rgb(0, 1, 0)}});
    const auto renderer = std::dynamic_pointer_cast<const QMDocumentRenderer>(document->renderer());
    std::vector<std::unique_ptr<QMSymbolDrawingGuard>> outer;
    // Each level has a name of its own, so that the drawing is refused for its depth and not
    // because a name occurs twice.
    for (int i = 0; i < QMSymbolDrawingGuard::kMaximumDepth; ++i)
        outer.push_back(std::make_unique<QMSymbolDrawingGuard>(QStringLiteral("level %1").arg(i)));
    auto context = qm::DrawingContext::makeBitmap(10, 10);
    renderer->runBytecode(keyOf(*deep), *compiler.programs[deep->key()], *context, {}, 1, false, false);
    EXPECT_TRUE(compiler.runs().empty());
    // Destroying one guard frees one level, and the very same call now runs. The cap therefore
    // allows exactly kMaximumDepth levels, the innermost drawing included.
    outer.pop_back();
    renderer->runBytecode(keyOf(*deep), *compiler.programs[deep->key()], *context, {}, 1, false, false);
    EXPECT_EQ(compiler.runs().size(), 1u);
}

TEST_F(SymbolRendererTest, ParameterValuesAreTheInstancesInDrawingForm)
{
    auto provider = addProvider(QStringLiteral("Tinted"), Size(40, 40));
    auto tint = document->library()->addColorWithName(QStringLiteral("Tint"), qm::Color::rgb(1, 0, 0));
    // The usage turns the colour into a parameter, and the fill below makes the provider use it.
    // Both are in place before the symbol is made, so its snapshot lists the tint.
    tint->setUsage(QMLibraryItemUsageParameter);
    auto shape = QMRectangle::rectangleWithCanvas(provider.get());
    provider->rootGroup()->addGraphic(shape);
    shape->setFill(tint);
    commit();
    auto symbol = addSymbol(*canvas, *provider, Rect(0, 0, 40, 40));
    const auto snapshot = std::dynamic_pointer_cast<QMSymbolRenderer>(symbol->renderer());
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->parameterValues().size(), 1u);
    const auto &[identifier, value] = *snapshot->parameterValues().begin();
    EXPECT_EQ(identifier, tint->identifier());
    // The value is a plain colour and no library item, so drawing doesn't need the library. The
    // instance sets nothing of its own, so the value is that of the library colour.
    ASSERT_TRUE(std::holds_alternative<qm::Color>(value));
    EXPECT_EQ(std::get<qm::Color>(value), qm::Color::rgb(1, 0, 0));
}

// The longer side decides the scale: 16 / 100 = 0.16, and 50 × 0.16 = 8 points of height, which
// leaves (16 − 8) / 2 = 4 points free above and below.
TEST_F(SymbolRendererTest, ThumbnailShowsTheSymbolScaledToFit)
{
    auto provider = addProvider(QStringLiteral("Wide"), Size(50, 50));
    compiler.setProgram(*provider, {{Rect(0, 0, 50, 50), qm::Color::rgb(1, 0, 0)}});
    auto symbol = addSymbol(*canvas, *provider, Rect(30, 30, 100, 50));
    // 16 / 100: the symbol becomes 16 × 8 points, centred from y 4 to 12.
    const QImage icon = qm::toQImage(symbol->miniThumbnail());
    ASSERT_EQ(icon.width(), 16);
    EXPECT_EQ(pixelOf(icon, 8, 8), kRed);
    // pixelOf counts rows from the top, so row 11 is the lowest one of the symbol and rows 2 and
    // 13 lie in the free strips.
    EXPECT_EQ(pixelOf(icon, 0, 11), kRed);
    EXPECT_EQ(pixelOf(icon, 8, 2), kTransparent);
    EXPECT_EQ(pixelOf(icon, 8, 13), kTransparent);
}

class DocumentRendererTest : public SymbolRenderTest {};

TEST_F(DocumentRendererTest, LibraryItemsByIdentifier)
{
    auto red = color(1, 0, 0);
    auto ramp = gradient(red, color(0, 0, 1));
    auto drop = shadow(red, 2, -3, 4);
    QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(0xff00ff00);
    auto twice = image({{pixels, 2}});
    auto empty = document->library()->addImageWithName(QStringLiteral("Empty"));
    // The items were added outside a batch; this one carries them into the snapshot read next.
    commit();
    const auto renderer = std::dynamic_pointer_cast<const QMDocumentRenderer>(document->renderer());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->colorWithName(red->identifier()), qm::Color::rgb(1, 0, 0));
    EXPECT_FALSE(renderer->colorWithName(QStringLiteral("missing")));
    EXPECT_TRUE(renderer->gradientWithName(ramp->identifier()));
    EXPECT_FALSE(renderer->gradientWithName(QStringLiteral("missing")));
    // The snapshot's offset lies 0.1 further from zero on each axis than the item's: 2 becomes 2.1
    // and −3 becomes −3.1.
    EXPECT_EQ(renderer->shadowWithName(drop->identifier()).offset, Size(2.1, -3.1));
    EXPECT_FALSE(renderer->shadowWithName(QStringLiteral("missing")).castsShadow());
    // The item has a single bitmap, for scale 2. Asked for scale 1, the renderer still hands out
    // that bitmap and reports its own density, 2, so that the caller can size it properly.
    EXPECT_EQ(renderer->imageWithName(twice->identifier(), 1).pixelsWide(), 4);
    EXPECT_EQ(renderer->pixelDensityOfImageWithName(twice->identifier(), 1), 2);
    // Without bitmaps: the placeholder, at the display scale.
    EXPECT_EQ(renderer->pixelDensityOfImageWithName(empty->identifier(), 3), 3);
    EXPECT_TRUE(renderer->imageWithName(QStringLiteral("missing"), 1)
                    .sharesPixelsWith(QMImage::defaultImageWithScale(1)->bitmapImage()));
    // Later changes of the library do not reach the snapshot.
    std::static_pointer_cast<QMColor>(red)->setBasicNSColor(qm::Color::rgb(0, 1, 0));
    ASSERT_EQ(std::static_pointer_cast<QMColor>(red)->nsColor(), qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(renderer->colorWithName(red->identifier()), qm::Color::rgb(1, 0, 0));
}

// A canvas enters the compiled drawings when a symbol shows it or when it is named as included.
// The exporting renderer must hold both kinds, since an exported canvas may show symbols itself.
TEST_F(DocumentRendererTest, CompiledDrawingOfUsedAndIncludedCanvases)
{
    auto used = addProvider(QStringLiteral("Used"), Size(10, 10));
    auto exported = addProvider(QStringLiteral("Exported"), Size(10, 10));
    compiler.setProgram(*used, {});
    compiler.setProgram(*exported, {});
    addSymbol(*canvas, *used, Rect(0, 0, 10, 10));
    const auto renderer = std::dynamic_pointer_cast<const QMDocumentRenderer>(document->renderer());
    EXPECT_TRUE(renderer->canvasBytecodes().contains(keyOf(*used)));
    EXPECT_FALSE(renderer->canvasBytecodes().contains(keyOf(*exported)));
    // Export of a canvas that no symbol shows still finds its drawing.
    const auto exporting = QMDocumentRenderer::rendererWithDocument(*document, {exported.get()});
    EXPECT_TRUE(exporting->canvasBytecodes().contains(keyOf(*exported)));
    EXPECT_TRUE(exporting->canvasBytecodes().contains(keyOf(*used)));
    // An unknown key draws nothing.
    auto context = qm::DrawingContext::makeBitmap(10, 10);
    // An unknown key must end quietly, without a run of the compiler, because a document can name
    // a canvas that is gone.
    renderer->drawSymbolWithIdentifier(QStringLiteral("nowhere"), *context, {}, 1, false);
    EXPECT_TRUE(compiler.runs().empty());
}

// Each batch brings the snapshot up to date; a batch that leaves the library and the compiled
// symbols alone (a move) keeps the snapshot itself.
TEST_F(DocumentRendererTest, EachBatchBringsTheSnapshotUpToDateAndAMoveKeepsIt)
{
    auto red = color(1, 0, 0);
    auto used = addProvider(QStringLiteral("Used"), Size(10, 10));
    compiler.setProgram(*used, {});
    auto rect = addRect(Rect(0, 0, 10, 10), red);
    const auto snapshot = [&] { return std::dynamic_pointer_cast<const QMDocumentRenderer>(document->renderer()); };
    const auto inBatch = [&](const std::function<void()> &change) {
        document->beginChanges();
        change();
        document->endChanges();
    };
    // Held to the end of the test, so the old snapshot stays alive and its address cannot be
    // reused. Comparing pointers below then really tells whether the snapshot was kept.
    const auto before = snapshot();
    ASSERT_TRUE(before);
    inBatch([&] { rect->setFrame(Rect(5, 5, 10, 10)); });
    EXPECT_EQ(snapshot(), before) << "a move";

    const qm::Color green = qm::Color::rgb(0, 1, 0);
    inBatch([&] { std::static_pointer_cast<QMColor>(red)->setBasicNSColor(green); });
    EXPECT_EQ(snapshot()->colorWithName(red->identifier()), green) << "a colour's new value";
    // The helper adds the colour outside a batch; the empty batch after it is what makes the
    // snapshot take it up.
    auto blue = color(0, 0, 1);
    inBatch([] {});
    EXPECT_EQ(snapshot()->colorWithName(blue->identifier()), qm::Color::rgb(0, 0, 1)) << "an added colour";

    // Declared outside the batch because it is needed again for the removal, which takes a raw
    // pointer; this one keeps the symbol alive throughout.
    std::shared_ptr<QMSymbol> symbol;
    inBatch([&] {
        symbol = QMSymbol::symbolWithCanvas(canvas.get());
        symbol->setFrame(Rect(20, 20, 10, 10));
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(used->symbolProviderID());
    });
    EXPECT_TRUE(snapshot()->canvasBytecodes().contains(keyOf(*used))) << "a placed symbol";
    // Placing a symbol changes only the compiled part. The green set two batches earlier must
    // still be there.
    EXPECT_EQ(snapshot()->colorWithName(red->identifier()), green) << "the library part kept";
    inBatch([&] { canvas->rootGroup()->removeGraphics({symbol.get()}); });
    EXPECT_FALSE(snapshot()->canvasBytecodes().contains(keyOf(*used))) << "the symbol removed";

    EXPECT_FALSE(snapshot()->isIOS7());
    // The platform belongs to the document and not to its library or symbols, so this covers a
    // further reason to renew the snapshot.
    inBatch([&] { document->setOperatingSystem(128); });
    EXPECT_TRUE(snapshot()->isIOS7()) << "another platform";
}

} // namespace
