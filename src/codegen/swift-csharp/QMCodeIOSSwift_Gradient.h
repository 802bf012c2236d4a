#pragma once

#include "codegen/core/QMCodeProcedural_Gradient.h"

// Gradients in iOS Swift: CGGradient from arrays of CGColors and locations.
class QMCodeIOSSwift_Gradient : public QMCodeProcedural_Gradient {
public:
    // The value of the gradient's declaration.
    QString expressionOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
    // Gradients need no clean-up.
    QString cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const override { return {}; }
};
