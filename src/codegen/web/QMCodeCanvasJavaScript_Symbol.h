#pragma once

#include "codegen/core/QMCodeProcedural_Symbol.h"

// Symbols of the canvas script. The script is generated from a copy whose symbols became their
// content, so a symbol left in it is one the copy could not unpack (its canvas is gone, or it
// shows itself): it stays a comment, since the script has no drawing of another canvas to call.
class QMCodeCanvasJavaScript_Symbol : public QMCodeProcedural_Symbol {
public:
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingOfGraphic(QMGraphic &symbol, QMCodeProcedural &code) const override;
    QString codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const override;
};
