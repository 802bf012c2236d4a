/*
 * Builds the text of one Swift source file for UIKit or Cocoa, with implementationCode putting the
 * parts in order: licence header, import, public class, then the extensions after it. The private
 * Cache struct and the class getters are written by separate methods but depend on each other,
 * since every getter for a colour, gradient, shadow or image names a Cache member that
 * cacheDeclarations has to declare with a matching type. The methods share the Stylebook's
 * indentation, so each indent needs its dedent. They also share the needs flags, which building
 * the cache can raise and supportCode reads later.
 */
#include "codegen/swift-csharp/QMCodeSwiftStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Color.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Shadow.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Variable.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Color.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Shadow.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Variable.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMSymbolParameter.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

// The class name comes from the document: an empty or unusable one would break the file.
QMCodeProceduralStylebook::Arguments withSwiftClassName(QMCodeProceduralStylebook::Arguments arguments)
{
    // Works on a copy and runs before the base class is constructed, so the file name, the class
    // name and the generators all see the same corrected identifier.
    arguments.identifier = QMCodeProceduralStylebook::validTypeIdentifier(arguments.identifier, QStringLiteral("Stylebook"));
    return arguments;
}

} // namespace

// The arguments are corrected on their way into the base constructor, because the base is built
// before the body here could change them.
QMCodeSwiftStylebook::QMCodeSwiftStylebook(const Arguments &arguments, int operatingSystem)
    : QMCodeProceduralStylebook(withSwiftClassName(arguments), operatingSystem)
{
}

void QMCodeSwiftStylebook::addIdentifiers(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        addIdentifier(QString::fromLatin1(name));
}

QString QMCodeSwiftStylebook::kit(const char *name) const
{
    // kit("Image") gives "UIImage" on iOS and "NSImage" otherwise.
    return (isIOS() ? QStringLiteral("UI") : QStringLiteral("NS")) + QString::fromLatin1(name);
}

// Canvas "icon" gives "imageOfIcon". The Cache member and the getter that reads it both take their
// name from here, so a change to the pattern reaches both at once.
QString QMCodeSwiftStylebook::imageMethodName(const QMCanvas &canvas)
{
    return QStringLiteral("imageOf") + qm::stringWithCapitalizedFirstChar(canvas.identifier());
}

std::shared_ptr<QMCodeProcedural> QMCodeSwiftStylebook::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    // The whole canvas counts as selected, except for its hidden graphics, which get no code. The
    // cast gives null if the generator made for the canvas is not a procedural one.
    const auto graphics = canvas->allNonHiddenGraphics();
    const QMCode::GraphicSet selection(graphics.begin(), graphics.end());
    return std::dynamic_pointer_cast<QMCodeProcedural>(QMCode::codeForCanvas(
        canvas, selection, library(), operatingSystem(), 0, iosVersionOfCanvases(), osxVersionOfCanvases(), 1,
        identifier()));
}

QMCodeResources QMCodeSwiftStylebook::sourceCodeResources()
{
    // Swift has no separate header, so the result holds a single entry, the file name with its
    // text.
    return {{implementationFileName(), implementationCode()}};
}

// ---- Cache and getters ----------------------------------------------------------------------------

