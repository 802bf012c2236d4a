#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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
class QThreadPool;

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
    // damaged in part gets its earlier bitmap with the damage drawn again; while graphics are
    // modified, the modified ones drawn between the tile's layers.
    virtual std::shared_ptr<const qm::DrawingContext> bitmapForRegion(QMRegion &region) const;
    // How many renders so far drew only a tile's damage.
    std::size_t partialRenderCount() const { return m_partialRenders; }

    // While a gesture modifies the graphics (a drag, repeated nudges), each tile it renders
    // keeps pictures of the graphics below the modified ones and of those above them, and
    // draws just the modified ones between the two: the top-level members of the canvas from
    // the first to the last that holds one. The pictures are drawn where the gesture's damage
    // first reaches, not over whole tiles. Where few graphics lie above (at most one in
    // kFewAboveDivisor of all), or one above does not blend normally, the tiles draw those
    // straight over the modified ones instead of keeping their picture, as a whole render does.
    // Any change to the others, or to the background, draws the pictures again; after a few
    // such changes within one gesture tiles render as without a gesture.
    void beginModifyingGraphics(std::vector<std::shared_ptr<QMGraphic>> graphics);
    static constexpr int kMaxLayerSplitsPerGesture = 4;
    static constexpr std::size_t kFewAboveDivisor = 8;
    // The next rendering pass draws again, from the pictures below, what the tiles composited
    // over the pictures above, and then drops the pictures.
    void endModifyingGraphics();
    bool isModifyingGraphics() const { return m_isModifying; }
    // At a press that may modify the graphics: the tiles they cover begin the pictures of the
    // others on the manager's own thread, so that the gesture's first pass copies them rather
    // than draws them. Passes draw as before until beginModifyingGraphics() takes them up for
    // the same split; dropPreparedModification() (the press moved nothing) lets them go.
    void prepareToModifyGraphics(std::vector<std::shared_ptr<QMGraphic>> graphics);
    void dropPreparedModification();
    bool hasPreparedModification() const { return m_layering && m_layering->isPrepared; }
    // How many tiles began pictures of the still graphics, and how many drew the modified
    // graphics between them.
    std::size_t layerRenderCount() const { return m_layerRenders; }
    std::size_t layeredRenderCount() const { return m_layeredRenders; }
    // How many times the rectangles of all graphics were recorded anew.
    std::size_t fullRecordCount() const { return m_fullRecords; }
    // Between passes of a gesture, the blocks around where it reached are drawn ahead on a
    // thread of the manager's own (when there is more than one core): how many blocks passes
    // took from there, how many they drew themselves, and a wait until those ahead are drawn.
    std::size_t blocksDrawnAheadCount() const { return m_blocksDrawnAhead; }
    std::size_t blocksDrawnInPassesCount() const { return m_blocksDrawnInPasses; }
    void waitForBlocksDrawnAhead();

protected:
    // The snapshot workers draw with, taken on the calling thread before a pass.
    const std::shared_ptr<QMCanvasRenderer> &renderer() const { return m_renderer; }

private:
    QMDocument *document() const;
    std::vector<qm::Rect> dirtyDrawingRects(bool mayHaveLostGraphics) const;
    void cleanDirtyDrawingRects(bool mayHaveLostGraphics);
    // Whether a changed group no longer holds the members it held when the rectangles were
    // recorded, or a changed graphic was not recorded yet.
    bool hasChangedMembership() const;
    void recordAllGraphics();
    void recordGraphic(QMGraphic &graphic);
    std::size_t rootMemberCount() const;
    void takeRendererSnapshot();
    // Both answer whether they added damage to the tiles.
    bool updateLayering();
    bool dropLayers();
    std::shared_ptr<const qm::DrawingContext> layeredBitmapForRegion(QMRegion &region) const;
    // The tile's layers for the current split, begun anew when they were for another; false
    // when they cannot be had.
    bool layersForRegion(QMRegion &region) const;
    // Copies the tile's bands of blocks drawn ahead into its layers: those drawn, and those that
    // hold wanted blocks once drawn (waiting for them); answers whether it copied any. Takes
    // those not begun back when they hold wanted blocks.
    bool takeBlocksDrawnAhead(QMRegion &region, const std::vector<bool> &wanted) const;
    // The blocks reached, and with `around` those around them, that are neither drawn nor being drawn.
    void drawBlocksAhead(QMRegion &region, const std::vector<bool> &reached, bool around = true) const;

    std::shared_ptr<QMRegionTextures> m_textures;
    QMCanvas *m_canvas = nullptr;
    double m_zoom = 1;
    bool m_isCanvasDirty = false;
    double m_renderedScale = 0; // the scale the tiles were last asked for at
    // Set by every change notification and a new canvas: only then can a drawing rectangle
    // have moved, so the graphics are walked only then.
    bool m_hasChangesToClean = true;
    std::map<ClientKey, qm::Rect> m_clientRects;
    std::map<std::pair<std::int64_t, std::int64_t>, std::shared_ptr<QMRegion>> m_regions;
    std::vector<std::shared_ptr<QMGraphic>> m_dirtyGraphics;
    // By key, each of those, and whether its every change was a move that left its drawing on
    // the canvas where it was.
    std::unordered_map<std::uint64_t, bool> m_dirtyGraphicsMovedInPlace;
    std::unordered_map<std::uint64_t, qm::Rect> m_oldCleanedGraphicDrawingRects;
    // Whether that holds every graphic of the canvas, so that changes update it in place.
    bool m_hasRecordedAllGraphics = false;
    std::size_t m_recordedRootMemberCount = 0;
    // What each group held at the last full record, by its key: the keys of its members, its
    // frames and its clip. A changed group that holds the same has lost no graphic, and its
    // members report their own moves.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_recordedMembership;
    // The groups that drew beyond their members when recorded (a shadow, a blend mode over the
    // whole canvas): one that stops doing so still clears where it drew.
    std::unordered_set<std::uint64_t> m_groupsDrawingBeyondMembers;
    std::size_t m_fullRecords = 0;
    RegionList m_regionsWaitingForUpdate;
    std::shared_ptr<QMCanvasRenderer> m_renderer;
    mutable std::atomic<std::size_t> m_partialRenders{0};

    // The split of the root group's members the tiles' layers hold, and the snapshot it was
    // made from: its members outside the middle must stay the very same snapshots.
    struct Layering {
        std::uint64_t generation = 0;
        std::size_t begin = 0, end = 0, count = 0;
        std::shared_ptr<QMCanvasRenderer> renderer;
        // Whether tiles keep a picture of the members after the middle rather than draw them.
        bool hasAbove = false;
        // Set once the gesture ended: a last pass draws from the pictures below.
        bool isFinishing = false;
        // Made at a press, before anything moved: passes do not draw through it.
        bool isPrepared = false;
    };
    bool m_isModifying = false;
    std::vector<std::shared_ptr<QMGraphic>> m_modifiedGraphics;
    std::uint64_t m_layerGeneration = 0;
    int m_layerSplits = 0; // within this gesture
    std::optional<Layering> m_layering; // set for a pass that draws layers
    mutable std::atomic<std::size_t> m_layerRenders{0};
    mutable std::atomic<std::size_t> m_layeredRenders{0};
    mutable std::atomic<std::size_t> m_blocksDrawnAhead{0};
    mutable std::atomic<std::size_t> m_blocksDrawnInPasses{0};
    // Declared last: destroyed first, it waits for the drawing it runs.
    std::unique_ptr<QThreadPool> m_aheadPool;
};
