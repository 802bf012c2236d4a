#include "codegen/core/QMCodeProcedural_Color.h"

QMCodeIdentifiers QMCodeProcedural_Color::allIdentifierSuffixes() const
{
    return {QStringLiteral("RGBA"), QStringLiteral("HSBA")};
}

QString QMCodeProcedural_Color::declarationOfColor(QMColor &, QMCodeProcedural &, int) const
{
    return QStringLiteral("!ColorDeclarationCodeGenError!");
}
