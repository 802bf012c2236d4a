/*
 * Times how a moving rectangle or point snaps to static magnets, and how long the targets of a
 * drag take to prepare. The rectangle and preparation benchmarks build a Scene before their timed
 * loop and pass on its contents as a flat list or an index; the two point benchmarks make their
 * own lists. Each snap goes through QMMagnetController::alignedDynamicMagnet with a fixed 2:1
 * transformer and a modifier provider set beforehand. The grids have to stay the last two magnets
 * of a Scene, because its users cut them off the end.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "graphics/QMModelViewTransformer.h"
#include "graphics/QMRectangularGraphic.h"

namespace {

// view = 2 × model, a 2000 × 1500 view that shows everything.
class ZoomTransformer : public QMModelViewTransformer {
public:
    // Each view-to-model function halves and its partner doubles, so the pairs undo each other:
    // model (500, 375) is view (1000, 750).
    qm::Point modelPointForViewPoint(qm::Point p) const override { return p * 0.5; }
    qm::Point viewPointForModelPoint(qm::Point p) const override { return p * 2; }
    qm::Rect modelRectForViewRect(const qm::Rect &r) const override
    {
        return {r.origin * 0.5, {r.size.width * 0.5, r.size.height * 0.5}};
    }
    qm::Rect viewRectForModelRect(const qm::Rect &r) const override
    {
        return {r.origin * 2, {r.size.width * 2, r.size.height * 2}};
    }
    QMLine modelLineForViewLine(const QMLine &l) const override { return {l.start * 0.5, l.end * 0.5}; }
    QMLine viewLineForModelLine(const QMLine &l) const override { return {l.start * 2, l.end * 2}; }
    qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &p) const override
    {
        return p.transformed(qm::AffineTransform::scaling(2, 2));
    }
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &p) const override
    {
        return p.transformed(qm::AffineTransform::scaling(0.5, 0.5));
    }
    qm::Point viewPointForMouse() const override { return {}; }
    double modelLengthForViewLength(double l) const override { return l * 0.5; }
    double viewLengthForModelLength(double l) const override { return l * 2; }
    // The view covers model 1000 × 750. Scene graphics start at (949, 699) at most and measure 49
    // × 34 at most, so none lies outside.
    qm::Rect viewBounds() const override { return {0, 0, 2000, 1500}; }
    qm::Rect visibleViewRect() const override { return {0, 0, 2000, 1500}; }
};

unsigned noModifiers()
{
    return 0;
}

struct Scene {
    // Owns the graphics. Magnets and indexes are given raw pointers to them, so a Scene has to
    // outlive both.
    std::vector<QMRectangularGraphic::Ptr> graphics;
    QMStaticMagnet::List magnets;
};

// What a canvas collects when a drag starts: four edges and two centre lines for each other
// graphic (166 graphics on a 1000 × 750 canvas, or as many as asked), plus the pixel grids.
Scene graphicEdges(int count = 166)
{
    Scene scene;
    for (int i = 0; i < count; ++i) {
        auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(nullptr);
        // Multiples wrapped by fmod spread the frames the same way in each run: i = 7 gives x =
        // 959 − 950 = 9, y = 497 and a size of 27 × 22. The origins repeat only after 13300
        // graphics, so 10000 of them share none.
        const qm::Rect r(std::fmod(i * 137.0, 950), std::fmod(i * 71.0, 700), 20 + i % 30, 15 + i % 20);
        g->setFrame({0, 0, r.size.width, r.size.height});
        g->setAnchor(r.origin);
        g->boundaryInCanvasSpace();
        auto add = [&](QMLine line, std::int32_t type) {
            scene.magnets.push_back(QMStaticMagnetLineSide::staticMagnetLineWithLine(line, true, type, g.get()));
        };
        // The type tells the line's role: 1 for the horizontal edges, 2 for the vertical edges, 4
        // for the horizontal centre line, 8 for the vertical one.
        add({{r.minX(), r.minY()}, {r.maxX(), r.minY()}}, 1);
        add({{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}}, 1);
        add({{r.minX(), r.minY()}, {r.minX(), r.maxY()}}, 2);
        add({{r.maxX(), r.minY()}, {r.maxX(), r.maxY()}}, 2);
        add({{r.minX(), r.midY()}, {r.maxX(), r.midY()}}, 4);
        add({{r.midX(), r.minY()}, {r.midX(), r.maxY()}}, 8);
        scene.graphics.push_back(std::move(g));
    }
    scene.magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(1, {}, nullptr, "point"));
    scene.magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(1, {}, nullptr, "rect"));
    return scene;
}

// Argument: the number of graphics; the second one 1 snaps through the drag's index of every
// line made, 2 through the index a drag uses, which makes the lines as snaps reach them.
void AlignMovingRectangleAmongGraphicEdges(benchmark::State &state)
{
    QMMagnetController::setModifierFlagsProvider(noModifiers);
    const Scene scene = graphicEdges(int(state.range(0)));
    std::vector<QMRectangularGraphic *> graphics;
    for (const auto &g : scene.graphics)
        graphics.push_back(g.get());
    const QMStaticMagnet::List grids(scene.magnets.end() - 2, scene.magnets.end());
    // Arguments 0 and 1 both index all the sorted magnets, and 0 then takes the flat list out of
    // the index, so both snap to the same lines. Argument 2 passes just the grids and the
    // graphics.
    const QMStaticMagnetIndex index = state.range(1) == 2
                                          ? QMStaticMagnetIndex(grids, graphics)
                                          : QMStaticMagnetIndex(QMMagnetController::sortMagnets(scene.magnets));
    const bool indexed = state.range(1) >= 1;
    ZoomTransformer t;
    double x = 0;
    for (auto _ : state) {
        auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({x, 300.3, 40, 30}, nullptr);
        if (indexed)
            benchmark::DoNotOptimize(QMMagnetController::alignedDynamicMagnet(rect, index, true, true, t));
        else
            benchmark::DoNotOptimize(QMMagnetController::alignedDynamicMagnet(rect, index.magnets(), true, true, t));
        // Steps by 3.7 until past 900, then starts over: 0 to 902.8 in 245 positions, so the time
        // is an average over the canvas and not that of one spot.
        x = x > 900 ? 0 : x + 3.7;
    }
    // Counts the scene's list, 6 × 10000 + 2 = 60002 for 10000 graphics, also with argument 2,
    // whose index was not given those lines.
    state.counters["static magnets"] = double(scene.magnets.size());
}
BENCHMARK(AlignMovingRectangleAmongGraphicEdges)
    ->Args({166, 0})
    ->Args({166, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2});

// The targets of one drag among as many graphics as asked, prepared as the press does: the
// second argument 0 makes every graphic's lines and sorts them all (the way it was), 1 hands the
// graphics to the index, which makes their lines only when a snap reaches them.
void PrepareDragTargetsAmongGraphics(benchmark::State &state)
{
    const Scene scene = graphicEdges(int(state.range(0)));
    std::vector<QMRectangularGraphic *> graphics;
    for (const auto &g : scene.graphics)
        graphics.push_back(g.get());
    // Of the scene's magnets the grids alone are used here; the edge lines come from the graphics
    // themselves.
    const QMStaticMagnet::List grids(scene.magnets.end() - 2, scene.magnets.end());
    const bool lazy = state.range(1) == 1;
    for (auto _ : state) {
        if (lazy) {
            // The shared pointer is a temporary, so the time includes destroying the index.
            benchmark::DoNotOptimize(std::make_shared<QMStaticMagnetIndex>(grids, graphics));
        } else {
            QMStaticMagnet::List magnets = grids;
            for (QMRectangularGraphic *g : graphics)
                for (auto &m : g->staticMagnets())
                    magnets.push_back(std::move(m));
            benchmark::DoNotOptimize(std::make_shared<QMStaticMagnetIndex>(QMMagnetController::sortMagnets(magnets)));
        }
    }
}
BENCHMARK(PrepareDragTargetsAmongGraphics)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void AlignPointAmongPointTargets(benchmark::State &state)
{
    QMMagnetController::setModifierFlagsProvider(noModifiers);
    QMStaticMagnet::List magnets;
    // 37 and 1000 have no common factor, so the 1000 targets all differ in x; i = 30 gives (110,
    // 90).
    for (int i = 0; i < 1000; ++i)
        magnets.push_back(QMStaticMagnetPoint::staticMagnetPointWithPosition(
            {std::fmod(i * 37.0, 1000), std::fmod(i * 53.0, 750)}, nullptr));
    ZoomTransformer t;
    double x = 0;
    for (auto _ : state) {
        auto p = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition({x, 375.2}, nullptr);
        benchmark::DoNotOptimize(QMMagnetController::alignedDynamicMagnet(p, magnets, false, true, t));
        x = x > 1000 ? 0 : x + 3.7;
    }
}
BENCHMARK(AlignPointAmongPointTargets);

// The worst case: every target within reach, so scanning stops at 101 candidates and the
// crossings of all candidate pairs are made.
void AlignPointWithEveryLineInReach(benchmark::State &state)
{
    QMMagnetController::setModifierFlagsProvider(noModifiers);
    QMStaticMagnet::List magnets;
    for (int i = 0; i < 1000; ++i) {
        // The largest angle is 999 × 0.0031 = 3.097, just under π, so no two lines share a
        // direction. All pass through (500, 375), which is √2 ≈ 1.41 from the moving point, or
        // 2.83 in the view; no line can be farther away than that.
        const double angle = i * 0.0031;
        magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine(
            {{500, 375}, {500 + std::cos(angle), 375 + std::sin(angle)}}, true, nullptr));
    }
    ZoomTransformer t;
    for (auto _ : state) {
        auto p = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition({501, 376}, nullptr);
        benchmark::DoNotOptimize(QMMagnetController::alignedDynamicMagnet(p, magnets, false, true, t));
    }
}
BENCHMARK(AlignPointWithEveryLineInReach);

} // namespace
