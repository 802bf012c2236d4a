#include "graphics/handles/QMStaticMagnetIndex.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"

QMStaticMagnetIndex::QMStaticMagnetIndex(QMStaticMagnet::List magnets) : m_magnets(std::move(magnets))
{
    for (std::size_t i = 0; i < m_magnets.size(); ++i) {
        const QMStaticMagnet *magnet = m_magnets[i].get();
        if (!magnet)
            continue;
        // Only the plain side lines measure a point by its perpendicular distance alone.
        const auto *side = typeid(*magnet) == typeid(QMStaticMagnetLineSide)
                               ? static_cast<const QMStaticMagnetLineSide *>(magnet)
                               : nullptr;
        const double reach = magnet->snapTolerance();
        if (side && side->isInfinite() && std::isfinite(reach)) {
            const qm::Point a = side->line().start, b = side->line().end;
            const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
            if (finite && a.y == b.y && a.x != b.x) {
                m_horizontal.emplace_back(a.y, std::uint32_t(i));
                m_reach = std::max(m_reach, reach);
                continue;
            }
            if (finite && a.x == b.x && a.y != b.y) {
                m_vertical.emplace_back(a.x, std::uint32_t(i));
                m_reach = std::max(m_reach, reach);
                continue;
            }
        }
        m_others.push_back(i);
    }
    std::sort(m_horizontal.begin(), m_horizontal.end());
    std::sort(m_vertical.begin(), m_vertical.end());
}

void QMStaticMagnetIndex::addInRange(const std::vector<Entry> &entries, double low, double high,
                                     std::vector<std::size_t> &out)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), Entry(low, 0));
    for (; it != entries.end() && it->first <= high; ++it)
        out.push_back(it->second);
}

bool QMStaticMagnetIndex::positionsNear(const QMDynamicMagnet &magnet, double modelReach,
                                        std::vector<std::size_t> &positions) const
{
    if (!(modelReach >= 0) || !std::isfinite(modelReach))
        return false;
    // The coordinates of the magnet's points: a rectangle has three of each (its edges and
    // centre), and a line far from all of them attracts none, however tall the rectangle.
    std::vector<double> xs, ys;
    if (const auto *rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet)) {
        const auto &points = rectangle->pointMagnets();
        if (points.empty())
            return false;
        for (const auto &p : points) {
            xs.push_back(p->position().x);
            ys.push_back(p->position().y);
        }
    } else if (const auto *point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet)) {
        xs.push_back(point->position().x);
        ys.push_back(point->position().y);
    } else {
        return false;
    }
    for (const auto *values : {&xs, &ys})
        for (double v : *values)
            if (!std::isfinite(v))
                return false;
    // Room for the rounding of the projection onto the line.
    const double reach = modelReach * (1 + 1e-9) + 1e-9;
    positions.clear();
    positions.insert(positions.end(), m_others.begin(), m_others.end());
    const auto addNear = [&](const std::vector<Entry> &entries, std::vector<double> &values) {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        // Ranges that overlap are taken as one.
        for (std::size_t i = 0; i < values.size();) {
            const double low = values[i] - reach;
            double high = values[i] + reach;
            while (++i < values.size() && values[i] - reach <= high)
                high = values[i] + reach;
            addInRange(entries, low, high, positions);
        }
    };
    addNear(m_horizontal, ys);
    addNear(m_vertical, xs);
    std::sort(positions.begin(), positions.end());
    return true;
}
