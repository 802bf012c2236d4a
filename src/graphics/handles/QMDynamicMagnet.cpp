/*
 * Gives each moving magnet its serial key and keeps its graphic and group pointers in step.
 */
#include "graphics/handles/QMDynamicMagnet.h"

#include <atomic>

#include "graphics/QMGroup.h"

namespace {
// Relaxed ordering is enough, since only uniqueness matters.
std::atomic<std::uint64_t> nextKey{1};
}

QMDynamicMagnet::QMDynamicMagnet(Kind kind) : m_key(nextKey.fetch_add(1, std::memory_order_relaxed)), m_kind(kind) {}

void QMDynamicMagnet::setGraphic(QMRectangularGraphic *graphic)
{
    m_graphic = graphic;
    // Null when the graphic is null or no group.
    m_graphicGroup = dynamic_cast<QMGroup *>(graphic);
}

QMDynamicMagnet::~QMDynamicMagnet() = default;

QString QMDynamicMagnet::description() const
{
    return QStringLiteral("QMDynamicMagnet");
}
