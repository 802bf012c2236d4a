// Opening the library pop-up of a 2,000-colour library (its full menu built from the library,
// then shown) beside building and showing a plain QMenu of the same titles and thumbnails.
// Counter `ratio` is the pop-up's time over the plain menu's; the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QMenu>
#include <QPixmap>

#include "WidgetBenchSupport.h"
#include "document/QMDocument.h"
#include "library/QMLibrary.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/items/QMLibraryPopUpButton.h"

namespace {

constexpr int kColors = 2000;

void BM_LibraryPopUpAgainstPlainMenu(benchmark::State &state)
{
    benchApplication();
    QMDocument::registerArchiveClasses();
    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    for (int i = 0; i < kColors; ++i)
        library->addColorWithName(QStringLiteral("Color %1").arg(i), qm::Color::rgb((i % 13) / 12.0, (i % 7) / 6.0, (i % 5) / 4.0));
    QMLibraryPopUpButton popUp;
    popUp.resize(160, 22);
    popUp.contents().includeColors = true;
    popUp.setLibrary(library);
    popUp.setSelectedLibraryItem(library->colors().front());
    // Thumbnails are drawn once and kept by the items: both sides start with them made.
    for (const auto &color : library->colors())
        color->thumbnail();
    double popUpSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        popUp.updateMenu();
        popUp.menu()->popup(QPoint(0, 0));
        popUp.menu()->close();
        popUpSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        auto *menu = new QMenu(QStringLiteral("Plain"));
        for (const auto &color : library->colors())
            menu->addAction(QPixmap::fromImage(qm::toQImage(color->thumbnail())), color->name());
        menu->popup(QPoint(0, 0));
        menu->close();
        plainSeconds += secondsSince(start);
        delete menu;
    }
    const double n = double(state.iterations());
    state.counters["popup_ms"] = popUpSeconds / n * 1e3;
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = plainSeconds > 0 ? popUpSeconds / plainSeconds : 0;
}
BENCHMARK(BM_LibraryPopUpAgainstPlainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
