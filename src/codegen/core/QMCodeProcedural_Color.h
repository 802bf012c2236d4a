#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMColor;

// The shared per-element class of library colours in the procedural generators.
class QMCodeProcedural_Color : public QMCodeElement {
public:
    // The colour's component arrays: "RGBA" and "HSBA".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    // Lines declaring the colour and, for the bits of components (1 red, 2 green, 4 blue, 8
    // alpha, 16 hue, 32 saturation, 64 brightness), its separate components.
    virtual QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const;
};
