#pragma once

#include "bytecode/INKCompiler_PathGraphic.h"

// Rounded rectangles (and rectangles): one path instruction with the corner radius and mask.
class INKCompiler_RoundedRectangle : public INKCompiler_PathGraphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    INKBytecode bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode usageExpressionForCornerRadiusOfGraphic(QMGraphic &graphic, INKCompiler &code) const;
};
