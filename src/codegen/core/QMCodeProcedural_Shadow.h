#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMGraphic;
class QMShadow;
class QMVariable;

// The shared per-element class of library shadows in the procedural generators: hooks by
// which a language declares a shadow, wraps drawing in it and draws inner shadows.
class QMCodeProcedural_Shadow : public QMCodeElement {
public:
    // "Offset", "BlurRadius" and "WithOffset".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    virtual QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
    virtual QString usagePrefixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
    virtual QString setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const;
    virtual QString usageSuffixOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
    // Lines releasing what the declaration made.
    virtual QString cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const;
    virtual QString usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                         QMCodeProcedural &code) const;
    // The inner shadow of a shape's text; empty where a language has none.
    virtual QString usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                               QMCodeProcedural &code) const;
    virtual QString usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const;
    QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const override;
};
