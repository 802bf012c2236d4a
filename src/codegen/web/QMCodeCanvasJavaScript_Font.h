#pragma once

#include "codegen/core/QMCodeProcedural_Font.h"

// Fonts of the canvas script: a CSS font string.
class QMCodeCanvasJavaScript_Font : public QMCodeProcedural_Font {
public:
    QString stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
    // "'<style> <weight> <size>px <stack>'"; a size that is not a number literal is joined into
    // the string by the script, never written inside its quotes.
    QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
};
