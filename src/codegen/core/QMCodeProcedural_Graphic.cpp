#include "codegen/core/QMCodeProcedural_Graphic.h"

QString QMCodeProcedural_Graphic::declarationsOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!DrawingDeclarationsCodeGenError!");
}

QString QMCodeProcedural_Graphic::drawingOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!Drawing code for graphic not yet implemented!");
}

QString QMCodeProcedural_Graphic::declarationOfFrame(QMGraphic &, QMCodeProcedural &) const
{
    return {};
}
