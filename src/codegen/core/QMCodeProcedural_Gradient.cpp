#include "codegen/core/QMCodeProcedural_Gradient.h"

QMCodeIdentifiers QMCodeProcedural_Gradient::allIdentifierSuffixes() const
{
    return {QStringLiteral("Colors"), QStringLiteral("Locations")};
}

QString QMCodeProcedural_Gradient::declarationsOfGradient(QMGradient &, QMCodeProcedural &) const
{
    return QStringLiteral("!DeclarationsOfGradientCodeGenError!");
}

QString QMCodeProcedural_Gradient::cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const
{
    return QStringLiteral("!CleanUpGradientCodeGenError!");
}
