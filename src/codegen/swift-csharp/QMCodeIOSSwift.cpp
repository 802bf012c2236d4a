/*
 * Generates Swift drawing code for iOS, as text. install registers the generator, its element
 * classes and its stylebook, after which a request for its target creates a fresh instance. Small
 * methods turn expressions into Swift calls and accessors; those that name the context or colour
 * space also request it, so that it gets declared. areaPrefix and areaSuffix enclose the generated
 * body, and work shared with other languages goes through QMCodeSwiftSupport.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift.h"

#include "codegen/core/QMCodeElement.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Color.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Font.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Frame.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Graphic.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Group.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Image.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Shadow.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_PathGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSSwiftStylebook.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Symbol.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Variable.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "platform/NumberFormatter.h"

// Only unpacks the request for the base class; nothing is checked here, and the canvas may be
// null, as areaPrefix allows for.
QMCodeIOSSwift::QMCodeIOSSwift(const Request &request)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier, request.setUp)
{
}

// Must run before a generator for this target is requested. Elements are registered under the
// class name, not per instance, so all generators of this class share them.
void QMCodeIOSSwift::install()
{
    const QString name = generatorClassName();
    QMCodeElement::registerElement(name, QStringLiteral("QMGraphic"), std::make_shared<QMCodeIOSSwift_Graphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMRectangularGraphic"),
                                   std::make_shared<QMCodeIOSSwift_RectangularGraphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGroup"), std::make_shared<QMCodeIOSSwift_Group>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFrame"), std::make_shared<QMCodeIOSSwift_Frame>());
    QMCodeElement::registerElement(name, QStringLiteral("QMSymbol"), std::make_shared<QMCodeIOSSwift_Symbol>());
    QMCodeElement::registerElement(name, QStringLiteral("QMVariable"), std::make_shared<QMCodeIOSSwift_Variable>());
    QMCodeElement::registerElement(name, QStringLiteral("QMColor"), std::make_shared<QMCodeIOSSwift_Color>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGradient"), std::make_shared<QMCodeIOSSwift_Gradient>());
    QMCodeElement::registerElement(name, QStringLiteral("QMImage"), std::make_shared<QMCodeIOSSwift_Image>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFont"), std::make_shared<QMCodeIOSSwift_Font>());
    QMCodeElement::registerElement(name, QStringLiteral("QMShadow"), std::make_shared<QMCodeIOSSwift_Shadow>());
    // Path graphics have no Swift class of their own: the shared ones are registered and told the
    // dialect.
    registerSwiftCSharpPathGraphics(name, QMCodeSwiftDialect::IOSSwift);
    QMCode::registerGeneratorClass(name, &QMCodeIOSSwift::allIdentifierSuffixes);
    // Each request gets its own generator, so what one run has requested or declared does not
    // carry over to the next.
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeIOSSwift>(request); });
    // The stylebook generator is installed along with this one, so callers need a single call.
    QMCodeIOSSwiftStylebook::install();
}

// Collects the suffixes of the registered elements, so it is complete only after install has
// registered them.
QMCode::StringSet QMCodeIOSSwift::allIdentifierSuffixes()
{
    StringSet suffixes = QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
    suffixes.insert(QStringLiteral("Targets"));
    return suffixes;
}

// areaPrefix and areaSuffix both ask this, and their answers must agree or the method's opening
// and closing would not match.
bool QMCodeIOSSwift::shouldGenerateMethod() const
{
    return QMCodeSwiftSupport::shouldGenerateMethod(*this);
}

QString QMCodeIOSSwift::formattedAlwaysFloat2(double value) const
{
    // Negative zero compares equal to 0 and is replaced by plain 0.0, so it prints as 0.00 and not
    // -0.00; 2.5 gives 2.50.
    return qm::NumberFormatter::qformat("%1.2f", value == 0 ? 0.0 : value);
}

QString QMCodeIOSSwift::formattedAlwaysFloat3(double value) const
{
    // The same treatment of negative zero with three decimals: 0.5 gives 0.500.
    return qm::NumberFormatter::qformat("%1.3f", value == 0 ? 0.0 : value);
}

// The operands are inserted in one arg call, here and in the builders below, so a marker inside
// one operand is not replaced by the next.
QString QMCodeIOSSwift::pointFromExpressionX(const QString &x, const QString &y)
{
    return QStringLiteral("CGPointMake(%1, %2)").arg(x, y);
}

QString QMCodeIOSSwift::sizeFromExpressionX(const QString &width, const QString &height)
{
    return QStringLiteral("CGSizeMake(%1, %2)").arg(width, height);
}

QString QMCodeIOSSwift::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                             const QString &height)
{
    return QStringLiteral("CGRectMake(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString QMCodeIOSSwift::boundsFromExpression(const QString &path)
{
    // This function measures the curve itself and leaves out control points lying outside it, so
    // the box is tight.
    return QStringLiteral("CGPathGetPathBoundingBox(%1.CGPath)").arg(path);
}

// These accessors work on the standardized rectangle: with x = 10 and width -4, width reads 4,
// minX 6 and maxX 10. The accessors through size and origin further down read the stored fields,
// -4 and 10.
QString QMCodeIOSSwift::widthFromExpression(const QString &rect) { return rect + QStringLiteral(".width"); }
QString QMCodeIOSSwift::heightFromExpression(const QString &rect) { return rect + QStringLiteral(".height"); }
QString QMCodeIOSSwift::minXFromExpression(const QString &rect) { return rect + QStringLiteral(".minX"); }
QString QMCodeIOSSwift::minYFromExpression(const QString &rect) { return rect + QStringLiteral(".minY"); }
QString QMCodeIOSSwift::maxXFromExpression(const QString &rect) { return rect + QStringLiteral(".maxX"); }
QString QMCodeIOSSwift::maxYFromExpression(const QString &rect) { return rect + QStringLiteral(".maxY"); }
QString QMCodeIOSSwift::midXFromExpression(const QString &rect) { return rect + QStringLiteral(".midX"); }
QString QMCodeIOSSwift::midYFromExpression(const QString &rect) { return rect + QStringLiteral(".midY"); }

QString QMCodeIOSSwift::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("max(%1, %2)").arg(expression1, expression2);
}

QString QMCodeIOSSwift::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("min(%1, %2)").arg(expression1, expression2);
}

QString QMCodeIOSSwift::floorFromExpression(const QString &expression)
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString QMCodeIOSSwift::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

// The shared helper does the rounding; Swift contributes the floor pattern, whose %1 the helper
// fills in, and the number format for the constant.
QString QMCodeIOSSwift::rounded(const QString &expression, double constant)
{
    return QMCodeSwiftSupport::rounded(expression, constant, QStringLiteral("floor(%1)"),
                                       [](double value) { return prettyFloat2(value); });
}

QString QMCodeIOSSwift::sanitizedStringExpressionForString(const QString &text)
{
    // Escaping follows Swift's rules for string literals, which differ from those of C#.
    return qm::sanitizedLiteralStringForSwift(text);
}

QString QMCodeIOSSwift::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// These read the stored fields directly and, unlike the computed minX or width, can also be
// assigned to in Swift.
QString QMCodeIOSSwift::widthRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size.width"); }
QString QMCodeIOSSwift::heightRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size.height"); }
QString QMCodeIOSSwift::xRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin.x"); }
QString QMCodeIOSSwift::yRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin.y"); }
QString QMCodeIOSSwift::originRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin"); }
QString QMCodeIOSSwift::sizeRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size"); }
// Counts UTF-16 units, not visible characters: an emoji outside the basic plane counts as 2.
QString QMCodeIOSSwift::lengthStringAccessorFromExpression(const QString &string) { return string + QStringLiteral(".utf16Count"); }

// The text names the local context, so its declaration is requested first. What comes back is a
// bare statement, which the caller wraps in a line; each save needs a matching restore.
QString QMCodeIOSSwift::saveGraphicsState()
{
    requestCGContext();
    return QStringLiteral("CGContextSaveGState(context)");
}

QString QMCodeIOSSwift::restoreGraphicsState()
{
    requestCGContext();
    return QStringLiteral("CGContextRestoreGState(context)");
}

// Scaling lasts until the graphics state is restored, so callers save it beforehand if later
// drawing must not be affected.
QString QMCodeIOSSwift::scaleContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("CGContextScaleCTM(context, %1, %2)").arg(x, y);
}

QString QMCodeIOSSwift::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("CGContextTranslateCTM(context, %1, %2)").arg(x, y);
}

QString QMCodeIOSSwift::codeForDrawingImage(const QString &image, const QString &rect)
{
    // Draws into the whole rectangle, stretching the image when the proportions differ.
    return QStringLiteral("%1.drawInRect(%2)").arg(image, rect);
}

// The size of a UIImage is in points, not pixels: 200 pixels at scale 2 read as 100.
QString QMCodeIOSSwift::codeForWidthOfImage(const QString &image) { return image + QStringLiteral(".size.width"); }
QString QMCodeIOSSwift::codeForHeightOfImage(const QString &image) { return image + QStringLiteral(".size.height"); }
// Narrows the current clip and cannot widen it again; only restoring the graphics state does that.
QString QMCodeIOSSwift::codeForPathAddClip(const QString &path) { return path + QStringLiteral(".addClip()"); }

// The generator passes itself along, so the shared helper can use its state. The value is
// optional, so a declaration may come without one.
QString QMCodeIOSSwift::declarationOfVariableWithIdentifierTypeArraySuffix(const QString &identifier,
                                                                           const QString &type,
                                                                           const QString &arraySuffix,
                                                                           const std::optional<QString> &valueExpression,
                                                                           bool helper)
{
    return QMCodeSwiftSupport::declaration(*this, identifier, type, arraySuffix, valueExpression, helper);
}

// The placeholder declarations for colour, gradient, shadow and image return a complete line,
// while those for isRetina, the colour space, the context and what derives from it return the bare
// declaration.
QString QMCodeIOSSwift::declarationOfMissingColor()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingColor"), colorType(),
                                                    QStringLiteral("UIColor.redColor()")));
}

QString QMCodeIOSSwift::declarationOfMissingGradient()
{
    // The gradient text uses the colorSpace local. Its locations are nil, which spreads the
    // colours evenly: black at 0 and red at 1.
    requestCGColorSpace();
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingGradient"), gradientType(),
        QStringLiteral("CGGradientCreateWithColors(colorSpace, [UIColor.blackColor().CGColor, UIColor.redColor().CGColor], nil)")));
}

QString QMCodeIOSSwift::declarationOfMissingShadow()
{
    // NSShadow has no initializer with colour, offset and blur of its own; the requested category
    // supplies it.
    requestNSShadowCategory();
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingShadow"), shadowType(),
        QStringLiteral("NSShadow(color: UIColor.redColor(), offset: CGSizeMake(5, 5), blurRadius: 10)")));
}

QString QMCodeIOSSwift::declarationOfMissingImage()
{
    // UIImage(named:) returns an optional and the exclamation mark unwraps it, so the generated
    // program needs an image.png when it runs.
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingImage"), imageType(),
                                                    QStringLiteral("UIImage(named: \"image.png\")!")));
}

QString QMCodeIOSSwift::declarationOfIsRetinaConstant()
{
    // A scale of 1 gives false; 2 and 3 both give true.
    return declarationOfVariableWithIdentifier(QStringLiteral("isRetina"), boolType(),
                                               QStringLiteral("UIScreen.mainScreen().scale > 1"));
}

QString QMCodeIOSSwift::declarationOfCGColorSpace()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("colorSpace"), QStringLiteral("let"),
                                               QStringLiteral("CGColorSpaceCreateDeviceRGB()"));
}

// The name is fixed, because the statements written by the methods above refer to context
// literally.
QString QMCodeIOSSwift::declarationOfCGContext()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("context"), QStringLiteral("let"),
                                               QStringLiteral("UIGraphicsGetCurrentContext()"));
}

// Reads context, so the context declaration has to come before this one in the output.
QString QMCodeIOSSwift::declarationOfCGAffineTransform()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("affineTransform"), QStringLiteral("let"),
                                               QStringLiteral("CGContextGetCTM(context)"));
}

// Also needs context declared first. It converts the device origin to user space: if the transform
// is a pure translation by (10, 20), the offset is (-10, -20).
QString QMCodeIOSSwift::declarationOfUserSpaceOffset()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("userSpaceOffset"), QStringLiteral("let"),
                                               QStringLiteral("CGContextConvertPointToUserSpace(context, CGPointMake(0, 0))"));
}

QString QMCodeIOSSwift::areaPrefix()
{
    // Asked once and kept, so the header and the shared prefix work from the same answer.
    const bool wanted = shouldGenerateMethod();
    // Canvas identifier icon gives drawIcon; a null canvas contributes an empty name instead of
    // being dereferenced.
    const QString name = QStringLiteral("draw") + qm::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    return QMCodeSwiftSupport::areaPrefix(
        *this, wanted,
        wanted ? drawingMethodHeaderWithPrefix(name, QStringLiteral("Void"), shouldGenerateClassMethod(), QString())
               : QString());
}

// Closes what areaPrefix opened, so both must be called on the same generator with its settings
// unchanged in between.
QString QMCodeIOSSwift::areaSuffix()
{
    return QMCodeSwiftSupport::areaSuffix(*this, shouldGenerateMethod());
}

// The prefix serves as the method's name. The shared code builds the parameter list, using CGRect
// for rectangles and the Swift variable class to name the other types. The last argument is
// ignored.
QString QMCodeIOSSwift::drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                                      const QString &)
{
    return QMCodeSwiftSupport::methodHeader(*this, prefix, type, isClassMethod, QStringLiteral("CGRect"),
                                            &QMCodeIOSSwift_Variable::typeExpressionForVariableType);
}

// Swift calls can label their arguments, so the parameter names are passed on together with the
// expressions.
QString QMCodeIOSSwift::codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                                     const QStringList &parameterNames,
                                                     const QStringList &parameterExpressions)
{
    return QMCodeSwiftSupport::call(*this, target, prefix, parameterNames, parameterExpressions);
}
