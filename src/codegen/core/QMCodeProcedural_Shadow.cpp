#include "codegen/core/QMCodeProcedural_Shadow.h"

QMCodeIdentifiers QMCodeProcedural_Shadow::allIdentifierSuffixes() const
{
    return {QStringLiteral("Offset"), QStringLiteral("BlurRadius"), QStringLiteral("WithOffset")};
}

QString QMCodeProcedural_Shadow::declarationsOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!ShadowDeclarationsCodeGenError!");
}

QString QMCodeProcedural_Shadow::cleanUpOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!ShadowCleanUpCodeGenError!");
}
