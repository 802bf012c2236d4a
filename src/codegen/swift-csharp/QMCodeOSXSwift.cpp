/*
 * Generates Swift drawing code for OS X from a canvas. The install step registers the element
 * classes, the maker and the stylebook under the names by which they are looked up; the maker then
 * creates a generator for a request, and the element classes call back into it for fragments of
 * Swift. Most fragments are bare expressions or statements without indentation or line end, which
 * the caller adds with line(). Fragments that name the constant context first call
 * requestCGContext(), so the generator knows it is needed. Behaviour shared with other Swift
 * output is delegated to QMCodeSwiftSupport.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift.h"

#include "codegen/core/QMCodeElement.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Color.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Font.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Frame.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Graphic.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Group.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Image.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Shadow.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_PathGraphic.h"
#include "codegen/swift-csharp/QMCodeOSXSwiftStylebook.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Symbol.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Variable.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"

// The base class takes the canvas, selection, library and stylebook data; only the OS X version is
// kept here, for declarationOfCGContext.
QMCodeOSXSwift::QMCodeOSXSwift(const Request &request)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier, request.setUp)
    , m_osxVersion(request.osxVersion)
{
}

// Has to run before a generator is requested for kTarget. The same generator name is used for the
// elements and for the suffix lookup, so the registrations belong together.
void QMCodeOSXSwift::install()
{
    const QString name = generatorClassName();
    // One object per element class is registered here, not one per canvas, so anything that
    // belongs to a single canvas must be kept in the generator passed to the element's methods.
    QMCodeElement::registerElement(name, QStringLiteral("QMGraphic"), std::make_shared<QMCodeOSXSwift_Graphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMRectangularGraphic"),
                                   std::make_shared<QMCodeOSXSwift_RectangularGraphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGroup"), std::make_shared<QMCodeOSXSwift_Group>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFrame"), std::make_shared<QMCodeOSXSwift_Frame>());
    QMCodeElement::registerElement(name, QStringLiteral("QMSymbol"), std::make_shared<QMCodeOSXSwift_Symbol>());
    QMCodeElement::registerElement(name, QStringLiteral("QMVariable"), std::make_shared<QMCodeOSXSwift_Variable>());
    QMCodeElement::registerElement(name, QStringLiteral("QMColor"), std::make_shared<QMCodeOSXSwift_Color>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGradient"), std::make_shared<QMCodeOSXSwift_Gradient>());
    QMCodeElement::registerElement(name, QStringLiteral("QMImage"), std::make_shared<QMCodeOSXSwift_Image>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFont"), std::make_shared<QMCodeOSXSwift_Font>());
    QMCodeElement::registerElement(name, QStringLiteral("QMShadow"), std::make_shared<QMCodeOSXSwift_Shadow>());
    // Path graphics have no OS X classes in this list; the shared Swift and C# ones are registered
    // with the dialect that selects their texts.
    registerSwiftCSharpPathGraphics(name, QMCodeSwiftDialect::OSXSwift);
    QMCode::registerGeneratorClass(name, &QMCodeOSXSwift::allIdentifierSuffixes);
    // Each request gets a new generator, so requested contexts and used identifiers do not carry
    // over from one run to the next.
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeOSXSwift>(request); });
    QMCodeOSXSwiftStylebook::install();
}

QMCode::StringSet QMCodeOSXSwift::allIdentifierSuffixes()
{
    // Looks the suffixes up under the name that install() registers with; the two must stay the
    // same.
    return QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
}

bool QMCodeOSXSwift::shouldGenerateMethod() const
{
    // areaPrefix and areaSuffix both depend on this answer, which must not change between the two
    // calls, or the method's opening and closing would not match.
    return QMCodeSwiftSupport::shouldGenerateMethod(*this);
}

QString QMCodeOSXSwift::pointFromExpressionX(const QString &x, const QString &y)
{
    // Both expressions go into a single arg() call, so a text such as %2 inside the first one is
    // not mistaken for a place marker.
    return QStringLiteral("NSMakePoint(%1, %2)").arg(x, y);
}

QString QMCodeOSXSwift::sizeFromExpressionX(const QString &width, const QString &height)
{
    return QStringLiteral("NSMakeSize(%1, %2)").arg(width, height);
}

QString QMCodeOSXSwift::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                             const QString &height)
{
    return QStringLiteral("NSMakeRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString QMCodeOSXSwift::boundsFromExpression(const QString &path)
{
    // The property is appended as text, so a compound expression has to arrive in brackets. This
    // applies to the other accessors made by appending as well.
    return path + QStringLiteral(".bounds");
}

// These accessors work on the normalised rectangle, unlike the size and origin accessors further
// down. For an origin x of 5 and a width of -10, .width gives 10, .minX gives -5 and .maxX gives
// 5.
QString QMCodeOSXSwift::widthFromExpression(const QString &rect) { return rect + QStringLiteral(".width"); }
QString QMCodeOSXSwift::heightFromExpression(const QString &rect) { return rect + QStringLiteral(".height"); }
QString QMCodeOSXSwift::minXFromExpression(const QString &rect) { return rect + QStringLiteral(".minX"); }
QString QMCodeOSXSwift::minYFromExpression(const QString &rect) { return rect + QStringLiteral(".minY"); }
QString QMCodeOSXSwift::maxXFromExpression(const QString &rect) { return rect + QStringLiteral(".maxX"); }
QString QMCodeOSXSwift::maxYFromExpression(const QString &rect) { return rect + QStringLiteral(".maxY"); }
QString QMCodeOSXSwift::midXFromExpression(const QString &rect) { return rect + QStringLiteral(".midX"); }
QString QMCodeOSXSwift::midYFromExpression(const QString &rect) { return rect + QStringLiteral(".midY"); }

QString QMCodeOSXSwift::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    // Swift's global max, like min below, needs both arguments to have the same type, so a CGFloat
    // and an Int expression cannot be mixed.
    return QStringLiteral("max(%1, %2)").arg(expression1, expression2);
}

QString QMCodeOSXSwift::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("min(%1, %2)").arg(expression1, expression2);
}

QString QMCodeOSXSwift::floorFromExpression(const QString &expression)
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString QMCodeOSXSwift::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

QString QMCodeOSXSwift::rounded(const QString &expression, double constant)
{
    // The helper receives the floor template and this generator's own number formatting, so the
    // constant is printed in the same style as other numbers in the output.
    return QMCodeSwiftSupport::rounded(expression, constant, QStringLiteral("floor(%1)"),
                                       [](double value) { return prettyFloat2(value); });
}

QString QMCodeOSXSwift::sanitizedStringExpressionForString(const QString &text)
{
    return qm::sanitizedLiteralStringForSwift(text);
}

QString QMCodeOSXSwift::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// These read the stored fields without normalising: a rectangle with origin x 5 and width -10
// gives -10 for .size.width and 5 for .origin.x. They are therefore not interchangeable with
// .width and .minX.
QString QMCodeOSXSwift::widthRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size.width"); }
QString QMCodeOSXSwift::heightRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size.height"); }
QString QMCodeOSXSwift::xRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin.x"); }
QString QMCodeOSXSwift::yRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin.y"); }
QString QMCodeOSXSwift::originRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".origin"); }
QString QMCodeOSXSwift::sizeRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".size"); }
QString QMCodeOSXSwift::lengthStringAccessorFromExpression(const QString &string) { return string + QStringLiteral(".utf16Count"); }

QString QMCodeOSXSwift::saveGraphicsState()
{
    // Saving goes through the NSGraphicsContext class, so no context constant is requested. Each
    // save in the generated code needs a matching restore, which pops the most recent one.
    return QStringLiteral("NSGraphicsContext.saveGraphicsState()");
}

QString QMCodeOSXSwift::restoreGraphicsState()
{
    return QStringLiteral("NSGraphicsContext.restoreGraphicsState()");
}

QString QMCodeOSXSwift::scaleContextByX(const QString &x, const QString &y)
{
    // The text below names context, so the request must be made even if the caller has not asked
    // for it.
    requestCGContext();
    return QStringLiteral("CGContextScaleCTM(context, %1, %2)").arg(x, y);
}

QString QMCodeOSXSwift::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("CGContextTranslateCTM(context, %1, %2)").arg(x, y);
}

QString QMCodeOSXSwift::codeForDrawingImage(const QString &image, const QString &rect)
{
    // In a flipped canvas the longer AppKit call is used, since respectFlipped keeps the image
    // upright there; the short call would draw it upside down. In both calls NSZeroRect as the
    // source stands for the whole image.
    if (isFlipped())
        return QStringLiteral("%1.drawInRect(%2, fromRect: NSZeroRect, operation: NSCompositingOperation.CompositeSourceOver, "
                              "fraction: 1, respectFlipped: true, hints: nil)")
            .arg(image, rect);
    return QStringLiteral("%1.drawInRect(%2, fromRect: NSZeroRect, operation: NSCompositingOperation.CompositeSourceOver, "
                          "fraction: 1)")
        .arg(image, rect);
}

QString QMCodeOSXSwift::codeForWidthOfImage(const QString &image) { return image + QStringLiteral(".size.width"); }
QString QMCodeOSXSwift::codeForHeightOfImage(const QString &image) { return image + QStringLiteral(".size.height"); }
QString QMCodeOSXSwift::codeForPathAddClip(const QString &path) { return path + QStringLiteral(".addClip()"); }

QString QMCodeOSXSwift::declarationOfVariableWithIdentifierTypeArraySuffix(const QString &identifier,
                                                                           const QString &type,
                                                                           const QString &arraySuffix,
                                                                           const std::optional<QString> &valueExpression,
                                                                           bool helper)
{
    // The generator passes itself along, so the helper can work with its state; the other
    // declarations in this class are built through this route.
    return QMCodeSwiftSupport::declaration(*this, identifier, type, arraySuffix, valueExpression, helper);
}

QString QMCodeOSXSwift::declarationOfMissingColor()
{
    // The declarations of missing items come back as complete lines, while the constants from
    // declarationOfIsRetinaConstant onwards are returned bare and still need line().
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingColor"), QStringLiteral("let"),
                                                    QStringLiteral("NSColor.redColor()")));
}

QString QMCodeOSXSwift::declarationOfMissingGradient()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingGradient"), QStringLiteral("let"),
                                                    QStringLiteral("NSGradient(NSColor.blackColor(), NSColor.redColor())")));
}

QString QMCodeOSXSwift::declarationOfMissingShadow()
{
    // NSShadow is a class, so its properties can be set after a let declaration. The assignments
    // must follow the declaration, and the name in them must match it.
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingShadow"), QStringLiteral("let"),
                                                    QStringLiteral("NSShadow()")))
           + line(QStringLiteral("missingShadow.shadowColor = NSColor.redColor()"))
           + line(QStringLiteral("missingShadow.shadowOffset = NSMakeSize(5, 5)"))
           + line(QStringLiteral("missingShadow.shadowBlurRadius = 5"));
}

QString QMCodeOSXSwift::declarationOfMissingImage()
{
    // NSImage(named:) returns an optional, and the exclamation mark unwraps it: the generated
    // program stops at this line if it has no image called missingImage.
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingImage"), imageType(),
                                                    QStringLiteral("NSImage(named: \"missingImage\")!")));
}

QString QMCodeOSXSwift::declarationOfIsRetinaConstant()
{
    // A scale factor of 2 gives true and 1 gives false. The main screen is asked, not the screen
    // the drawing ends up on.
    return declarationOfVariableWithIdentifier(QStringLiteral("isRetina"), boolType(),
                                               QStringLiteral("NSScreen.mainScreen().backingScaleFactor > 1"));
}

QString QMCodeOSXSwift::declarationOfCGContext()
{
    // Below 100 the context is taken from graphicsPort, an untyped pointer that has to be cast to
    // CGContext; from 100 on the typed CGContext property is used. So 99 gives the cast and 100
    // the property. Both forms unwrap currentContext(), so the generated code must run while a
    // graphics context is current.
    return declarationOfVariableWithIdentifier(
        QStringLiteral("context"), QStringLiteral("let"),
        m_osxVersion < 100 ? QStringLiteral("unsafeBitCast(NSGraphicsContext.currentContext()!.graphicsPort, CGContext.self)")
                           : QStringLiteral("NSGraphicsContext.currentContext()!.CGContext"));
}

QString QMCodeOSXSwift::declarationOfCGAffineTransform()
{
    // The value is read from context, so context must also be declared, and ahead of this constant
    // in the generated code.
    requestCGContext();
    return declarationOfVariableWithIdentifier(QStringLiteral("affineTransform"), QStringLiteral("let"),
                                               QStringLiteral("CGContextGetCTM(context)"));
}

QString QMCodeOSXSwift::declarationOfUserSpaceOffset()
{
    requestCGContext();
    // Converts the device origin to user space, which shows how far the current matrix has shifted
    // and scaled the drawing. The value holds only for the matrix in force where the constant is
    // declared.
    return declarationOfVariableWithIdentifier(QStringLiteral("userSpaceOffset"), QStringLiteral("let"),
                                               QStringLiteral("CGContextConvertPointToUserSpace(context, CGPointZero)"));
}

QString QMCodeOSXSwift::areaPrefix()
{
    // Asked once and used twice, so the flag and the header passed on cannot disagree: without a
    // method the header is empty.
    const bool wanted = shouldGenerateMethod();
    // A canvas named icon gives drawIcon; with no canvas the name is just draw.
    const QString name = QStringLiteral("draw") + qm::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    return QMCodeSwiftSupport::areaPrefix(
        *this, wanted,
        wanted ? drawingMethodHeaderWithPrefix(name, QStringLiteral("Void"), shouldGenerateClassMethod(), QString())
               : QString());
}

QString QMCodeOSXSwift::areaSuffix()
{
    // Closes what areaPrefix opened, so it has to pass the same answer from
    // shouldGenerateMethod().
    return QMCodeSwiftSupport::areaSuffix(*this, shouldGenerateMethod());
}

QString QMCodeOSXSwift::drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                                      const QString &)
{
    // The type function is passed as a pointer so that the shared helper can spell parameter types
    // for OS X; NSRect is the type for rectangles. The last argument of this method is not used.
    return QMCodeSwiftSupport::methodHeader(*this, prefix, type, isClassMethod, QStringLiteral("NSRect"),
                                            &QMCodeOSXSwift_Variable::typeExpressionForVariableType);
}

QString QMCodeOSXSwift::codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                                     const QStringList &parameterNames,
                                                     const QStringList &parameterExpressions)
{
    // The call has to fit the headers from drawingMethodHeaderWithPrefix, so a change to the form
    // of one needs the same change in the other.
    return QMCodeSwiftSupport::call(*this, target, prefix, parameterNames, parameterExpressions);
}
