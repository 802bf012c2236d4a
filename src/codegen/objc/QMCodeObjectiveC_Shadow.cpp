/*
 * Writes the Objective-C text for shadows: their declaration, their use around a drawing, their
 * release, and inner shadows for shapes and text. An outer shadow is used in the order prefix,
 * set, suffix, where the prefix saves the graphics state and the suffix restores it. Both inner
 * shadow methods prepare names and rectangles and hand a callback to one shared block writer,
 * which calls it between the transparency layers. Using a shadow also registers it with the code
 * object as needing a declaration.
 */
#include "codegen/objc/QMCodeObjectiveC_Shadow.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

bool isIOS(QMCodeProcedural &code)
{
    return QMCodeObjectiveC::templatesOf(code).isIOS;
}

// A code object of another class counts as 0, which the callers here treat as manual reference
// counting; 1 stands for automatic reference counting.
int memoryManagementOf(QMCodeProcedural &code)
{
    const auto *objc = dynamic_cast<const QMCodeObjectiveC *>(&code);
    return objc ? objc->memoryManagement() : 0;
}

// The code object receives a shared pointer obtained from the shadow itself, so the shadow has to
// be owned by a shared pointer; otherwise the pointer passed on is null.
void registerShadow(QMShadow &shadow, QMCodeProcedural &code)
{
    code.setShadowNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(shadow.weak_from_this().lock()));
}

} // namespace

QString QMCodeObjectiveC_Shadow::usageExpressionOfShadow(QMShadow &shadow, QMVariable *variable,
                                                         QMCodeProcedural &code) const
{
    // A bound variable replaces the shadow's own name, and this path returns before registering
    // the shadow. Methods that need the registration even then call registerShadow themselves.
    if (variable)
        return QMCodeProcedural_Variable::classOfVariable(variable, code)->usageExpressionOfVariable(*variable, code);
    registerShadow(shadow, code);
    if (shadow.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), shadow.identifier());
    return shadow.identifier();
}

// The opacity has to be folded into the colour, because colorWithAlphaComponent replaces the alpha
// instead of scaling it. A colour with alpha 0.5 and a shadow opacity of 0.5 gives an alpha of
// 0.25. An opacity within 0.001 of 1 leaves the colour expression as it is.
QString QMCodeObjectiveC_Shadow::colorExpressionOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    auto *color = dynamic_cast<QMColor *>(shadow.color().get());
    if (!color)
        return QStringLiteral("%1Color.blackColor").arg(QString::fromLatin1(QMCodeObjectiveC::templatesOf(code).kit));
    const QString expression = QMCodeProcedural_Color::classOfColor(*color, code).usageExpressionOfColor(*color, nullptr, code);
    if (std::abs(shadow.opacity() - 1) < 0.001)
        return expression;
    // The canvas multiplies the colour's alpha by the opacity; so does the code.
    return QStringLiteral("[%1 colorWithAlphaComponent: %2]")
        .arg(expression, QMCodeProcedural::prettyFloat2(color->nsColor().alpha * shadow.opacity()));
}

