/*
 * Writes the text that goes before and after a group's contents. The prefix opens a transformation
 * or a saved state and then, for a group that is not simple, a transparency layer; the suffix
 * closes them in reverse. Both methods repeat the same conditions, and they must stay equal or the
 * generated saves and restores no longer pair up.
 */
#include "codegen/objc/QMCodeObjectiveC_Group.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "graphics/QMGroup.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

bool transformsItself(QMGroup &group, QMCodeProcedural &code)
{
    return group.needsTransformation() && !code.groupsOptimizedAway().contains(group.key());
}

} // namespace

QString QMCodeObjectiveC_Group::declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeObjectiveC_RectangularGraphic::affineTransformLines(*this, graphic, code);
}

QString QMCodeObjectiveC_Group::prefixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    QString text;
    if (transformsItself(*group, code))
        text += classOfGroup(graphic, code).beginTransformOfGraphic(graphic, code);
    else if (!group->isSimpleGroup())
        text += code.line(code.saveGraphicsState());
    // A simple group needs at most its transformation, so no layer is opened.
    if (group->isSimpleGroup())
        return text;
    code.requestCGContext();
    if (auto shadow = std::dynamic_pointer_cast<QMShadow>(group->shadow()); shadow && !shadow->isNull()) {
        const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow.get());
        auto variable = std::dynamic_pointer_cast<QMVariable>(group->variableForProperty(QStringLiteral("shadow")));
        if (cls)
            text += cls->setShadow(*shadow, variable.get(), code);
    }
    // An alpha of 0.9995 counts as 1 and writes nothing, but an alpha bound to a variable is
    // always written because its value can differ at run time.
    if (std::abs(group->alpha() - 1) >= 0.001 || group->hasVariableValueForProperty(QStringLiteral("alpha")))
        text += code.line(QStringLiteral("CGContextSetAlpha(context, %1);").arg(usageExpressionForAlphaOfGroup(graphic, code)));
    if (group->blendMode() != 0)
        text += code.line(QStringLiteral("CGContextSetBlendMode(context, %1);").arg(expressionForBlendModeOfGroup(graphic, code)));
    // Shadow, alpha and blend mode have to be set before this line: Core Graphics applies them to
    // the finished layer as a whole and resets them inside it.
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
    return text;
}

QString QMCodeObjectiveC_Group::suffixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    QString text;
    if (!group->isSimpleGroup()) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
    }
    if (transformsItself(*group, code))
        return text + classOfGroup(graphic, code).endTransformInCode(code);
    if (!group->isSimpleGroup())
        text += code.line(code.restoreGraphicsState());
    return text;
}
