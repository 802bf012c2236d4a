#include "canvas/handles/QMDynamicMagnet.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> nextKey{1};
}

QMDynamicMagnet::QMDynamicMagnet() : m_key(nextKey.fetch_add(1, std::memory_order_relaxed)) {}

QMDynamicMagnet::~QMDynamicMagnet() = default;

QString QMDynamicMagnet::description() const
{
    return QStringLiteral("QMDynamicMagnet");
}
