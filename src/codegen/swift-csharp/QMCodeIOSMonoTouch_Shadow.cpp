/*
 * Writes the C# text for shadows: their expressions, their declarations, and their use as outer or
 * inner shadows. An outer shadow is written as prefix, setShadow and suffix, where the prefix
 * saves the graphics state and the suffix restores it. Both inner-shadow methods supply a clip and
 * a drawing callback to innerShadowBlock, which writes the common frame. Asking for a shadow's
 * expression also records on the generator that its declaration is needed.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Shadow.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGraphic.h"
#include "library/QMShadow.h"

QString QMCodeIOSMonoTouch_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                           QMCodeProcedural &code) const
{
    // A variable is used by its own expression, and the shadow is then not marked here.
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), qm::stringWithCapitalizedFirstChar(shadow.identifier()));
    return shadow.identifier();
}

// There are three forms: assignment to a stylebook property, a local with an object initializer,
// or a local filled in by separate statements.
QString QMCodeIOSMonoTouch_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    // UIKit's y axis points down.
    const qm::Size offset = shadow.nsShadow().offset;
    const QString k = QMCodeSwiftSupport::shadowColorExpression(shadow, code, QStringLiteral("%1.ColorWithAlpha(%2)"),
                                                                QStringLiteral("UIColor.Black"));
    const QString x = code.formattedPrettyFloat2(offset.width);
    // The stored height counts upwards, so its sign is turned: a height of -4 is written as 4,
    // which moves the shadow down.
    const QString y = code.formattedPrettyFloat2(-offset.height);
    const QString blur = code.formattedPrettyFloat2(shadow.blurRadius());
    const QString initializer =
        QStringLiteral("new NSShadow { ShadowColor = %1, ShadowOffset = new CGSize(%2, %3), ShadowBlurRadius = %4 }")
            .arg(k, x, y, blur);
    const QString id = shadow.identifier();
    if (shadow.usage() == QMLibraryItemUsageStylebook) {
        // The request is a method of the C# generator, reached through a cast; with another
        // generator the request is skipped and the assignment is still written.
        if (auto *cs = dynamic_cast<QMCodeIOSMonoTouch *>(&code))
            cs->requestNSShadowCategory();
        return code.line(QStringLiteral("%1 = %2;").arg(qm::stringWithCapitalizedFirstChar(id), initializer));
    }
    // This reads a flag that earlier requests may have set, so the form of the declaration can
    // depend on what was generated before.
    if (code.needsShadowCategory())
        return code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("var"), initializer));
    QString text = code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("var"), QStringLiteral("new NSShadow()")));
    text += code.line(QStringLiteral("%1.ShadowColor = %2;").arg(id, k));
    text += code.line(QStringLiteral("%1.ShadowOffset = new CGSize(%2, %3);").arg(id, x, y));
    text += code.line(QStringLiteral("%1.ShadowBlurRadius = %2;").arg(id, blur));
    return text;
}

// Must be paired with usageSuffixOfShadow, or the shadow would stay in force for later drawing. An
// empty save statement gives no line at all.
QString QMCodeIOSMonoTouch_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    code.requestCGContext();
    const QString save = code.saveGraphicsState();
    return save.isEmpty() ? QString() : code.line(save);
}

QString QMCodeIOSMonoTouch_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    code.requestCGContext();
    // One argument fills all three %1 markers, so offset, blur and colour come from the same
    // shadow expression.
    return code.line(QStringLiteral("context.SetShadow(%1.ShadowOffset, %1.ShadowBlurRadius, %1.ShadowColor.CGColor);")
                         .arg(usageExpressionOfShadow(shadow, variable, code)));
}

// Restoring the state is what removes the shadow again, along with anything else changed since the
// prefix.
QString QMCodeIOSMonoTouch_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    code.requestCGContext();
    const QString restore = code.restoreGraphicsState();
    return restore.isEmpty() ? QString() : code.line(restore);
}

QString QMCodeIOSMonoTouch_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable,
                                                                        QMGraphic &graphic, QMCodeProcedural &code) const
{
    // The written code refers to a local named after the graphic, such as boxPath for box, which
    // must be in scope where the block is placed.
    const QString path = graphic.identifier() + QStringLiteral("Path");
    // The callback captures by reference, which holds because innerShadowBlock runs it before
    // returning.
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Inner Shadow"),
                            QStringLiteral("context.ClipToRect(%1.Bounds);").arg(path),
                            [&] {
                                return code.line(QStringLiteral("context.SetFillColor(opaqueShadow);"))
                                       + code.line(QStringLiteral("%1.Fill();").arg(path)) + QLatin1Char('\n');
                            },
                            code);
}

QString QMCodeIOSMonoTouch_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable,
                                                                              QMGraphic &graphic,
                                                                              QMCodeProcedural &code) const
{
    const QMCodeSwiftSupport::TextInnerShadow text = QMCodeSwiftSupport::textInnerShadowOfGraphic(graphic, code);
    // Without a text rectangle there is nothing to draw, so no block is written and the shadow is
    // not marked.
    if (text.rect.isEmpty())
        return {};
    return innerShadowBlock(shadow, variable, graphic, QStringLiteral("Text Inner Shadow"),
                            QStringLiteral("context.ClipToRect(%1);").arg(text.clip),
                            [&] {
                                // All four values go in with one arg call, so a %2 inside the
                                // drawn string is not taken for a marker.
                                return code.line(QStringLiteral("context.SetFillColor(opaqueShadow);")) + QLatin1Char('\n')
                                       + code.line(QStringLiteral("new NSString(%1).DrawString(%2, %3, UILineBreakMode.WordWrap, %4);")
                                                       .arg(text.string, text.rect, text.font, text.alignment))
                                       + QLatin1Char('\n');
                            },
                            code);
}

// The written code uses two nested transparency layers. The inner one holds the shape, drawn
// opaque with an opaque shadow; SourceOut keeps the shape only where its shadow does not fall,
// which leaves the inner edge. The outer one applies the shadow's own alpha once to the finished
// result: for alpha 0.5, everything is drawn at 1.0 and then composited at half strength.
QString QMCodeIOSMonoTouch_Shadow::innerShadowBlock(QMShadow &shadow, QMVariable *variable, QMGraphic &graphic,
                                                    const QString &title, const QString &clip,
                                                    const std::function<QString()> &drawing, QMCodeProcedural &code) const
{
    code.setShadowNeedsDeclaration(QMCodeSwiftSupport::sharedItem(shadow));
    const QString e = usageExpressionOfShadow(shadow, variable, code);
    const QString blur = e + QStringLiteral(".ShadowBlurRadius");
    const QString offset = e + QStringLiteral(".ShadowOffset");
    const QString color = e + QStringLiteral(".ShadowColor.CGColor");
    code.requestCGContext();
    QString text = QStringLiteral("\n");
    // Graphic names are free text, so commentSafe prepares them for the comment line. Name and
    // title share one arg call, which keeps a %2 in the name as it is.
    text += code.line(QStringLiteral("////// %1 %2").arg(QMCode::commentSafe(graphic.name()), title));
    text += usagePrefixOfShadow(shadow, code);
    text += code.line(clip);
    // A layer is composited with the state in force when it begins, so a shadow left from earlier
    // drawing would otherwise be applied to the whole outer layer.
    text += code.line(QStringLiteral("context.SetShadow(new CGSize(0, 0), 0);"));
    text += code.line(QStringLiteral("context.SetAlpha(%1.Alpha);").arg(color));
    text += code.line(QStringLiteral("context.BeginTransparencyLayer();"));
    text += code.line(QStringLiteral("{"));
    // The braces give opaqueShadow a scope of its own, so each inner shadow declares it again.
    code.indent();
    // The colour is copied with alpha 1, because the shadow's alpha is already applied by SetAlpha
    // on the outer layer and would count twice.
    const QString helper = code.declarationOfHelperVariableWithIdentifier(
        QStringLiteral("opaqueShadow"), QStringLiteral("var"), QStringLiteral("new CGColor(%1, 1.0f)").arg(color));
    if (!helper.isEmpty())
        text += code.line(helper);
    // Shadow and blend mode must be set before the inner layer begins, as they act on that layer
    // as a whole when it ends.
    text += code.line(QStringLiteral("context.SetShadow(%1, %2, opaqueShadow);").arg(offset, blur));
    text += code.line(QStringLiteral("context.SetBlendMode(CGBlendMode.SourceOut);"));
    text += code.line(QStringLiteral("context.BeginTransparencyLayer();"));
    text += QLatin1Char('\n');
    // The callback runs here, between indent and dedent, so that its lines get the deeper level.
    text += drawing();
    text += code.line(QStringLiteral("context.EndTransparencyLayer();"));
    // The level goes back before the closing brace is written, which lines it up with the opening
    // one.
    code.dedent();
    text += code.line(QStringLiteral("}"));
    text += code.line(QStringLiteral("context.EndTransparencyLayer();"));
    // Restores the state saved by the prefix, which drops the clip, alpha, shadow and blend mode
    // together.
    text += usageSuffixOfShadow(shadow, code);
    text += QLatin1Char('\n');
    return text;
}
