#include "codegen/swift-csharp/QMCodeIOSSwift_Shadow.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Group.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "graphics/QMGraphic.h"
#include "library/QMShadow.h"

namespace {

QString uiColorOfShadow(QMShadow &shadow, QMCodeProcedural &code)
{
    return QMCodeSwiftSupport::shadowColorExpression(shadow, code, QStringLiteral("%1.colorWithAlphaComponent(%2)"),
                                                     QStringLiteral("UIColor.blackColor()"));
}

} // namespace

QString QMCodeIOSSwift_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                       QMCodeProcedural &code) const
{
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), shadow.identifier());
    return shadow.identifier();
}

QString QMCodeIOSSwift_Shadow::expressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    // UIKit's y axis points down.
    const qm::Size offset = shadow.nsShadow().offset;
    return QStringLiteral("NSShadow(color: %1, offset: CGSizeMake(%2, %3), blurRadius: %4)")
        .arg(uiColorOfShadow(shadow, code), code.formattedPrettyFloat2(offset.width),
             code.formattedPrettyFloat2(-offset.height), code.formattedPrettyFloat2(shadow.blurRadius()));
}

QString QMCodeIOSSwift_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return {};
    const QString id = shadow.identifier();
    if (code.needsShadowCategory())
        return code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("let"), expressionOfShadow(shadow, code)));
    const qm::Size offset = shadow.nsShadow().offset;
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
    return save.isEmpty() ? QString() : code.line(save);
}

QString QMCodeIOSSwift_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    code.requestCGContext();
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
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    const QString e = usageExpressionOfShadow(shadow, variable, code);
    const QString blur = e + QStringLiteral(".shadowBlurRadius");
    const QString offset = e + QStringLiteral(".shadowOffset");
    const QString color = QStringLiteral("(%1.shadowColor as! UIColor)").arg(e);
    const QString path = graphic.identifier() + QStringLiteral("Path");
    const QString opaque = graphic.identifier() + QStringLiteral("OpaqueShadow");
    code.requestCGContext();
    QString text = QStringLiteral("\n");
    text += code.line(QStringLiteral("////// %1 Inner Shadow").arg(QMCodeProcedural_Group::commentSafe(graphic.name())));
    text += usagePrefixOfShadow(shadow, code);
    text += code.line(QStringLiteral("CGContextClipToRect(context, %1.bounds)").arg(path));
    text += code.line(QStringLiteral("CGContextSetShadow(context, CGSizeMake(0, 0), 0)"));
    text += code.line(QStringLiteral("CGContextSetAlpha(context, CGColorGetAlpha(%1.CGColor))").arg(color));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    const QString helper = code.declarationOfHelperVariableWithIdentifier(
        opaque, QStringLiteral("let"), QStringLiteral("%1.colorWithAlphaComponent(1)").arg(color));
    if (!helper.isEmpty())
        text += code.line(helper);
    text += code.line(QStringLiteral("CGContextSetShadowWithColor(context, %1, %2, %3.CGColor)").arg(offset, blur, opaque));
    text += code.line(QStringLiteral("CGContextSetBlendMode(context, kCGBlendModeSourceOut)"));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    text += QLatin1Char('\n');
    text += code.line(QStringLiteral("%1.setFill()").arg(opaque));
    text += code.line(QStringLiteral("%1.fill()").arg(path));
    text += QLatin1Char('\n');
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += usageSuffixOfShadow(shadow, code);
    text += QLatin1Char('\n');
    return text;
}
