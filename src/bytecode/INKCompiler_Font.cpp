/*
 * Joins the font's name, a ready-made size expression and MakeFont; a null font gives an empty
 * name.
 */
#include "bytecode/INKCompiler_Font.h"

#include "bytecode/INKCompiler.h"
#include "library/QMFont.h"

INKBytecode INKCompiler_Font::usageExpressionForSizeExpression(const INKBytecode &size, const QMFont *font)
{
    return INKCompiler::join({INKCompiler::string(font ? font->fontName() : QString()), size,
                              INKCompiler::op(INKInstructionMakeFont)});
}
