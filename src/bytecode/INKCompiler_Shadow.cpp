/*
 * Turns library shadows into bytecode that builds them, reads them by identifier, sets them on the
 * context or paints them inside a shape or text. Using a shadow emits a read of its identifier and
 * marks it for declaration; the two declaration methods emit the code that stores a value under
 * that identifier. Both inner shadow methods prepare a clip and a drawing callback, then share
 * innerShadow for the layer work.
 */
#include "bytecode/INKCompiler_Shadow.h"

#include <cmath>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Color.h"
#include "bytecode/INKCompiler_PathGraphic.h"
#include "bytecode/INKCompiler_Variable.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMShadow.h"

QMCodeIdentifiers INKCompiler_Shadow::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("Offset"), QStringLiteral("BlurRadius"), QStringLiteral("WithOffset")});
}

INKBytecode INKCompiler_Shadow::usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const
{
    return usageExpressionOfShadow(item, nullptr, code);
}

INKBytecode INKCompiler_Shadow::declarationsOfShadow(const QMLibraryItemPtr &item, INKCompiler &code)
{
    using C = INKCompiler;
    const auto *shadow = dynamic_cast<const QMShadow *>(item.get());
    // An item that is not a QMShadow yields empty bytecode, so nothing is stored.
    if (!shadow)
        return {};
    // With an opacity other than 1 this expression is emitted twice, once as the colour and once
    // to read its alpha: alpha 0.8 at opacity 0.5 gives 0.4. Opacities within 0.001 of 1 skip the
    // extra instructions.
    INKBytecode color = INKCompiler_Color::usageExpressionOfColor(shadow->color(), nullptr, code);
    // The canvas multiplies the colour's alpha by the opacity.
    if (std::fabs(shadow->opacity() - 1) >= 0.001)
        color = C::op(INKInstructionColorWithAlpha,
                      {color, C::op(INKInstructionMul, {C::op(INKInstructionColorAccessAlpha, {color}),
                                                        C::prettyFloat2(shadow->opacity())})});
    const qm::Size offset = shadow->nsShadow().offset;
    return C::join({C::op(INKInstructionMakeShadow, {color, C::prettyFloat2(offset.width), C::prettyFloat2(offset.height),
                                                     C::prettyFloat2(shadow->blurRadius())}),
                    code.set(shadow->identifier())});
}

INKBytecode INKCompiler_Shadow::globalDeclarationsOfShadow(const QMLibraryItemPtr &shadow, INKCompiler &code)
{
    // Fetches the shadow by name at run time instead of rebuilding it, and stores it under the
    // same identifier, so code that reads it is the same for both kinds of declaration.
    return INKCompiler::join({INKCompiler::op(INKInstructionShadowWithName, {INKCompiler::string(shadow->identifier())}),
                              code.set(shadow->identifier())});
}

INKBytecode INKCompiler_Shadow::usageExpressionOfShadow(const QMLibraryItemPtr &shadow, const QMLibraryItemPtr &variable,
                                                        INKCompiler &code)
{
    // The variable is tested first, so when one is bound the shadow is neither checked nor marked
    // here.
    if (variable)
        return INKCompiler_Variable::usageExpressionOfVariable(variable, code);
    if (!dynamic_cast<const QMShadow *>(shadow.get())) {
        code.requestMissingShadow();
        return code.id(QStringLiteral("missingShadow"));
    }
    code.setShadowNeedsDeclaration(shadow);
    return code.id(shadow->identifier());
}

INKBytecode INKCompiler_Shadow::setShadow(const QMLibraryItemPtr &shadow, const QMLibraryItemPtr &variable,
                                          INKCompiler &code)
{
    // usageExpressionOfShadow returns before marking when a variable is bound, so the shadow is
    // marked here.
    if (dynamic_cast<const QMShadow *>(shadow.get()))
        code.setShadowNeedsDeclaration(shadow);
    return INKCompiler::op(INKInstructionContextSetShadow, {usageExpressionOfShadow(shadow, variable, code)});
}

