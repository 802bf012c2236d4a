/*
 * Declares how rectangular graphics write their rectangle and their transformation in OS X Swift.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// Rectangular graphics in OSXSwift: the rectangle variable and the transformation statements.
class QMCodeOSXSwift_RectangularGraphic : public QMCodeProcedural_RectangularGraphic {
public:
    QString rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // Closes what beginTransformOfGraphic opened; it receives no graphic, so its text can depend
    // only on the code object.
    QString endTransformInCode(QMCodeProcedural &code) const override;
};
