/*
 * Writes the Swift text for NSShadow constants, for setting them on the context and for inner
 * shadows. A plain shadow is used as prefix, setShadow, drawing, suffix, where prefix and suffix
 * save and restore the graphics state so the shadow does not leak into later drawing. Both inner
 * shadow methods prepare a clip and a drawing, then pass them to innerShadowBlock, which wraps
 * them in two transparency layers. Usages register the shadow with the code object so that it gets
 * declared.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Shadow.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeOSXSwift.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "graphics/QMGraphic.h"
#include "library/QMShadow.h"

namespace {

// Gives the shared helper the AppKit texts it needs: a pattern for a colour with another alpha,
// and black.
QString nsColorOfShadow(QMShadow &shadow, QMCodeProcedural &code)
{
    return QMCodeSwiftSupport::shadowColorExpression(shadow, code, QStringLiteral("%1.colorWithAlphaComponent(%2)"),
                                                     QStringLiteral("NSColor.blackColor()"));
}

} // namespace

QString QMCodeOSXSwift_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                       QMCodeProcedural &code) const
{
    // A variable takes the place of the shadow and returns before the registration below.
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), shadow.identifier());
    return shadow.identifier();
}

// AppKit's NSShadow has no such initialiser, so the generated code needs the NSShadow category,
// which declarationsOfShadow requests before using this text.
QString QMCodeOSXSwift_Shadow::expressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    const qm::Size offset = shadow.nsShadow().offset;
    return QStringLiteral("NSShadow(color: %1, offset: NSMakeSize(%2, %3), blurRadius: %4)")
        .arg(nsColorOfShadow(shadow, code), code.formattedPrettyFloat2(offset.width),
             code.formattedPrettyFloat2(offset.height), code.formattedPrettyFloat2(shadow.blurRadius()));
}

// Stylebook shadows get no local constant. Otherwise the category allows a single line; without
// it, four lines create an empty NSShadow and set its colour, offset and blur radius.
QString QMCodeOSXSwift_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return {};
    const QString id = shadow.identifier();
    if (code.needsShadowCategory()) {
        // The request exists on QMCodeOSXSwift, so with another kind of code object the cast
        // yields null and the request is skipped.
        if (auto *osx = dynamic_cast<QMCodeOSXSwift *>(&code))
            osx->requestNSShadowCategory();
        return code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("let"), expressionOfShadow(shadow, code)));
    }
    const qm::Size offset = shadow.nsShadow().offset;
    QString text = code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("let"), QStringLiteral("NSShadow()")));
    text += code.line(QStringLiteral("%1.shadowColor = %2").arg(id, nsColorOfShadow(shadow, code)));
    text += code.line(QStringLiteral("%1.shadowOffset = NSMakeSize(%2, %3)")
                          .arg(id, code.formattedPrettyFloat2(offset.width), code.formattedPrettyFloat2(offset.height)));
    text += code.line(QStringLiteral("%1.shadowBlurRadius = %2").arg(id, code.formattedPrettyFloat2(shadow.blurRadius())));
    return text;
}

// Must be paired with usageSuffixOfShadow. An empty save text yields an empty string and not a
// blank line.
QString QMCodeOSXSwift_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    const QString save = code.saveGraphicsState();
    return save.isEmpty() ? QString() : code.line(save);
}

QString QMCodeOSXSwift_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    // Needed here because usageExpressionOfShadow returns without registering when a variable is
    // given.
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    return code.line(QStringLiteral("%1.set()").arg(usageExpressionOfShadow(shadow, variable, code)));
}

QString QMCodeOSXSwift_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    const QString restore = code.restoreGraphicsState();
    return restore.isEmpty() ? QString() : code.line(restore);
}

// The names come from the graphic's identifier: "oval" gives ovalPath, which must already exist in
// the generated code, and ovalOpaqueShadow, which the block declares.
QString QMCodeOSXSwift_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable,
                                                                    QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QString path = graphic.identifier() + QStringLiteral("Path");
    const QString opaque = graphic.identifier() + QStringLiteral("OpaqueShadow");
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Inner Shadow"),
                            QStringLiteral("NSRectClip(%1.bounds)").arg(path), opaque,
                            code.line(QStringLiteral("%1.shadowColor!.setFill()").arg(opaque))
                                + code.line(QStringLiteral("%1.fill()").arg(path)) + QLatin1Char('\n'),
                            code);
}

QString QMCodeOSXSwift_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable,
                                                                          QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QMCodeSwiftSupport::TextInnerShadow text = QMCodeSwiftSupport::textInnerShadowOfGraphic(graphic, code);
    // Without a text rectangle there is nothing to knock out, so no block is written.
    if (text.rect.isEmpty())
        return {};
    const QString id = graphic.identifier();
    const QString opaque = id + QStringLiteral("OpaqueTextShadow");
    // The attributes also refer to a constant named identifier plus "Style", such as labelStyle
    // for "label". It is not declared here, so the generated code must have it in scope already.
    const QString attributes = id + QStringLiteral("ShadowFontAttributes");
    // The text knocks the layer out opaque, as the canvas does; the layer's alpha brings the
    // shadow colour's own alpha.
    const QString drawing =
        code.line(code.declarationOfVariableWithIdentifier(
            attributes, QStringLiteral("let"),
            QStringLiteral("[NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, NSParagraphStyleAttributeName: %3]")
                .arg(text.font, opaque + QStringLiteral(".shadowColor!"), id + QStringLiteral("Style"))))
        + QLatin1Char('\n') + code.line(QStringLiteral("%1.drawInRect(%2, withAttributes: %3)").arg(text.string, text.rect, attributes))
        + QLatin1Char('\n');
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Text Inner Shadow"),
                            QStringLiteral("NSRectClip(%1);").arg(text.clip), opaque, drawing, code);
}

// Draws the shape or text in the opaque shadow colour through source-out blending, which keeps
// paint only where the backdrop is transparent. The part covered by the drawing's own offset
// shadow drops out and the rest forms the inner shadow. The outer layer then applies the shadow's
// alpha to the finished result.
QString QMCodeOSXSwift_Shadow::innerShadowBlock(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                const QString &title, const QString &clip, const QString &opaque,
                                                const QString &drawing, QMCodeProcedural &code) const
{
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    const QString e = usageExpressionOfShadow(shadow, variable, code);
    // The Core Graphics calls below use the generated context variable.
    code.requestCGContext();
    QString text = QStringLiteral("\n");
    // The name ends up inside a line comment, where a line break would turn the rest into code.
    text += code.line(QStringLiteral("////// %1 %2").arg(QMCode::commentSafe(graphic.name()), title));
    text += usagePrefixOfShadow(shadow, code);
    text += code.line(clip);
    // A nil colour turns shadowing off, so a shadow already set on the context is not cast by the
    // outer layer.
    text += code.line(QStringLiteral("CGContextSetShadowWithColor(context, CGSizeZero, 0, nil)"));
    text += QLatin1Char('\n');
    // Must precede the layer, which is composited with the alpha in force when it begins and
    // starts with alpha 1 inside. For a shadow colour of alpha 0.4, everything is drawn opaque and
    // the whole is faded to 0.4 once.
    text += code.line(QStringLiteral("CGContextSetAlpha(context, %1.shadowColor!.alphaComponent)").arg(e));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    const QString helper = code.declarationOfHelperVariableWithIdentifier(opaque, QStringLiteral("let"), QStringLiteral("NSShadow()"));
    // Empty helper text adds no let line, while the assignments below are written either way.
    if (!helper.isEmpty())
        text += code.line(helper);
    text += code.line(QStringLiteral("%1.shadowColor = %2.shadowColor!.colorWithAlphaComponent(1)").arg(opaque, e));
    text += code.line(QStringLiteral("%1.shadowOffset = %2.shadowOffset").arg(opaque, e));
    text += code.line(QStringLiteral("%1.shadowBlurRadius = %2.shadowBlurRadius").arg(opaque, e));
    text += code.line(QStringLiteral("%1.set()").arg(opaque));
    text += QLatin1Char('\n');
    // Shadow and blend mode are both set before the inner layer begins, so they apply to its
    // content as one piece and not to each drawing call.
    text += code.line(QStringLiteral("CGContextSetBlendMode(context, kCGBlendModeSourceOut)"));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    text += QLatin1Char('\n');
    text += drawing;
    // The inner layer closes first, then the outer one. The state is restored only afterwards,
    // which also undoes the clip and the alpha.
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += usageSuffixOfShadow(shadow, code);
    text += QLatin1Char('\n');
    return text;
}
