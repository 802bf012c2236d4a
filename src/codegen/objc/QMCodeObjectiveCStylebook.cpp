/*
 * Assembles Objective-C source text for a stylebook class: getters for images and variables, the
 * opening of image methods, and the implementation with C functions placed before it and support
 * code after it. The implementation comes from the base class and is then edited as a string, so
 * the inserted parts depend on the exact text the base wrote. The platform and the
 * reference-counting option choose class names and ownership calls. Methods that write several
 * lines share one indentation level and one set of registered identifiers, so each must leave the
 * level as its callers expect.
 */
#include "codegen/objc/QMCodeObjectiveCStylebook.h"

#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "library/QMVariable.h"

QMCodeObjectiveCStylebook::QMCodeObjectiveCStylebook(const Arguments &arguments, int operatingSystem)
    : QMCodeProceduralStylebook(arguments, operatingSystem)
{
}

void QMCodeObjectiveCStylebook::addIdentifiers(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        addIdentifier(QString::fromLatin1(name));
}

std::shared_ptr<QMCodeProcedural> QMCodeObjectiveCStylebook::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    const auto graphics = canvas->allNonHiddenGraphics();
    const QMCode::GraphicSet selection(graphics.begin(), graphics.end());
    // The cast gives null when the generator made is not an Objective-C one, so the caller
    // receives null and not a generator of another language.
    auto code = std::dynamic_pointer_cast<QMCodeObjectiveC>(
        QMCode::codeForCanvas(canvas, selection, library(), operatingSystem(), m_memoryManagement,
                              iosVersionOfCanvases(), osxVersionOfCanvases(), 1, identifier()));
    return code;
}

QString QMCodeObjectiveCStylebook::frameworkImport()
{
    return isIOS() ? QStringLiteral("#import <UIKit/UIKit.h>") : QStringLiteral("#import <Cocoa/Cocoa.h>");
}

QString QMCodeObjectiveCStylebook::declarationOfImageGetter(QMLibraryItem &image)
{
    const QString kit = isIOS() ? QStringLiteral("UIImage") : QStringLiteral("NSImage");
    // imageNamed: returns an object the caller does not own, so without ARC the static has to
    // retain it or it would be left dangling. For an image logo on iOS under ARC the getter reads
    // + (UIImage*)logo { return _logo ?: (_logo = [UIImage imageNamed: @"logo"]); }, which looks
    // the image up again only while the static is nil.
    const QString made = isARC() ? QStringLiteral("[%1 imageNamed: @\"%2\"]") : QStringLiteral("[[%1 imageNamed: @\"%2\"] retain]");
    return QStringLiteral("+ (%1*)%2 { return _%2 ?: (_%2 = %3); }").arg(kit, image.identifier(), made.arg(kit, image.identifier()));
}

QString QMCodeObjectiveCStylebook::declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                                               QMCodeProcedural &code)
{
    const QMCodeProcedural_Variable *cls = QMCodeProcedural_Variable::classOfVariable(&variable, code);
    // A variable no class handles yields an empty string, so no half-written getter reaches the
    // output.
    if (!cls)
        return {};
    QString type = cls->typeExpressionOfVariable(variable, code).trimmed();
    const QString value = cls->valueExpressionOfVariable(variable, code);
    const QString head = QStringLiteral("+ (%1)%2").arg(type, variable.identifier());
    if (localDeclarations.isEmpty())
        return QStringLiteral("%1 { return %2; }").arg(head, value);
    // Lines of their own: the locals come indented one level deeper, ending with a line feed.
    return QStringLiteral("%1\n%2{\n%3%4    return %5;\n%2}")
        .arg(head, indentString(), localDeclarations, indentString(), value);
}

QString QMCodeObjectiveCStylebook::implementationCode()
{
    QString text = QMCodeProceduralStylebook::implementationCode();
    // C functions at file scope, before the class that calls them.
    const QString functions = globalFunctionsCode();
    if (!functions.isEmpty()) {
        const QString implementation = line(QStringLiteral("@implementation %1").arg(identifier()));
        // The search string is built with the current indentation, so it is found only if the
        // level is the same as when the base wrote its line.
        const qsizetype at = text.indexOf(implementation);
        if (at >= 0)
            text.insert(at, functions + QLatin1Char('\n'));
    }
    const QString support = supportCode();
    return text + support;
}

QString QMCodeObjectiveCStylebook::supportCode()
{
    return needsShadowCategory() ? QStringLiteral("\n\n\n") + shadowCategoryCode() : QString();
}

