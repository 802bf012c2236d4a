#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// Rectangular graphics in Objective-C: the graphic's transformation as an affine-transform
// object (an NSAffineTransform on OS X, a CGAffineTransform on iOS) that a clip path applies.
class QMCodeObjectiveC_RectangularGraphic : public QMCodeProcedural_RectangularGraphic {
public:
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;

    // Shared with the path classes, which derive from the shared path classes instead.
    static QString affineTransformLines(const QMCodeProcedural_RectangularGraphic &cls, QMGraphic &graphic,
                                        QMCodeProcedural &code);
};
