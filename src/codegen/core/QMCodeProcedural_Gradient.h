#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMGradient;

// The shared per-element class of library gradients in the procedural generators.
class QMCodeProcedural_Gradient : public QMCodeElement {
public:
    // The gradient's colour and location arrays: "Colors" and "Locations".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    virtual QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;
    // Lines releasing what the declaration made.
    virtual QString cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const;
};
