/*
 * Overrides the path-graphic hooks for Beziers: one emits the path and its stroke settings, the
 * others tell, point by point, which frame a point is bound to and how it is aligned on x and y.
 */
#pragma once

#include "bytecode/INKCompiler_PathGraphic.h"

// Beziers: the drawing path with its bound points, and stroke parameters.
class INKCompiler_Bezier : public INKCompiler_PathGraphic {
public:
    INKBytecode bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    int xOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                      INKCompiler &code) const override;
    int yOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                      INKCompiler &code) const override;
    QMGraphic *frameForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                             INKCompiler &code) const override;
};
