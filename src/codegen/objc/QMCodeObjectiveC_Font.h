#pragma once

#include "codegen/core/QMCodeProcedural_Font.h"

// Fonts of text graphics in Objective-C: the platform's named sizes and the font expression.
class QMCodeObjectiveC_Font : public QMCodeProcedural_Font {
public:
    QString stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
    QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
};
