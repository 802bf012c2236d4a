/*
 * Measures how far a moving point is from a fixed position, and aligns it by making a new point
 * magnet at that position. Moving magnets of other kinds are left to the base class. The used flag
 * links snapping to drawing: a magnet starts unused, shows its cross while the flag is set, and
 * clears the flag once drawn, so it has to be set again for each drawing.
 */
#include "graphics/handles/QMStaticMagnetPoint.h"

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/DrawingContext.h"
#include "platform/GeometryStrings.h"

QMStaticMagnetPoint::Ptr QMStaticMagnetPoint::staticMagnetPointWithPosition(qm::Point position,
                                                                            QMRectangularGraphic *graphic,
                                                                            qm::Value userInfo)
{
    Ptr magnet(new QMStaticMagnetPoint());
    magnet->setUserInfo(std::move(userInfo));
    magnet->setIsUsed(false);
    magnet->setGraphic(graphic);
    magnet->m_position = position;
    return magnet;
}

double QMStaticMagnetPoint::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    // Plain straight-line distance: a moving point at (3, 4) is 5 away from a target at (0, 0).
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet))
        return point->position().distanceTo(m_position);
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

QMDynamicMagnet::Ptr QMStaticMagnetPoint::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    // The result takes its position from the target but its graphic and user info from the moving
    // point, so it still stands for the thing being moved. The magnet passed in is not changed.
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet))
        return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(m_position, point->graphic(), point->userInfo());
    return QMStaticMagnet::alignedDynamicMagnet(magnet);
}

void QMStaticMagnetPoint::drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                                              bool, bool)
{
    // Crossings show through the magnets they were made from.
    if (!isUsed() || !parents().empty())
        return;
    // The arms are laid out after conversion to view coordinates, so the cross spans 10 view units
    // at any zoom. A centre at (100, 50) gives a horizontal arm from (95, 50) to (105, 50).
    const qm::Point p = transformer.viewPointForModelPoint(m_position);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(qm::Color::rgb(1, 0, 0, 0.8));
    qm::BezierPath horizontal, vertical;
    horizontal.moveTo({p.x - 5, p.y});
    horizontal.lineTo({p.x + 5, p.y});
    vertical.moveTo({p.x, p.y - 5});
    vertical.lineTo({p.x, p.y + 5});
    context.strokePath(horizontal);
    context.strokePath(vertical);
    context.restoreGState();
    // It shows only for the snap that used it.
    setIsUsed(false);
}

QString QMStaticMagnetPoint::description() const
{
    // All four texts go into one arg() call, which fills the places in a single pass. Chained
    // calls would also replace a %1 or %2 that happened to occur in the graphic's description.
    return QStringLiteral("%1 (%2) p%3 (%4)")
        .arg(className(), graphic() ? graphic()->description() : QStringLiteral("(null)"),
             QString::number(priority(), 'f', 6), qm::stringFromPoint(m_position));
}
