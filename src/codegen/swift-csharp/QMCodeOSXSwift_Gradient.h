#pragma once

#include "codegen/core/QMCodeProcedural_Gradient.h"

// Gradients in OS X Swift: NSGradient.
class QMCodeOSXSwift_Gradient : public QMCodeProcedural_Gradient {
public:
    // The value of the gradient's declaration.
    QString expressionOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
    // Gradients need no clean-up.
    QString cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const override { return {}; }
};