// A stylebook shadow is assigned to an existing underscore-prefixed name, while any other shadow
// gets a local variable. Ownership differs by platform: the OS X local is created with alloc and
// released by cleanUpOfShadow, but the iOS local is autoreleased or managed by ARC and needs no
// release.
QString QMCodeObjectiveC_Shadow::declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    const qm::Shadow &cached = shadow.nsShadow();
    const QString k = colorExpressionOfShadow(shadow, code);
    const bool stylebook = shadow.usage() == QMLibraryItemUsageStylebook;
    const QString id = shadow.identifier();
    const QString type = code.pointerTypeFromType(QStringLiteral("NSShadow"));
    const QString blur = QMCodeProcedural::prettyFloat2(shadow.blurRadius());
    if (!isIOS(code)) {
        const QString name = stylebook ? QStringLiteral("_") + id : id;
        QString text = stylebook ? code.line(QStringLiteral("%1 = NSShadow.alloc.init;").arg(name))
                                 : code.line(code.declarationOfVariableWithIdentifier(name, type, QStringLiteral("NSShadow.alloc.init")));
        text += code.line(QStringLiteral("[%1 setShadowColor: %2];").arg(name, k));
        text += code.line(QStringLiteral("[%1 setShadowOffset: NSMakeSize(%2, %3)];")
                              .arg(name, QMCodeProcedural::prettyFloat2(cached.offset.width),
                                   QMCodeProcedural::prettyFloat2(cached.offset.height)));
        text += code.line(QStringLiteral("[%1 setShadowBlurRadius: %2];").arg(name, blur));
        return text;
    }
    const QString w = QMCodeProcedural::prettyFloat2(cached.offset.width);
    // UIKit's y axis points down, so the height changes sign: a stored height of -3 is written as
    // 3. The OS X branch writes it unchanged.
    const QString h = QMCodeProcedural::prettyFloat2(-cached.offset.height);
    const QString factory = QStringLiteral("[NSShadow shadowWithColor: %1 offset: CGSizeMake(%2, %3) blurRadius: %4]")
                                .arg(k, w, h, blur);
    const bool arc = memoryManagementOf(code) == 1;
    // By Cocoa convention the factory's result is not owned by the caller, so without ARC it is
    // retained to outlive the current autorelease pool.
    if (stylebook)
        return code.line((arc ? QStringLiteral("_%1 = %2;") : QStringLiteral("_%1 = [%2 retain];")).arg(id, factory));
    // The one-line factory method exists only through the NSShadow category; when the category is
    // not requested, the local is built with alloc, init and setters.
    if (code.needsShadowCategory())
        return code.line(code.declarationOfVariableWithIdentifier(id, type, factory));
    QString text = code.line(code.declarationOfVariableWithIdentifier(
        id, type, arc ? QStringLiteral("[[NSShadow alloc] init]") : QStringLiteral("[[[NSShadow alloc] init] autorelease]")));
    text += code.line(QStringLiteral("[%1 setShadowColor: %2];").arg(id, k));
    text += code.line(QStringLiteral("[%1 setShadowOffset: CGSizeMake(%2, %3)];").arg(id, w, h));
    text += code.line(QStringLiteral("[%1 setShadowBlurRadius: %2];")
                          .arg(id, QMCodeProcedural::prettyFloat2(cached.blurRadius)));
    return text;
}

// Opens the saved state that usageSuffixOfShadow closes. The two must stay paired, or the shadow
// would also fall on whatever is drawn afterwards.
QString QMCodeObjectiveC_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    if (isIOS(code))
        code.requestCGContext();
    return code.line(code.saveGraphicsState());
}

QString QMCodeObjectiveC_Shadow::setShadow(QMShadow &shadow, QMVariable *variable, QMCodeProcedural &code) const
{
    // Registered here because usageExpressionOfShadow skips it when a variable is bound.
    registerShadow(shadow, code);
    const QString s = usageExpressionOfShadow(shadow, variable, code);
    // AppKit applies an NSShadow to the current context by itself; on iOS its offset, blur and
    // colour are passed to Core Graphics one by one.
    if (!isIOS(code))
        return code.line(QStringLiteral("[%1 set];").arg(s));
    code.requestCGContext();
    return code.line(
        QStringLiteral("CGContextSetShadowWithColor(context, %1.shadowOffset, %1.shadowBlurRadius, [%1.shadowColor CGColor]);")
            .arg(s));
}

QString QMCodeObjectiveC_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &code) const
{
    if (isIOS(code))
        code.requestCGContext();
    return code.line(code.restoreGraphicsState());
}

// Only an OS X local under manual counting is released. Stylebook shadows have to stay alive after
// the drawing, and the iOS declaration leaves nothing to release.
QString QMCodeObjectiveC_Shadow::cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const
{
    if (isIOS(code) || memoryManagementOf(code) == 1 || shadow.usage() != 0)
        return {};
    return code.line(QStringLiteral("[%1 release];").arg(shadow.identifier()));
}

QString QMCodeObjectiveC_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &shadow, QMVariable *variable,
                                                                      QMGraphic &graphic, QMCodeProcedural &code) const
{
    registerShadow(shadow, code);
    const bool ios = isIOS(code);
    const QString s = usageExpressionOfShadow(shadow, variable, code);
    const QString p = graphic.identifier() + QStringLiteral("Path");
    // The block declares opaqueShadow before it runs the callback: a UIColor on iOS, an NSShadow
    // on OS X. That is why the fill sets the object itself on one and its shadowColor on the
    // other.
    return innerShadowBlock(
        s, QStringLiteral("%1 Inner Shadow").arg(QMCode::commentSafe(graphic.name())),
        p + QStringLiteral(".bounds"), false,
        [&] {
            return code.line(ios ? QStringLiteral("[opaqueShadow setFill];")
                                 : QStringLiteral("[opaqueShadow.shadowColor setFill];"))
                   + code.line(QStringLiteral("[%1 fill];").arg(p));
        },
        code);
}

