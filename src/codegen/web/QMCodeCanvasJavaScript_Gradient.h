#pragma once

#include "codegen/core/QMCodeProcedural_Gradient.h"

// Gradients of the canvas script: a function that adds the colour stops to a canvas gradient
// and returns it.
class QMCodeCanvasJavaScript_Gradient : public QMCodeProcedural_Gradient {
public:
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override;
    QString cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const override { return {}; }
    // A canvas gradient keeps stops of one location in the order added: the first of two at
    // the start still pads what lies before it.
    bool keepsStopsSharingTheStart() const override { return true; }
    // The page has no Stylebook object: a Stylebook gradient is declared like any other.
    QString usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable, QMCodeProcedural &code) const override;
};
