#pragma once

#include "bytecode/INKCompiler_RectangularGraphic.h"

class QMGroup;

// Groups: each child in its own scope, runs of children guarded by their visibility
// condition, and a transparency layer with alpha, blend mode and shadow where needed.
class INKCompiler_Group : public INKCompiler_RectangularGraphic {
public:
    INKBytecode drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode declarationOfFrame(QMGraphic &graphic, INKCompiler &code) const override;
    INKBytecode drawingOfContentOfGroup(QMGroup &group, INKCompiler &code) const;
    INKBytecode prefixOfGroup(QMGroup &group, INKCompiler &code) const;
    INKBytecode suffixOfGroup(QMGroup &group, INKCompiler &code) const;
    bool hasGraphicSameVisibilityAsGraphic(QMGraphic *a, QMGraphic *b, INKCompiler &code) const;
    INKBytecode expressionForBlendModeOfGroup(QMGroup &group) const;
    INKBytecode usageExpressionForAlphaOfGroup(QMGroup &group, INKCompiler &code) const;

private:
    bool isFramed(QMGroup &group) const;
    bool transformsGroup(QMGroup &group, INKCompiler &code) const;
};
