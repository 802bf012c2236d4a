// Boolean operations on paths with many curves: the crossing search, the cutting of segments
// at points of interest and the matching of clipped runs back to curves all grow with them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/BezierPathBoolean.h"

namespace {

// A closed wavy ring of the given number of cubic segments around (cx, cy).
qm::BezierPath wavyRing(double cx, double cy, double radius, int segments)
{
    const double step = 2 * M_PI / segments;
    const auto at = [&](double angle, double r) { return qm::Point(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
    qm::BezierPath path;
    path.moveTo(at(0, radius));
    for (int i = 0; i < segments; ++i) {
        const double a0 = i * step;
        const double bulge = radius + (i % 2 ? 3 : -3);
        path.curveTo(at(a0 + step, radius), at(a0 + step / 3, bulge), at(a0 + 2 * step / 3, bulge));
    }
    path.closePath();
    return path;
}

void BM_UnionOfCurvedPaths(benchmark::State &state)
{
    const int segments = int(state.range(0));
    const qm::BezierPath a = wavyRing(0, 0, 200, segments);
    const qm::BezierPath b = wavyRing(150, 40, 200, segments);
    for (auto _ : state) {
        auto result = qm::bezierPathByApplyingOperation(a, qm::QMBooleanOperationUnion, b);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(segments);
}

} // namespace

BENCHMARK(BM_UnionOfCurvedPaths)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
