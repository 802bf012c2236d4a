#pragma once

#include "bytecode/INKCompiler_Graphic.h"

class QMRectangularGraphic;

// What every rectangular graphic shares: its frame rectangle (fixed, bound to variables or
// following a resizing frame), anchor, rotation and scale, and the context transform.
class INKCompiler_RectangularGraphic : public INKCompiler_Graphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode declarationsOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;

    virtual INKBytecode frameRectOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode rectDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForFrameRectOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    bool rectOfGraphicIsConnectedToSingleVariableWithoutOffset(QMGraphic &graphic) const;
    INKBytecode usageExpressionForRotationOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForScaleXOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForScaleYOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForAnchorXOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode usageExpressionForAnchorYOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    INKBytecode beginTransformOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    static INKBytecode endTransform();
    INKBytecode declareAffineTransformForGraphic(QMGraphic &graphic, INKCompiler &code) const;

protected:
    // The expression of a bound property, else the number rounded to two places.
    INKBytecode propertyOrNumber(const QString &property, double value, QMGraphic &graphic, INKCompiler &code) const;
    bool translates(QMRectangularGraphic &graphic) const;
    bool rotates(QMRectangularGraphic &graphic) const;
    bool scales(QMRectangularGraphic &graphic) const;
};
