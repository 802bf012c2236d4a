#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMFont;

// The shared per-element class of the fonts of text graphics: both operations belong to the
// languages.
class QMCodeProcedural_Font : public QMCodeElement {
public:
    virtual QString stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const;
    // The font at the size the expression gives.
    virtual QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const;
};
