#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

namespace qm {
class Object;
}

// The drawing of a symbol: a call of its provider canvas's drawing method on the Stylebook
// class with the instance's parameter values, inside a saved state that places, flips and
// scales the drawing.
class QMCodeProcedural_Symbol : public QMCodeProcedural_RectangularGraphic {
public:
    QString drawingOfGraphic(QMGraphic &symbol, QMCodeProcedural &code) const override;
    virtual QString symbolTransformationCodeForSymbol(QMGraphic &symbol, QMCodeProcedural &code) const;
    virtual QString codeForCallingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const;
    // The argument of one parameter: the symbol frame, a variable or a library item.
    virtual QString expressionForParameter(qm::Object &parameter, QMGraphic &symbol, QMCodeProcedural &code) const;
    // Hook: clipping to the symbol's rectangle.
    virtual QString codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const;

    static const QMCodeProcedural_Symbol &classOfSymbol(QMGraphic &symbol, QMCodeProcedural &code);
};
