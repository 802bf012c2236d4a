#pragma once

#include <cstdint>

class QMRegion;

// Where the tiles' pixels go on screen when a GPU draws them: texture names created,
// filled and deleted on the thread that runs the rendering pass. Without one, tiles keep
// their bitmaps only and the view draws those.
class QMRegionTextures {
public:
    virtual ~QMRegionTextures() = default;
    virtual std::uint32_t createTexture() = 0;
    virtual void destroyTexture(std::uint32_t texture) = 0;
    // Uploads the region's current bitmap into its texture.
    virtual void upload(const QMRegion &region) = 0;
    // Every upload is complete once this returns.
    virtual void finish() = 0;
};
