// Filling one 512 × 512 tile with 1,000 paths, with and without shadows.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/DrawingContext.h"

namespace {

struct Shape {
    qm::BezierPath path;
    qm::Color color;
};

std::vector<Shape> makeShapes()
{
    // The fixed seed gives both benchmarks the same shapes, so their times differ by the shadows
    // alone.
    std::mt19937 rng(42);
    // Positions from -20 to 512 let shapes hang over the tile's edges, so clipping is part of the
    // work.
    std::uniform_real_distribution<double> pos(-20, 512), size(4, 60), unit(0, 1);
    std::vector<Shape> shapes;
    for (int i = 0; i < 1000; ++i) {
        const qm::Rect r(pos(rng), pos(rng), size(rng), size(rng));
        qm::BezierPath p;
        switch (i % 3) {
        case 0: p = qm::BezierPath::oval(r); break;
        case 1: p = qm::BezierPath::roundedRect(r, 5, 5); break;
        default:
            p.moveTo(r.origin);
            p.curveTo(qm::Point(r.maxX(), r.maxY()), qm::Point(r.maxX(), r.minY()), qm::Point(r.minX(), r.maxY()));
            p.lineTo(qm::Point(r.midX(), r.minY()));
            p.closePath();
            break;
        }
        // Alpha lies between 0.5 and 1, so fills have to be blended with what is below them.
        shapes.push_back({p, qm::Color{unit(rng), unit(rng), unit(rng), 0.5 + unit(rng) / 2}});
    }
    return shapes;
}

void fillTile(benchmark::State &state, bool shadows)
{
    const std::vector<Shape> shapes = makeShapes();
    for (auto _ : state) {
        // Each iteration starts on a new bitmap; its creation is part of the time.
        auto dc = qm::DrawingContext::makeBitmap(512, 512, 1);
        // Set once before the loop, the shadow stays in the context's state and applies to each
        // fill that follows.
        if (shadows)
            dc->setShadow(qm::Size(3, -3), 6, qm::Color{0, 0, 0, 0.5});
        for (const Shape &s : shapes) {
            dc->setFillColor(s.color);
            dc->fillPath(s.path);
        }
        benchmark::DoNotOptimize(dc->pixels());
    }
    // An item is one path, so the reported rate is in paths per second.
    state.SetItemsProcessed(state.iterations() * int64_t(shapes.size()));
}

void BM_FillTile(benchmark::State &state) { fillTile(state, false); }
void BM_FillTileWithShadows(benchmark::State &state) { fillTile(state, true); }

} // namespace

BENCHMARK(BM_FillTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTileWithShadows)->Unit(benchmark::kMillisecond);
