#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMGradient;
class QMVariable;

// The shared per-element class of library gradients in the procedural generators.
class QMCodeProcedural_Gradient : public QMCodeElement {
public:
    // The gradient's colour and location arrays: "Colors" and "Locations".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    virtual QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;
    // Lines releasing what the declaration made.
    virtual QString cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;

    // The colour expressions and locations of the stops; a midpoint away from the middle adds
    // a stop halfway in colour between its neighbours. Empty for a gradient whose stops and
    // midpoints disagree, or with a single stop.
    virtual void getGradientColors(QStringList &colors, std::vector<double> &locations, QMGradient &gradient,
                                   QMCodeProcedural &code) const;
    // Whether a stop that shares location 0 with the next one is written; others drop it.
    virtual bool keepsStopsSharingTheStart() const { return false; }
    // The variable's reference when given; else the gradient, requested for declaration.
    virtual QString usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable,
                                              QMCodeProcedural &code) const;
    QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const override;

    static const QMCodeProcedural_Gradient &classOfGradient(QMGradient &gradient, QMCodeProcedural &code);
};
