/*
 * Writes the parts of a Swift Stylebook class that depend on UIKit: image getters, outlets that
 * pass those images on, and the extensions and protocols they lean on. A getter draws its canvas
 * into an image context and either caches the image or returns it directly, depending on whether
 * the drawing takes parameters. The outlet setters read these getters and call methods that the
 * protocols from supportCode() make visible. Text is built line by line at a shared indentation
 * level, so indent() and dedent() calls must balance across the methods.
 */
#include "codegen/swift-csharp/QMCodeIOSSwiftStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeStylebook.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"

// The target is fixed for the base class here, while the iOS version is kept locally because the
// image getter decides by it whether rendering modes can be written.
QMCodeIOSSwiftStylebook::QMCodeIOSSwiftStylebook(const Arguments &arguments, int iosVersion)
    : QMCodeSwiftStylebook(arguments, 128), m_iosVersion(iosVersion)
{
}

std::shared_ptr<QMCodeIOSSwiftStylebook> QMCodeIOSSwiftStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const Desks &desks, const std::shared_ptr<QMLibrary> &library, int iosVersion)
{
    // Arguments is filled by position and its first four values are all strings, so a swapped pair
    // would compile and go unnoticed.
    return std::make_shared<QMCodeIOSSwiftStylebook>(
        Arguments{identifier, projectName, authorName, companyName, desks, library}, iosVersion);
}

void QMCodeIOSSwiftStylebook::install()
{
    // The maker captures nothing and takes everything from the request, so each call builds a
    // fresh Stylebook with that request's iOS version.
    QMCodeStylebook::registerMaker(128, [](const QMCodeStylebook::Request &request) {
        return std::make_shared<QMCodeIOSSwiftStylebook>(request.arguments, request.iosVersion);
    });
}

// Builds one getter in two forms. Without parameters the image is stored in a Cache field and
// returned from there. With parameters it depends on the arguments, so it goes into a local
// constant and is not stored. A canvas that has no code yields an empty string.
QString QMCodeIOSSwiftStylebook::declarationOfGeneratedImageGetter(QMCanvas &canvas)
{
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    const QString name = imageMethodName(canvas);
    const QString cache = QStringLiteral("Cache.") + name;
    const bool parameters = !code->parameters().empty();
    // This method calls dedent() once at its end without an indent() of its own, so the opening
    // has to leave the level one step deeper.
    QString text = imageGetterOpening(canvas, *code, parameters);
    const QString size = imageSize(canvas, *code, QStringLiteral("CGSizeMake(%1, %2)"));
    // In the generated call, false asks for a context with transparency and a scale of 0 means the
    // scale of the device's main screen.
    text += line(QStringLiteral("UIGraphicsBeginImageContextWithOptions(%1, false, 0)").arg(size));
    text += drawingCallLines(canvas);
    QString image = QStringLiteral("UIGraphicsGetImageFromCurrentImageContext()!");
    // The cap insets are given in the order top, left, bottom, right that UIEdgeInsetsMake
    // expects. A resizing mode of 0 tiles the middle part and any other value stretches it.
    if (!canvas.hasZeroCaps())
        image = QStringLiteral("%1.resizableImageWithCapInsets(UIEdgeInsetsMake(%2, %3, %4, %5), resizingMode: %6)")
                    .arg(image, code->formattedPrettyFloat2(canvas.capTopEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capLeftEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capBottomEffectivePosition()),
                         code->formattedPrettyFloat2(canvas.capRightEffectivePosition()),
                         canvas.resizingMode() != 0 ? QStringLiteral("UIImageResizingMode.Stretch")
                                                    : QStringLiteral("UIImageResizingMode.Tile"));
    // Wraps whatever expression has been built so far, so the call also applies to a resizable
    // image. Mode 0 adds nothing, 2 gives a template image and other values keep the original
    // colours. With mode 2 and version 60 the call is left out; with version 70 it is written.
    if (canvas.imageRenderingMode() != 0 && m_iosVersion >= 70)
        image = QStringLiteral("%1.imageWithRenderingMode(%2)")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral("UIImageRenderingMode.AlwaysTemplate")
                                                                 : QStringLiteral("UIImageRenderingMode.AlwaysOriginal"));
    // The image has to be fetched before UIGraphicsEndImageContext(), because after that the
    // context is no longer current and the forced unwrap would fail at run time.
    text += line(QStringLiteral("%1 = %2").arg(parameters ? QStringLiteral("let ") + name : cache, image));
    text += line(QStringLiteral("UIGraphicsEndImageContext()"));
    text += QLatin1Char('\n');
    // The cache field is an optional and needs unwrapping, which holds because the line above has
    // just assigned it; the local constant is already unwrapped.
    text += line(parameters ? QStringLiteral("return %1").arg(name) : QStringLiteral("return %1!").arg(cache));
    dedent();
    text += line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}

