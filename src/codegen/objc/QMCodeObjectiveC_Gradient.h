#pragma once

#include "codegen/core/QMCodeProcedural_Gradient.h"

// Library gradients in Objective-C: an NSGradient on OS X; on iOS a Core Graphics gradient, or
// the Stylebook's gradient object where the drawing needs that class.
class QMCodeObjectiveC_Gradient : public QMCodeProcedural_Gradient {
public:
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
    QString cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
};
