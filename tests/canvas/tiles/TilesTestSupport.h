/*
 * Test doubles for the tile cache and its textures, which do the real work or stand in for it
 * while recording what was asked. The cache counts a tile and then lets the base class render it;
 * the textures create nothing and only log calls in order. A forwarder links a document's change
 * notifications to a cache for as long as it lives.
 */
#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "canvas/render/RenderTestSupport.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionManager.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "document/QMDocumentChanges.h"
#include "platform/NotificationCenter.h"

using RegionKey = std::pair<std::int64_t, std::int64_t>;

// A tile cache that counts the renders of each tile.
class RecordingRegionManager : public QMRegionManager {
public:
    using QMRegionManager::QMRegionManager;

    std::shared_ptr<const qm::DrawingContext> bitmapForRegion(QMRegion &region) const override
    {
        {
            // The lock ends with this block, so a beforeRender hook that waits does not keep other
            // threads from counting.
            std::lock_guard lock(m_mutex);
            ++renders[{region.column(), region.row()}];
        }
        if (beforeRender)
            beforeRender();
        return QMRegionManager::bitmapForRegion(region);
    }
    int totalRenders() const
    {
        // Sums without the lock, so no render may be running on another thread.
        int total = 0;
        for (const auto &entry : renders)
            total += entry.second;
        return total;
    }
    // Asks for the rectangle, renders what waits, and answers the tiles rendered meanwhile.
    std::map<RegionKey, int> renderRect(const qm::Rect &rect)
    {
        // Earlier counts go first, so a tile that needs no render now is absent from the result,
        // not present with 0.
        renders.clear();
        regionsInRect(rect, 1);
        renderRegionsOfManagers({this});
        return renders;
    }

    mutable std::map<RegionKey, int> renders;
    std::function<void()> beforeRender;

private:
    mutable std::mutex m_mutex;
};

// Textures that record what the rendering pass asks of them.
class RecordingTextures : public QMRegionTextures {
public:
    std::uint32_t createTexture() override
    {
        calls.push_back("create");
        // Names run 1, 2, 3 and are not reused after destroyTexture; 0 is not handed out at the
        // start.
        return ++m_last;
    }
    void destroyTexture(std::uint32_t) override { calls.push_back("destroy"); }
    void upload(const QMRegion &region) override
    {
        calls.push_back("upload");
        // Keeps the address only, so the region must still exist when a test dereferences it.
        uploads.push_back(&region);
        uploadedTextures.push_back(region.texture());
    }
    void finish() override { calls.push_back("finish"); }

    std::vector<std::string> calls;
    std::vector<const QMRegion *> uploads;
    std::vector<std::uint32_t> uploadedTextures;

private:
    std::uint32_t m_last = 0;
};

// Forwards the document's change notifications to a tile cache, as the view does.
class ChangeForwarder {
public:
    // The manager is captured by reference and must outlive this object.
    ChangeForwarder(const QMDocument *document, QMRegionManager &manager)
        : m_observer(qm::NotificationCenter::defaultCenter(), QMDocumentDidChangeNotification, document,
                     [&manager](const qm::Notification &n) {
                         const auto found = n.userInfo.find(QStringLiteral("changes"));
                         if (found != n.userInfo.end())
                             if (const auto changes = found->second.toObject<QMDocumentChanges>())
                                 manager.documentDidChange(*changes);
                     })
    {
    }

private:
    qm::NotificationCenter::ScopedObserver m_observer;
};
