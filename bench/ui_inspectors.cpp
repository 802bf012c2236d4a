// The inspector's refresh for 1, 100 and 5,000 selected rectangles (the panel reads the
// selection, picks its sections and lets every bound control read its value through the
// selection) beside reading the same keys of the same rectangles directly through the
// key-value layer. Counter `ratio` is refresh over direct reads; the goal is at most 3.
// Then the panel taking such a selection, which observes every bound key of every rectangle,
// and letting go of it, which stops observing them: counter `us_per_rectangle` stays flat from
// 100 to 5,000 rectangles.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>

#include "WidgetBenchSupport.h"
#include "BenchSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/inspectors/QMItemInspectorController.h"

namespace {

// A document whose one canvas holds the rectangles, all of them selected.
struct SelectedRectangles {
    std::shared_ptr<QMDocument> document = QMDocument::makeDocument();
    std::shared_ptr<QMCanvas> canvas;
    QMCanvas::GraphicSet all;
    std::vector<std::shared_ptr<QMRectangle>> rectangles;

    explicit SelectedRectangles(int count)
    {
        auto desk = document->selectedDesk();
        canvas = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(canvas);
        canvas->setSize({2000, 2000});
        for (int i = 0; i < count; ++i) {
            auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
            rectangle->setFrame(qm::Rect(i % 100 * 20, i / 100 * 20, 10, 10));
            canvas->rootGroup()->addGraphic(rectangle);
            rectangles.push_back(rectangle);
            all.insert(rectangle);
        }
        desk->setSelectedCanvases({canvas});
        canvas->setSelection(all);
    }
};

void BM_InspectorRefreshAgainstDirectReads(benchmark::State &state)
{
    SelectedRectangles selected(int(state.range(0)));
    const auto &rectangles = selected.rectangles;
    QMInspectorViewController panel(selected.document);
    QStringList keys;
    for (QMItemInspectorController *section : panel.shownInspectors())
        for (const QString &path : section->boundKeyPaths())
            keys << path.mid(QMItemInspectorController::selectionKeyPath(QString()).size());

    double refresh = 0, direct = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        panel.reloadSelection();
        refresh += secondsSince(start);
        start = std::chrono::steady_clock::now();
        // What the bound controls need: each key of every rectangle, compared with the first.
        for (const QString &key : keys) {
            const qm::Value first = rectangles.front()->valueForKey(key);
            bool same = true;
            for (const auto &rectangle : rectangles)
                same = (rectangle->valueForKey(key) == first) && same;
            benchmark::DoNotOptimize(same);
        }
        direct += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["keys"] = keys.size();
    state.counters["refresh_ms"] = refresh / n * 1000;
    state.counters["direct_ms"] = direct / n * 1000;
    state.counters["ratio"] = direct > 0 ? refresh / direct : 0;
}
BENCHMARK(BM_InspectorRefreshAgainstDirectReads)->Arg(1)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

// The panel's time per rectangle to go from one selection of the rectangles to the other: from
// all to none it lets go of every rectangle's bound keys, from none to all it observes them.
void timeSelectionChange(benchmark::State &state, bool taking)
{
    const int count = int(state.range(0));
    SelectedRectangles selected(count);
    QMInspectorViewController panel(selected.document);
    const QMCanvas::GraphicSet from = taking ? QMCanvas::GraphicSet{} : selected.all;
    const QMCanvas::GraphicSet to = taking ? selected.all : QMCanvas::GraphicSet{};
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        selected.canvas->setSelection(from);
        panel.reloadSelection();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        selected.canvas->setSelection(to);
        panel.reloadSelection();
        seconds += secondsSince(start);
    }
    state.counters["us_per_rectangle"] = seconds / double(state.iterations()) / count * 1e6;
}

void BM_InspectorLetsGoOfASelection(benchmark::State &state)
{
    timeSelectionChange(state, false);
}
BENCHMARK(BM_InspectorLetsGoOfASelection)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_InspectorTakesASelection(benchmark::State &state)
{
    timeSelectionChange(state, true);
}
BENCHMARK(BM_InspectorTakesASelection)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpDocumentsThatDraw();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
