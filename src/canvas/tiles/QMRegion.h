#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}
class QMRegionManager;
class QMRegionTextures;

// One square tile of a canvas, kPixelSize pixels a side at its manager's scale: the bitmap
// last rendered for it and, when the view draws through a GPU, a texture holding it.
class QMRegion {
public:
    static constexpr int kPixelSize = 512;

    QMRegion(QMRegionManager *manager, std::int64_t column, std::int64_t row);
    ~QMRegion();
    QMRegion(const QMRegion &) = delete;
    QMRegion &operator=(const QMRegion &) = delete;

    static int pixelSize() { return kPixelSize; }
    // The canvas rectangle the tile covers: with t = 512 / scale, (column × t, row × t, t, t).
    qm::Rect pointDrawingRect() const;
    static qm::Rect pointDrawingRect(std::int64_t column, std::int64_t row, double scale);

    std::int64_t column() const { return m_column; }
    std::int64_t row() const { return m_row; }
    QMRegionManager *manager() const { return m_manager; }
    // The scale the bitmap was rendered at.
    double bitmapScale() const { return m_bitmapScale; }
    // The canvas rectangle the bitmap holds.
    const qm::Rect &bitmapRect() const { return m_bitmapRect; }
    const std::shared_ptr<const qm::DrawingContext> &bitmap() const { return m_bitmap; }
    std::uint32_t texture() const { return m_texture; }

    // Set while the tile cache gathers the regions still needed.
    bool isVisited = false;
    // Never uploaded: the region has never been rendered.
    bool isEmpty = true;
    // Uploaded, and not fetched from the cache since.
    bool isJustUpdated = false;

    // The canvas rectangles changed since the bitmap was rendered: the next render may draw
    // just those again. A tile never rendered, or damaged whole, renders whole.
    const std::vector<qm::Rect> &damage() const { return m_damage; }
    bool isDamagedWhole() const { return m_isDamagedWhole; }
    bool isDamaged() const { return m_isDamagedWhole || !m_damage.empty(); }
    void addDamage(const qm::Rect &rect);
    void damageWhole();

    // While graphics are being modified, the pictures of this tile's still graphics: those
    // below the modified ones over the background, and those above them on transparency
    // (none when the tile draws those above straight), for the split of the manager's given
    // generation. They are drawn block by block, where the gesture first reaches.
    struct Layers {
        static constexpr int kBlockSize = 32;
        std::uint64_t generation = 0;
        double scale = 0;
        qm::Rect rect;
        std::shared_ptr<qm::DrawingContext> below, above;
        // Which blocks of kBlockSize pixels a side the pictures hold, row by row.
        std::vector<bool> drawnBlocks;
        int blockColumns = 0;
        // The damage the tile composited the picture above over: a layer rounds once more.
        std::vector<qm::Rect> composed;
        // Bands of blocks being drawn ahead of the gesture, away from the passes (the manager's).
        struct Ahead;
        std::vector<std::shared_ptr<Ahead>> ahead;
    };
    // Written by the worker that renders the tile.
    Layers layers;

    // Renders the bitmap through the manager; runs on a worker thread.
    void updateRegionBitmap();
    // Hands the bitmap to the textures, if any, and marks the region rendered.
    void updateTextureWithCurrentBitmap();

private:
    QMRegionManager *m_manager;
    std::int64_t m_column;
    std::int64_t m_row;
    double m_bitmapScale = 0;
    qm::Rect m_bitmapRect;
    std::shared_ptr<const qm::DrawingContext> m_bitmap;
    std::shared_ptr<QMRegionTextures> m_textures;
    std::uint32_t m_texture = 0;
    std::vector<qm::Rect> m_damage;
    bool m_isDamagedWhole = true;
};
