/*
 * Declares the compiler for path-shaped graphics, which layers path, text and paint bytecode over
 * the frame and transform expressions inherited from the rectangle compiler. A path kind supplies
 * its geometry by overriding bezierPathDeclarationOfGraphic and can hand the points on to
 * declarationOfBezierPath. The point hooks give the alignment code and the frame of a point,
 * addressed by index and contour, so a kind can answer point by point or, as polygons do for
 * alignment, once for the whole shape.
 */
#pragma once

#include <optional>

#include "bytecode/INKCompiler_RectangularGraphic.h"
#include "platform/Point.h"

class QMPathGraphic;
class QMValueProvider;
namespace qm {
class BezierPath;
}

// Shapes: fill (colour, gradient, image), shadows, stroke, text, the clip of a group, and
// the path spelled out point by point with its resizing expressions.
class INKCompiler_PathGraphic : public INKCompiler_RectangularGraphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode declarationsOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode clipOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    virtual INKBytecode bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const;

    // Point resizing hooks of the path kinds.
    virtual int xOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                              INKCompiler &code) const;
    // The polygon override exchanges codes 0 and 1 in flipped output and leaves 2 alone; the x
    // hook needs no such step.
    virtual int yOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                              INKCompiler &code) const;
    virtual QMGraphic *frameForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                     INKCompiler &code) const;

    INKBytecode usageExpressionForTextOfGraphic(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForFontOfGraphic(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode textRectOfGraphic(QMPathGraphic &graphic, INKCompiler &code) const;

    INKBytecode declarationOfBezierPath(const qm::BezierPath &path, QMGraphic &graphic, INKCompiler &code) const;
    // One call yields both coordinates, so the results come back through x and y.
    void getPointExpressions(qm::Point point, QMValueProvider *providerX, QMValueProvider *providerY,
                             std::int64_t index, std::int64_t contour, QMGraphic &graphic, INKCompiler &code,
                             INKBytecode *x, INKBytecode *y) const;
    // Static, so the rectangle compiler can resize a plain anchor without a path compiler at hand.
    // There oldFrame is the frame's rectangle as known at compile time, while newFrame is bytecode
    // naming the frame at run time.
    static INKBytecode autoresizingXExpression(qm::Point point, const qm::Rect &oldFrame, const INKBytecode &newFrame,
                                               int alignment);
    static INKBytecode autoresizingYExpression(qm::Point point, const qm::Rect &oldFrame, const INKBytecode &newFrame,
                                               int alignment);

private:
    INKBytecode fillDrawing(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode strokeDrawing(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode textDrawing(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode gradientDrawing(QMPathGraphic &graphic, INKCompiler &code) const;
    INKBytecode imageDrawing(QMPathGraphic &graphic, INKCompiler &code) const;
    bool hasVariableGeometry(QMPathGraphic &graphic, INKCompiler &code, bool withSize) const;
};
