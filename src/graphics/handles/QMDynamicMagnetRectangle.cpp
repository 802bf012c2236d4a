/*
 * Models a dragged rectangle as a set of snap points that share its graphic and user info. The
 * constructor makes the corners and the centre, and the side midpoints follow when the point list
 * is first read. The origin is read through that list, while the size is kept separately, so a
 * move needs only a new origin.
 */
#include "graphics/handles/QMDynamicMagnetRectangle.h"

#include "platform/GeometryStrings.h"
#include "platform/Logger.h"

QMDynamicMagnetRectangle::QMDynamicMagnetRectangle(const qm::Rect &rect, QMRectangularGraphic *graphic,
                                                   qm::Value userInfo)
    : QMDynamicMagnet(Kind::Rectangle), m_size(rect.size)
{
    setGraphic(graphic);
    setUserInfo(userInfo); // copied: the corner and centre magnets carry it too
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Corners run from the origin along the bottom, up the right side and back along the top. A
    // rectangle at (10, 20) sized 100 × 50 gives (10, 20), (110, 20), (110, 70) and (10, 70), with
    // its centre at (60, 45). The midpoint code relies on neighbours in this list sharing a side.
    const struct {
        qm::Point position;
        std::int64_t xOffset, yOffset;
    } corners[] = {{{x, y}, -1, -1}, {{x + w, y}, 1, -1}, {{x + w, y + h}, 1, 1}, {{x, y + h}, -1, 1}};
    for (const auto &c : corners)
        m_cornerMagnets.push_back(QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
            c.position, c.xOffset, c.yOffset, graphic, userInfo));
    m_centerMagnet = QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({x + w * 0.5, y + h * 0.5}, 0, 0,
                                                                                     graphic, userInfo);
}

QMDynamicMagnetRectangle::Ptr QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(const qm::Rect &rect,
                                                                                       QMRectangularGraphic *graphic,
                                                                                       qm::Value userInfo)
{
    return Ptr(new QMDynamicMagnetRectangle(rect, graphic, std::move(userInfo)));
}

const QMDynamicMagnetRectangle::PointList &QMDynamicMagnetRectangle::pointMagnets() const
{
    // Without exactly four corners and a centre the list stays empty, and the next read tries
    // again. A filled list is not refreshed when corners or centre are replaced, so set an empty
    // list after replacing them.
    if (m_pointMagnets.empty() && m_cornerMagnets.size() == 4 && m_centerMagnet) {
        PointList points = m_cornerMagnets;
        points.push_back(m_centerMagnet);
        // Wrapping with % 4 pairs corner 3 with corner 0 for the left side. Corners (10, 20) and
        // (110, 20) give the bottom midpoint (60, 20) with offsets (0, −1).
        for (size_t i = 0; i < 4; ++i) {
            const auto &a = m_cornerMagnets[i];
            const auto &b = m_cornerMagnets[(i + 1) % 4];
            // Integer division truncates toward zero: (−1 + 1) / 2 = 0, (1 + 1) / 2 = 1.
            points.push_back(QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
                (a->position() + b->position()) * 0.5, (a->xOffset() + b->xOffset()) / 2,
                (a->yOffset() + b->yOffset()) / 2, graphic(), userInfo()));
        }
        m_pointMagnets = std::move(points);
    }
    return m_pointMagnets;
}

QMDynamicMagnetPointWithOffset::Ptr QMDynamicMagnetRectangle::originMagnet() const
{
    const PointList &points = pointMagnets();
    return points.empty() ? nullptr : points.front();
}

qm::Point QMDynamicMagnetRectangle::origin() const
{
    // With no point list to read, the origin falls back to a default point.
    auto magnet = originMagnet();
    return magnet ? magnet->position() : qm::Point();
}

qm::Point QMDynamicMagnetRectangle::corner(unsigned index) const
{
    if (index > 3 || index >= m_cornerMagnets.size()) {
        qm::Logger::assertFailed(QStringLiteral("only 4 corners in rectanlge"));
        return origin();
    }
    return m_cornerMagnets[index]->position();
}

QMDynamicMagnetRectangle::Ptr QMDynamicMagnetRectangle::magnetByMovingMagnetPoint(const QMDynamicMagnetPoint &point,
                                                                                  qm::Point target) const
{
    // Moving corner (110, 70) to (113, 72) gives the offset (3, 2), so an origin of (10, 20)
    // becomes (13, 22). The size is passed on unchanged and this rectangle is left as it was.
    const qm::Point offset = target - point.position();
    Ptr moved = dynamicMagnetRectangleWithRect(qm::Rect(origin() + offset, m_size), graphic(), userInfo());
    moved->setAlignedMagnetForDrawing(QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(target, graphic(), userInfo()));
    return moved;
}

QString QMDynamicMagnetRectangle::description() const
{
    return QStringLiteral("QMDynamicMagnetRectangle (%1)")
        .arg(qm::stringFromPoint(m_centerMagnet ? m_centerMagnet->position() : qm::Point()));
}
