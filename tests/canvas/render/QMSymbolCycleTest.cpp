// Documents whose canvases show themselves through symbols draw, make thumbnails, compile and
// replace symbols by their content to the end.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "bytecode/INKBytecode.h"
#include "bytecode/INKInstruction.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "document/SymbolCycleTestSupport.h"
#include "platform/qt/QtImage.h"

namespace {

using symbolcycles::Origin;

// One ring to build: how many canvases it has and how it came about. For File and Paste the symbol
// on each of the canvases closes the circle; for Move none does.
struct CycleCase {
    int length;
    Origin origin;
};

class QMSymbolCycleTest : public RenderTest, public ::testing::WithParamInterface<CycleCase> {
protected:
    void SetUp() override
    {
        // The base comes first because it sets up the document and installs the renderers; the
        // compiler is added on top and is taken away first in TearDown.
        RenderTest::SetUp();
        QMBytecodeSymbolCompiler::install();
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        RenderTest::TearDown();
    }
    // Filters allGraphics by a dynamic cast. The vector holds shared pointers of its own, so the
    // caller may replace symbols by their content while looping over it.
    static std::vector<std::shared_ptr<QMSymbol>> symbolsOf(const QMCanvas &c)
    {
        std::vector<std::shared_ptr<QMSymbol>> symbols;
        for (const auto &graphic : c.allGraphics())
            if (auto symbol = std::dynamic_pointer_cast<QMSymbol>(graphic))
                symbols.push_back(symbol);
        return symbols;
    }
};

} // namespace

TEST_P(QMSymbolCycleTest, DrawsCompilesAndReplacesToTheEnd)
{
    const CycleCase c = GetParam();
    auto ring = symbolcycles::documentWithRing(c.length, c.origin);
    ASSERT_TRUE(ring);
    // An empty batch is enough to bring the renderers of the new document up to date before
    // anything is drawn.
    ring->beginChanges();
    ring->endChanges();
    const auto canvases = ring->allCanvases();
    int cyclic = 0;
    for (const auto &canvas : canvases) {
        if (!canvas->name().startsWith(QStringLiteral("Ring")))
            continue;
        const auto symbols = symbolsOf(*canvas);
        ASSERT_EQ(symbols.size(), 1u) << canvas->name().toStdString();
        // Opening a file and pasting keep the circle; a symbol moved onto its provider lost it,
        // which breaks the circle.
        const bool unavailable =
            c.origin != Origin::Move || canvas->name() == symbolcycles::ringName(c.length - 1);
        EXPECT_EQ(symbols.front()->drawableSymbolProvider() == nullptr, unavailable) << canvas->name().toStdString();
        // A circle is closed only where the provider still exists but may not be drawn. In a moved
        // ring of 3, Ring canvas 2 has an unavailable symbol without any provider, so it isn't
        // counted.
        const bool closesCircle = unavailable && symbols.front()->symbolProvider();
        cyclic += closesCircle;

        // The log is emptied and the cached drawing dropped first, so that the messages counted
        // below belong to the compilation of this canvas.
        qm::Logger::clear();
        canvas->invalidateSymbolCache();
        const auto bytecode = std::dynamic_pointer_cast<INKBytecode>(canvas->symbolBytecode());
        // The inner occurrence is logged once.
        EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("not drawn inside")).size(), closesCircle ? 1 : 0);
        ASSERT_TRUE(bytecode);
        // Both forms must agree: an available provider leaves a symbol draw instruction in the
        // data, an unavailable one leaves only the remark in the description.
        EXPECT_EQ(bytecode->data().contains(char(INKInstructionSymbolDraw)), !unavailable);
        EXPECT_EQ(bytecode->description().contains(QStringLiteral("is unavailable!")), unavailable);

        const QImage drawn = render(1, QMCanvasRenderer::kContent, std::nullopt, canvas.get());
        ASSERT_FALSE(drawn.isNull());
        // The point has y up, so in the 40-pixel bitmap made below it is row 40 − 1 − 6 = 33 from
        // the top.
        EXPECT_EQ(at(drawn, 10, 6).a, 255) << "the canvas's own rectangle";
        auto context = qm::DrawingContext::makeBitmap(40, 40);
        canvas->drawSymbolWithParameterValues({}, *context, 1, false, qm::ColorSpace::SRGB);
        EXPECT_EQ(at(qm::toQImage(context->makeImage()), 10, 6).a, 255) << "the canvas drawn as a symbol";
        EXPECT_FALSE(canvas->thumbnail().isNull());
    }
    // For File and Paste the count equals the length, 3 for a ring of 3. A moved ring gives 0, as
    // its last symbol has lost its provider.
    EXPECT_EQ(cyclic, c.origin == Origin::Move ? 0 : c.length);
    // Replacing starts only after all canvases were checked, since it changes the rings the checks
    // above rely on. The list of canvases was taken before, so the loop has a fixed end even
    // though contents are copied between the canvases.
    for (const auto &canvas : canvases)
        for (const auto &symbol : symbolsOf(*canvas))
            symbol->replaceSymbolWithContent();
    ring->beginChanges();
    ring->endChanges();
    for (const auto &canvas : canvases)
        EXPECT_FALSE(render(1, QMCanvasRenderer::kContent, std::nullopt, canvas.get()).isNull());
}

INSTANTIATE_TEST_SUITE_P(Rings, QMSymbolCycleTest,
                         ::testing::Values(CycleCase{1, Origin::File}, CycleCase{2, Origin::File},
                                           CycleCase{3, Origin::File}, CycleCase{1, Origin::Paste},
                                           CycleCase{2, Origin::Paste}, CycleCase{3, Origin::Paste},
                                           CycleCase{1, Origin::Move}, CycleCase{2, Origin::Move},
                                           CycleCase{3, Origin::Move}),
                         [](const ::testing::TestParamInfo<CycleCase> &info) {
                             // Origin and length together make each name unique, which GoogleTest
                             // demands of the cases of one suite.
                             return std::string(symbolcycles::nameOf(info.param.origin)) + "_"
                                    + std::to_string(info.param.length);
                         });
