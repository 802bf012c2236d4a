/*
 * Renders pictures into bitmaps and keeps the named ones in a process-wide map guarded by one
 * mutex. cachedImage looks up name and scale and falls back to newImage on a miss, while
 * timesDrawn reads the count stored beside the image.
 */
#include "artwork/QMArtworkImageCache.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/ImageAdditions.h"

using namespace qm;

namespace {

struct ArtworkCacheEntry {
    Image image;
    int draws = 0;
};

struct ArtworkCache {
    std::mutex mutex;
    std::map<std::pair<QString, double>, ArtworkCacheEntry> entries;
};

ArtworkCache &artworkCache()
{
    static ArtworkCache cache;
    return cache;
}

} // namespace

Image QMArtworkImageCache::newImage(Size size, double scale, const Picture &draw)
{
    if (!(std::isfinite(scale) && scale > 0))
        return Image();
    const qm::Image pixels = bitmapImageWithSize(size, scale, draw);
    return pixels.isNull() ? Image() : pixels.withScale(scale);
}

Image QMArtworkImageCache::cachedImage(const QString &name, Size size, double scale, const Picture &draw)
{
    if (!(std::isfinite(scale) && scale > 0))
        return Image();
    ArtworkCache &cache = artworkCache();
    // Held while drawing: a picture never asks for another kept image.
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Size and picture are not part of the key, so a name must stand for one picture of one size;
    // a second size under it would get the first image back.
    const auto key = std::make_pair(name, scale);
    auto found = cache.entries.find(key);
    if (found != cache.entries.end())
        return found->second.image;
    Image image = newImage(size, scale, draw);
    // Returning before the map is touched leaves a failed drawing unrecorded, so the next request
    // tries again.
    if (image.isNull())
        return image;
    ArtworkCacheEntry &entry = cache.entries[key];
    entry.image = image;
    ++entry.draws;
    return image;
}

int QMArtworkImageCache::timesDrawn(const QString &name, double scale)
{
    ArtworkCache &cache = artworkCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.entries.find(std::make_pair(name, scale));
    return found == cache.entries.end() ? 0 : found->second.draws;
}
