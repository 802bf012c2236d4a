#pragma once

#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_RectangularGraphicOf.h"

// Frames in Swift and C#: the frame's rectangle variable and the clip to it.
class QMCodeSwiftCSharp_Frame : public QMCodeSwiftCSharp_RectangularGraphicOf<QMCodeProcedural_Frame> {
public:
    struct Texts {
        const char *clip;      // "%1" the frame's rectangle variable
        bool clipNeedsContext;
        bool declaresWithLet;  // Swift: "let frame = …" without a type
    };
    virtual const Texts &texts() const = 0;

    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const override;
};
