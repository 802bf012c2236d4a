#pragma once

#include "codegen/core/QMCodeProcedural_Graphic.h"

class QMRectangularGraphic;

// The shared class of graphics with a rectangle: the frame rectangle as an expression (with
// the resizing of its frame), the rectangle variable, rotation, scale and anchor expressions
// and the transformation statements around the drawing.
class QMCodeProcedural_RectangularGraphic : public QMCodeProcedural_Graphic {
public:
    // "Rect": the graphic's rectangle variable.
    QMCodeIdentifiers allIdentifierSuffixes() const override;

    // Of the graphic's class in the generator (this class when the language has none).
    static const QMCodeProcedural_RectangularGraphic &classOfGraphic(QMGraphic &graphic, QMCodeProcedural &code);

    virtual QString frameRectOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual bool hasGraphicFrameRectDeclaredInCode(QMGraphic &graphic, QMCodeProcedural &code) const;
    // Width, height and anchors hang on one rectangle variable without offsets, at the default origin.
    virtual bool rectOfGraphicIsConnectedToSingleVariableWithoutOffsetInCode(QMGraphic &graphic,
                                                                             QMCodeProcedural &code) const;
    virtual QString usageExpressionForFrameRectOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForRotationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForScaleXOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForScaleYOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForAnchorXOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForAnchorYOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The rectangle variable's line when the graphic's rectangle was requested.
    QString declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    virtual QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // Saves the state, then translates to the anchor, rotates and scales as needed.
    virtual QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString endTransformInCode(QMCodeProcedural &code) const;
    // Hook: the clip of a group this graphic clips (a frame or a path graphic).
    virtual QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

private:
    QString anchorExpression(QMRectangularGraphic &graphic, QMCodeProcedural &code, bool horizontal) const;
};
