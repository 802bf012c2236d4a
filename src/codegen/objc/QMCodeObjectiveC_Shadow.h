#pragma once

#include <functional>

#include "codegen/core/QMCodeProcedural_Shadow.h"

// Shadows in Objective-C: NSShadow objects, set on the AppKit context on OS X and handed to
// the Core Graphics context on iOS, and inner shadows drawn in a transparency layer.
class QMCodeObjectiveC_Shadow : public QMCodeProcedural_Shadow {
public:
    QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString usagePrefixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
    QString usageSuffixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override;
    QString usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                 QMCodeProcedural &code) const override;
    QString usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                       QMCodeProcedural &code) const override;
    QString usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const override;
    // The shadow's colour with the shadow's opacity applied.
    QString colorExpressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;

private:
    // The block both inner shadows share: the comment, the clip to `clipRect`, the opaque shadow and
    // the two transparency layers; `fill` writes what is drawn inside them (shape or text).
    static QString innerShadowBlock(const QString &shadowExpression, const QString &comment, const QString &clipRect,
                                    bool blankLineAfterIOSShadow, const std::function<QString()> &fill,
                                    QMCodeProcedural &code);
};
