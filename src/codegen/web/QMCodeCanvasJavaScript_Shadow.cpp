/*
 * Generates the script code for shadows. Each declared shadow becomes a function that sets the
 * shadow properties on the context it is given, and using the shadow means calling that function.
 * For an outer shadow the prefix, setShadow and suffix belong together in that order around the
 * drawing, while an inner shadow is one complete block of its own. Uses also mark the shadow as
 * needing a declaration, so that the called function exists.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Shadow.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "codegen/web/QMCodeCanvasJavaScript_Color.h"
#include "graphics/QMGraphic.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

// Passes the shadow on as a shared library item. The pointer is taken from the shadow's existing
// shared ownership, so the shadow must be held by a shared_ptr; otherwise the lock yields null.
void requestShadow(QMShadow &shadow, QMCodeProcedural &code)
{
    code.setShadowNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(shadow.weak_from_this().lock()));
}

} // namespace

QString QMCodeCanvasJavaScript_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    code.registerIdentifier(shadow.identifier());
    const auto *script = dynamic_cast<const QMCodeCanvasJavaScript *>(&code);
    // Canvas does not apply the current transformation to shadow offsets and blur. In a resolution
    // independent script the scaling to device pixels would miss them, so they are multiplied by
    // pixelRatio explicitly.
    const QString ratio = script && script->isResolutionIndependent() ? QStringLiteral("*pixelRatio") : QString();
    const qm::Shadow &platform = shadow.nsShadow();
    QString color;
    auto *item = dynamic_cast<QMColor *>(shadow.color().get());
    // The colour item's expression is not told the shadow's opacity, so it is used only when that
    // opacity is 1 within 0.001. At 0.5, or without a colour item, the platform shadow's colour is
    // written as a literal.
    if (item && std::fabs(shadow.opacity() - 1) < 0.001)
        color = QMCodeProcedural_Color::classOfColor(*item, code).usageExpressionOfColor(*item, nullptr, code);
    else
        color = QMCodeCanvasJavaScript_Color::literal(platform.color);
    QString text = code.line(QStringLiteral("function %1(context)").arg(shadow.identifier())) + code.line(QStringLiteral("{"));
    code.indent();
    // Rounding comes before the ratio: a width of 2.4 is written as 2*pixelRatio, not as 2.4 times
    // the ratio rounded.
    text += code.line(QStringLiteral("context.shadowOffsetX = %1%2;")
                          .arg(QMCodeProcedural::prettyFloat2(std::round(platform.offset.width)), ratio));
    // The height changes sign because the canvas y axis points down, so a height of -4 becomes an
    // offset of 4.
    text += code.line(QStringLiteral("context.shadowOffsetY = %1%2;")
                          .arg(QMCodeProcedural::prettyFloat2(std::round(-platform.offset.height)), ratio));
    text += code.line(QStringLiteral("context.shadowBlur = %1%2;").arg(QMCodeProcedural::prettyFloat2(shadow.blurRadius()), ratio));
    text += code.line(QStringLiteral("context.shadowColor = %1;").arg(color));
    code.dedent();
    return text + code.line(QStringLiteral("}"));
}

// A variable with a generating class takes precedence, and its expression stands for the shadow.
// This path returns before the request below, so callers that also need the shadow declared must
// request it themselves.
QString QMCodeCanvasJavaScript_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                               QMCodeProcedural &code) const
{
    if (variable)
        if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
            return cls->usageExpressionOfVariable(*variable, code);
    requestShadow(shadow, code);
    return shadow.identifier();
}

// Shadow properties are part of the saved state. This save and the restore from
// usageSuffixOfShadow must enclose the drawing, or the shadow would also fall on whatever is drawn
// next.
QString QMCodeCanvasJavaScript_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.save();"));
}

QString QMCodeCanvasJavaScript_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    // Requested here as well, because usageExpressionOfShadow skips its own request when a
    // variable supplies the expression. The result is called with the context, so a variable's
    // value must be a function too.
    requestShadow(shadow, code);
    return code.line(QStringLiteral("%1(context);").arg(usageExpressionOfShadow(shadow, variable, code)));
}

QString QMCodeCanvasJavaScript_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.restore();"));
}

// Needs the shape as the current path. Clipping keeps that path, so the frame joins it as a second
// outline, and the even-odd fill covers the area between the two. That area lies outside the clip,
// which leaves only the shadow it casts into the shape visible.
QString QMCodeCanvasJavaScript_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable,
                                                                            QMGraphic &graphic,
                                                                            QMCodeProcedural &code) const
{
    requestShadow(shadow, code);
    QString text = QStringLiteral("\n");
    // The name is free text inside a line comment, where a line break would turn the rest into
    // script, hence commentSafe.
    text += code.line(QStringLiteral("////// %1 Inner Shadow").arg(QMCode::commentSafe(graphic.name())));
    for (const char *statement : {"context.save();", "context.clip();", "context.moveTo(-10000, -10000);",
                                  "context.lineTo(-10000, 10000);", "context.lineTo(10001, 10000);",
                                  "context.lineTo(10000, -10000);", "context.closePath();"})
        text += code.line(QString::fromLatin1(statement));
    text += code.line(QStringLiteral("%1(context);").arg(usageExpressionOfShadow(shadow, variable, code)));
    // The fill itself is clipped away, so its hue does not show. It has to be opaque, though,
    // because a canvas shadow takes its strength from the alpha of what casts it.
    text += code.line(QStringLiteral("context.fillStyle = 'grey';"));
    // Even-odd, so the frame around the shape is filled whichever way the shape's path turns.
    text += code.line(QStringLiteral("context.fill('evenodd');"));
    // Drops the clip, shadow and fill style, but the current path is not part of the saved state
    // and still contains the frame.
    text += code.line(QStringLiteral("context.restore();"));
    return text;
}
