#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMShadow;

// The shared per-element class of library shadows in the procedural generators.
class QMCodeProcedural_Shadow : public QMCodeElement {
public:
    // "Offset", "BlurRadius" and "WithOffset".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    virtual QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
    // Lines releasing what the declaration made.
    virtual QString cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
};
