// The bytecode compiler and interpreter against direct drawing: compiling a small canvas with
// every kind of shape and a canvas of 1,000 mixed graphics, then drawing that canvas into the
// same 512 × 512 bitmap through its render snapshot and through its compiled bytecode.
// Compare BM_DrawDirectly with BM_DrawByInterpreter (the goal: at most 1.2 times as long).
#include <benchmark/benchmark.h>

#include <random>

#include "BenchSupport.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKInterpreter.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMDocumentInterpreterContext.h"
#include "canvas/render/QMRenderers.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMLibrary.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/DrawingContext.h"
#include "platform/UserDefaults.h"

namespace {

// The benchmarks share one document, built by the first call of fixture(), and each takes its
// canvas and its selection, renderer or bytecode before its loop, so that only the repeated work
// is timed. The large canvas is filled over a square of this side and drawn at scale 1 into a
// bitmap of the same side, so both ways of drawing cover the same area with the same number of
// pixels.
constexpr double kSide = 512;

struct Fixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> small, large;

    // The order matters: the defaults, archive classes and compiler are installed before the
    // document is made, and the large canvas is taken as the document's first before the small one
    // is added to the desk. Both fills run in one change batch with undo registration off, so the
    // building leaves no undo actions behind.
    Fixture()
    {
        setUpDocumentsThatDraw();
        INKCompiler::install();
        document = QMDocument::makeDocument();
        document->setOperatingSystem(1);
        large = document->allCanvases().front();
        small = QMCanvas::canvasWithDesk(document->desks().front().get());
        document->desks().front()->addCanvas(small);
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        fill(*small, 12, 100);
        fill(*large, 1000, kSide);
        document->endChanges();
    }

    // Fills the canvas with count graphics whose kind, fill and stroke follow from the index
    // alone; only places, sizes and colours are random. For i = 9: 9 % 6 = 3 gives a polygon, 9 %
    // 8 = 1 the second colour as fill, and as 9 % 3 = 0 it gets a stroke in colour (9 + 3) % 8 =
    // 4.
    void fill(QMCanvas &canvas, int count, double side)
    {
        QMLibrary &library = *document->library();
        canvas.setBounds(qm::Rect(0, 0, side, side));
        // A fixed seed, so that repeated runs of one build draw the same graphics and their times
        // can be compared.
        std::mt19937 rng(11);
        // Frames may start up to 10 units before the left or lower bound and reach up to 50 past
        // the opposite one, so some graphics cross the edges of the canvas.
        std::uniform_real_distribution<double> pos(-10, side), size(8, 50), unit(0, 1);
        std::vector<QMLibraryItemPtr> colors;
        for (int i = 0; i < 8; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("C"), qm::Color::rgb(unit(rng), unit(rng), unit(rng))));
        const auto gradient = library.addGradientWithName(QStringLiteral("G"), colors[0], colors[1]);
        std::vector<QMGraphic::Ptr> graphics;
        for (int i = 0; i < count; ++i) {
            const qm::Rect frame(pos(rng), pos(rng), size(rng), size(rng));
            QMPathGraphic::Ptr g;
            switch (i % 6) {
            case 0: g = QMRectangle::rectangleWithCanvas(&canvas); break;
            case 1: g = QMOval::ovalWithCanvas(&canvas); break;
            case 2: g = QMStar::starWithCanvas(&canvas); break;
            case 3: g = QMPolygon::polygonWithCanvas(&canvas); break;
            case 4: {
                qm::BezierPath path;
                path.moveTo(frame.origin);
                path.curveTo(qm::Point(frame.maxX(), frame.maxY()), qm::Point(frame.maxX(), frame.minY()),
                             qm::Point(frame.minX(), frame.maxY()));
                g = QMBezier::bezierWithBezierPath(path, &canvas);
                break;
            }
            default: g = QMRectangle::rectangleWithCanvas(&canvas); break;
            }
            // The Bézier path was already built from the frame's corners, so it needs no placing.
            if (i % 6 != 4)
                g->setFrame(frame);
            g->setFill(i % 6 == 5 ? gradient : colors[size_t(i % 8)]);
            // Multiples of 3 leave 0 or 3 when divided by 6, so only the rectangles of case 0 and
            // the polygons are stroked.
            if (i % 3 == 0) {
                g->setStrokeColor(colors[size_t((i + 3) % 8)]);
                g->setStrokeWidth(2);
            }
            graphics.push_back(g);
        }
        canvas.rootGroup()->setShapesAndGroups(graphics);
    }

    // Every graphic the canvas lists as not hidden, as the set the compiler takes for its
    // selection. The list is kept in a local so that both iterators come from the same container.
    static QMCode::GraphicSet all(const QMCanvas &canvas)
    {
        const auto graphics = canvas.allNonHiddenGraphics();
        return QMCode::GraphicSet(graphics.begin(), graphics.end());
    }
};

Fixture &fixture()
{
    // Built on the first call, whichever benchmark makes it, and kept for the later ones; the
    // callers fetch it before their loops, which keeps the building out of the times.
    static Fixture f;
    return f;
}

void BM_CompileFixtureCanvas(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto selection = Fixture::all(*f.small);
    for (auto _ : state)
        benchmark::DoNotOptimize(INKCompiler::bytecodeWithCanvas(f.small, selection, f.document->sharedLibrary()));
}
BENCHMARK(BM_CompileFixtureCanvas)->Unit(benchmark::kMicrosecond);

void BM_Compile1000Graphics(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto selection = Fixture::all(*f.large);
    for (auto _ : state)
        benchmark::DoNotOptimize(INKCompiler::bytecodeWithCanvas(f.large, selection, f.document->sharedLibrary()));
    // Counts graphics, not passes, so the report also gives graphics per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Compile1000Graphics)->Unit(benchmark::kMillisecond);

void BM_DrawDirectly(benchmark::State &state)
{
    Fixture &f = fixture();
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(f.large->renderer());
    for (auto _ : state) {
        // A new bitmap for each pass, as in BM_DrawByInterpreter: both times include making it,
        // and neither draws over an earlier picture.
        auto bitmap = qm::DrawingContext::makeBitmap(int(kSide), int(kSide), 1);
        renderer->renderInRect(*bitmap, qm::Rect(0, 0, kSide, kSide), QMCanvasRenderer::kContent, 1);
        benchmark::DoNotOptimize(bitmap->pixels());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawDirectly)->Unit(benchmark::kMillisecond);

void BM_DrawByInterpreter(benchmark::State &state)
{
    Fixture &f = fixture();
    // Compiled once before the loop: the time compared with direct drawing is that of interpreting
    // alone.
    const auto bytecode = INKCompiler::bytecodeWithCanvas(f.large, Fixture::all(*f.large), f.document->sharedLibrary());
    const auto documentRenderer = std::dynamic_pointer_cast<QMDocumentRenderer>(f.document->renderer());
    for (auto _ : state) {
        auto bitmap = qm::DrawingContext::makeBitmap(int(kSide), int(kSide), 1);
        // Made anew in each pass, so its cost counts towards the interpreter's time.
        QMDocumentInterpreterContext names(*documentRenderer);
        INKInterpret(*bytecode, *bitmap, qm::ColorSpace::SRGB, {}, false, &names, 1, false);
        benchmark::DoNotOptimize(bitmap->pixels());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawByInterpreter)->Unit(benchmark::kMillisecond);

} // namespace
