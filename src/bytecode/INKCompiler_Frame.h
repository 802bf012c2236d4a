#pragma once

#include "bytecode/INKCompiler_RectangularGraphic.h"

// Frames: their rectangles, clips, and the resizing expressions of the graphics that follow
// them.
class INKCompiler_Frame : public INKCompiler_RectangularGraphic {
public:
    INKBytecode declarationOfFrame(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode clipOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;

    struct Axis {
        double minMargin = 0, maxMargin = 0, innerSize = 0;
        bool flexibleMin = false, flexibleMax = false, flexibleInner = false;
        double minPointFraction = 0, maxPointFraction = 0;
    };
    // One axis: the new minimum margin and the new size over the frame's new size.
    static void getExpressionsNewMinMargin(INKBytecode *newMinMargin, INKBytecode *newInnerDimension,
                                           const Axis &axis, const INKBytecode &newOuterDimension);
    static void getAutoresizingExpressions(INKBytecode *x, INKBytecode *y, INKBytecode *width, INKBytecode *height,
                                           QMGraphic &graphic, INKCompiler &code);
};
