#pragma once

#include "codegen/core/QMCodeProcedural_Shadow.h"

// Shadows of the canvas script: a function that sets the shadow properties of a 2D context;
// inner shadows cast by a huge frame around the clipped path.
class QMCodeCanvasJavaScript_Shadow : public QMCodeProcedural_Shadow {
public:
    QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString usagePrefixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
    QString usageSuffixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString cleanUpOfShadow(QMShadow &, QMCodeProcedural &) const override { return {}; }
    QString usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                 QMCodeProcedural &code) const override;
    QString usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
};
