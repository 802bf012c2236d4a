/*
 * Keeps one tile's bitmap, damage and texture in step. Damage piles up until updateRegionBitmap()
 * has the manager render the tile and clears it; updateTextureWithCurrentBitmap() then uploads the
 * result. The render may run on a worker, and the upload has to follow it.
 */
#include "canvas/tiles/QMRegion.h"

#include "canvas/tiles/QMRegionManager.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "platform/DrawingContext.h"

QMRegion::QMRegion(QMRegionManager *manager, std::int64_t column, std::int64_t row)
    : m_manager(manager), m_column(column), m_row(row), m_textures(manager->textures())
{
    // The tile shares ownership of the textures, so the object is still there when the destructor
    // gives the texture back.
    if (m_textures)
        m_texture = m_textures->createTexture();
}

QMRegion::~QMRegion()
{
    if (m_textures)
        m_textures->destroyTexture(m_texture);
}

qm::Rect QMRegion::pointDrawingRect(std::int64_t column, std::int64_t row, double scale)
{
    const double t = kPixelSize / scale;
    return qm::Rect(double(column) * t, double(row) * t, t, t);
}

qm::Rect QMRegion::pointDrawingRect() const
{
    return pointDrawingRect(m_column, m_row, m_manager->scale());
}

void QMRegion::addDamage(const qm::Rect &rect)
{
    // Past a few rectangles their sum is about the tile.
    if (m_isDamagedWhole || m_damage.size() >= 64)
        damageWhole();
    else
        m_damage.push_back(rect);
}

void QMRegion::damageWhole()
{
    m_isDamagedWhole = true;
    m_damage.clear();
}

void QMRegion::updateRegionBitmap()
{
    const double scale = m_manager->scale();
    const qm::Rect rect = pointDrawingRect(m_column, m_row, scale);
    // Partial redraws start from the held bitmap, which is of no use once the tile's scale or
    // rectangle differs.
    if (!m_bitmap || scale != m_bitmapScale || rect != m_bitmapRect)
        damageWhole();
    m_bitmapScale = scale;
    m_bitmapRect = rect;
    // The manager reads the damage and the bitmap still held.
    m_bitmap = m_manager->bitmapForRegion(*this);
    m_damage.clear();
    m_isDamagedWhole = false;
}

void QMRegion::updateTextureWithCurrentBitmap()
{
    if (m_textures)
        m_textures->upload(*this);
    // Cleared here and not after rendering, so a tile stays queued until it has been through this
    // step.
    isEmpty = false;
    isJustUpdated = true;
}
