/*
 * Returns marked error texts for both font operations, which show in the generated code wherever a
 * language's class does not override them.
 */
#include "codegen/core/QMCodeProcedural_Font.h"

QString QMCodeProcedural_Font::stringForSizeExpression(const QString &, QMFont &, QMCodeProcedural &) const
{
    return QStringLiteral("!StringForSizeOfFontCodeGenError!");
}

QString QMCodeProcedural_Font::usageExpressionForSizeExpression(const QString &, QMFont &, QMCodeProcedural &) const
{
    return QStringLiteral("!UsageExpressionForFontSizeCodeGenError!");
}
