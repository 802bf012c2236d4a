// The live-preview link's update of a 200-canvas document (every canvas's bytecode compiled
// afresh, with its flip state, size and parameters, and the Stylebook's colours, gradients and
// shadows) beside compiling the same canvases' bytecode directly. Compare BM_BuildUpdate with
// BM_CompileDirectly (the goal: at most 1.2 times as long). BM_BuildAndArchiveUpdate adds the
// keyed archive that goes on the wire.
#include <benchmark/benchmark.h>

#include <random>

#include "BenchSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMLibrary.h"
#include "platform/KeyedArchiver.h"
#include "preview/devices/QMWyrdlinkController.h"

namespace {

constexpr int kCanvases = 200;
constexpr int kGraphicsPerCanvas = 12;

// One document, built once and shared by the three benchmarks, so they work on the same canvases
// and differ in what they do with them.
struct Fixture {
    std::shared_ptr<QMDocument> document;
    std::vector<std::shared_ptr<QMCanvas>> canvases;

    Fixture()
    {
        setUpDocumentsThatDraw();
        // The compiler has to be installed before BM_CompileDirectly asks for the registered one,
        // so that benchmark calls fixture() first.
        QMBytecodeSymbolCompiler::install();
        document = QMDocument::makeDocument();
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        QMLibrary &library = *document->library();
        // A fixed seed gives the same colours and frames in each run of a build, so that times can
        // be compared.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1), pos(0, 80), size(4, 30);
        std::vector<QMLibraryItemPtr> colors;
        for (int i = 0; i < 12; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("C"), qm::Color::rgb(unit(rng), unit(rng), unit(rng))));
        const auto gradient = library.addGradientWithName(QStringLiteral("G"), colors[0], colors[1]);
        const auto shadow = library.addShadowWithName(QStringLiteral("S"), colors[2], 1, -2, 3, 0.5);
        for (const auto &item : {gradient, shadow, colors[3], colors[4]})
            item->setUsage(4);
        // The desk a new document comes with and three more; the canvases below are dealt out in
        // turn, 50 to each.
        std::vector<std::shared_ptr<QMDesk>> desks{document->desks().front()};
        for (int d = 1; d < 4; ++d)
            desks.push_back(document->addNewDesk());
        for (int c = 0; c < kCanvases; ++c) {
            QMDesk &desk = *desks[std::size_t(c % 4)];
            auto canvas = QMCanvas::canvasWithDesk(&desk);
            desk.addCanvas(canvas);
            canvas->setName(QStringLiteral("Canvas %1").arg(c));
            // The size alone changes; the canvas keeps the position it already has.
            canvas->setBounds(qm::Rect(canvas->position(), qm::Size(100, 100)));
            canvas->setIsFlipped(c % 3 == 0);
            std::vector<QMGraphic::Ptr> graphics;
            for (int i = 0; i < kGraphicsPerCanvas; ++i) {
                QMPathGraphic::Ptr g;
                switch (i % 3) {
                case 0: g = QMRectangle::rectangleWithCanvas(canvas.get()); break;
                case 1: g = QMOval::ovalWithCanvas(canvas.get()); break;
                default: g = QMStar::starWithCanvas(canvas.get()); break;
                }
                // A frame can start near 80 and measure nearly 30, so it may reach up to 10 past
                // the 100 × 100 canvas.
                g->setFrame(qm::Rect(pos(rng), pos(rng), size(rng), size(rng)));
                // The steps of 3, 4 and 5 mix shapes and paints: the gradient falls to i = 0, 5
                // and 10, a rectangle, a star and an oval, and the shadow to 0, 4 and 8, a
                // rectangle, an oval and a star. Just the first graphic has both.
                g->setFill(i % 5 == 0 ? gradient : colors[std::size_t(i % 12)]);
                if (i % 4 == 0)
                    g->setFillOuterShadow(shadow);
                graphics.push_back(g);
            }
            canvas->rootGroup()->setShapesAndGroups(graphics);
            canvases.push_back(canvas);
        }
        document->endChanges();
    }

    // Every canvas compiles again at its next request.
    void invalidate() const
    {
        // Without this, iterations after the first could be answered from the symbol caches and
        // would not time compiling. It runs inside the timed loops of all three benchmarks, so its
        // cost is in each result.
        for (const auto &canvas : canvases)
            canvas->invalidateSymbolCache();
    }
};

Fixture &fixture()
{
    // Built at the first call, which each benchmark makes ahead of its timed loop.
    static Fixture f;
    return f;
}

void BM_CompileDirectly(benchmark::State &state)
{
    Fixture &f = fixture();
    QMCanvasSymbolCompiler *compiler = QMCanvasSymbolCompiler::registeredCompiler();
    for (auto _ : state) {
        f.invalidate();
        for (const auto &canvas : f.document->allCanvases())
            benchmark::DoNotOptimize(compiler->bytecodeWithCanvas(*canvas));
    }
    // An item is one canvas, so rates read as canvases per second.
    state.SetItemsProcessed(state.iterations() * kCanvases);
}
BENCHMARK(BM_CompileDirectly)->Unit(benchmark::kMillisecond);

void BM_BuildUpdate(benchmark::State &state)
{
    Fixture &f = fixture();
    // Made once, outside the loop, so its construction is not timed.
    QMWyrdlinkController controller(f.document.get());
    for (auto _ : state) {
        f.invalidate();
        benchmark::DoNotOptimize(controller.fullWyrdlinkDictionary());
    }
    state.SetItemsProcessed(state.iterations() * kCanvases);
}
BENCHMARK(BM_BuildUpdate)->Unit(benchmark::kMillisecond);

void BM_BuildAndArchiveUpdate(benchmark::State &state)
{
    Fixture &f = fixture();
    QMWyrdlinkController controller(f.document.get());
    for (auto _ : state) {
        f.invalidate();
        // Builds the dictionary and archives it, so the time beyond BM_BuildUpdate is the
        // archive's share.
        benchmark::DoNotOptimize(qm::KeyedArchiver::archivedDataWithRootObject(controller.fullWyrdlinkDictionary()));
    }
    state.SetItemsProcessed(state.iterations() * kCanvases);
}
BENCHMARK(BM_BuildAndArchiveUpdate)->Unit(benchmark::kMillisecond);

} // namespace