QString QMCodeSwiftStylebook::cacheDeclarations()
{
    const auto colors = globalColors();
    const auto gradients = globalGradients();
    const auto shadows = globalShadows();
    const auto images = globalImages();
    const Canvases cachable = cachableCanvasesUsedAsImageGeneratingMethods();
    // With nothing to cache no struct is written at all, rather than an empty one.
    if (colors.size() + gradients.size() + shadows.size() + images.size() + cachable.size() == 0)
        return {};
    // Any canvas's generator serves: they share all options.
    QMCodeProcedural *code = libraryCode();
    const bool ios = isIOS();
    addIdentifier(QStringLiteral("Cache"));
    QString text = line(QStringLiteral("private struct Cache {"));
    indent();
    const auto member = [&](const QMLibraryItemPtr &item, const char *osx, const char *iosTemplate,
                            const QString &expression) {
        // Both values go into one arg call, so a percent sign with a digit inside the identifier
        // or expression is not taken for a placeholder.
        text += line(QString::fromLatin1(ios ? iosTemplate : osx).arg(item->identifier(), expression));
        addIdentifier(item->identifier());
    };
    // The colour, gradient and shadow loops work alike: the generator is asked for its iOS class
    // first and for the macOS class only when it has none, and the class found writes the
    // expression that creates the object.
    for (const auto &item : colors) {
        auto *color = dynamic_cast<QMColor *>(item.get());
        QString expression;
        if (color && code) {
            if (const auto *cls = code->codeGenClassOfObject<QMCodeIOSSwift_Color>(color))
                expression = cls->expressionOfColor(*color, *code);
            else if (const auto *osx = code->codeGenClassOfObject<QMCodeOSXSwift_Color>(color))
                expression = osx->expressionOfColor(*color, *code);
        }
        // The macOS members are optional and the iOS ones are not. The getters rely on this: they
        // unwrap with an exclamation mark on macOS only, so both places must change together.
        member(item, "static var %1: NSColor? = %2", "static var %1: UIColor = %2", expression);
    }
    for (const auto &item : gradients) {
        auto *gradient = dynamic_cast<QMGradient *>(item.get());
        QString expression;
        if (gradient && code) {
            if (const auto *cls = code->codeGenClassOfObject<QMCodeIOSSwift_Gradient>(gradient))
                expression = cls->expressionOfGradient(*gradient, *code);
            else if (const auto *osx = code->codeGenClassOfObject<QMCodeOSXSwift_Gradient>(gradient))
                expression = osx->expressionOfGradient(*gradient, *code);
        }
        member(item, "static var %1: NSGradient? = %2", "static var %1: CGGradient = %2", expression);
    }
    for (const auto &item : shadows) {
        auto *shadow = dynamic_cast<QMShadow *>(item.get());
        QString expression;
        if (shadow && code) {
            if (const auto *cls = code->codeGenClassOfObject<QMCodeIOSSwift_Shadow>(shadow))
                expression = cls->expressionOfShadow(*shadow, *code);
            else if (const auto *osx = code->codeGenClassOfObject<QMCodeOSXSwift_Shadow>(shadow))
                expression = osx->expressionOfShadow(*shadow, *code);
        }
        member(item, "static var %1: NSShadow? = %2", "static var %1: NSShadow = %2", expression);
    }
    for (const auto &item : images) {
        // Declared without a value, so it starts as nil, which is what the image getter tests
        // before it loads the file.
        text += line(QStringLiteral("static var %1: %2?").arg(item->identifier(), kit("Image")));
        addIdentifier(item->identifier());
    }
    if (!images.empty())
        text += QLatin1Char('\n');
    // A canvas "icon" gets "imageOfIcon" as an optional image. On iOS it also gets "iconTargets",
    // an optional array.
    for (const auto &canvas : cachable) {
        const QString name = imageMethodName(*canvas);
        text += line(QStringLiteral("static var %1: %2?").arg(name, kit("Image")));
        addIdentifier(name);
        if (ios) {
            const QString targets = canvas->identifier() + QStringLiteral("Targets");
            text += line(QStringLiteral("static var %1: [AnyObject]?").arg(targets));
            addIdentifier(targets);
        }
    }
    dedent();
    text += line(QStringLiteral("}"));
    text += QLatin1Char('\n');
    // The generator raises these flags while it writes the expressions, so they can be copied only
    // after the loops above. They are only ever set here, never cleared, which keeps a need raised
    // elsewhere. The shadow flag later makes supportCode append the NSShadow extension.
    if (code) {
        // What the expressions asked for (the shadow initializer, the colour extension).
        if (code->needsShadowCategory())
            setNeedsShadowCategory();
        if (code->needsGradientClass())
            setNeedsGradientClass();
        if (code->needsColorCategory())
            setNeedsColorCategory();
        if (code->needsColorBlendCategory())
            setNeedsColorBlendCategory();
    }
    return text;
}

QString QMCodeSwiftStylebook::declarationOfColorGetter(QMLibraryItem &color)
{
    // Returned without indentation or line feed. The same identifier fills every %1, so the getter
    // and the Cache member it reads share one name.
    return QString::fromLatin1(isIOS() ? "public class var %1: UIColor { return Cache.%1 }"
                                       : "public class var %1: NSColor { return Cache.%1! }")
        .arg(color.identifier());
}

