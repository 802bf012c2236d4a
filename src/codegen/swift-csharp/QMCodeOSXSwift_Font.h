#pragma once

#include "codegen/core/QMCodeProcedural_Font.h"

// Fonts in OS X Swift: NSFont, with AppKit's standard sizes by name.
class QMCodeOSXSwift_Font : public QMCodeProcedural_Font {
public:
    // AppKit's standard sizes in the order they are tried: label, small system, system, and
    // the system size of the regular, small and mini controls.
    struct StandardSize {
        double points;
        const char *expression;
    };
    static const StandardSize kStandardSizes[6];

    QString stringForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
    QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override;
};
