#pragma once

#include "bytecode/INKBytecode.h"

class QMFont;

// Fonts: MakeFont of the PostScript name and a size.
class INKCompiler_Font {
public:
    static INKBytecode usageExpressionForSizeExpression(const INKBytecode &size, const QMFont *font);
};
