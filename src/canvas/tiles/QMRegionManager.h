#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;
class QMCanvasRenderer;
class QMDocument;
class QMDocumentChanges;
class QMGraphic;
class QMRegion;
class QMRegionTextures;

// The tile cache of one canvas: the tiles (QMRegion) that its clients' rectangles cover, at
// the resolution the zoom asks for, and which of them must be rendered again after model
// changes. A rendering pass over several managers renders all waiting tiles at once on
// worker threads through the canvas's render snapshot.
class QMRegionManager {
public:
    using ClientKey = std::uintptr_t;
    using RegionList = std::vector<std::shared_ptr<QMRegion>>;

    // Without textures the tiles keep bitmaps only.
    explicit QMRegionManager(std::shared_ptr<QMRegionTextures> textures = nullptr);
    virtual ~QMRegionManager();
    QMRegionManager(const QMRegionManager &) = delete;
    QMRegionManager &operator=(const QMRegionManager &) = delete;

    // Not owned. Forgets every region and every record of earlier changes.
    void setCanvas(QMCanvas *canvas);
    QMCanvas *canvas() const { return m_canvas; }
    const std::shared_ptr<QMRegionTextures> &textures() const { return m_textures; }
    qm::Rect rectOfInterest() const;

    // Device pixels per canvas point that the view shows.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Pixels per canvas point the tiles hold: the zoom below 1 and in display mode 2, so the
    // drawing stays sharp; otherwise the canvas's display scale, magnified by the view.
    double scale() const;

    // Takes the graphics whose appearance changed and whether the whole canvas did.
    void documentDidChange(const QMDocumentChanges &changes);
    bool isCanvasDirty() const { return m_isCanvasDirty; }

    // The client's tiles for the canvas rectangle, column by column and row by row within a
    // column. Drops the tiles no client covers any more and lists the tiles to render.
    RegionList regionsInRect(const qm::Rect &rect, ClientKey client);
    const RegionList &regionsWaitingForUpdate() const { return m_regionsWaitingForUpdate; }
    std::size_t regionCount() const { return m_regions.size(); }
    // The existing tile, fetched again, or a new one.
    std::shared_ptr<QMRegion> regionAtColumn(std::int64_t column, std::int64_t row);

    // Renders and uploads every waiting tile of the managers; returns when all are done.
    static void renderRegionsOfManagers(const std::vector<QMRegionManager *> &managers);

    // The tile's pixels, drawn by the canvas's render snapshot; runs on worker threads. A tile
    // damaged in part gets its earlier bitmap with the damage drawn again.
    virtual std::shared_ptr<const qm::DrawingContext> bitmapForRegion(const QMRegion &region) const;
    // How many renders so far drew only a tile's damage.
    std::size_t partialRenderCount() const { return m_partialRenders; }

protected:
    // The snapshot workers draw with, taken on the calling thread before a pass.
    const std::shared_ptr<QMCanvasRenderer> &renderer() const { return m_renderer; }

private:
    QMDocument *document() const;
    std::vector<qm::Rect> dirtyDrawingRects() const;
    void cleanDirtyDrawingRects();
    void takeRendererSnapshot();

    std::shared_ptr<QMRegionTextures> m_textures;
    QMCanvas *m_canvas = nullptr;
    double m_zoom = 1;
    bool m_isCanvasDirty = false;
    double m_renderedScale = 0; // the scale the tiles were last asked for at
    // Set by every change notification and a new canvas: only then can a drawing rectangle
    // have moved, so the graphics are walked only then.
    bool m_hasChangesToClean = true;
    // Graphics may have joined or left the canvas (its structure changed), or a group changed,
    // which moves its members: only then are all graphics walked; otherwise the dirty ones are
    // all whose rectangles can have moved.
    bool m_mustWalkAllGraphics = true;
    std::map<ClientKey, qm::Rect> m_clientRects;
    std::map<std::pair<std::int64_t, std::int64_t>, std::shared_ptr<QMRegion>> m_regions;
    std::vector<std::shared_ptr<QMGraphic>> m_dirtyGraphics;
    std::map<std::uint64_t, qm::Rect> m_oldCleanedGraphicDrawingRects;
    RegionList m_regionsWaitingForUpdate;
    std::shared_ptr<QMCanvasRenderer> m_renderer;
    mutable std::atomic<std::size_t> m_partialRenders{0};
};