// Repeats the text drawing inside the inner shadow block, so font, paragraph style and rectangle
// must match those of the visible text or the shadow would not line up with the letters. A graphic
// that is not a path graphic gives an empty string.
QString QMCodeObjectiveC_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &shadow, QMVariable *variable,
                                                                            QMGraphic &graphic,
                                                                            QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    registerShadow(shadow, code);
    const bool ios = isIOS(code);
    const auto *objc = dynamic_cast<const QMCodeObjectiveC *>(&code);
    const int version = objc ? objc->version() : 0;
    const QString s = usageExpressionOfShadow(shadow, variable, code);
    const QString id = graphic.identifier();
    // The clip names the graphic's rectangle variable.
    code.requestRectForGraphic(graphic);
    const auto &graphicClass = QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, code);
    const QString string = graphicClass.usageExpressionForTextOfGraphic(graphic, code);
    const QString font = graphicClass.usageExpressionForFontOfGraphic(graphic, code);
    const QString frame = graphicClass.usageExpressionForFrameRectOfGraphic(graphic, code);
    const double dh = shape->textInsetHorizontal(), dv = shape->textInsetVertical();
    const bool insets = std::abs(dh) >= 0.001 || std::abs(dv) >= 0.001;
    const QString attributes = id + QStringLiteral("FontAttributes");
    const QString style = id + QStringLiteral("Style");

    // The rectangle the text was drawn in.
    QString rect;
    // Any vertical alignment other than 0 uses the graphic's TextRect variable, which must be
    // declared earlier in the generated code. For 0 the rectangle is built in place: insets of 4
    // and 2 give CGRectInset(frame, 4, 2) on iOS, and on OS X NSInsetRect around the offset frame.
    if (shape->verticalAlignment() != 0) {
        rect = id + QStringLiteral("TextRect");
    } else {
        // On OS X with the typesetter offset, which is always zero here (one typesetter).
        rect = ios ? frame : QStringLiteral("NSOffsetRect(%1, 0, 0)").arg(frame);
        if (insets)
            rect = QStringLiteral("%1(%2, %3, %4)")
                       .arg(ios ? QStringLiteral("CGRectInset") : QStringLiteral("NSInsetRect"), rect,
                            QMCodeProcedural::prettyFloat2(dh), QMCodeProcedural::prettyFloat2(dv));
    }
    // The clip follows the same test as the insets, so it names the inset rectangle exactly when
    // one of them is at least 0.001 in size.
    const QString clip = id + (insets ? QStringLiteral("Inset") : QStringLiteral("Rect"));

    return innerShadowBlock(
        s, QStringLiteral("%1 Text Inner Shadow").arg(QMCode::commentSafe(graphic.name())), clip, true,
        [&] {
            // The attributes variable is declared inside the block's braces, so it has its own
            // scope and cannot clash with one of the same name in the surrounding code.
            QString text;
            const QString dictionary =
                QStringLiteral("@{NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, NSParagraphStyleAttributeName: %3}");
            const QString attributesType = code.pointerTypeFromType(QStringLiteral("NSDictionary"));
            if (!ios) {
                // The text is filled opaque, as the canvas fills it, and with the bound shadow's colour;
                // the layer's alpha brings the shadow colour's own alpha.
                text += code.line(code.declarationOfVariableWithIdentifier(
                    attributes, attributesType, dictionary.arg(font, QStringLiteral("opaqueShadow.shadowColor"), style)));
                text += QLatin1Char('\n');
                // All arguments go into one arg call, which replaces the markers in a single pass.
                // Chained calls would also replace a "%2" that happens to occur in the text being
                // drawn.
                text += code.line(QStringLiteral("[%1 drawInRect: %2 withAttributes: %3];").arg(string, rect, attributes));
            } else if (version > 69) {
                text += code.line(code.declarationOfVariableWithIdentifier(
                    attributes, attributesType, dictionary.arg(font, QStringLiteral("opaqueShadow"), style)));
                text += code.line(QStringLiteral("[%1 drawInRect: %2 withAttributes: %3];").arg(string, rect, attributes));
            } else {
                // Versions up to 69 use UIKit's older string drawing call, which has no colour
                // argument and takes the current fill colour, so opaqueShadow has to be set first.
                text += code.line(QStringLiteral("[opaqueShadow setFill];"));
                text += code.line(QStringLiteral("[%1 drawInRect: %2 withFont: %3 lineBreakMode: %4 alignment: %5];")
                                      .arg(string, rect, font, QMCodeObjectiveC::oldIOSLineBreakMode(version),
                                           QMCodeObjectiveC::oldIOSTextAlignment(shape->horizontalAlignment(), version)));
            }
            return text;
        },
        code);
}

