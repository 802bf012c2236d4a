#pragma once

#include "bytecode/INKCompiler_PathGraphic.h"

// Ovals, arcs and pies: one path instruction over the frame rectangle.
class INKCompiler_Oval : public INKCompiler_PathGraphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
};