// Writes one outlet collection for each cachable canvas used as an image method. Assigning the
// collection stores it in Cache and then hands the canvas image to every object in it.
QString QMCodeIOSSwiftStylebook::customizationInfrastructureDeclarations()
{
    QString text;
    for (const auto &canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = canvas->identifier() + QStringLiteral("Targets");
        const int selector = canvas->imageCustomizationSelector();
        // A selector other than 0 or 1 puts a marker into the output that is not valid Swift, so
        // the mistake shows up when the generated code is compiled.
        const QString setter = selector == 0   ? QStringLiteral("setImage")
                               : selector == 1 ? QStringLiteral("setSelectedImage")
                                               : QStringLiteral("!BadSetterCodeGenError!");
        text += line(QStringLiteral("@IBOutlet var %1: [AnyObject]! {").arg(targets));
        indent();
        text += line(QStringLiteral("get { return Cache.%1 }").arg(targets));
        text += line(QStringLiteral("set {"));
        indent();
        text += line(QStringLiteral("Cache.%1 = newValue").arg(targets));
        text += line(QStringLiteral("for target: AnyObject in newValue {"));
        indent();
        text += line(QStringLiteral("target.%1(%2.%3)").arg(setter, identifier(), imageMethodName(*canvas)));
        // Closes the for loop, the set block and the outlet, matching the three indent() calls
        // above; another nested block would need a higher count.
        for (int i = 0; i < 3; ++i) {
            dedent();
            text += line(QStringLiteral("}"));
        }
        text += QLatin1Char('\n');
        // "newValue" is the name Swift gives the incoming value in a setter, so it is registered
        // although the text never declares it.
        addIdentifiers({"target", "newValue"});
        addIdentifier(targets);
    }
    return text;
}

