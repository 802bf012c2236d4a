#pragma once

#include <QString>

#include "bytecode/INKBytecode.h"
#include "codegen/core/QMCodeElement.h"

class INKCompiler;
class QMGraphic;
class QMValueProvider;

// The root of the compiler's classes for graphics. A kind without its own declarations or
// drawing compiles to a Warning, which the interpreter skips.
class INKCompiler_Graphic : public QMCodeElement {
public:
    virtual INKBytecode declarationsOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    virtual INKBytecode drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    // The graphic used as the clipping mask of its group.
    virtual INKBytecode clipOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
    // A frame's (or a group's) rectangle stored under its identifier.
    virtual INKBytecode declarationOfFrame(QMGraphic &graphic, INKCompiler &code) const;

    // The provider's expression; a zero offset adds no code.
    INKBytecode usageExpressionForValueProvider(QMValueProvider *provider, QMGraphic &graphic,
                                                INKCompiler &code) const;
    INKBytecode usageExpressionForVariableProperty(const QString &property, QMGraphic &graphic,
                                                   INKCompiler &code) const;
};