// Paints the shape or text in the opaque shadow colour and keeps it only where its own offset,
// blurred shadow does not reach, which leaves the dark inner edge. The inner layer is composited
// with the shadow and the source-out mode; the outer layer then brings the real alpha. With a
// shadow alpha of 0.4, everything inside is drawn at 1 and the finished layer at 0.4.
QString QMCodeObjectiveC_Shadow::innerShadowBlock(const QString &s, const QString &comment, const QString &clipRect,
                                                  bool blankLineAfterIOSShadow, const std::function<QString()> &fill,
                                                  QMCodeProcedural &code)
{
    const bool ios = isIOS(code);
    // Needed on OS X too, since the layer, alpha and blend calls name the context variable on both
    // platforms.
    code.requestCGContext();
    QString text = QStringLiteral("\n");
    text += code.line(QStringLiteral("////// ") + comment);
    text += code.line(code.saveGraphicsState());
    text += code.line((ios ? QStringLiteral("UIRectClip(%1);") : QStringLiteral("NSRectClip(%1);")).arg(clipRect));
    // Clears a shadow still in effect from earlier drawing; otherwise the outer layer as a whole
    // would cast it.
    text += code.line(QStringLiteral("CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);"));
    text += QLatin1Char('\n');
    // Must precede the outer layer: the alpha in force when a layer begins applies to its
    // composited result, and inside the layer it starts again at 1.
    text += code.line(ios ? QStringLiteral("CGContextSetAlpha(context, CGColorGetAlpha([%1.shadowColor CGColor]));").arg(s)
                          : QStringLiteral("CGContextSetAlpha(context, %1.shadowColor.alphaComponent);").arg(s));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
    text += code.line(QStringLiteral("{"));
    code.indent();
    if (ios) {
        text += code.line(code.declarationOfHelperVariableWithIdentifier(
            QStringLiteral("opaqueShadow"), code.pointerTypeFromType(QStringLiteral("UIColor")),
            QStringLiteral("[%1.shadowColor colorWithAlphaComponent: 1]").arg(s)));
        text += code.line(QStringLiteral("CGContextSetShadowWithColor(context, %1.shadowOffset, %1.shadowBlurRadius, "
                                         "[opaqueShadow CGColor]);")
                              .arg(s));
        if (blankLineAfterIOSShadow)
            text += QLatin1Char('\n');
    } else {
        text += code.line(code.declarationOfHelperVariableWithIdentifier(
            QStringLiteral("opaqueShadow"), code.pointerTypeFromType(QStringLiteral("NSShadow")),
            QStringLiteral("NSShadow.alloc.init")));
        text += code.line(QStringLiteral("opaqueShadow.shadowColor = [%1.shadowColor colorWithAlphaComponent: 1];").arg(s));
        text += code.line(QStringLiteral("opaqueShadow.shadowOffset = %1.shadowOffset;").arg(s));
        text += code.line(QStringLiteral("opaqueShadow.shadowBlurRadius = %1.shadowBlurRadius;").arg(s));
        text += code.line(QStringLiteral("[opaqueShadow set];"));
        text += QLatin1Char('\n');
    }
    // Set after the shadow and before the inner layer begins, so both act on that layer as a
    // whole. Within it, shadow and blend mode are back to their defaults and the fill draws
    // normally.
    text += code.line(QStringLiteral("CGContextSetBlendMode(context, kCGBlendModeSourceOut);"));
    text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
    text += QLatin1Char('\n');
    // Runs after the indent and after opaqueShadow is declared, since the callback's lines belong
    // inside the braces and use that name.
    text += fill();
    text += QLatin1Char('\n');
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
    // Balances the alloc on OS X. It has to stand before the closing brace, where the variable
    // goes out of scope.
    if (!ios && memoryManagementOf(code) != 1)
        text += code.line(QStringLiteral("[opaqueShadow release];"));
    code.dedent();
    text += code.line(QStringLiteral("}"));
    text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
    // Undoes the clip, alpha, shadow and blend mode in one step.
    text += code.line(code.restoreGraphicsState());
    text += QLatin1Char('\n');
    return text;
}
