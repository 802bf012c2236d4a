// The canvas view's frames against drawing the visible rectangle straight: a canvas of 5,000
// graphics seen through a 1200 × 800 pixel window. A frame asks the tile cache for the
// window's tiles, renders those that wait (on worker threads) and composes the tiles into the
// window's picture, as the view's painter does. Compare:
// - BM_ScrollFrame and BM_ZoomFrameWithinDisplayScale (tiles cached) with BM_StraightDrawing/1
//   (at most a tenth is the goal);
// - BM_ZoomFrameAcrossOne (every visible tile rendered again) with BM_StraightDrawing at the
//   same zooms (no slower is the goal).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>

#include "BenchSupport.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionManager.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/DrawingContext.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kWindowWidth = 1200, kWindowHeight = 800;

struct TileFixture {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    QImage window{kWindowWidth, kWindowHeight, QImage::Format_ARGB32_Premultiplied};

    TileFixture()
    {
        setUpDocumentsThatDraw();
        document = QMDocument::makeDocument();
        document->setOperatingSystem(1);
        canvas = document->allCanvases().front();
        QMLibrary &library = *document->library();
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        canvas->setBounds(qm::Rect(0, 0, 2400, 1600));
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> x(-20, 2400), y(-20, 1600), size(10, 80), unit(0, 1);
        std::vector<QMLibraryItemPtr> colors;
        for (int i = 0; i < 16; ++i)
            colors.push_back(library.addColorWithName(QStringLiteral("C"), qm::Color::rgb(unit(rng), unit(rng), unit(rng),
                                                                                        0.5 + unit(rng) / 2)));
        const auto gradient = library.addGradientWithName(QStringLiteral("G"), colors[0], colors[1]);
        std::vector<QMGraphic::Ptr> graphics;
        for (int i = 0; i < 5000; ++i) {
            QMPathGraphic::Ptr g;
            if (i % 3 == 0) {
                g = QMOval::ovalWithCanvas(canvas.get());
                g->setFill(gradient);
            } else {
                g = QMRectangle::rectangleWithCanvas(canvas.get());
                g->setFill(colors[size_t(i % 16)]);
                g->setStrokeColor(colors[size_t((i + 3) % 16)]);
                g->setStrokeWidth(2);
            }
            g->setFrame(qm::Rect(x(rng), y(rng), size(rng), size(rng)));
            graphics.push_back(g);
        }
        canvas->rootGroup()->setShapesAndGroups(graphics);
        document->endChanges();
    }

    std::shared_ptr<QMCanvasRenderer> renderer() const
    {
        return std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer());
    }

    // The canvas rectangle the window shows at the zoom with its bottom-left at the point.
    static qm::Rect visibleRect(qm::Point corner, double zoom)
    {
        return qm::Rect(corner, qm::Size(kWindowWidth / zoom, kWindowHeight / zoom));
    }
    // The same around a centre, which zooming keeps still.
    static qm::Rect visibleRectAround(qm::Point centre, double zoom)
    {
        const double w = kWindowWidth / zoom, h = kWindowHeight / zoom;
        return qm::Rect(centre.x - w / 2, centre.y - h / 2, w, h);
    }

    // One frame of the view: tiles asked for, rendered if waiting, composed.
    void frame(QMRegionManager &manager, const qm::Rect &visible, double zoom)
    {
        const auto regions = manager.regionsInRect(visible, 1);
        QMRegionManager::renderRegionsOfManagers({&manager});
        window.fill(Qt::transparent);
        QPainter painter(&window);
        for (const auto &region : regions) {
            const auto &bitmap = region->bitmap();
            if (!bitmap)
                continue;
            const QImage tile(bitmap->pixels(), bitmap->pixelWidth(), bitmap->pixelHeight(), bitmap->stride(),
                              QImage::Format_ARGB32_Premultiplied);
            const qm::Rect r = region->bitmapRect();
            painter.drawImage(QRectF((r.minX() - visible.minX()) * zoom, (visible.maxY() - r.maxY()) * zoom,
                                     r.width() * zoom, r.height() * zoom),
                              tile);
        }
    }
};

TileFixture &tileFixture()
{
    static TileFixture f;
    return f;
}

// The visible rectangle drawn into one bitmap at the zoom (in tenths).
void BM_StraightDrawing(benchmark::State &state)
{
    TileFixture &f = tileFixture();
    const double zoom = double(state.range(0)) / 10;
    const auto renderer = f.renderer();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer->bitmapForRect(TileFixture::visibleRect({100, 100}, zoom), zoom, 3));
}
BENCHMARK(BM_StraightDrawing)->Arg(10)->Arg(7)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling back and forth by 40 pixels over tiles already rendered.
void BM_ScrollFrame(benchmark::State &state)
{
    TileFixture &f = tileFixture();
    QMRegionManager manager;
    manager.setCanvas(f.canvas.get());
    f.frame(manager, TileFixture::visibleRect({100, 100}, 1), 1);
    bool right = false;
    for (auto _ : state) {
        right = !right;
        f.frame(manager, TileFixture::visibleRect({right ? 140.0 : 100.0, 100}, 1), 1);
    }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zooming between 2 and 3 around the window's centre: the tiles keep the display scale and
// are only magnified.
void BM_ZoomFrameWithinDisplayScale(benchmark::State &state)
{
    TileFixture &f = tileFixture();
    QMRegionManager manager;
    manager.setCanvas(f.canvas.get());
    manager.setZoom(2);
    const qm::Point centre(512, 512);
    f.frame(manager, TileFixture::visibleRectAround(centre, 2), 2);
    bool three = false;
    for (auto _ : state) {
        three = !three;
        const double zoom = three ? 3 : 2;
        manager.setZoom(zoom);
        f.frame(manager, TileFixture::visibleRectAround(centre, zoom), zoom);
    }
}
BENCHMARK(BM_ZoomFrameWithinDisplayScale)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zooming between 0.7 and 1.5: every visible tile is rendered again at each change.
void BM_ZoomFrameAcrossOne(benchmark::State &state)
{
    TileFixture &f = tileFixture();
    QMRegionManager manager;
    manager.setCanvas(f.canvas.get());
    manager.setZoom(0.7);
    f.frame(manager, TileFixture::visibleRect({100, 100}, 0.7), 0.7);
    bool up = false;
    for (auto _ : state) {
        up = !up;
        const double zoom = up ? 1.5 : 0.7;
        manager.setZoom(zoom);
        f.frame(manager, TileFixture::visibleRect({100, 100}, zoom), zoom);
    }
}
BENCHMARK(BM_ZoomFrameAcrossOne)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
