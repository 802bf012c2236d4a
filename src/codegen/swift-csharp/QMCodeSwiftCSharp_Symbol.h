#pragma once

#include "codegen/core/QMCodeProcedural_Symbol.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_RectangularGraphicOf.h"

// Symbol instances in Swift and C#: the clip to the instance's rectangle.
class QMCodeSwiftCSharp_Symbol : public QMCodeSwiftCSharp_RectangularGraphicOf<QMCodeProcedural_Symbol> {
public:
    struct Texts {
        const char *clip;      // "%1" the symbol's rectangle variable
        bool clipNeedsContext;
    };
    virtual const Texts &texts() const = 0;

    QString codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const override;
};
