#pragma once

#include "codegen/core/QMCodeProcedural_Shadow.h"

// Shadows in OS X Swift: NSShadow set on the current context.
class QMCodeOSXSwift_Shadow : public QMCodeProcedural_Shadow {
public:
    QString usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
    QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString usagePrefixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
    QString usageSuffixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    // Shadows need no clean-up.
    QString cleanUpOfShadow(QMShadow &, QMCodeProcedural &) const override { return {}; }
    QString usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                 QMCodeProcedural &code) const override;
    QString usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                       QMCodeProcedural &code) const override;
    // The shadow made in one expression.
    QString expressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;

private:
    // The inner-shadow block around drawing, which knocks the shape or text out of the layer.
    QString innerShadowBlock(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic, const QString &title,
                             const QString &clip, const QString &opaque, const QString &drawing,
                             QMCodeProcedural &code) const;
};