QString QMCodeSwiftStylebook::declarationOfGradientGetter(QMLibraryItem &gradient)
{
    return QString::fromLatin1(isIOS() ? "public class var %1: CGGradient { return Cache.%1 }"
                                       : "public class var %1: NSGradient { return Cache.%1! }")
        .arg(gradient.identifier());
}

QString QMCodeSwiftStylebook::declarationOfShadowGetter(QMLibraryItem &shadow)
{
    return QString::fromLatin1(isIOS() ? "public class var %1: NSShadow { return Cache.%1 }"
                                       : "public class var %1: NSShadow { return Cache.%1! }")
        .arg(shadow.identifier());
}

// Writes a getter that loads the image on the first call, keeps it in the Cache member and returns
// the kept one afterwards.
QString QMCodeSwiftStylebook::declarationOfImageGetter(QMLibraryItem &item)
{
    const QString id = item.identifier();
    // With its extension: the kit finds a bare name only for PNG files.
    auto *image = dynamic_cast<QMImage *>(&item);
    // An image "photo" with the extension "jpg" is loaded as "photo.jpg", while the getter and the
    // Cache member are still called "photo". An item that is not a QMImage falls back to its bare
    // identifier.
    const QString file = image ? id + QLatin1Char('.') + image->extension() : id;
    // The head line bypasses line() and so comes without indentation, as in the other getters; the
    // lines after it carry their own.
    QString text = QStringLiteral("public class var %1: %2 {\n").arg(id, kit("Image"));
    indent();
    text += line(QStringLiteral("if Cache.%1 == nil {").arg(id));
    indent();
    text += line(QStringLiteral("Cache.%1 = %2(named: %3)!").arg(id, kit("Image"), qm::sanitizedLiteralStringForSwift(file)));
    dedent();
    text += line(QStringLiteral("}"));
    text += line(QStringLiteral("return Cache.%1!").arg(id));
    dedent();
    text += line(QStringLiteral("}"));
    return text;
}

QString QMCodeSwiftStylebook::declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                                          QMCodeProcedural &code)
{
    // A variable the generator has no class for gets no getter, and the caller receives empty
    // text.
    const QMCodeProcedural_Variable *cls = QMCodeProcedural_Variable::classOfVariable(&variable, code);
    if (!cls)
        return {};
    // A getter needs the type by name, where a local declaration lets Swift infer it.
    const QString type = isIOS() ? QMCodeIOSSwift_Variable::typeExpressionForVariableType(variable.type())
                                 : QMCodeOSXSwift_Variable::typeExpressionForVariableType(variable.type());
    const QString head = QStringLiteral("public class var %1: %2").arg(variable.identifier(), type);
    const QString value = cls->valueExpressionOfVariable(variable, code);
    // A value that needs no locals fits in a one-line getter. Otherwise the locals are placed
    // before the return statement, because the value expression refers to them.
    if (localDeclarations.isEmpty())
        return QStringLiteral("%1 { return %2 }").arg(head, value);
    // The locals come indented one level deeper, each ending with a line feed.
    return QStringLiteral("%1 {\n%3%2    return %4\n%2}").arg(head, indentString(), localDeclarations, value);
}

// ---- Image getters ----------------------------------------------------------------------------------

QString QMCodeSwiftStylebook::imageSize(QMCanvas &canvas, QMCodeProcedural &code, const QString &sizeTemplate) const
{
    // A canvas with a symbol frame is drawn at the size its caller passes in, so the size is read
    // from that parameter at run time and the canvas's own width and height are not used.
    if (canvas.hasSymbolFrame())
        return code.sizeRectAccessorFromExpression(canvas.symbolFrameParameter()->identifier());
    return sizeTemplate.arg(code.formattedPrettyFloat2(canvas.width()), code.formattedPrettyFloat2(canvas.height()));
}