// Writes the UIColor extension, with two independent flags choosing its contents. The braces are
// written even when both flags are off, so supportCode() checks them before calling.
QString QMCodeIOSSwiftStylebook::colorCategoryCode()
{
    QString text = line(QStringLiteral("extension UIColor {"));
    indent();
    if (needsColorCategory()) {
        // The names of these six functions must match the table in
        // QMCodeIOSSwift_Color::expressionOfColor, which writes the calls to them. The hue,
        // saturation, brightness and alpha functions pass nil for the component they replace and
        // read the other three from the colour.
        text += extensionFunction(QStringLiteral("func colorWithHue(newHue: CGFloat) -> UIColor"),
                                  {"var saturation: CGFloat = 1.0, brightness: CGFloat = 1.0, alpha: CGFloat = 1.0",
                                   "self.getHue(nil, saturation: &saturation, brightness: &brightness, alpha: &alpha)",
                                   "return UIColor(hue: newHue, saturation: saturation, brightness: brightness, alpha: alpha)"});
        text += extensionFunction(QStringLiteral("func colorWithSaturation(newSaturation: CGFloat) -> UIColor"),
                                  {"var hue: CGFloat = 1.0, brightness: CGFloat = 1.0, alpha: CGFloat = 1.0",
                                   "self.getHue(&hue, saturation: nil, brightness: &brightness, alpha: &alpha)",
                                   "return UIColor(hue: hue, saturation: newSaturation, brightness: brightness, alpha: alpha)"});
        text += extensionFunction(QStringLiteral("func colorWithBrightness(newBrightness: CGFloat) -> UIColor"),
                                  {"var hue: CGFloat = 1.0, saturation: CGFloat = 1.0, alpha: CGFloat = 1.0",
                                   "self.getHue(&hue, saturation: &saturation, brightness: nil, alpha: &alpha)",
                                   "return UIColor(hue: hue, saturation: saturation, brightness: newBrightness, alpha: alpha)"});
        text += extensionFunction(QStringLiteral("func colorWithAlpha(newAlpha: CGFloat) -> UIColor"),
                                  {"var hue: CGFloat = 1.0, saturation: CGFloat = 1.0, brightness: CGFloat = 1.0",
                                   "self.getHue(&hue, saturation: &saturation, brightness: &brightness, alpha: nil)",
                                   "return UIColor(hue: hue, saturation: saturation, brightness: brightness, alpha: newAlpha)"});
        // Moves all four channels towards 1, alpha included. With a highlight of 0.5, red 0.2
        // becomes 0.2 * 0.5 + 0.5 = 0.6.
        text += extensionFunction(QStringLiteral("func colorWithHighlight(highlight: CGFloat) -> UIColor"),
                                  {"var red: CGFloat = 1.0, green: CGFloat = 1.0, blue: CGFloat = 1.0, alpha: CGFloat = 1.0",
                                   "self.getRed(&red, green: &green, blue: &blue, alpha: &alpha)",
                                   "return UIColor(red: red * (1-highlight) + highlight, green: green * (1-highlight) + "
                                   "highlight, blue: blue * (1-highlight) + highlight, alpha: alpha * (1-highlight) + highlight)"});
        // Scales the colour channels towards 0 but raises alpha. With a shadow of 0.5, red 0.2
        // becomes 0.1 and alpha 0.5 becomes 0.75.
        text += extensionFunction(QStringLiteral("func colorWithShadow(shadow: CGFloat) -> UIColor"),
                                  {"var red: CGFloat = 1.0, green: CGFloat = 1.0, blue: CGFloat = 1.0, alpha: CGFloat = 1.0",
                                   "self.getRed(&red, green: &green, blue: &blue, alpha: &alpha)",
                                   "return UIColor(red: red * (1-shadow), green: green * (1-shadow), blue: blue * "
                                   "(1-shadow), alpha: alpha * (1-shadow) + shadow)"});
    }
    if (needsColorBlendCategory()) {
        text += line(QStringLiteral("func blendedColorWithFraction(fraction: CGFloat, ofColor color: UIColor) -> UIColor {"));
        indent();
        text += line(QStringLiteral("var r1: CGFloat = 1.0, g1: CGFloat = 1.0, b1: CGFloat = 1.0, a1: CGFloat = 1.0"));
        text += line(QStringLiteral("var r2: CGFloat = 1.0, g2: CGFloat = 1.0, b2: CGFloat = 1.0, a2: CGFloat = 1.0"));
        text += QLatin1Char('\n');
        text += line(QStringLiteral("self.getRed(&r1, green: &g1, blue: &b1, alpha: &a1)"));
        text += line(QStringLiteral("color.getRed(&r2, green: &g2, blue: &b2, alpha: &a2)"));
        text += QLatin1Char('\n');
        // A fraction of 0 gives the receiver and 1 gives the other colour. With 0.25, red going
        // from 0 to 1 comes out as 0 * 0.75 + 1 * 0.25 = 0.25.
        text += line(QStringLiteral("return UIColor(red: r1 * (1 - fraction) + r2 * fraction,"));
        indent();
        text += line(QStringLiteral("green: g1 * (1 - fraction) + g2 * fraction,"));
        text += line(QStringLiteral("blue: b1 * (1 - fraction) + b2 * fraction,"));
        text += line(QStringLiteral("alpha: a1 * (1 - fraction) + a2 * fraction);"));
        // The first dedent() ends the aligned continuation lines of the return statement, the
        // second ends the function body.
        dedent();
        dedent();
        text += line(QStringLiteral("}"));
    }
    dedent();
    text += line(QStringLiteral("}"));
    addIdentifiers({"getRed", "getHue"});
    return text;
}

QString QMCodeIOSSwiftStylebook::supportCode()
{
    QString text;
    if (needsColorCategory() || needsColorBlendCategory())
        text += QStringLiteral("\n\n\n") + colorCategoryCode();
    if (needsShadowCategory())
        text += QStringLiteral("\n\n\n") + shadowCategoryCode();
    // Swift resolves a method call on AnyObject through the @objc declarations it can see. These
    // protocols declare the two setters that the outlets call, so they are written whatever the
    // flags say. The third column is the parameter name, which gets registered as an identifier.
    const char *const protocols[][3] = {
        {"@objc protocol StylebookSettableImage {", "func setImage(image: UIImage!)", "image"},
        {"@objc protocol StylebookSettableSelectedImage {", "func setSelectedImage(image: UIImage!)", "selectedImage"},
    };
    for (const auto &protocol : protocols) {
        text += QLatin1Char('\n');
        text += line(QString::fromLatin1(protocol[0]));
        indent();
        text += line(QString::fromLatin1(protocol[1]));
        dedent();
        text += line(QStringLiteral("}"));
        addIdentifier(QString::fromLatin1(protocol[2]));
    }
    return text;
}
