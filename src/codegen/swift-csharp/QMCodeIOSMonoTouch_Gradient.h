#pragma once

#include "codegen/core/QMCodeProcedural_Gradient.h"

// Gradients in C#: CGGradient from declared colour and location arrays; a Stylebook
// gradient is a property with an upper-case first letter.
class QMCodeIOSMonoTouch_Gradient : public QMCodeProcedural_Gradient {
public:
    QString usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable, QMCodeProcedural &code) const override;
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
    // Gradients need no clean-up.
    QString cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const override { return {}; }
};
