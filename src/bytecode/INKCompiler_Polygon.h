#pragma once

#include "bytecode/INKCompiler_PathGraphic.h"

// Polygons (and stars): the drawing path spelled out; all points share the polygon's
// alignment in its frame.
class INKCompiler_Polygon : public INKCompiler_PathGraphic {
public:
    INKBytecode bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    int xOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                      INKCompiler &code) const override;
    int yOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                      INKCompiler &code) const override;
};
