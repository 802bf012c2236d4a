#include "codegen/core/QMCodeProcedural_Image.h"

QString QMCodeProcedural_Image::declarationOfImage(QMImage &, QMCodeProcedural &) const
{
    return QStringLiteral("!DeclarationsOfImageCodeGenError!");
}
