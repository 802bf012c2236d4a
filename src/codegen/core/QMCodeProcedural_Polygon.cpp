/*
 * Gives every point of a polygon the same frame and the same pair of alignments, ignoring the
 * point and contour indices, so the outline follows its frame as one shape.
 */
#include "codegen/core/QMCodeProcedural_Polygon.h"

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMPolygon.h"

// Yields a marker string instead of failing, so a language class that doesn't override this gets
// the marker as its path text.
QString QMCodeProcedural_Polygon::bezierPathDeclarationOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!PolygonBezierPathDeclarationOfGraphicCodeGenError!");
}

QMGraphic *QMCodeProcedural_Polygon::frameForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                          QMCodeProcedural &code) const
{
    return code.frameOfGraphic(graphic);
}

int QMCodeProcedural_Polygon::xOriginAwareAlignmentForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                                   QMCodeProcedural &code) const
{
    auto *polygon = dynamic_cast<QMPolygon *>(&graphic);
    // A graphic that isn't a polygon gets 1, the distance to the minimum edge.
    return polygon ? QMPolygon::effectiveXAlignmentOfPolygon(*polygon, code.frameOfGraphic(graphic)) : 1;
}

int QMCodeProcedural_Polygon::yOriginAwareAlignmentForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                                   QMCodeProcedural &code) const
{
    auto *polygon = dynamic_cast<QMPolygon *>(&graphic);
    if (!polygon)
        return 1;
    const int value = QMPolygon::effectiveYAlignmentOfPolygon(*polygon, code.frameOfGraphic(graphic));
    // Flipped code swaps the minimum and maximum edges: 1 becomes 0 and 0 becomes 1, while a
    // proportional value such as 2 stays 2.
    return code.isFlipped() && (value == 0 || value == 1) ? 1 - value : value;
}
