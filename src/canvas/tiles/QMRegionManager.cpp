#include "canvas/tiles/QMRegionManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMGraphicRenderer.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "graphics/QMGroup.h"
#include "library/QMNullItem.h"
#include "platform/DrawingContext.h"

using qm::Rect;

QMRegionManager::QMRegionManager(std::shared_ptr<QMRegionTextures> textures) : m_textures(std::move(textures)) {}

QMRegionManager::~QMRegionManager() = default;

void QMRegionManager::setCanvas(QMCanvas *canvas)
{
    m_canvas = canvas;
    m_clientRects.clear();
    m_regions.clear();
    m_dirtyGraphics.clear();
    m_oldCleanedGraphicDrawingRects.clear();
    m_regionsWaitingForUpdate.clear();
    m_hasChangesToClean = true;
    m_mustWalkAllGraphics = true;
}

QMDocument *QMRegionManager::document() const
{
    return m_canvas && m_canvas->desk() ? m_canvas->desk()->document() : nullptr;
}

Rect QMRegionManager::rectOfInterest() const
{
    if (!m_canvas)
        return {};
    return Rect(qm::Point(), m_canvas->size());
}

double QMRegionManager::scale() const
{
    const QMDocument *doc = document();
    if ((doc && doc->displayMode() == 2) || m_zoom < 1 || !m_canvas)
        return m_zoom;
    return m_canvas->displayScale();
}

void QMRegionManager::setZoom(double zoom)
{
    if (zoom == m_zoom || !std::isfinite(zoom) || !(zoom > 0))
        return;
    const double old = m_zoom;
    m_zoom = zoom;
    const QMDocument *doc = document();
    if ((doc && doc->displayMode() == 2) || zoom < 1 || old < 1)
        m_isCanvasDirty = true;
}

void QMRegionManager::documentDidChange(const QMDocumentChanges &changes)
{
    if (!m_canvas)
        return;
    m_hasChangesToClean = true;
    const auto found = changes.graphicsWithChangedAppearanceInCanvases.find(m_canvas->key());
    if (found != changes.graphicsWithChangedAppearanceInCanvases.end())
        for (const auto &graphic : found->second)
            if (std::find(m_dirtyGraphics.begin(), m_dirtyGraphics.end(), graphic) == m_dirtyGraphics.end()) {
                m_dirtyGraphics.push_back(graphic);
                if (dynamic_cast<const QMGroup *>(graphic.get()))
                    m_mustWalkAllGraphics = true;
            }
    for (const auto &canvas : changes.canvasesWithChangedEntireContent)
        if (canvas.get() == m_canvas)
            m_isCanvasDirty = m_mustWalkAllGraphics = true;
    for (const auto &canvas : changes.canvasesWithChangedStructure)
        if (canvas.get() == m_canvas)
            m_mustWalkAllGraphics = true;
}

namespace {
// A group's own drawing reaches beyond its members only through a shadow or a blend mode
// that touches the whole canvas; otherwise its members report their own rectangles.
bool countsAsDirtyArea(QMGraphic &graphic, const QMCanvas &canvas)
{
    auto *group = dynamic_cast<QMGroup *>(&graphic);
    if (!group)
        return true;
    if (group == canvas.rootGroup())
        return false;
    const bool hasShadow = group->shadow() && !dynamic_cast<const QMNullItem *>(group->shadow().get());
    return group->isAffectingEntireCanvasWithBlendMode() || hasShadow;
}


// Where the graphic's drawing changes pixels, blurs included, as its render snapshot culls.
Rect reachRect(QMGraphic &graphic)
{
    if (const std::shared_ptr<QMGraphicRenderer> renderer = graphic.renderer())
        return renderer->reachRectInCanvasSpace();
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    return rectangular ? rectangular->drawingRectInCanvasSpace() : Rect::null();
}
} // namespace

std::vector<Rect> QMRegionManager::dirtyDrawingRects() const
{
    std::vector<Rect> rects;
    if (!m_canvas || !m_hasChangesToClean)
        return rects;
    for (const auto &graphic : m_dirtyGraphics) {
        if (!countsAsDirtyArea(*graphic, *m_canvas))
            continue;
        if (graphic->asRectangularGraphic())
            rects.push_back(reachRect(*graphic));
        const auto old = m_oldCleanedGraphicDrawingRects.find(graphic->key());
        if (old != m_oldCleanedGraphicDrawingRects.end())
            rects.push_back(old->second);
    }
    if (!m_mustWalkAllGraphics)
        return rects;
    // The areas of removed graphics.
    std::map<std::uint64_t, Rect> gone = m_oldCleanedGraphicDrawingRects;
    for (const auto &graphic : m_canvas->allGraphics())
        gone.erase(graphic->key());
    for (const auto &[key, rect] : gone)
        rects.push_back(rect);
    return rects;
}

