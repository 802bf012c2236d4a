// The gradient editor's stops bar with 128 stops, redrawn whole (bar, checkerboard, knobs,
// midpoints, ticks) beside QPainter filling the bar's rectangle with the same 128-stop linear
// gradient. Counter `ratio` is the bar's time over QPainter's; the goal is at most 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "WidgetBenchSupport.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMGradientControlView.h"

namespace {

void BM_StopsBarAgainstQPainter(benchmark::State &state)
{
    benchApplication();

    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    std::vector<QMLibraryItemPtr> colors;
    std::vector<double> locations;
    // The gradient runs from x = 10 to x = 290, the span of the rectangle filled in the loop (10 +
    // 280), so its first and last stops fall on that rectangle's edges.
    QLinearGradient reference(10, 0, 290, 0);
    for (int i = 0; i < QMGradient::kMaximumColorSteps; ++i) {
        // Dividing by one less than the count puts the first stop at exactly 0 and the last at
        // exactly 1.
        const double t = i / double(QMGradient::kMaximumColorSteps - 1);
        // Red rises as green falls, and blue jumps through seven levels, so neighbouring stops
        // always differ: i = 6 has blue 1, i = 7 has blue 0.
        const qm::Color value = qm::Color::rgb(t, 1 - t, (i % 7) / 6.0);
        auto color = QMColor::colorWithName(QStringLiteral("Stop"), value, library);
        library->addLibraryItem(color);
        colors.push_back(color);
        locations.push_back(t);
        reference.setColorAt(t, QColor::fromRgbF(float(value.red), float(value.green), float(value.blue)));
    }
    auto gradient = QMGradient::gradientWithName(QStringLiteral("Wide"), colors, locations, library);
    library->addLibraryItem(gradient);
    // Declared before the bar that is given its address, so it is destroyed after the bar.
    QMObjectController controller;
    controller.setSelectedObjects({gradient});
    QMGradientControlView bar(QRect(0, 0, 300, 70));
    bar.setGradientController(&controller);

    auto context = qm::DrawingContext::makeBitmapForSize({300, 70}, 1);
    // Starts with undefined pixels, which is harmless here: the stops are opaque and nothing reads
    // the picture's contents.
    QImage painted(300, 70, QImage::Format_ARGB32_Premultiplied);
    double barSeconds = 0, painterSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Called directly with the full bounds, so the time covers the drawing without widget
        // paint events or an event loop.
        bar.drawControl(*context, bar.bounds());
        benchmark::DoNotOptimize(context->pixels());
        barSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        {
            // The inner block destroys the painter before the clock is read, so finishing the
            // painting counts towards its time.
            QPainter painter(&painted);
            painter.fillRect(QRect(10, 23, 280, 24), reference);
        }
        benchmark::DoNotOptimize(painted.constBits());
        painterSeconds += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["bar_us"] = barSeconds / n * 1e6;
    state.counters["qpainter_us"] = painterSeconds / n * 1e6;
    state.counters["ratio"] = painterSeconds > 0 ? barSeconds / painterSeconds : 0;
}
BENCHMARK(BM_StopsBarAgainstQPainter)->Unit(benchmark::kMicrosecond);

} // namespace
