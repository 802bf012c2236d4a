#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMVariable;

// The shared per-element class of library variables in the procedural generators.
class QMCodeProcedural_Variable : public QMCodeElement {
public:
    // What the variable section writes for the variable (the global function of a function
    // variable, at the top of the main text).
    virtual QString declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const;
};
