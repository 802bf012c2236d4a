#pragma once

#include "codegen/core/QMCodeProcedural_Color.h"

// Colours of the canvas script: CSS colour strings, a named web colour where the colour is a
// system colour with one, declared as script variables.
class QMCodeCanvasJavaScript_Color : public QMCodeProcedural_Color {
public:
    QString usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    QString usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                      QMCodeProcedural &code) const override;
    QString expressionForComponentAlphaPreferringColorSpace(int component, const QString &colorSpace,
                                                            QMColor &color, QMCodeProcedural &code) const override;
    QString colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const override;
    QString setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    QString setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const override;
    // The page has no Stylebook object: every colour is named as its own declaration.
    QString usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                 QMCodeProcedural &code) const override;
    // The value of the colour's declaration.
    QString expressionOfColor(QMColor &color, QMCodeProcedural &code) const;
    // "'rgba(r, g, b, a)'".
    static QString literal(const qm::Color &color);
};
