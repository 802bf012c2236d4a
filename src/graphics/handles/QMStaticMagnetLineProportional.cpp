/*
 * Builds constraint lines and lets moving magnets be measured against and aligned to them. A
 * moving rectangle is first reduced to its origin magnet, and everything else goes to the base
 * line unchanged. Distance and alignment make the same reduction, so the point that was measured
 * is also the one that gets moved.
 */
#include "graphics/handles/QMStaticMagnetLineProportional.h"

#include "graphics/handles/QMDynamicMagnetRectangle.h"

QMStaticMagnetLineProportional::Ptr QMStaticMagnetLineProportional::staticMagnetLineWithLine(
    const QMLine &line, bool infinite, QMRectangularGraphic *graphic, qm::Value userInfo)
{
    auto magnet = makeLine<QMStaticMagnetLineProportional>(line, infinite, graphic, std::move(userInfo));
    magnet->setPriority(10);
    return magnet;
}

QMDynamicMagnet::Ptr QMStaticMagnetLineProportional::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(magnet))
        return QMStaticMagnetLine::alignedDynamicMagnet(rectangle->originMagnet());
    return QMStaticMagnetLine::alignedDynamicMagnet(magnet);
}

double QMStaticMagnetLineProportional::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet))
        return QMStaticMagnetLine::distanceFromDynamicMagnet(*rectangle->originMagnet());
    return QMStaticMagnetLine::distanceFromDynamicMagnet(magnet);
}

bool QMStaticMagnetLineProportional::attracts(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer)
{
    // The tag is tested before the base rule, so a tagged line turns away a lone point however
    // near it is.
    if (onlyForDynamicMagnetRectangle() && !dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet))
        return false;
    return QMStaticMagnetLine::attracts(magnet, transformer);
}
