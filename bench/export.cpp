// A canvas of 5,000 mixed graphics exported as a PNG at 3× (the canvas's compiled drawing run
// into the bitmap, then PNG encoding), beside rsvg-convert -z 3 drawing the canvas's SVG export
// into a PNG of the same size. Compare the real time per export of BM_ExportPNG3x and
// BM_RsvgConvert3x; the goal is that the export is no slower. The rsvg-convert run includes the
// program's start; its CPU time (user + system of the child) is the counter child_cpu_s.
// BM_ExportBitmap3x is the drawing alone, without the PNG encoding.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "codegen/web/QMCodeSVG.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMExporters.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMLibrary.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kExportedGraphics = 5000;
// At 3× this side becomes 2,400 pixels.
constexpr double kCanvasSide = 800;

// What the three benchmarks share: the finished canvas, its renderer, the PNG exporter and the SVG
// file that rsvg-convert reads. QTemporaryDir deletes its contents when destroyed, so the SVG
// lasts as long as the fixture.
struct ExportFixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<QMDocumentRenderer> renderer;
    std::shared_ptr<QMCanvasExporterPNG> png;
    QTemporaryDir folder;
    QString svgPath;

    ExportFixture()
    {
        setUpDocumentsThatDraw();
        QMExporters::install();
        QMBytecodeSymbolCompiler::install();
        QMCodeSVG::install();
        document = QMDocument::makeDocument();
        document->setOperatingSystem(1);
        canvas = document->allCanvases().front();
        canvas->setIsBackgroundExported(false);
        QMLibrary &library = *document->library();
        // Undo stays off from here on: the canvas is built once and afterwards only drawn.
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        canvas->setBounds(qm::Rect(0, 0, kCanvasSide, kCanvasSide));
        // A fixed seed, so that separate runs of the program draw the same canvas and their times
        // can be compared.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> position(-10, kCanvasSide), extent(8, 50), unit(0, 1);
        std::vector<QMLibraryItemPtr> colors;
        // Twelve colours with alpha between 0.6 and 1, so overlapping graphics have to be blended.
        for (int i = 0; i < 12; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("Tone"),
                                                      qm::Color::rgb(unit(rng), unit(rng), unit(rng), 0.6 + unit(rng) * 0.4)));
        std::vector<QMGraphic::Ptr> graphics;
        // The four kinds take turns, 1,250 of each.
        for (int i = 0; i < kExportedGraphics; ++i) {
            QMPathGraphic::Ptr shape;
            if (i % 4 == 0)
                shape = QMOval::ovalWithCanvas(canvas.get());
            else if (i % 4 == 1)
                shape = QMStar::starWithCanvas(canvas.get());
            else if (i % 4 == 2)
                shape = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
            else
                shape = QMRectangle::rectangleWithCanvas(canvas.get());
            shape->setFrame(qm::Rect(position(rng), position(rng), extent(rng), extent(rng)));
            // The offset of 3 keeps fill and stroke on different entries: i = 10 fills with colour
            // 10 and strokes with colour 1. As 12 is a multiple of 4, a kind meets only three
            // fills; ovals get 0, 4 and 8.
            shape->setFill(colors[size_t(i % 12)]);
            shape->setStrokeColor(colors[size_t((i + 3) % 12)]);
            shape->setStrokeWidth(1 + i % 3);
            graphics.push_back(shape);
        }
        canvas->rootGroup()->setShapesAndGroups(graphics);
        document->endChanges();
        // Made after endChanges(), when the canvas is complete, and shared by the exports, so its
        // creation is not timed.
        renderer = QMDocumentRenderer::rendererWithDocument(*document, {canvas.get()});
        png = QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QStringLiteral("@3x"), 3, 0);
        // The SVG is written at scale 1, since the enlargement is left to rsvg-convert's own -z 3.
        const auto svg = QMCanvasExporter::exporterWithSuffix<QMCanvasExporterSVG>(QStringLiteral(""), 1, 0);
        for (const auto &[name, data] : svg->resourcesForCanvas(*canvas, *renderer, nullptr)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(data);
            svgPath = file.fileName();
        }
    }
};

ExportFixture &exportFixture()
{
    // Built on the first call, by whichever benchmark runs first, and then reused by the others.
    // Callers fetch it before their loop, which keeps the construction out of the timing.
    static ExportFixture f;
    return f;
}

void BM_ExportPNG3x(benchmark::State &state)
{
    ExportFixture &f = exportFixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QMExportResources files = f.png->resourcesForCanvas(*f.canvas, *f.renderer, nullptr);
        // An export without files counts as 0 bytes; begin() must not be dereferenced then.
        bytes = files.empty() ? 0 : files.begin()->second.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kExportedGraphics);
}

// The drawing alone, without PNG encoding: what of the export is the compiled drawing.
void BM_ExportBitmap3x(benchmark::State &state)
{
    ExportFixture &f = exportFixture();
    for (auto _ : state) {
        const qm::Image bitmap = f.png->bitmapImageRepForCanvas(*f.canvas, *f.renderer, {});
        // Handing over the pixel pointer keeps the compiler from dropping the drawing as unused.
        benchmark::DoNotOptimize(bitmap.constData());
    }
    state.SetItemsProcessed(state.iterations() * kExportedGraphics);
}

// The system's running total for children that have ended and been waited for, so callers take the
// difference of two readings.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Whole seconds and microseconds are added apart and then joined: 2 s + 1 s and 500,000 µs +
    // 700,000 µs give 3 + 1.2 = 4.2.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RsvgConvert3x(benchmark::State &state)
{
    ExportFixture &f = exportFixture();
    const QString out = f.folder.filePath(QStringLiteral("rsvg.png"));
    // Read before the loop so that children of earlier benchmarks are not counted.
    const double before = childrenCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("rsvg-convert"), {"-z", "3", "-o", out, f.svgPath});
        // False after ten minutes, and also when the program could not be started. SkipWithError
        // does not leave the loop by itself, hence the break.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("rsvg-convert failed");
            break;
        }
    }
    // Each process has been waited for by now, so the total includes it; the difference is
    // averaged per iteration.
    state.counters["child_cpu_s"] = benchmark::Counter((childrenCpuSeconds() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kExportedGraphics);
}

} // namespace

// Real time is what can be compared here, because the work of a child process does not show in the
// benchmark's own CPU time.
BENCHMARK(BM_ExportPNG3x)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ExportBitmap3x)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_RsvgConvert3x)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
