#include "bytecode/QMRoundedRectPath.h"

#include <algorithm>

#include "foundation/ContinuousCorners.h"

qm::BezierPath QMPathCreateWithRoundedRect(unsigned cornerMask, bool continuous, double radius, const qm::Rect &rect)
{
    const qm::Rect r = rect.standardized();
    const double half = 0.5 * std::min(r.width(), r.height());
    // NaN and infinite radii take the limit, as the comparisons fall.
    double limited = radius < half ? radius : half;
    limited = limited > 0 ? limited : 0;
    qm::BezierPath path;
    if (continuous) {
        QMPathAddContinuousRoundedRect(path, cornerMask, limited, r);
        return path;
    }
    // The arcs' centres; rounding may take the inset just past empty.
    qm::Rect inner = r.insetBy(limited, limited);
    if (inner.isNull())
        inner = qm::Rect(r.center(), {});
    struct Corner {
        unsigned bit;
        qm::Point center;
        double startAngle;
        qm::Point square;
    };
    const Corner corners[4] = {
        {QMRectCornerBottomLeft, {inner.minX(), inner.minY()}, 180, {r.minX(), r.minY()}},
        {QMRectCornerBottomRight, {inner.maxX(), inner.minY()}, 270, {r.maxX(), r.minY()}},
        {QMRectCornerTopRight, {inner.maxX(), inner.maxY()}, 0, {r.maxX(), r.maxY()}},
        {QMRectCornerTopLeft, {inner.minX(), inner.maxY()}, 90, {r.minX(), r.maxY()}},
    };
    for (const Corner &c : corners) {
        if (cornerMask & c.bit)
            path.appendBezierPathWithArcWithCenter(c.center, limited, c.startAngle, c.startAngle + 90, false);
        else if (path.isEmpty())
            path.moveTo(c.square);
        else
            path.lineTo(c.square);
    }
    path.closePath();
    return path;
}

void QMPathAddContinuousRoundedRect(qm::BezierPath &path, unsigned cornerMask, double radius, const qm::Rect &rect)
{
    qm::addIosRoundedRect(path, rect, radius, cornerMask & QMRectCornerTopRight, cornerMask & QMRectCornerBottomRight,
                          cornerMask & QMRectCornerBottomLeft, cornerMask & QMRectCornerTopLeft);
}
