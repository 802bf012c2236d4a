#pragma once

#include "codegen/core/QMCodeProcedural_Group.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_RectangularGraphicOf.h"

// Groups in Swift and C#: the group's state (shadow, opacity, blend mode) in a transparency
// layer, inside its transformation or a saved state. The languages give the statement texts.
class QMCodeSwiftCSharp_Group : public QMCodeSwiftCSharp_RectangularGraphicOf<QMCodeProcedural_Group> {
public:
    struct Texts {
        const char *alpha;      // "%1" the opacity
        const char *blendMode;  // "%1" the blend mode expression
        const char *beginLayer;
        const char *endLayer;
        bool blendModeMember;   // CGBlendMode.Multiply rather than kCGBlendModeMultiply
    };
    virtual const Texts &texts() const = 0;

    QString expressionForBlendModeOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
    QString prefixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
    QString suffixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
};
