#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMColor;
class QMVariable;
namespace qm {
struct Color;
}

// The shared per-element class of library colours in the procedural generators. Languages
// supply how colours are written, set, blended and declared; the shared part decides how a
// colour is referred to inside declarations and names the components.
class QMCodeProcedural_Color : public QMCodeElement {
public:
    // The colour's component arrays: "RGBA" and "HSBA".
    QMCodeIdentifiers allIdentifierSuffixes() const override;

    // Component bits: 1 red, 2 green, 4 blue, 8 alpha, 16 hue, 32 saturation, 64 brightness.
    static QString componentName(int component);
    static int componentIndex(int component);
    // "RGBA" when any of red, green and blue is in the mask, else "HSBA".
    static QString colorSpaceStringForComponent(int component);

    // The system colour of the target's operating system (1 OS X, 2 iOS; the iOS targets 4 and
    // 128 count as 2) that stands for a plain system colour; nil for any other colour.
    static QMColor *systemColorMostCompatibleWithColor(QMColor &color, int operatingSystem, QMCodeProcedural &code);

    // Hooks. The variable, when given, is the one an attribute holding the colour is bound to.
    virtual QString usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const;
    virtual QString usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                              QMCodeProcedural &code) const;
    virtual QString expressionForComponentAlphaPreferringColorSpace(int component, const QString &colorSpace,
                                                                    QMColor &color, QMCodeProcedural &code) const;
    virtual QString colorExpressionOfNSColor(const qm::Color &color, QMCodeProcedural &code) const;
    virtual QString setFillOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const;
    virtual QString setStrokeOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const;
    // Lines declaring the colour and, for the component bits, its separate components.
    virtual QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const;

    // A colour referred to from another declaration: a Stylebook colour through the Stylebook
    // class (its cache variable while the cache is written), every other by the language.
    virtual QString usageExpressionForDeclarationOfColor(QMColor &color, QMVariable *variable,
                                                         QMCodeProcedural &code) const;
    QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const override;
    virtual QString expressionForComponent(int component, QMColor &color, QMCodeProcedural &code) const;
    virtual QString expressionForAlphaComponentInColorSpace(const QString &colorSpace, QMColor &color,
                                                            QMCodeProcedural &code) const;
    virtual QString colorExpressionOfColor(QMColor &color, QMCodeProcedural &code) const;

    // The language's class of the colour (this shared class when it has none).
    static const QMCodeProcedural_Color &classOfColor(QMColor &color, QMCodeProcedural &code);
};
