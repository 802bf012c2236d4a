/*
 * Writes a whole Stylebook as one C# source text. implementationCode() lays out the licence, the
 * using lines, the namespace and the class, and puts the sections supplied by the base class in
 * the middle; the other overrides provide pieces such as fields, properties, image getters and
 * outlets. These pieces depend on each other by name: the private fields from cacheDeclarations()
 * are the ones the image getters fill and the outlets read. They also share the current
 * indentation, so every level opened by indent() has to be closed by a dedent(), sometimes in
 * another method.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouchStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Variable.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMSymbolParameter.h"
#include "library/QMImage.h"
#include "library/QMVariable.h"

namespace {

// The class name comes from the document: an empty or unusable one would break the file.
QMCodeProceduralStylebook::Arguments withCSharpClassName(QMCodeProceduralStylebook::Arguments arguments)
{
    // Done on a copy before the base class receives the arguments, so the file name, the class,
    // its static constructor and the Register attribute agree on the corrected name.
    arguments.identifier = QMCodeProceduralStylebook::validTypeIdentifier(arguments.identifier, QStringLiteral("Stylebook"));
    return arguments;
}

QString capitalizedIdentifier(const QString &identifier)
{
    return qm::stringWithCapitalizedFirstChar(identifier);
}

// Canvas "icon" gives imageOfIcon, the private field or local variable. The public member is
// ImageOfIcon; the two can share a class because C# tells upper and lower case apart.
QString csharpImageOf(const QMCanvas &canvas)
{
    return QStringLiteral("imageOf") + capitalizedIdentifier(canvas.identifier());
}

// A parameter may be a graphic or a library item, and each has its own identifier(), hence the two
// casts. A null pointer or another kind of object gives an empty string.
QString identifierOfCanvasParameter(const qm::Object *parameter)
{
    if (const auto *graphic = dynamic_cast<const QMGraphic *>(parameter))
        return graphic->identifier();
    if (const auto *item = dynamic_cast<const QMLibraryItem *>(parameter))
        return item->identifier();
    return {};
}

} // namespace

// The 4 is the target number handed to the base class. The iOS version is kept here and counts in
// tenths, so 70 stands for iOS 7.0.
QMCodeIOSMonoTouchStylebook::QMCodeIOSMonoTouchStylebook(const Arguments &arguments, int iosVersion)
    : QMCodeProceduralStylebook(withCSharpClassName(arguments), 4), m_iosVersion(iosVersion)
{
}

std::shared_ptr<QMCodeIOSMonoTouchStylebook> QMCodeIOSMonoTouchStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const Desks &desks, const std::shared_ptr<QMLibrary> &library, int iosVersion)
{
    return std::make_shared<QMCodeIOSMonoTouchStylebook>(
        Arguments{identifier, projectName, authorName, companyName, desks, library}, iosVersion);
}

void QMCodeIOSMonoTouchStylebook::install()
{
    QMCodeStylebook::registerMaker(4, [](const QMCodeStylebook::Request &request) {
        return std::make_shared<QMCodeIOSMonoTouchStylebook>(request.arguments, request.iosVersion);
    });
}

QString QMCodeIOSMonoTouchStylebook::namespaceName() const
{
    // "My App" becomes MyApp; a name with no letters left, or a keyword, a default.
    return validTypeIdentifier(capitalizedIdentifier(qm::identifierString(projectName())), QStringLiteral("StylebookProject"));
}

// The selection holds the graphics that are not hidden. The cast gives null if the generator made
// for the canvas is not a QMCodeProcedural.
std::shared_ptr<QMCodeProcedural> QMCodeIOSMonoTouchStylebook::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    const auto graphics = canvas->allNonHiddenGraphics();
    const QMCode::GraphicSet selection(graphics.begin(), graphics.end());
    return std::dynamic_pointer_cast<QMCodeProcedural>(
        QMCode::codeForCanvas(canvas, selection, library(), 4, 0, m_iosVersion, 70, 1, identifier()));
}

QMCodeResources QMCodeIOSMonoTouchStylebook::sourceCodeResources()
{
    return {{implementationFileName(), implementationCode()}};
}

// ---- Fields and the static constructor -------------------------------------------------------------

QString QMCodeIOSMonoTouchStylebook::cacheDeclarations()
{
    // Writes the private static fields behind the lazily filled properties. For an image "logo"
    // the field is logo, which the getter from declarationOfImageGetter() tests and fills. The
    // names are also handed to addIdentifier().
    QString text;
    const auto images = globalImages();
    for (const auto &item : images) {
        text += line(QStringLiteral("private static UIImage %1;").arg(item->identifier()));
        addIdentifier(item->identifier());
    }
    if (!images.empty())
        text += QLatin1Char('\n');
    // Only canvases whose image can be kept get these fields: "icon" yields imageOfIcon for the
    // finished image and iconTargets for the outlet's objects. An image method with parameters
    // uses a local variable instead.
    const Canvases cachable = cachableCanvasesUsedAsImageGeneratingMethods();
    for (const auto &canvas : cachable) {
        const QString field = csharpImageOf(*canvas);
        const QString targets = canvas->identifier() + QStringLiteral("Targets");
        text += line(QStringLiteral("private static UIImage %1;").arg(field));
        text += line(QStringLiteral("private static NSObject[] %1;").arg(targets));
        addIdentifier(field);
        addIdentifier(targets);
    }
    // The blank line follows only a group that has entries, so an empty group leaves no gap.
    if (!cachable.empty())
        text += QLatin1Char('\n');
    return text;
}

// Opens the static constructor and leaves the indentation one level deeper for the assignments
// that follow; the closing brace and the matching dedent() are not written here. C# runs this
// constructor before the first use of a static member, so the properties are set by the time they
// are read.
QString QMCodeIOSMonoTouchStylebook::initializationMethodPrefix()
{
    QString text = line(QStringLiteral("static %1()").arg(identifier())) + line(QStringLiteral("{"));
    indent();
    return text;
}

// Gradients are built with a colour space, which they share through this local. With no gradients
// nothing is written, so the constructor has no unused variable.
QString QMCodeIOSMonoTouchStylebook::localInitializationDeclarationsHasGradients(bool hasGradients)
{
    if (!hasGradients)
        return {};
    addIdentifier(QStringLiteral("colorSpace"));
    return line(QStringLiteral("var colorSpace = CGColorSpace.CreateDeviceRGB();")) + QLatin1Char('\n');
}

// The private setter lets the static constructor assign the value while other classes can only
// read it. The assignment is written by declarationOfColor() in the colour class, which
// capitalizes the identifier the same way; the two must stay in step. Gradients and shadows below
// follow the same pattern.
QString QMCodeIOSMonoTouchStylebook::declarationOfColorGetter(QMLibraryItem &color)
{
    return QStringLiteral("public static UIColor %1 { get; private set; }").arg(capitalizedIdentifier(color.identifier()));
}

QString QMCodeIOSMonoTouchStylebook::declarationOfGradientGetter(QMLibraryItem &gradient)
{
    return QStringLiteral("public static CGGradient %1 { get; private set; }").arg(capitalizedIdentifier(gradient.identifier()));
}

QString QMCodeIOSMonoTouchStylebook::declarationOfShadowGetter(QMLibraryItem &shadow)
{
    return QStringLiteral("public static NSShadow %1 { get; private set; }").arg(capitalizedIdentifier(shadow.identifier()));
}

QString QMCodeIOSMonoTouchStylebook::declarationOfImageGetter(QMLibraryItem &item)
{
    // Property Logo wraps field logo from cacheDeclarations(). The first line is returned without
    // indentation, as in the one-line getters above, while the lines after it carry their own.
    const QString id = item.identifier();
    // With its extension: UIImage.FromFile finds no file by its bare name.
    auto *image = dynamic_cast<QMImage *>(&item);
    const QString file = image ? id + QLatin1Char('.') + image->extension() : id;
    QString text = QStringLiteral("public static UIImage %1\n").arg(capitalizedIdentifier(id));
    text += line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("get"));
    text += line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("return %1 ?? (%1 = UIImage.FromFile(%2));").arg(id, qm::sanitizedLiteralStringForCSharp(file)));
    dedent();
    text += line(QStringLiteral("}"));
    dedent();
    text += line(QStringLiteral("}"));
    return text;
}

QString QMCodeIOSMonoTouchStylebook::declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                                                 QMCodeProcedural &code)
{
    // A variable with no class to describe it yields an empty string, that is, no property.
    const QMCodeProcedural_Variable *cls = QMCodeProcedural_Variable::classOfVariable(&variable, code);
    if (!cls)
        return {};
    const QString type = QMCodeIOSMonoTouch_Variable::typeExpressionForVariableType(variable.type());
    QString value = cls->valueExpressionOfVariable(variable, code);
    // Expressions of numbers compute in nfloat, which reaches float only explicitly.
    if (variable.type() == 2 && variable.kind() == 13)
        value = QStringLiteral("(float)(%1)").arg(value);
    // The identifier is used as it stands, not capitalized as for colours, gradients, shadows and
    // images.
    const QString head = QStringLiteral("public static %1 %2").arg(type, variable.identifier());
    // Without locals the property fits on one line. Otherwise the locals go inside the getter,
    // followed by the return four spaces deeper than the current indentation. Passing the strings
    // to a single arg() call replaces the placeholders in one pass, so a percent sign followed by
    // a digit inside a value is not taken for a placeholder.
    if (localDeclarations.isEmpty())
        return QStringLiteral("%1 { get { return %2; } }").arg(head, value);
    // The locals come indented one level deeper, each ending with a line feed.
    return QStringLiteral("%1 { get {\n%3%2    return %4;\n%2} }").arg(head, indentString(), localDeclarations, value);
}

// ---- Images -----------------------------------------------------------------------------------------

QString QMCodeIOSMonoTouchStylebook::codeForCallingDrawingMethodOfCanvas(QMCanvas &canvas)
{
    // Writes a call such as Kit.DrawIcon(frame, isOn); for canvas "icon" in Stylebook Kit. The
    // arguments are the bare parameter names, so the call only compiles where names identical to
    // the drawing method's parameters are in scope, as in the image method below.
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    QStringList names;
    for (const auto &parameter : code->parameters())
        names << identifierOfCanvasParameter(parameter.get());
    return line(QStringLiteral("%1.Draw%2(%3);")
                    .arg(identifier(), capitalizedIdentifier(canvas.identifier()), names.join(QStringLiteral(", "))));
}

QString QMCodeIOSMonoTouchStylebook::declarationOfGeneratedImageGetter(QMCanvas &canvas)
{
    // Takes one of two forms. Without parameters the canvas gets a static property that draws once
    // and keeps the image in its field; with parameters it gets a static method that draws on each
    // call, since the image depends on the arguments. No generator for the canvas means no text.
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    const QString name = QStringLiteral("ImageOf") + capitalizedIdentifier(canvas.identifier());
    const QString field = csharpImageOf(canvas);
    const bool parameters = !code->parameters().empty();
    QString text;
    if (parameters) {
        // The header is written by the canvas's generator, which has its own indentation. It
        // borrows this object's for the call and gets its own back, so that its later output is
        // not shifted.
        const QString indent = code->indentString();
        code->setIndentString(indentString());
        text += code->drawingMethodHeaderWithPrefix(name, QStringLiteral("UIImage"), true, QString());
        code->setIndentString(indent);
    } else {
        text += line(QStringLiteral("public static UIImage %1").arg(name));
    }
    text += line(QStringLiteral("{"));
    indent();
    // In the method form the name is only a local variable, yet it is still registered. The
    // property form opens a second level for get and returns early when the field is already
    // filled.
    if (parameters) {
        addIdentifier(field);
    } else {
        text += line(QStringLiteral("get"));
        text += line(QStringLiteral("{"));
        indent();
        text += line(QStringLiteral("if (%1 != null)").arg(field));
        indent();
        text += line(QStringLiteral("return %1;").arg(field));
        // Ends only the level of the if; the level of get stays open until the closing part at the
        // end.
        dedent();
        text += QLatin1Char('\n');
    }
    // A symbol takes its size from the frame passed by the caller, while other canvases use their
    // own: 20 by 30 gives new CGSize(20.0f, 30.0f).
    const QString size = canvas.hasSymbolFrame()
                             ? code->sizeRectAccessorFromExpression(canvas.symbolFrameParameter()->identifier())
                             : QStringLiteral("new CGSize(%1, %2)")
                                   .arg(code->formattedPrettyFloat2(canvas.width()), code->formattedPrettyFloat2(canvas.height()));
    // The drawing call goes to the current context, so this must come before it. In UIKit false
    // makes the image non-opaque and a scale of 0 means the scale of the device's screen.
    text += line(QStringLiteral("UIGraphics.BeginImageContextWithOptions(%1, false, 0);").arg(size));
    text += indentString() + codeForCallingDrawingMethodOfCanvas(canvas) + QLatin1Char('\n');
    QString image = QStringLiteral("UIGraphics.GetImageFromCurrentImageContext()");
    // Cap insets wrap the image expression in a resizable image. UIEdgeInsets takes top, left,
    // bottom, right, and the four values must keep that order.
    if (!canvas.hasZeroCaps())
        image = QStringLiteral("%1.CreateResizableImage(new UIEdgeInsets(%2, %3, %4, %5), %6)")
                    .arg(image, code->formattedPrettyFloat2(canvas.capTopEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capLeftEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capBottomEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capRightEffectivePosition()),
                         canvas.resizingMode() != 0 ? QStringLiteral("UIImageResizingMode.Stretch")
                                                    : QStringLiteral("UIImageResizingMode.Tile"));
    // Rendering modes arrived with iOS 7, hence the test against 70; for lower versions the
    // setting is dropped. Mode 0 leaves the image as it is, 2 makes it a template, and other
    // values keep the original colours. The call is wrapped around the resizable image, if there
    // is one.
    if (canvas.imageRenderingMode() != 0 && m_iosVersion >= 70)
        image = QStringLiteral("%1.ImageWithRenderingMode(%2)")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral("UIImageRenderingMode.AlwaysTemplate")
                                                                 : QStringLiteral("UIImageRenderingMode.AlwaysOriginal"));
    // Assigns the static field, or declares a local in the method form. The image has to be
    // fetched before EndImageContext, since after that its context is no longer the current one.
    text += line(QStringLiteral("%1 = %2;").arg(parameters ? QStringLiteral("var ") + field : field, image));
    text += line(QStringLiteral("UIGraphics.EndImageContext();"));
    text += QLatin1Char('\n');
    text += line(QStringLiteral("return %1;").arg(field));
    // Closes the extra level that only the property form opened for get.
    if (!parameters) {
        dedent();
        text += line(QStringLiteral("}"));
    }
    dedent();
    text += line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}

QString QMCodeIOSMonoTouchStylebook::customizationInfrastructureDeclarations()
{
    QString text;
    // For canvas "icon" this writes the outlet property IconTargets over the field iconTargets.
    // Both methods walk the same list of canvases, so each outlet written here has its field.
    for (const auto &canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = canvas->identifier() + QStringLiteral("Targets");
        // Chooses the Objective-C message that hands over the image, the normal one for 0 and the
        // selected one for 1.
        const int selector = canvas->imageCustomizationSelector();
        const QString setter = selector == 0   ? QStringLiteral("setImage:")
                               : selector == 1 ? QStringLiteral("setSelectedImage:")
                                               : QStringLiteral("!BadSetterCodeGenError!");
        text += line(QStringLiteral("[Outlet]"));
        text += line(QStringLiteral("public NSObject[] %1").arg(capitalizedIdentifier(targets)));
        text += line(QStringLiteral("{"));
        indent();
        text += line(QStringLiteral("get { return %1; }").arg(targets));
        text += line(QStringLiteral("set"));
        text += line(QStringLiteral("{"));
        indent();
        text += line(QStringLiteral("%1 = value;").arg(targets));
        // Assigning the outlet pushes the image to each object in the array. ImageOfIcon is
        // written without parentheses, so it relies on the property form, and its cache means the
        // image is drawn once for all targets. A delay of 0 queues the message on the run loop
        // instead of sending it at once.
        text += line(QStringLiteral("foreach (NSObject target in value)"));
        text += line(QStringLiteral("{"));
        indent();
        // The current bindings' selector class; the older MonoTouch namespace no longer compiles.
        text += line(QStringLiteral("target.PerformSelector(new ObjCRuntime.Selector(%1), ImageOf%2, 0);")
                         .arg(qm::sanitizedLiteralStringForCSharp(setter), capitalizedIdentifier(canvas->identifier())));
        // Closes three levels, innermost first: the foreach, the set accessor and the property.
        for (int i = 0; i < 3; ++i) {
            dedent();
            text += line(QStringLiteral("}"));
        }
        text += QLatin1Char('\n');
        addIdentifier(QStringLiteral("target"));
        addIdentifier(targets);
    }
    return text;
}

// ---- The file ---------------------------------------------------------------------------------------

QString QMCodeIOSMonoTouchStylebook::implementationCode()
{
    QString text = licenseHeaderForFile(implementationFileName());
    text += QStringLiteral("\n\n\n");
    // The generated code uses short type names, so these namespaces must be imported; Foundation,
    // for example, supplies NSObject and the Register and Outlet attributes.
    for (const char *name : {"System", "System.Drawing", "Foundation", "UIKit", "CoreGraphics"})
        text += line(QStringLiteral("using %1;").arg(QString::fromLatin1(name)));
    text += QLatin1Char('\n');
    text += line(QStringLiteral("namespace %1").arg(namespaceName()));
    text += line(QStringLiteral("{"));
    indent();
    // Register sets the name under which the Objective-C runtime knows the class; it is kept equal
    // to the C# name.
    text += line(QStringLiteral("[Register (\"%1\")]").arg(identifier()));
    text += line(QStringLiteral("public class %1 : NSObject").arg(identifier()));
    text += line(QStringLiteral("{"));
    // Second level after the namespace, which matches the 2 returned by defaultMethodIndent(); the
    // two have to change together.
    indent();
    text += QLatin1Char('\n');
    // Has to run before the test of needsColorBlendCategory() below, because a blended colour asks
    // for the extension only while its own code is being written.
    text += commentedSectionsCode();
    dedent();
    text += line(QStringLiteral("}"));
    // Written after the class is closed but still inside the namespace, since C# does not allow
    // extension methods in a nested class.
    if (needsColorBlendCategory())
        text += QStringLiteral("\n\n\n") + colorBlendCategoryCode();
    dedent();
    text += line(QStringLiteral("}"));
    return text;
}

// Writes the BlendedColor extension that the colour class calls by name. It mixes the four
// components linearly: 0.2 and 0.6 at fraction 0.25 give 0.2 * 0.75 + 0.6 * 0.25 = 0.3. Fraction 0
// returns the first colour's components and 1 the second's.
QString QMCodeIOSMonoTouchStylebook::colorBlendCategoryCode()
{
    QString text = line(QStringLiteral("public static class MyExtensions")) + line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("public static UIColor BlendedColor(this UIColor color1, nfloat fraction, UIColor color2)"));
    text += line(QStringLiteral("{"));
    indent();
    // The arrays must exist before GetRGBA, which fills their elements as out arguments.
    text += line(QStringLiteral("var rgba1 = new nfloat[4];")) + line(QStringLiteral("var rgba2 = new nfloat[4];"));
    text += QLatin1Char('\n');
    text += line(QStringLiteral("color1.GetRGBA(out rgba1 [0], out rgba1 [1], out rgba1 [2], out rgba1 [3]);"));
    text += line(QStringLiteral("color2.GetRGBA(out rgba2 [0], out rgba2 [1], out rgba2 [2], out rgba2 [3]);"));
    text += QLatin1Char('\n');
    text += line(QStringLiteral("return new UIColor ("));
    indent();
    text += line(QStringLiteral("rgba1 [0] * (1 - fraction) + rgba2 [0] * fraction,"));
    text += line(QStringLiteral("rgba1 [1] * (1 - fraction) + rgba2 [1] * fraction,"));
    text += line(QStringLiteral("rgba1 [2] * (1 - fraction) + rgba2 [2] * fraction,"));
    text += line(QStringLiteral("rgba1 [3] * (1 - fraction) + rgba2 [3] * fraction);"));
    // Two levels end here, the argument list and the method body; the list's parenthesis was
    // already closed on its last line.
    dedent();
    dedent();
    text += line(QStringLiteral("}"));
    dedent();
    text += line(QStringLiteral("}"));
    return text;
}
