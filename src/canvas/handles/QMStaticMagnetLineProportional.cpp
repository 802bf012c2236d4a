#include "canvas/handles/QMStaticMagnetLineProportional.h"

#include "canvas/handles/QMDynamicMagnetRectangle.h"

QMStaticMagnetLineProportional::Ptr QMStaticMagnetLineProportional::staticMagnetLineWithLine(
    const QMLine &line, bool infinite, QMRectangularGraphic *graphic, qm::Value userInfo)
{
    auto magnet = makeLine<QMStaticMagnetLineProportional>(line, infinite, graphic, std::move(userInfo));
    magnet->setPriority(10);
    return magnet;
}

QMDynamicMagnet::Ptr QMStaticMagnetLineProportional::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto rectangle = std::dynamic_pointer_cast<QMDynamicMagnetRectangle>(magnet))
        return QMStaticMagnetLine::alignedDynamicMagnet(rectangle->originMagnet());
    return QMStaticMagnetLine::alignedDynamicMagnet(magnet);
}

double QMStaticMagnetLineProportional::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (auto rectangle = dynamic_cast<const QMDynamicMagnetRectangle *>(&magnet))
        return QMStaticMagnetLine::distanceFromDynamicMagnet(*rectangle->originMagnet());
    return QMStaticMagnetLine::distanceFromDynamicMagnet(magnet);
}

bool QMStaticMagnetLineProportional::attracts(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer)
{
    if (onlyForDynamicMagnetRectangle() && !dynamic_cast<const QMDynamicMagnetRectangle *>(&magnet))
        return false;
    return QMStaticMagnetLine::attracts(magnet, transformer);
}