namespace {

// The shadow cast inward: the shape (or text) knocked out of a layer whose shadow falls inside.
INKBytecode innerShadow(const QMLibraryItemPtr &shadow, const QMLibraryItemPtr &variable, const INKBytecode &clip,
                        const std::function<INKBytecode(const INKBytecode &)> &draw, INKCompiler &code)
{
    using C = INKCompiler;
    if (dynamic_cast<const QMShadow *>(shadow.get()))
        code.setShadowNeedsDeclaration(shadow);
    // Either way this is a plain identifier read, so repeating it below for colour, offsets and
    // blur builds nothing twice.
    const INKBytecode s = INKCompiler_Shadow::usageExpressionOfShadow(shadow, variable, code);
    const INKBytecode c = C::op(INKInstructionShadowAccessColor, {s});
    // The shadow is cast at full alpha and its real alpha goes on the context, so it counts once:
    // a shadow of alpha 0.4 gives context alpha 0.4 and colour alpha 1.
    const INKBytecode opaque = C::op(INKInstructionColorWithAlpha, {c, C::prettyFloat2(1)});
    // Any outer shadow is unset first so that it does not apply to the layers. The new shadow and
    // the blend mode are set between the two layer begins, so they act on the inner layer as a
    // whole. Both layers must end before the restore drops the clip, alpha and shadow.
    return C::join({C::op(INKInstructionContextSave), clip, C::op(INKInstructionContextUnsetShadow),
                    C::op(INKInstructionContextSetAlpha, {C::op(INKInstructionColorAccessAlpha, {c})}),
                    C::op(INKInstructionContextBeginTransparencyLayer),
                    C::op(INKInstructionContextSetShadow,
                          {C::op(INKInstructionMakeShadow, {opaque, C::op(INKInstructionShadowAccessOffsetX, {s}),
                                                            C::op(INKInstructionShadowAccessOffsetY, {s}),
                                                            C::op(INKInstructionShadowAccessBlurRadius, {s})})}),
                    C::op(INKInstructionContextSetBlendMode,
                          {INKBytecodeWithInstructionAndByte(INKInstructionEnumBlendMode, 19)}),
                    C::op(INKInstructionContextBeginTransparencyLayer), draw(opaque),
                    C::op(INKInstructionContextEndTransparencyLayer), C::op(INKInstructionContextEndTransparencyLayer),
                    C::op(INKInstructionContextRestore)});
}

} // namespace

INKBytecode INKCompiler_Shadow::usageOfShadowAsInnerShadowForGraphic(const QMLibraryItemPtr &shadow,
                                                                     const QMLibraryItemPtr &variable,
                                                                     QMPathGraphic &graphic, INKCompiler &code)
{
    using C = INKCompiler;
    // The path must already be stored under this name, as bezierPathDeclarationOfGraphic does for
    // rectangles.
    const INKBytecode clip = C::op(
        INKInstructionContextClipRect,
        {C::op(INKInstructionPathGetBoundingBox, {code.id(graphic.identifier() + QStringLiteral("Path"))})});
    // The fill has to follow the shape's own rule, or holes in it would cast the wrong shadow.
    const bool evenOdd = graphic.windingRule() == 1;
    return innerShadow(shadow, variable, clip,
                       [evenOdd](const INKBytecode &color) {
                           return C::op(evenOdd ? INKInstructionPathDrawFillEvenOdd : INKInstructionPathDrawFill,
                                        {color});
                       },
                       code);
}

INKBytecode INKCompiler_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(const QMLibraryItemPtr &shadow,
                                                                           const QMLibraryItemPtr &variable,
                                                                           QMPathGraphic &graphic, INKCompiler &code)
{
    using C = INKCompiler;
    const auto *element = code.elementOf<INKCompiler_PathGraphic>(&graphic);
    // Text, font and rectangle expressions come from the graphic's own element; without one no
    // inner shadow is emitted.
    if (!element)
        return {};
    const INKBytecode clip =
        C::op(INKInstructionContextClipRect, {code.id(graphic.identifier() + QStringLiteral("Rect"))});
    const INKBytecode text = element->usageExpressionForTextOfGraphic(graphic, code);
    const INKBytecode font = element->usageExpressionForFontOfGraphic(graphic, code);
    const INKBytecode rect = element->textRectOfGraphic(graphic, code);
    const int alignment = graphic.horizontalAlignment();
    // The callback can capture locals by reference because innerShadow runs it before returning
    // and keeps no copy.
    return innerShadow(shadow, variable, clip,
                       [&](const INKBytecode &color) {
                           return C::op(INKInstructionStringDraw,
                                        {text, rect, font,
                                         INKBytecodeWithInstructionAndByte(INKInstructionEnumHorizontalTextAlignment,
                                                                           std::uint8_t(alignment)),
                                         color});
                       },
                       code);
}
