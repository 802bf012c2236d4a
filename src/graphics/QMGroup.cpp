#include "graphics/QMGroup.h"

#include <cmath>

qm::Rect QMGroup::boundsOfChildRects(const std::vector<qm::Rect> &childRects)
{
    qm::Rect united = qm::Rect::null();
    for (const qm::Rect &r : childRects) {
        if (r.isNull())
            continue;
        united = united.unionWith(r.insetBy(-1, -1));
    }
    if (united.isNull())
        return qm::Rect::zero();
    return united.insetBy(1, 1);
}

qm::Point QMGroup::scalePoint(qm::Point p, const qm::Rect &from, const qm::Rect &to)
{
    const auto axis = [](double v, double fo, double fs, double to, double ts) {
        if (std::fabs(fs) < qm::kGeometryTolerance)
            return v - fo + to;
        return (v - fo) / fs * ts + to;
    };
    return {axis(p.x, from.origin.x, from.size.width, to.origin.x, to.size.width),
            axis(p.y, from.origin.y, from.size.height, to.origin.y, to.size.height)};
}

bool QMGroup::isAffectingEntireCanvasWithBlendMode(int blendMode)
{
    switch (blendMode) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 24:
        return true;
    default:
        return false;
    }
}

qm::Rect QMGroup::rectSnappedToWholePointChanges(const qm::Rect &n, const qm::Rect &r0)
{
    return {r0.origin.x + std::round(n.origin.x - r0.origin.x), r0.origin.y + std::round(n.origin.y - r0.origin.y),
            r0.size.width + std::round(n.size.width - r0.size.width),
            r0.size.height + std::round(n.size.height - r0.size.height)};
}
