#pragma once

#include "codegen/core/QMCodeProcedural_Symbol.h"

// Symbol instances in Objective-C: the clip to the instance's rectangle.
class QMCodeObjectiveC_Symbol : public QMCodeProcedural_Symbol {
public:
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const override;
};
