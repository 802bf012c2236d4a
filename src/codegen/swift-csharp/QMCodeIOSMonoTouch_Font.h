#pragma once

#include "codegen/core/QMCodeProcedural_Font.h"

// Fonts in C#: UIFont of the Xamarin bindings, with UIKit's standard sizes by name.
class QMCodeIOSMonoTouch_Font : public QMCodeProcedural_Font {
public:
    QString stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
    QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
};
