#include "codegen/core/QMCodeProcedural_Variable.h"

QString QMCodeProcedural_Variable::declarationOfVariable(QMVariable &, QMCodeProcedural &) const
{
    return QStringLiteral("!DeclarationOfVariableCodeGenError!");
}
