/*
 * Offers the edges and centre lines of a rectangle as snap targets and decides which moving points
 * may use each one. The line type set when a magnet is made is matched against the bits of the
 * moving point's type, and a mismatch puts the line at infinite distance. The same type later
 * selects how the snapped line is drawn.
 */
#include "graphics/handles/QMStaticMagnetLineSide.h"

#include <limits>

#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/QMRectangularGraphic.h"

QMStaticMagnetLineSide::Ptr QMStaticMagnetLineSide::staticMagnetLineWithLine(const QMLine &line, bool infinite,
                                                                             std::int32_t type,
                                                                             QMRectangularGraphic *graphic,
                                                                             qm::Value userInfo)
{
    return makeSideLine<QMStaticMagnetLineSide>(line, infinite, type, graphic, std::move(userInfo));
}

std::array<QMStaticMagnetLineSide::SideLine, 6> QMStaticMagnetLineSide::sideLinesOfRect(const qm::Rect &r)
{
    // Edges reach 10 past the corners at both ends, while centre lines stop at the rectangle. For
    // x 0 to 100 and y 0 to 40, the first line runs from (-10, 0) to (110, 0) and the fifth from
    // (50, 0) to (50, 40).
    return {{
        {{{r.minX() - 10, r.minY()}, {r.maxX() + 10, r.minY()}}, HorizontalSide},
        {{{r.maxX(), r.minY() - 10}, {r.maxX(), r.maxY() + 10}}, VerticalSide},
        {{{r.maxX() + 10, r.maxY()}, {r.minX() - 10, r.maxY()}}, HorizontalSide},
        {{{r.minX(), r.maxY() + 10}, {r.minX(), r.minY() - 10}}, VerticalSide},
        {{{r.midX(), r.minY()}, {r.midX(), r.maxY()}}, VerticalCenter},
        {{{r.maxX(), r.midY()}, {r.minX(), r.midY()}}, HorizontalCenter},
    }};
}

bool QMStaticMagnetLineSide::isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPointSide>(&magnet)) {
        // Each test refuses one pairing, and what is left may snap. Point bit 8 is left with the
        // edges and bit 4 with the centre lines. Bit 2 loses types 4 and 2, which leaves
        // horizontal edges and the vertical centre; bit 1 is left with vertical edges and the
        // horizontal centre.
        const std::int32_t t = point->pointType(), l = m_lineType;
        if ((t & 8) && (l & (4 | 8)))
            return false;
        if ((t & 2) && (l & 4))
            return false;
        if ((t & 1) && (l & 8))
            return false;
        if ((t & 4) && (l & (1 | 2)))
            return false;
        if ((t & 2) && l == 2)
            return false;
        if ((t & 1) && l == 1)
            return false;
    }
    return QMStaticMagnetLine::isCurrentlyCompatibleWith(magnet);
}

double QMStaticMagnetLineSide::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (!isCompatibleWith(magnet))
        return std::numeric_limits<double>::infinity();
    return QMStaticMagnetLine::distanceFromDynamicMagnet(magnet);
}

QMLine QMStaticMagnetLineSide::viewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const
{
    const QMDynamicMagnet::Ptr &aligned = alignedDynamicMagnetForDrawing();
    if ((m_lineType & (4 | 8)) && graphic() && aligned && aligned->graphic()) {
        const qm::Point targetCentre = graphic()->rectInCanvasSpace().center();
        const qm::Point movingCentre = aligned->graphic()->rectInCanvasSpace().center();
        // The moving centre is projected onto the line, so the drawn line keeps the target's
        // direction. With a vertical centre line at x = 50, a moving centre at (53, 15) gives the
        // end point (50, 15).
        const qm::Point abreast = projectionOfPoint(movingCentre, line(), true);
        return transformer.viewLineForModelLine({targetCentre, abreast});
    }
    return lineViewLineForDrawingWithTransformer(transformer);
}