// Leaves the indentation one level deeper in both cases, inside the open body, so the caller has
// to dedent and write the closing brace. Without parameters the image is the same every time and
// the text begins with an early return of the cached one; with parameters it can differ between
// calls, so no cache is consulted.
QString QMCodeSwiftStylebook::imageGetterOpening(QMCanvas &canvas, QMCodeProcedural &code, bool hasParameters)
{
    const QString name = imageMethodName(canvas);
    const QString cache = QStringLiteral("Cache.") + name;
    QString text;
    if (hasParameters) {
        // The generator writes the head at its own indentation; here it is the Stylebook's.
        const QString indent = code.indentString();
        // The generator's indentation is emptied while it writes the header, since line() adds the
        // Stylebook's own and the header would otherwise be indented twice. It is restored
        // straight afterwards because the same generator goes on to write more code.
        code.setIndentString(QString());
        text += line(code.drawingMethodHeaderWithPrefix(name, kit("Image"), true, QString()) + QStringLiteral(" {"));
        code.setIndentString(indent);
        // The local string named indent hides the method here, hence the explicit this.
        this->indent();
        addIdentifier(name);
        return text;
    }
    // This getter reads a Cache member of the same name, so it fits only canvases for which
    // cacheDeclarations wrote one.
    text += line(QStringLiteral("public class var %1: %2 {").arg(name, kit("Image")));
    indent();
    text += line(QStringLiteral("if %1 != nil {").arg(cache));
    indent();
    text += line(QStringLiteral("return %1!").arg(cache));
    dedent();
    text += line(QStringLiteral("}"));
    text += QLatin1Char('\n');
    return text;
}

QString QMCodeSwiftStylebook::drawingCallLines(QMCanvas &canvas)
{
    return indentString() + codeForCallingDrawingMethodOfCanvas(canvas) + QLatin1Char('\n');
}

// ---- The file --------------------------------------------------------------------------------------

QString QMCodeSwiftStylebook::implementationCode()
{
    QString text = licenseHeaderForFile(implementationFileName());
    text += QStringLiteral("\n\n\n");
    text += line(isIOS() ? QStringLiteral("import UIKit") : QStringLiteral("import Cocoa"));
    text += QLatin1Char('\n');
    text += line(QStringLiteral("public class %1 : NSObject {").arg(identifier()));
    indent();
    text += QLatin1Char('\n');
    // The sections are written before supportCode is called, because the flags that decide on the
    // extensions must be raised by then.
    text += commentedSectionsCode();
    dedent();
    text += line(QStringLiteral("}"));
    // Swift allows extensions only at file scope, so the support code follows the closing brace of
    // the class, at the outer indentation.
    return text + supportCode();
}

QString QMCodeSwiftStylebook::supportCode()
{
    return needsShadowCategory() ? QStringLiteral("\n\n\n") + shadowCategoryCode() : QString();
}

QString QMCodeSwiftStylebook::shadowCategoryCode()
{
    QString text = line(QStringLiteral("extension NSShadow {"));
    indent();
    // The parameter type follows the shadowColor property of each kit, AnyObject in UIKit and
    // NSColor in AppKit, so that the plain assignment below compiles in both.
    text += line(QStringLiteral("convenience init(color: %1, offset: CGSize, blurRadius: CGFloat) {")
                     .arg(isIOS() ? QStringLiteral("AnyObject!") : QStringLiteral("NSColor!")));
    indent();
    // An extension can add only convenience initializers to a class, and these must call
    // self.init() before they touch any property, so this line has to stay first.
    text += line(QStringLiteral("self.init()"));
    text += line(QStringLiteral("self.shadowColor = color"));
    text += line(QStringLiteral("self.shadowOffset = offset"));
    text += line(QStringLiteral("self.shadowBlurRadius = blurRadius"));
    dedent();
    text += line(QStringLiteral("}"));
    dedent();
    text += line(QStringLiteral("}"));
    addIdentifiers({"init", "color", "offset", "blurRadius"});
    return text;
}

// The signature comes without its brace. Each body string becomes one line, a single level deeper,
// so a nested statement must bring its additional indentation itself.
QString QMCodeSwiftStylebook::extensionFunction(const QString &signature, std::initializer_list<const char *> body)
{
    QString text = line(signature + QStringLiteral(" {"));
    indent();
    for (const char *statement : body)
        text += line(QString::fromLatin1(statement));
    dedent();
    return text + line(QStringLiteral("}"));
}
