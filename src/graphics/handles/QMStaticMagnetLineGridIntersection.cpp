/*
 * Snaps a point to where a line crosses the grid, by first aligning it to the line and then moving
 * it along the line to an edge of the grid cell it landed in. Distance is measured by performing
 * that alignment, so the two agree. Compatibility and drawing work through the parents, not
 * through the stored line and grid.
 */
#include "graphics/handles/QMStaticMagnetLineGridIntersection.h"

#include <cmath>
#include <limits>

#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"

// Graphic and userInfo are taken once, here; setting another line later does not update them.
// Parents are not set here either, and without them nothing is drawn.
QMStaticMagnetLineGridIntersection::Ptr QMStaticMagnetLineGridIntersection::staticMagnetLine(
    const QMStaticMagnetLine::Ptr &line, const QMStaticMagnetGrid::Ptr &grid)
{
    Ptr magnet(new QMStaticMagnetLineGridIntersection());
    magnet->m_magnetLine = line;
    magnet->m_magnetGrid = grid;
    if (line) {
        magnet->setGraphic(line->graphic());
        magnet->setUserInfo(line->userInfo());
    }
    return magnet;
}

double QMStaticMagnetLineGridIntersection::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet)) {
        // Infinity keeps an incompatible point from ever being the nearest, and saves the
        // alignment work.
        if (!isCompatibleWith(magnet))
            return std::numeric_limits<double>::infinity();
        // Alignment needs the shared form; points are always held by one.
        const auto shared = std::const_pointer_cast<QMDynamicMagnet>(point->shared_from_this());
        const QMDynamicMagnet::Ptr aligned = alignedDynamicMagnet(shared);
        return aligned ? point->position().distanceTo(aligned->origin()) : std::numeric_limits<double>::infinity();
    }
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

QMDynamicMagnet::Ptr QMStaticMagnetLineGridIntersection::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (!m_magnetLine || !m_magnetGrid)
        return magnet;
    const QMDynamicMagnet::Ptr onLine = m_magnetLine->alignedDynamicMagnet(magnet);
    if (!onLine)
        return nullptr;
    // The foot may already lie on the grid, in which case moving on to a cell edge would only take
    // it away from a valid crossing.
    if (std::fabs(m_magnetGrid->distanceFromDynamicMagnet(*onLine)) < 0.001)
        return onLine;
    auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet);
    if (!point)
        return QMStaticMagnet::alignedDynamicMagnet(magnet);

    const qm::Point a = onLine->origin();
    const qm::Size size = m_magnetGrid->size();
    const qm::Point offset = m_magnetGrid->offset();
    // Rounding down finds the cell on either side of the offset: with offset 0 and width 10, x =
    // 12 gives cell 1 starting at 10, and x = -3 gives cell -1 starting at -10.
    const double i = std::floor((a.x - offset.x) / size.width);
    const double j = std::floor((a.y - offset.y) / size.height);
    const qm::Rect cell(offset.x + size.width * i, offset.y + size.height * j, size.width, size.height);
    const std::vector<qm::Point> ends =
        QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect(m_magnetLine->line(), cell);
    // A line that only touches its cell (or a degenerate one) keeps the projection.
    if (ends.size() != 2)
        return onLine;
    const qm::Point p = point->position();
    // For 10 by 10 cells at offset 0 and the line y = 3, the point (12,5) has its foot at (12,3).
    // The cell's ends are (10,3) and (20,3), about 2.8 and 8.2 away, so it snaps to (10,3). A tie
    // takes the second end.
    const qm::Point nearer = p.distanceTo(ends[0]) < p.distanceTo(ends[1]) ? ends[0] : ends[1];
    return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(nearer, graphic(), point->userInfo());
}

bool QMStaticMagnetLineGridIntersection::isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPointSide>(&magnet)) {
        const std::int32_t t = point->pointType();
        for (const QMStaticMagnet::Ptr &parent : parents()) {
            if (auto side = dynamic_cast<const QMStaticMagnetLineSide *>(parent.get())) {
                const std::int32_t l = side->lineType();
                // Refuses a pairing of bit 1 on one side with bit 2 on the other. Line type 1
                // refuses point types 2 and 3, while point type 1 passes on to the base check. One
                // such parent is enough to refuse.
                if (((l & 1) && (t & 2)) || ((l & 2) && (t & 1)))
                    return false;
            }
        }
    }
    return QMStaticMagnet::isCurrentlyCompatibleWith(magnet);
}

void QMStaticMagnetLineGridIntersection::drawWithTransformer(qm::DrawingContext &context,
                                                             const QMModelViewTransformer &transformer,
                                                             bool usePixelGrid, bool useGuides)
{
    if (!isUsed() || parents().empty())
        return;
    for (const QMStaticMagnet::Ptr &parent : parents()) {
        // The flag is set before the parent draws and is not cleared afterwards.
        parent->setIsUsed(true);
        parent->drawWithTransformer(context, transformer, usePixelGrid, useGuides);
    }
}
