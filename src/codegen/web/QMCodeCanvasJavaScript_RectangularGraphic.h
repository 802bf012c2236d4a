#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// Rectangular graphics of the canvas script: the transformation statements of the 2D context.
class QMCodeCanvasJavaScript_RectangularGraphic : public QMCodeProcedural_RectangularGraphic {
public:
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;

    // Shared with the classes that derive from other shared classes.
    // The translation to the anchor, rotation and scale the graphic needs, as lines.
    static QString transformLines(const QMCodeProcedural_RectangularGraphic &cls, QMGraphic &graphic,
                                  QMCodeProcedural &code);
    // Their inverse, in reverse order; each expression is negated or divided as a whole.
    static QString inverseTransformLines(const QMCodeProcedural_RectangularGraphic &cls, QMGraphic &graphic,
                                         QMCodeProcedural &code);
    static QString beginTransform(const QMCodeProcedural_RectangularGraphic &cls, QMGraphic &graphic,
                                  QMCodeProcedural &code);
};
