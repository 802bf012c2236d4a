// The preview window's redraw against rendering the whole canvas: a 4,000 × 4,000 point canvas
// of 10,000 shapes seen through a 400 × 400 preview. A redraw renders only the visible part and
// draws it into the window's picture, as the preview view's painter does. BM_PreviewRedraw over
// BM_WholeCanvas: at most a twentieth is the goal.
#include <benchmark/benchmark.h>

#include <random>

#include <QImage>
#include <QPainter>

#include "BenchSupport.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "ui/shell/QMPreviewView.h"

namespace {

// A preview covers 400 × 400 of 4,000 × 4,000 points, a hundredth of the canvas, so the goal of a
// twentieth leaves room for costs that don't shrink with the area.
constexpr int kCanvasSide = 4000, kPreviewSide = 400;

struct PreviewFixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;

    PreviewFixture()
    {
        setUpDocumentsThatDraw();
        document = QMDocument::makeDocument();
        canvas = document->allCanvases().front();
        QMLibrary &library = *document->library();
        // Undo registration goes off before the first change and stays off for the fixture's life.
        // The batch opened next is closed only after the last shape is in, so the whole setup is
        // one change to the document.
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        canvas->setBounds(qm::Rect(0, 0, kCanvasSide, kCanvasSide));
        // The fixed seed gives the same build the same scene on each run, so results can be
        // compared. Colours and frames draw from this one sequence, so an added or removed draw
        // changes everything after it. Positions run from -20 to 4,000, so some shapes cross the
        // canvas edges.
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> position(-20, kCanvasSide), size(10, 120), unit(0, 1);
        std::vector<QMLibraryItemPtr> colors;
        for (int i = 0; i < 16; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("C"), qm::Color::rgb(unit(rng), unit(rng), unit(rng))));
        std::vector<QMGraphic::Ptr> graphics;
        for (int i = 0; i < 10000; ++i) {
            QMPathGraphic::Ptr g = i % 2 ? QMPathGraphic::Ptr(QMOval::ovalWithCanvas(canvas.get()))
                                         : QMPathGraphic::Ptr(QMRectangle::rectangleWithCanvas(canvas.get()));
            // Fill and stroke colours are 5 apart modulo 16 and so never the same entry: shape 13
            // is filled with colour 13 and stroked with colour 2.
            g->setFill(colors[std::size_t(i % 16)]);
            g->setStrokeColor(colors[std::size_t((i + 5) % 16)]);
            g->setStrokeWidth(2);
            g->setFrame(qm::Rect(position(rng), position(rng), size(rng), size(rng)));
            graphics.push_back(g);
        }
        canvas->rootGroup()->setShapesAndGroups(graphics);
        document->endChanges();
        // The renderers are built on first use: not part of a redraw.
        canvas->renderer();
        QMPreviewView::renderVisiblePart(*canvas, QRect(0, 0, kPreviewSide, kPreviewSide), 1);
    }
};

PreviewFixture &fixture()
{
    // Built on the first call and shared by both benchmarks, which call this before their timed
    // loops, so the setup is never measured.
    static PreviewFixture f;
    return f;
}

void BM_PreviewRedraw(benchmark::State &state)
{
    PreviewFixture &f = fixture();
    QImage window(kPreviewSide, kPreviewSide, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Scrolled somewhere new each time, so nothing is reused.
        const QRect visible((step * 373) % (kCanvasSide - kPreviewSide), (step * 911) % (kCanvasSide - kPreviewSide),
                            kPreviewSide, kPreviewSide);
        ++step;
        const QImage part = QMPreviewView::renderVisiblePart(*f.canvas, visible, 1);
        QPainter painter(&window);
        painter.drawImage(QPoint(0, 0), part);
        benchmark::DoNotOptimize(window.constBits());
    }
}
// The CPU time counts all threads of the process, so work handed to other threads shows up, while
// wall time decides how many iterations run.
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WholeCanvas(benchmark::State &state)
{
    PreviewFixture &f = fixture();
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(f.canvas->renderer());
    for (auto _ : state) {
        // The scale argument is 1, as in the redraw, so the two times differ by the area covered
        // and not by resolution.
        const qm::Image image = renderer->imageForRect(qm::Rect(0, 0, kCanvasSide, kCanvasSide), 1,
                                                       QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent);
        benchmark::DoNotOptimize(image.constData());
    }
}
BENCHMARK(BM_WholeCanvas)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
