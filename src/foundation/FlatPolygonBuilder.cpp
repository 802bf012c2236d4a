/*
 * Collects contours point by point while counting path elements, implied moves included; polygon()
 * then trims the open contours and moves the result out, so it is called once, last.
 */
#include "foundation/FlatPolygonBuilder.h"

namespace qm {

FlatPolygonBuilder::FlatPolygonBuilder(WindingRule windingRule)
{
    m_polygon.windingRule = windingRule;
}

void FlatPolygonBuilder::moveTo(Point p)
{
    // The contour and its closed flag are added together even past the limit, since both lists
    // share their indexes.
    ++m_elements;
    m_polygon.contours.push_back({});
    m_closed.push_back(false);
    // Past the limit nothing is kept: the polygon is refused anyway.
    if (m_elements <= kMaxElements)
        m_polygon.contours.back().push_back(p);
    m_current = p;
    m_afterClose = false;
}

void FlatPolygonBuilder::lineTo(Point p)
{
    // moveTo takes its point by value, so the old contour's front survives the list growing.
    if (m_polygon.contours.empty())
        moveTo(p);
    else if (m_afterClose)
        moveTo(m_polygon.contours.back().empty() ? m_current : m_polygon.contours.back().front());
    ++m_elements;
    if (m_elements <= kMaxElements)
        m_polygon.contours.back().push_back(p);
    m_current = p;
}

void FlatPolygonBuilder::closePath()
{
    if (m_polygon.contours.empty() || m_afterClose)
        return;
    ++m_elements;
    m_closed.back() = true;
    m_afterClose = true;
    if (!m_polygon.contours.back().empty())
        m_current = m_polygon.contours.back().front();
}

std::optional<QMClipPolygon> FlatPolygonBuilder::polygon()
{
    if (m_elements > kMaxElements)
        return std::nullopt;
    // Open, the points A, B, C give A, B; closed, all three stay.
    for (size_t i = 0; i < m_polygon.contours.size(); ++i)
        if (!m_closed[i] && !m_polygon.contours[i].empty())
            m_polygon.contours[i].pop_back();
    return std::move(m_polygon);
}

} // namespace qm
