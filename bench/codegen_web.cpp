// The SVG document of a canvas of 2,000 graphics: 1,900 rectangles and 20 symbol instances of a
// canvas of 5 rectangles (the generator works on a flattened copy), side by side with the same
// canvas whose symbols' content is placed directly as 20 groups.
#include <benchmark/benchmark.h>

#include "codegen/web/QMCodeSVG.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasClone.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"
#include "platform/UserDefaults.h"

namespace {

// Together with the 20 × 5 = 100 rectangles that the instances or groups bring, these make 2,000,
// so both variants place the same amount of content.
constexpr int kRectangles = 1900;
constexpr int kInstances = 20;
constexpr int kContent = 5;

// The document is kept beside the canvas because generate() also passes its shared library to the
// code generator.
struct Fixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
};

// Graphics are named as a canvas names those drawn one after another: made in one batch they
// would all be "Rectangle", which no drawn canvas holds.
std::shared_ptr<QMRectangle> rectangleAt(QMCanvas &canvas, int number, double x, double y, const QMLibraryItemPtr &fill)
{
    auto rectangle = QMRectangle::rectangleWithCanvas(&canvas);
    rectangle->setName(QStringLiteral("Rectangle %1").arg(number));
    // The frame is the same 8 × 8 box for each rectangle and only the anchor differs, so
    // neighbours 10 apart leave a gap of 2.
    rectangle->setAnchor({x, y});
    rectangle->setFrame(qm::Rect(0, 0, 8, 8));
    rectangle->setFill(fill);
    return rectangle;
}

Fixture makeCanvas(bool symbols)
{
    // Registration is process-wide and needed once, while this function runs for both variants and
    // again whenever the benchmark library repeats a benchmark with another iteration count.
    static bool installed = false;
    if (!installed) {
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMDocument::registerArchiveClasses();
        QMSymbol::registerArchiveClasses();
        QMCanvasClone::registerSymbolContentReplacer();
        QMCodeSVG::install();
        installed = true;
    }
    Fixture f;
    f.document = QMDocument::makeDocument();
    f.canvas = f.document->allCanvases().front();
    f.canvas->setName(QStringLiteral("Large"));
    const QMLibraryItemPtr red = f.document->library()->addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    // Everything built from here to endChanges() belongs to one change batch.
    f.document->beginChanges();
    std::shared_ptr<QMCanvas> provider;
    // The symbols' content lives on a second canvas of the same desk. Without symbols provider
    // stays null, and only the symbol branch below reads it.
    if (symbols) {
        provider = QMCanvas::canvasWithDesk(f.document->desks().front().get());
        f.document->desks().front()->addCanvas(provider);
        provider->setName(QStringLiteral("Tile"));
        provider->setSize(qm::Size(50, 10));
        // Five rectangles at x = 0, 10, 20, 30 and 40; the last ends at 48, inside the provider's
        // 50 × 10 size.
        QMGroup::Graphics content;
        for (int i = 0; i < kContent; ++i)
            content.push_back(rectangleAt(*provider, i + 1, i * 10, 0, red));
        provider->rootGroup()->setShapesAndGroups(content);
    }
    QMGroup::Graphics graphics;
    // Fifty to a row, in 38 rows going down from y = 0 to -370: number i = 73 lands at x = 230, y
    // = -10. The instances start at -400, clear of this grid.
    for (int i = 0; i < kRectangles; ++i)
        graphics.push_back(rectangleAt(*f.canvas, i + 1, (i % 50) * 10, -(i / 50) * 10, red));
    for (int s = 0; s < kInstances; ++s) {
        // Five instances to a row, with integer division picking the row: s = 7 gives x = 120, y =
        // -420.
        const double x = (s % 5) * 60, y = -400 - (s / 5) * 20;
        if (symbols) {
            auto symbol = QMSymbol::symbolWithCanvas(f.canvas.get());
            symbol->setAnchor({x, y});
            // The frame repeats the provider's size, so an instance covers the same area as a
            // group of the other variant.
            symbol->setFrame(qm::Rect(0, 0, 50, 10));
            symbol->setSymbolProviderID(provider->symbolProviderID());
            graphics.push_back(symbol);
        } else {
            auto group = QMGroup::groupWithCanvas(f.canvas.get());
            QMGroup::Graphics content;
            // Numbering goes on after the 1,900 loose rectangles, so names stay distinct: s = 2, i
            // = 3 gives 1914, and the last one is 2000. The spacing of 10 is that of the
            // provider's content.
            for (int i = 0; i < kContent; ++i)
                content.push_back(rectangleAt(*f.canvas, kRectangles + s * kContent + i + 1, x + i * 10, y, red));
            group->setShapesAndGroups(content);
            graphics.push_back(group);
        }
    }
    f.canvas->rootGroup()->setShapesAndGroups(graphics);
    f.document->endChanges();
    return f;
}

void generate(benchmark::State &state, bool symbols)
{
    // Built ahead of the loop, so the time covers generation and not the making of the canvas.
    const Fixture f = makeCanvas(symbols);
    qsizetype length = 0, rectangles = 0;
    for (auto _ : state) {
        // A new generator for each iteration, so no pass can reuse the result of the one before;
        // generate() has to run before the resources are read.
        auto code = QMCodeSVG::codeForCanvas(f.canvas, {}, f.document->sharedLibrary());
        code->generate();
        const QString &text = std::get<QString>(code->resources().at(code->mainResource()));
        length = text.size();
        // Reported as a counter so that the two variants can be checked for drawing equally many
        // rectangles. The count runs inside the timed loop, in both variants alike.
        rectangles = text.count(QStringLiteral("<rect "));
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["rectangles"] = double(rectangles);
}

void svgOfCanvasWithSymbols(benchmark::State &state)
{
    generate(state, true);
}

void svgOfCanvasWithContentPlacedDirectly(benchmark::State &state)
{
    generate(state, false);
}

} // namespace

BENCHMARK(svgOfCanvasWithSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(svgOfCanvasWithContentPlacedDirectly)->Unit(benchmark::kMillisecond);
