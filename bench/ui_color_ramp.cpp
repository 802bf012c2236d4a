// The colour picker's hue × saturation ramp (256 × 256 bytes written through QMHSVToRGB)
// beside filling the same image with QColor::fromHsvF per pixel. Counter `ratio` is the ramp's
// time over QColor's; the goal is at most 1.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QColor>
#include <QImage>

#include "WidgetBenchSupport.h"
#include "ui/inspectors/QMColorPickerRampControl.h"

namespace {

constexpr int kSide = QMColorPickerRampControl::kRampSide;

// Expects `image` to be a `kSide` square in RGB888, three bytes per pixel. Saturation falls from 1
// in row 0 to 0 in row 255 while hue grows along the row, so pixel (0, 0) becomes 255, 0, 0 and
// the bottom row is all white.
void fillWithQColor(QImage &image)
{
    for (int k = 0; k < kSide; ++k) {
        uchar *row = image.scanLine(k);
        const float saturation = float(255 - k) / 255.0f;
        for (int c = 0; c < kSide; ++c) {
            // The factor keeps the last column just short of a full turn: c = 255 gives hue
            // 0.999999 instead of 1, where the circle is back at its start.
            const QColor color = QColor::fromHsvF(float(c) / 255.0f * 0.999999f, saturation, 1.0f);
            row[3 * c] = uchar(color.red());
            row[3 * c + 1] = uchar(color.green());
            row[3 * c + 2] = uchar(color.blue());
        }
    }
}

void BM_RampModeZeroAgainstQColor(benchmark::State &state)
{
    // Both images are allocated before the loop, so neither timed span includes an allocation.
    QImage ramp(kSide, kSide, QImage::Format_RGB888);
    QImage reference(kSide, kSide, QImage::Format_RGB888);
    double rampSeconds = 0, qcolorSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        QMColorPickerRampControl::fillRampImage(ramp, 0, 0);
        benchmark::DoNotOptimize(ramp.constBits());
        rampSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        fillWithQColor(reference);
        benchmark::DoNotOptimize(reference.constBits());
        qcolorSeconds += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["ramp_us"] = rampSeconds / n * 1e6;
    state.counters["qcolor_us"] = qcolorSeconds / n * 1e6;
    // The totals give the ratio directly: 30 µs against 60 µs per pass reports 0.5.
    state.counters["ratio"] = qcolorSeconds > 0 ? rampSeconds / qcolorSeconds : 0;
}
BENCHMARK(BM_RampModeZeroAgainstQColor)->Unit(benchmark::kMicrosecond);

// With a single fill per pass, the benchmark's own time is the result and no counters are needed.
void BM_RampModeOne(benchmark::State &state)
{
    QImage ramp(kSide, kSide, QImage::Format_RGB888);
    for (auto _ : state) {
        QMColorPickerRampControl::fillRampImage(ramp, 1, 0.3);
        benchmark::DoNotOptimize(ramp.constBits());
    }
}
BENCHMARK(BM_RampModeOne)->Unit(benchmark::kMicrosecond);

} // namespace
