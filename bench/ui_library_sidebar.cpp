// One colour added to a 2,000-colour library with the sidebar's colour list showing it: the
// list's incremental update beside a full reload of the same list. Counter `ratio` is the
// update's time (the add with the sidebar less the same add without one) over the reload's;
// the goal is at most 0.1.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>

#include "WidgetBenchSupport.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/UndoManager.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"

namespace {

constexpr int kColors = 2000;

std::shared_ptr<QMDocument> documentWithColors()
{
    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    for (int i = 0; i < kColors; ++i) {
        auto color = library->addColorWithName(QStringLiteral("Color %1").arg(i), qm::Color::rgb((i % 13) / 12.0, (i % 7) / 6.0, 0.5));
        // Every tenth colour derives from the one before: a tree, not only a list.
        if (i % 10 == 9)
            QMColor::asColor(color)->setParentColor(library->colors()[library->colors().size() - 2]);
    }
    document->undoManager()->removeAllActions();
    return document;
}

void BM_SidebarAddAgainstReload(benchmark::State &state)
{
    benchApplication();
    QMDocument::registerArchiveClasses();
    auto shown = documentWithColors();
    auto bare = documentWithColors();
    double now = 0;
    QMLibrarySidebarViewController sidebar(shown.get());
    sidebar.setClock([&now] { return now; });
    QMLibraryOutlineView *outline = sidebar.colorOutlineView();
    outline->resize(240, 600);
    outline->show();
    double addSeconds = 0, bareSeconds = 0, reloadSeconds = 0;
    for (auto _ : state) {
        now += 1; // past the burst interval: the animated path
        auto start = std::chrono::steady_clock::now();
        auto added = shown->library()->addColorWithName(QStringLiteral("New"), qm::Color::rgb(1, 0, 0));
        addSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        auto bareAdded = bare->library()->addColorWithName(QStringLiteral("New"), qm::Color::rgb(1, 0, 0));
        bareSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        outline->reloadData();
        reloadSeconds += secondsSince(start);

        state.PauseTiming();
        now += 1;
        shown->library()->removeLibraryItem(added);
        bare->library()->removeLibraryItem(bareAdded);
        shown->undoManager()->removeAllActions();
        bare->undoManager()->removeAllActions();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["update_ms"] = (addSeconds - bareSeconds) / n * 1000;
    state.counters["reload_ms"] = reloadSeconds / n * 1000;
    state.counters["ratio"] = (addSeconds - bareSeconds) / reloadSeconds;
}
BENCHMARK(BM_SidebarAddAgainstReload)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
