/*
 * Snaps points and rectangles to the nodes of a regular grid. Both measuring and aligning find the
 * node through nodeForPoint, which refuses a size that is not positive; measuring then reports
 * infinity and aligning returns the magnet unchanged. Rectangles are reduced to their corners,
 * which go back through the same methods as points.
 */
#include "graphics/handles/QMStaticMagnetGrid.h"

#include <cmath>
#include <limits>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "platform/Logger.h"

QMStaticMagnetGrid::Ptr QMStaticMagnetGrid::staticMagnetGridWithSize(qm::Size size, qm::Point offset,
                                                                     QMRectangularGraphic *graphic, qm::Value userInfo)
{
    Ptr grid(new QMStaticMagnetGrid());
    grid->initWithSize(size, offset, graphic, std::move(userInfo));
    return grid;
}

void QMStaticMagnetGrid::initWithSize(qm::Size size, qm::Point offset, QMRectangularGraphic *graphic,
                                      qm::Value userInfo)
{
    setIsUsed(false);
    setUserInfo(std::move(userInfo));
    setGraphic(graphic);
    m_offset = offset;
    m_size = size;
    setPriority(0);
    // The fields are already stored, so a failed check reports the size but leaves the grid
    // holding it. Written as a negation, the test catches NaN as well.
    if (!(size.width > 0 && size.height > 0))
        qm::Logger::parameterAssertionFailed("size of grid has to be positive", "QMStaticMagnetGrid", __LINE__,
                                             __func__);
}

bool QMStaticMagnetGrid::nodeForPoint(qm::Point p, bool forAlignment, qm::Point *node) const
{
    // Read through the virtual size(), so an override decides the spacing. The check is repeated
    // here because setSize stores any value. On false, node is left unwritten.
    const qm::Size s = size();
    if (!(s.width > 0 && s.height > 0))
        return false;
    // The bias sends exact halves toward the larger node when aligning.
    const double bias = forAlignment ? 0.000001 : 0;
    // With offset 2 and width 10, x = 17 is 1.5 steps and goes to node 22. At x = -13, which is
    // -1.5 steps, plain rounding gives -18, but the bias tips it to -8, the larger node.
    const double i = std::round((p.x - m_offset.x + bias) / s.width);
    const double j = std::round((p.y - m_offset.y + bias) / s.height);
    *node = {m_offset.x + s.width * i, m_offset.y + s.height * j};
    return true;
}

double QMStaticMagnetGrid::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet)) {
        qm::Point node;
        if (!nodeForPoint(point->position(), false, &node))
            return infinity;
        return point->position().distanceTo(node);
    }
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet)) {
        // Stays infinite when no corner is compatible. fmin also passes over a NaN distance, which
        // would otherwise spoil the minimum.
        double best = infinity;
        for (const auto &corner : rectangle->cornerMagnets())
            if (isCompatibleWith(*corner))
                best = std::fmin(best, distanceFromDynamicMagnet(*corner));
        return best;
    }
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

QMDynamicMagnet::Ptr QMStaticMagnetGrid::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet)) {
        qm::Point node;
        if (!nodeForPoint(point->position(), true, &node))
            return magnet;
        return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(node, point->graphic(), point->userInfo());
    }
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(magnet)) {
        // Only corner 0 is put on the grid; the others follow rigidly.
        const auto origin = rectangle->originMagnet();
        if (!origin || !isCompatibleWith(*origin))
            return magnet;
        // The corner takes the point branch above. On a 10 by 10 grid with offset (0, 0), a corner
        // at (11, 9) goes to (10, 10), and the whole rectangle shifts by (-1, 1).
        const QMDynamicMagnet::Ptr aligned = alignedDynamicMagnet(origin);
        if (!aligned)
            return magnet;
        return rectangle->magnetByMovingMagnetPoint(*origin, aligned->origin());
    }
    // Unlike measuring, aligning does not fall back to the base class for other kinds: it logs and
    // returns null, which callers have to expect.
    qm::Logger::assertFailed(
        QStringLiteral("alignedDynamicMagnet: is not implemented for this combination of dynamic & static magnets"));
    return nullptr;
}

void QMStaticMagnetGrid::drawWithTransformer(qm::DrawingContext &, const QMModelViewTransformer &, bool, bool) {}
