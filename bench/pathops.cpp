// Boolean operations on paths with many curves, each beside the bare clipper operation on the
// same rings flattened as the operation flattens them (ten times larger, flatness 0.01): the
// difference is what keeping the curves costs (crossings, cutting at points of interest,
// matching clipped runs back to curves).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

#include "foundation/BezierPathBoolean.h"
#include "foundation/PolygonClipper.h"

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

// The allocator starts cold: until it has freed a large block, it hands freed memory back to
// the system at once, and taking it again costs page faults, which on a loaded virtual machine
// cost more than the work done in that memory. A running application is past that point after
// its first large image or document; so is every benchmark here, whichever runs first (else
// the first to run pay for all, and the comparison turns on their order). The faults counter
// shows what is left.
const bool allocatorWarmed = [] {
    void *block = std::malloc(16 << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
    return true;
}();

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per iteration: memory the allocator handed back to the system and takes again
// costs more than the work on it where faults are dear (virtual machines under load).
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State &state) : m_state(state), m_start(minorFaults()) {}
    ~FaultCounter()
    {
        m_state.counters["faults"] =
            benchmark::Counter(double(minorFaults() - m_start), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State &m_state;
    long m_start;
};

struct Rings {
    qm::BezierPath a, b;
    explicit Rings(int segments) : a(wavyRing(0, 0, 200, segments)), b(wavyRing(150, 40, 200, segments)) {}
};

constexpr qm::QMClipperOperation kClipperOperations[] = {qm::QMClipperOperation::Union,
                                                         qm::QMClipperOperation::Intersection,
                                                         qm::QMClipperOperation::Difference};

void BM_PathOperation(benchmark::State &state)
{
    const int operation = int(state.range(0));
    const int segments = int(state.range(1));
    const Rings rings(segments);
    const FaultCounter faults(state);
    for (auto _ : state) {
        auto result = qm::bezierPathByApplyingOperation(rings.a, operation, rings.b);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(segments);
}

void BM_ClipperOperation(benchmark::State &state)
{
    const int operation = int(state.range(0));
    const int segments = int(state.range(1));
    Rings rings(segments);
    const auto scale = qm::AffineTransform::scaling(10, 10);
    rings.a.transform(scale);
    rings.b.transform(scale);
    const auto a = qm::gpcPolygon(rings.a);
    const auto b = qm::gpcPolygon(rings.b);
    if (!a || !b) {
        state.SkipWithError("the rings have no polygons");
        return;
    }
    const FaultCounter faults(state);
    for (auto _ : state) {
        auto result = qm::QMClipPolygon::clip(kClipperOperations[operation], *a, *b);
        benchmark::DoNotOptimize(result);
    }
    state.counters["vertices"] = double(a->contours.front().size() + b->contours.front().size());
    state.SetComplexityN(segments);
}

// Operation codes: 0 union, 1 intersection, 2 difference.
void rings(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"op", "curves"});
    for (int segments : {100, 1000})
        for (int operation : {0, 1, 2})
            b->Args({operation, segments});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_PathOperation)->Apply(rings);
BENCHMARK(BM_ClipperOperation)->Apply(rings);
