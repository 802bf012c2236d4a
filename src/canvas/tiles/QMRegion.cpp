#include "canvas/tiles/QMRegion.h"

#include "canvas/tiles/QMRegionManager.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "platform/DrawingContext.h"

QMRegion::QMRegion(QMRegionManager *manager, std::int64_t column, std::int64_t row)
    : m_manager(manager), m_column(column), m_row(row), m_textures(manager->textures())
{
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

void QMRegion::updateRegionBitmap()
{
    m_bitmapScale = m_manager->scale();
    m_bitmapRect = pointDrawingRect(m_column, m_row, m_bitmapScale);
    m_bitmap = m_manager->bitmapForRegion(*this);
}

void QMRegion::updateTextureWithCurrentBitmap()
{
    if (m_textures)
        m_textures->upload(*this);
    isEmpty = false;
    isJustUpdated = true;
}
