/*
 * Declares how the procedural generators handle a polygon: it overrides the path graphic's hooks
 * for the path declaration and for a point's frame and alignment, so the path code built on those
 * hooks gets its answers from the polygon and not from single points.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_PathGraphic.h"

// Polygons and stars: every point follows the polygon's frame with the polygon's alignment.
class QMCodeProcedural_Polygon : public QMCodeProcedural_PathGraphic {
public:
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QMGraphic *frameForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                    QMCodeProcedural &code) const override;
    int xOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                             QMCodeProcedural &code) const override;
    int yOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                             QMCodeProcedural &code) const override;
};
