#pragma once

#include <functional>

#include "codegen/core/QMCodeProcedural_Shadow.h"

// Shadows in C#: NSShadow values applied through the CGContext object, y pointing down.
class QMCodeIOSMonoTouch_Shadow : public QMCodeProcedural_Shadow {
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

private:
    // The inner-shadow block around drawing, which knocks the shape or text out of the layer;
    // the drawing is written one level deeper, inside the braces.
    QString innerShadowBlock(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic, const QString &title,
                             const QString &clip, const std::function<QString()> &drawing,
                             QMCodeProcedural &code) const;
};
