#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// The drawing of a group: its comment and block, the group's own state (the language's prefix
// and suffix), its clip, and its children in order, with conditional blocks for children
// shown only on Retina or other screens or under a bound condition.
class QMCodeProcedural_Group : public QMCodeProcedural_RectangularGraphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override { return {}; }

    // "kCGBlendMode…" of the group's blend mode; the normal mode outside the table.
    virtual QString expressionForBlendModeOfGroup(QMGraphic &group, QMCodeProcedural &code) const;
    virtual QString usageExpressionForAlphaOfGroup(QMGraphic &group, QMCodeProcedural &code) const;
    // Whether two neighbouring children may share one conditional block (either may be null).
    virtual bool hasGraphicSameVisibilityAsGraphic(QMGraphic *graphic, QMGraphic *other,
                                                   QMCodeProcedural &code) const;
    virtual QString drawingOfContentOfGroup(QMGraphic &group, QMCodeProcedural &code) const;
    QString drawingOfGraphic(QMGraphic &group, QMCodeProcedural &code) const override;
    // The group's rectangle variable when it stands for a frame.
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override;
    // Hooks: open and close the group's own state.
    virtual QString prefixOfGroup(QMGraphic &group, QMCodeProcedural &code) const;
    virtual QString suffixOfGroup(QMGraphic &group, QMCodeProcedural &code) const;

    static const QMCodeProcedural_Group &classOfGroup(QMGraphic &group, QMCodeProcedural &code);
};
