/*
 * Writes NSShadow values for iOS Swift and the statements that draw with them. Outer shadows are
 * used in three parts: usagePrefixOfShadow saves the state, setShadow sets the shadow, and
 * usageSuffixOfShadow restores the state. Inner shadows of shapes and of text differ only in their
 * clip and drawing lines, which both pass to innerShadowBlock. Using a shadow also marks it on the
 * generator as needing a declaration, which declarationsOfShadow then writes.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Shadow.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "graphics/QMGraphic.h"
#include "library/QMShadow.h"

namespace {

// The first template receives a colour and an alpha, the second is a complete expression for
// black.
QString uiColorOfShadow(QMShadow &shadow, QMCodeProcedural &code)
{
    return QMCodeSwiftSupport::shadowColorExpression(shadow, code, QStringLiteral("%1.colorWithAlphaComponent(%2)"),
                                                     QStringLiteral("UIColor.blackColor()"));
}

} // namespace

QString QMCodeIOSSwift_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                       QMCodeProcedural &code) const
{
    // A variable stands in for the shadow itself, so this path returns before the shadow is marked
    // as needing a declaration.
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    // Stylebook shadows are reached through the stylebook's name, others through a local constant.
    // This must agree with declarationsOfShadow, which writes no local constant for the stylebook
    // ones.
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), shadow.identifier());
    return shadow.identifier();
}

QString QMCodeIOSSwift_Shadow::expressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    // UIKit's y axis points down.
    const qm::Size offset = shadow.nsShadow().offset;
    // UIKit's NSShadow has no such initialiser, so this expression only compiles where the
    // generated code also has an extension that adds it. The height is negated: an offset of (3,
    // -4) is written with 3 and 4.
    return QStringLiteral("NSShadow(color: %1, offset: CGSizeMake(%2, %3), blurRadius: %4)")
        .arg(uiColorOfShadow(shadow, code), code.formattedPrettyFloat2(offset.width),
             code.formattedPrettyFloat2(-offset.height), code.formattedPrettyFloat2(shadow.blurRadius()));
}

QString QMCodeIOSSwift_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return {};
    const QString id = shadow.identifier();
    // One line is enough when the initialiser extension is in use; otherwise the shadow is built
    // with NSShadow() and its properties are set one by one. Both branches must give the same
    // colour, offset and blur.
    if (code.needsShadowCategory())
        return code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("let"), expressionOfShadow(shadow, code)));
    const qm::Size offset = shadow.nsShadow().offset;
    // A let constant is enough although properties are assigned afterwards, since NSShadow is a
    // class and only the reference is constant.
    QString text = code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("let"), QStringLiteral("NSShadow()")));
    text += code.line(QStringLiteral("%1.shadowColor = %2").arg(id, uiColorOfShadow(shadow, code)));
    text += code.line(QStringLiteral("%1.shadowOffset = CGSizeMake(%2, %3)")
                          .arg(id, code.formattedPrettyFloat2(offset.width), code.formattedPrettyFloat2(-offset.height)));
    text += code.line(QStringLiteral("%1.shadowBlurRadius = %2").arg(id, code.formattedPrettyFloat2(shadow.blurRadius())));
    return text;
}

QString QMCodeIOSSwift_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    code.requestCGContext();
    const QString save = code.saveGraphicsState();
    // An empty save statement gives no text at all, where code.line() could have left a blank
    // line.
    return save.isEmpty() ? QString() : code.line(save);
}

QString QMCodeIOSSwift_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    // Marked here too, because usageExpressionOfShadow skips the marking when a variable is given.
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    code.requestCGContext();
    // shadowColor is untyped in NSShadow, so the generated code casts it to UIColor before asking
    // for its CGColor.
    return code.line(QStringLiteral("CGContextSetShadowWithColor(context, %1.shadowOffset, %1.shadowBlurRadius, "
                                    "(%1.shadowColor as! UIColor).CGColor)")
                         .arg(usageExpressionOfShadow(shadow, variable, code)));
}

QString QMCodeIOSSwift_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    code.requestCGContext();
    const QString restore = code.restoreGraphicsState();
    return restore.isEmpty() ? QString() : code.line(restore);
}

QString QMCodeIOSSwift_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable,
                                                                    QMGraphic &graphic, QMCodeProcedural &code) const
{
    // The names are built from the graphic's identifier: star gives starPath and starOpaqueShadow.
    // The path must already be declared under that name in the generated code.
    const QString path = graphic.identifier() + QStringLiteral("Path");
    const QString opaque = graphic.identifier() + QStringLiteral("OpaqueShadow");
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Inner Shadow"),
                            QStringLiteral("CGContextClipToRect(context, %1.bounds)").arg(path), opaque,
                            code.line(QStringLiteral("%1.setFill()").arg(opaque))
                                + code.line(QStringLiteral("%1.fill()").arg(path)) + QLatin1Char('\n'),
                            code);
}

QString QMCodeIOSSwift_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable,
                                                                          QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QMCodeSwiftSupport::TextInnerShadow text = QMCodeSwiftSupport::textInnerShadowOfGraphic(graphic, code);
    // With no rectangle there is no text to draw, so the method leaves before any context is
    // requested or the shadow is marked.
    if (text.rect.isEmpty())
        return {};
    const QString id = graphic.identifier();
    const QString opaque = id + QStringLiteral("OpaqueTextShadow");
    const QString attributes = id + QStringLiteral("InnerShadowFontAttributes");
    // The text knocks the layer out opaque, as the canvas does; the layer's alpha brings the
    // shadow colour's own alpha.
    const QString drawing =
        code.line(QStringLiteral("%1.setFill()").arg(opaque)) + QLatin1Char('\n')
        + code.line(code.declarationOfVariableWithIdentifier(
            attributes, QStringLiteral("let"),
            QStringLiteral("[NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, NSParagraphStyleAttributeName: %3]")
                .arg(text.font, opaque, id + QStringLiteral("Style"))))
        + code.line(QStringLiteral("%1.drawInRect(%2, withAttributes: %3)").arg(text.string, text.rect, attributes))
        + QLatin1Char('\n');
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Text Inner Shadow"),
                            QStringLiteral("CGContextClipToRect(context, %1)").arg(text.clip), opaque, drawing, code);
}

// Builds the inner shadow from two nested transparency layers. The inner layer holds the shape in
// an opaque shadow colour. When it ends, its shadow is laid down first and the shape is then
// composited with source-out, which keeps the shape only as far as the shadow does not cover it.
// Where the shadow covers 0.25, 0.75 of the colour remains; with a shadow colour alpha of 0.5, the
// outer layer brings that to 0.375.
QString QMCodeIOSSwift_Shadow::innerShadowBlock(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                const QString &title, const QString &clip, const QString &opaque,
                                                const QString &drawing, QMCodeProcedural &code) const
{
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    const QString e = usageExpressionOfShadow(shadow, variable, code);
    const QString blur = e + QStringLiteral(".shadowBlurRadius");
    const QString offset = e + QStringLiteral(".shadowOffset");
    const QString color = QStringLiteral("(%1.shadowColor as! UIColor)").arg(e);
    code.requestCGContext();
    QString text = QStringLiteral("\n");
    text += code.line(QStringLiteral("////// %1 %2").arg(QMCode::commentSafe(graphic.name()), title));
    text += usagePrefixOfShadow(shadow, code);
    text += code.line(clip);
    // Clears any shadow already set, so that the outer layer does not cast one of its own when it
    // is composited.
    text += code.line(QStringLiteral("CGContextSetShadow(context, CGSizeMake(0, 0), 0)"));
    // Has to come before the outer layer begins: the layer is composited with the alpha in force
    // at that moment, while drawing inside it starts again at full alpha.
    text += code.line(QStringLiteral("CGContextSetAlpha(context, CGColorGetAlpha(%1.CGColor))").arg(color));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    const QString helper = code.declarationOfHelperVariableWithIdentifier(
        opaque, QStringLiteral("let"), QStringLiteral("%1.colorWithAlphaComponent(1)").arg(color));
    // An empty helper declaration adds no line.
    if (!helper.isEmpty())
        text += code.line(helper);
    // Shadow and blend mode are set inside the outer layer and before the inner one, so they act
    // on the inner layer as a whole and not on each drawing call within it.
    text += code.line(QStringLiteral("CGContextSetShadowWithColor(context, %1, %2, %3.CGColor)").arg(offset, blur, opaque));
    text += code.line(QStringLiteral("CGContextSetBlendMode(context, kCGBlendModeSourceOut)"));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    text += QLatin1Char('\n');
    text += drawing;
    // The first end closes the inner layer and applies shadow and source-out; the second closes
    // the outer one and applies the alpha. The restore after them undoes the clip.
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += usageSuffixOfShadow(shadow, code);
    text += QLatin1Char('\n');
    return text;
}