// Every indent() here is paired with a dedent(), so the level on return equals the level on entry.
// Reading the ARC option and the platform at each step keeps the four variants in one body.
QString QMCodeObjectiveCStylebook::shadowCategoryCode()
{
    const QString color = isIOS() ? QStringLiteral("UIColor") : QStringLiteral("NSColor");
    QString text = line(QStringLiteral("@implementation NSShadow (QuillmarkAdditions)")) + blankLine();
    text += line(QStringLiteral("- (instancetype)initWithColor: (%1*)color offset: (CGSize)offset blurRadius: (CGFloat)blurRadius").arg(color));
    text += line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("self = super.init;"));
    text += line(QStringLiteral("if (self)"));
    text += line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("self.shadowColor = color;"));
    text += line(QStringLiteral("self.shadowOffset = offset;"));
    text += line(QStringLiteral("self.shadowBlurRadius = blurRadius;"));
    dedent();
    text += line(QStringLiteral("}"));
    text += line(QStringLiteral("return self;"));
    dedent();
    text += line(QStringLiteral("}")) + blankLine();
    text += line(QStringLiteral("+ (instancetype)shadowWithColor: (%1*)color offset: (CGSize)offset blurRadius: (CGFloat)blurRadius").arg(color));
    text += line(QStringLiteral("{"));
    indent();
    // A factory method must return an object its caller does not own. Without ARC that takes an
    // explicit autorelease, which ARC would reject at compile time.
    text += line(isARC() ? QStringLiteral("return [self.alloc initWithColor: color offset: offset blurRadius: blurRadius];")
                         : QStringLiteral("return [[self.alloc initWithColor: color offset: offset blurRadius: blurRadius] autorelease];"));
    dedent();
    text += line(QStringLiteral("}")) + blankLine();
    // AppKit's NSShadow already has a set method, while the one used with UIKit only stores
    // values, so the category supplies it on iOS.
    if (isIOS()) {
        text += line(QStringLiteral("- (void)set"));
        text += line(QStringLiteral("{"));
        indent();
        // The message form [self.shadowColor CGColor] is needed because the property has type id
        // on iOS, where dot syntax would not compile.
        text += line(QStringLiteral("CGContextSetShadowWithColor(UIGraphicsGetCurrentContext(), self.shadowOffset, "
                                    "self.shadowBlurRadius, [self.shadowColor CGColor]);"));
        dedent();
        text += line(QStringLiteral("}")) + blankLine();
    }
    text += line(QStringLiteral("@end"));
    addIdentifiers({"dealloc", "color", "offset", "blurRadius", "shadowWithColor", "initWithColor", "set", "shadow", "_color"});
    if (!isIOS())
        addIdentifier(QStringLiteral("setOpaque"));
    return text;
}

QString QMCodeObjectiveCStylebook::imageMethodName(const QMCanvas &canvas)
{
    return QStringLiteral("imageOf") + qm::stringWithCapitalizedFirstChar(canvas.identifier());
}

QString QMCodeObjectiveCStylebook::drawingCallLine(QMCanvas &canvas)
{
    // The call is trimmed first because line() adds the current indentation itself.
    return line(codeForCallingDrawingMethodOfCanvas(canvas).trimmed());
}

// Returns with the method's brace open and the indentation one level deeper, so the caller has to
// write the body, dedent once and close the brace. The caller also uses hasParameters to decide
// whether the result may be stored in the cache.
QString QMCodeObjectiveCStylebook::imageMethodPrefix(QMCanvas &canvas, const QString &imageClass, bool &hasParameters)
{
    QMCodeProcedural *code = codeOfCanvas(canvas);
    const QString method = imageMethodName(canvas);
    const QString cache = QLatin1Char('_') + method;
    hasParameters = code && !code->parameters().empty();
    QString text;
    if (code) {
        const QString indent = code->indentString();
        // The canvas generator borrows the stylebook's indent string for the header alone and gets
        // its own back afterwards, so its later output keeps its own style.
        code->setIndentString(indentString());
        text += code->drawingMethodHeaderWithPrefix(method, code->pointerTypeFromType(imageClass), true, QString());
        code->setIndentString(indent);
        for (const QString &name : code->allIdentifiers())
            addIdentifier(name);
    }
    addIdentifier(method);
    text += line(QStringLiteral("{"));
    indent();
    // With parameters the image depends on the arguments, so one cached image could be wrong for
    // the next call. Without them, a canvas icon starts with a test of _imageOfIcon and returns it
    // when set.
    if (!hasParameters) {
        text += line(QStringLiteral("if (%1)").arg(cache));
        indent();
        text += line(QStringLiteral("return %1;").arg(cache));
        dedent();
        text += blankLine();
    }
    return text;
}
