#pragma once

#include <memory>

#include "bytecode/INKCompiler_RectangularGraphic.h"

namespace qm {
class Object;
}
class QMSymbol;

// Symbol instances: the parameter values as name and value pairs, the clip and transform into
// the instance's rectangle, and one SymbolDraw that runs the provider's own bytecode.
class INKCompiler_Symbol : public INKCompiler_RectangularGraphic {
public:
    INKBytecode drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode symbolTransformationCodeForSymbol(QMSymbol &symbol, INKCompiler &code) const;
    // Empty when the object has no bytecode form (a warning is emitted instead).
    INKBytecode expressionForParameter(const std::shared_ptr<qm::Object> &object, QMSymbol &symbol,
                                       INKCompiler &code, bool *supported) const;
};