void QMRegionManager::cleanDirtyDrawingRects()
{
    m_isCanvasDirty = false;
    if (!m_hasChangesToClean)
        return;
    if (m_mustWalkAllGraphics) {
        m_oldCleanedGraphicDrawingRects.clear();
        if (m_canvas)
            for (const auto &graphic : m_canvas->allGraphics())
                if (graphic->asRectangularGraphic())
                    m_oldCleanedGraphicDrawingRects[graphic->key()] = reachRect(*graphic);
    } else {
        for (const auto &graphic : m_dirtyGraphics)
            if (graphic->asRectangularGraphic())
                m_oldCleanedGraphicDrawingRects[graphic->key()] = reachRect(*graphic);
    }
    m_dirtyGraphics.clear();
    m_hasChangesToClean = false;
    m_mustWalkAllGraphics = false;
}

std::shared_ptr<QMRegion> QMRegionManager::regionAtColumn(std::int64_t column, std::int64_t row)
{
    auto &slot = m_regions[{column, row}];
    if (slot)
        slot->isJustUpdated = false;
    else
        slot = std::make_shared<QMRegion>(this, column, row);
    return slot;
}

QMRegionManager::RegionList QMRegionManager::regionsInRect(const Rect &rect, ClientKey client)
{
    m_clientRects[client] = rect;
    for (auto &entry : m_regions)
        entry.second->isVisited = false;

    // The display mode can change the scale without a zoom change; the tiles follow it.
    if (scale() != m_renderedScale) {
        m_renderedScale = scale();
        m_isCanvasDirty = true;
    }
    const double t = QMRegion::kPixelSize / scale();
    RegionList result, toUpdate;
    const auto addToUpdate = [&toUpdate](const std::shared_ptr<QMRegion> &region) {
        if (std::find(toUpdate.begin(), toUpdate.end(), region) == toUpdate.end())
            toUpdate.push_back(region);
    };
    for (const auto &[key, clientRect] : m_clientRects) {
        Rect r = clientRect.standardized().intersection(rectOfInterest());
        if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()))
            r = Rect();
        const auto first = [t](double v) { return std::int64_t(std::floor(v / t)); };
        const std::int64_t c0 = first(r.minX()), c1 = first(r.maxX());
        const std::int64_t r0 = first(r.minY()), r1 = first(r.maxY());
        for (std::int64_t column = c0; column <= c1; ++column)
            for (std::int64_t row = r0; row <= r1; ++row) {
                std::shared_ptr<QMRegion> region = regionAtColumn(column, row);
                region->isVisited = true;
                if (region->isEmpty)
                    addToUpdate(region);
                if (key == client)
                    result.push_back(region);
            }
    }
    std::erase_if(m_regions, [](const auto &entry) { return !entry.second->isVisited; });

    if (m_isCanvasDirty) {
        for (const auto &region : result)
            region->damageWhole();
    } else {
        const std::vector<Rect> dirty = dirtyDrawingRects();
        if (!dirty.empty())
            for (const auto &region : result) {
                const Rect area = region->pointDrawingRect();
                for (const Rect &d : dirty)
                    if (d.intersects(area))
                        region->addDamage(d);
            }
    }
    // Damage left by an earlier pass that did not render a tile still waits.
    for (const auto &entry : m_regions)
        if (entry.second->isDamaged() && !entry.second->isEmpty)
            addToUpdate(entry.second);
    m_regionsWaitingForUpdate = std::move(toUpdate);
    cleanDirtyDrawingRects();
    return result;
}

void QMRegionManager::takeRendererSnapshot()
{
    m_renderer.reset();
    if (m_canvas)
        m_renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(m_canvas->renderer());
}

std::shared_ptr<const qm::DrawingContext> QMRegionManager::bitmapForRegion(const QMRegion &region) const
{
    if (!m_renderer)
        return nullptr;
    const std::uint32_t mode =
        m_renderer->drawOutlinesOnly() ? QMCanvasRenderer::kBackground : QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent;
    if (!region.isDamagedWhole() && region.bitmap())
        if (std::shared_ptr<const qm::DrawingContext> redrawn = m_renderer->bitmapRedrawingDamage(
                *region.bitmap(), region.bitmapRect(), region.bitmapScale(), mode, region.damage()))
        {
            ++m_partialRenders;
            return redrawn;
        }
    return m_renderer->bitmapForRect(region.bitmapRect(), region.bitmapScale(), mode);
}

void QMRegionManager::renderRegionsOfManagers(const std::vector<QMRegionManager *> &managers)
{
    RegionList list;
    for (QMRegionManager *manager : managers) {
        list.insert(list.end(), manager->m_regionsWaitingForUpdate.begin(), manager->m_regionsWaitingForUpdate.end());
        manager->m_regionsWaitingForUpdate.clear();
    }
    if (list.empty())
        return;
    // Workers only read the snapshots; the canvas builds them on this thread.
    for (QMRegionManager *manager : managers)
        manager->takeRendererSnapshot();

    std::atomic<std::size_t> next{0};
    const auto work = [&list, &next] {
        for (std::size_t i = next++; i < list.size(); i = next++)
            list[i]->updateRegionBitmap();
    };
    const std::size_t threads =
        std::min<std::size_t>(list.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();

    for (const auto &region : list)
        region->updateTextureWithCurrentBitmap();
    std::vector<QMRegionTextures *> finished;
    for (QMRegionManager *manager : managers)
        if (QMRegionTextures *textures = manager->m_textures.get())
            if (std::find(finished.begin(), finished.end(), textures) == finished.end()) {
                finished.push_back(textures);
                textures->finish();
            }
}
