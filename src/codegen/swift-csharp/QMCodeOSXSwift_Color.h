/*
 * Declares the colour class that turns a QMColor into Swift text for AppKit. Usage expressions
 * feed the fill, stroke and blend statements, while expressionOfColor feeds the declaration that
 * those usages rely on.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_Color.h"

// Colours in OS X Swift: NSColor, derived colours through AppKit's own operations.
class QMCodeOSXSwift_Color : public QMCodeProcedural_Color {
public:
    QString usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    // Used where a parent colour or a component source is named; the result depends on whether the
    // Stylebook cache is being generated.
    QString usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                 QMCodeProcedural &code) const override;
    QString usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                      QMCodeProcedural &code) const override;
    // The OS X version does not look at colorSpace.
    QString expressionForComponentAlphaPreferringColorSpace(int component, const QString &colorSpace,
                                                            QMColor &color, QMCodeProcedural &code) const override;
    QString colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const override;
    QString setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    QString setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override;
    // Returns an empty string for Stylebook colours; the components argument has no effect.
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const override;
    // The value of the colour's declaration.
    QString expressionOfColor(QMColor &color, QMCodeProcedural &code) const;
};
