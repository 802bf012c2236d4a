/*
 * Times four operations on Bézier paths: flattening, point containment, bounds and the outline of
 * a dashed stroke. Each path is built before the timed loop, so only the operation is measured,
 * and the result goes to DoNotOptimize so that the compiler cannot drop the call.
 */
#include <benchmark/benchmark.h>

#include "platform/BezierPath.h"

using qm::BezierPath;
using qm::Rect;

namespace {

BezierPath donut()
{
    BezierPath p = BezierPath::oval(Rect(0, 0, 1000, 1000));
    p.append(BezierPath::oval(Rect(250, 250, 500, 500)));
    return p;
}

BezierPath wave(int curves)
{
    BezierPath p;
    p.moveTo({0, 0});
    for (int i = 0; i < curves; ++i)
        p.curveTo({i * 40.0 + 40, 0}, {i * 40.0 + 10, 60}, {i * 40.0 + 30, -60});
    return p;
}

void FlattenLargeOval(benchmark::State &state)
{
    const BezierPath p = BezierPath::oval(Rect(0, 0, 5000, 3000));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.flattened());
}
BENCHMARK(FlattenLargeOval);

void ContainsDonut(benchmark::State &state)
{
    const BezierPath p = donut();
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.contains({x, 500}));
        // The point walks along y = 500 in steps of 7 up to 1001 and starts over, so it meets the
        // ring, the inner oval from 250 to 750, and the outside.
        x = x > 1000 ? 0 : x + 7;
    }
}
BENCHMARK(ContainsDonut);

void TightBounds(benchmark::State &state)
{
    const BezierPath p = wave(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.bounds());
}
BENCHMARK(TightBounds);

void StrokeDashedWave(benchmark::State &state)
{
    BezierPath p = wave(int(state.range(0)));
    p.setLineWidth(4);
    p.setLineDash({6, 3}, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.strokeOutline());
}
BENCHMARK(StrokeDashedWave)->Arg(10)->Arg(100);

} // namespace
