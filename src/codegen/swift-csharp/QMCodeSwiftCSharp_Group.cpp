/*
 * Writes the statements before and after a group's contents. prefixOfGroup opens a transformation
 * or saves the state, sets shadow, alpha and blend mode, and begins a transparency layer;
 * suffixOfGroup undoes this in reverse order. Both must see the same group state, or the generated
 * begin and end calls do not match. The wording of the statements comes from the subclass's
 * texts().
 */
#include "codegen/swift-csharp/QMCodeSwiftCSharp_Group.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "graphics/QMGroup.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

// Transformed groups save and restore through their transformation alone.
bool isTransformedGroup(QMGroup &group, QMCodeProcedural &code)
{
    // A group listed as optimized away counts as untransformed even if it needs a transformation.
    return group.needsTransformation() && !code.groupsOptimizedAway().contains(group.key());
}

} // namespace

QString QMCodeSwiftCSharp_Group::expressionForBlendModeOfGroup(QMGraphic &group, QMCodeProcedural &code) const
{
    const QString constant = QMCodeProcedural_Group::expressionForBlendModeOfGroup(group, code);
    if (!texts().blendModeMember)
        return constant;
    // Drops the 12 characters of "kCGBlendMode": kCGBlendModeMultiply becomes
    // CGBlendMode.Multiply.
    return QStringLiteral("CGBlendMode.") + constant.mid(12);
}

QString QMCodeSwiftCSharp_Group::prefixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    const QMCodeProcedural_Group &cls = classOfGroup(graphic, code);
    QString text;
    if (isTransformedGroup(*group, code)) {
        text += cls.beginTransformOfGraphic(graphic, code);
    } else if (!group->isSimpleGroup()) {
        const QString save = code.saveGraphicsState();
        if (!save.isEmpty())
            text += code.line(save);
    }
    // A simple group gets at most its transformation, with no saved state and no layer.
    if (group->isSimpleGroup())
        return text;
    code.requestCGContext();
    // Shadow, alpha and blend mode must all come before the layer begins, because they apply to
    // the layer as a whole when it is composited.
    if (auto shadow = std::dynamic_pointer_cast<QMShadow>(group->shadow()); shadow && !shadow->isNull()) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(group->variableForProperty(QStringLiteral("shadow")));
        if (const auto *shadowClass = code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow.get()))
            text += shadowClass->setShadow(*shadow, variable.get(), code);
    }
    const Texts &t = texts();
    // An alpha within 0.001 of 1 is left out, unless a variable drives it, since its value may
    // then differ at run time.
    if (std::abs(group->alpha() - 1) >= 0.001 || group->hasVariableValueForProperty(QStringLiteral("alpha")))
        text += code.line(QString::fromLatin1(t.alpha).arg(cls.usageExpressionForAlphaOfGroup(graphic, code)));
    if (group->blendMode() != 0)
        text += code.line(QString::fromLatin1(t.blendMode).arg(cls.expressionForBlendModeOfGroup(graphic, code)));
    text += code.line(QString::fromLatin1(t.beginLayer));
    return text;
}

QString QMCodeSwiftCSharp_Group::suffixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    QString text;
    // The layer ends before the transformation or the saved state does, mirroring the prefix.
    if (!group->isSimpleGroup()) {
        code.requestCGContext();
        text += code.line(QString::fromLatin1(texts().endLayer));
    }
    // Returns here because the end of the transformation also restores the state; a second restore
    // would be one too many.
    if (isTransformedGroup(*group, code))
        return text + classOfGroup(graphic, code).endTransformInCode(code);
    if (!group->isSimpleGroup()) {
        const QString restore = code.restoreGraphicsState();
        if (!restore.isEmpty())
            text += code.line(restore);
    }
    return text;
}
