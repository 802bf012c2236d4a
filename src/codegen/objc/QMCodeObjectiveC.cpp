/*
 * Turns drawing requests into Objective-C text for both AppKit and UIKit. Two constant tables hold
 * the platform spellings; the constructor is given one of them, and many expression and type
 * methods fill its places or return an entry as it is. Where a table entry cannot express the
 * difference, methods branch on isIOS(), isARC() or the version. Methods whose text uses the
 * context variable request it as they write. areaPrefix() and areaSuffix() wrap the body in a
 * method, and registerElementsOfGenerator() attaches the element classes that write each kind of
 * model object.
 */
#include "codegen/objc/QMCodeObjectiveC.h"

#include "library/QMShadow.h"

#include <cmath>
#include <initializer_list>

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/objc/QMCodeObjectiveC_Color.h"
#include "codegen/objc/QMCodeObjectiveC_Font.h"
#include "codegen/objc/QMCodeObjectiveC_Frame.h"
#include "codegen/objc/QMCodeObjectiveC_Gradient.h"
#include "codegen/objc/QMCodeObjectiveC_Group.h"
#include "codegen/objc/QMCodeObjectiveC_Image.h"
#include "codegen/objc/QMCodeObjectiveC_PathGraphic.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "codegen/objc/QMCodeObjectiveC_Shadow.h"
#include "codegen/objc/QMCodeObjectiveC_Symbol.h"
#include "codegen/objc/QMCodeObjectiveC_Variable.h"
#include "foundation/StringAdditions.h"
#include "document/QMCanvas.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphic.h"
#include "library/QMLibraryItem.h"
#include "library/QMVariable.h"

namespace {

// All places at once, so an argument that itself holds "%n" stays as it is.
QString fill(const char *format, std::initializer_list<QString> a)
{
    // A single argument can go through arg(), because no second pass follows that could mistake a
    // "%n" inside it for a place.
    switch (a.size()) {
    case 1: return QString::fromLatin1(format).arg(a.begin()[0]);
    case 2: return qm::stringByFillingPlaces(QLatin1StringView(format), {a.begin()[0], a.begin()[1]});
    case 3:
        return qm::stringByFillingPlaces(QLatin1StringView(format), {a.begin()[0], a.begin()[1], a.begin()[2]});
    default: {
        // Serves up to four arguments. A place past the end of the list gets an empty view instead
        // of a read beyond the list, and a fifth argument would be dropped.
        const auto value = [&a](size_t i) { return i < a.size() ? QStringView(a.begin()[i]) : QStringView(); };
        return qm::stringByFillingPlaces(QLatin1StringView(format), {value(0), value(1), value(2), value(3)});
    }
    }
}

// Strips whitespace at the end, so a type written as "NSRect " sits tight in a method header as
// "(NSRect)". Whitespace at the front stays, and text made of nothing else becomes empty.
QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Raises the first character and keeps the rest, so "myIcon" becomes "MyIcon" with its inner
// capital intact. Empty text comes back empty.
QString upperFirst(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Entries match the members of Templates by position, so one that is added or moved has to be
// changed in the struct and in kIOS as well. Neighbouring entries are strings of the same kind,
// and the compiler would not notice a swap. The places are numbered: a point of 10 and 20 becomes
// "NSMakePoint(10, 20)".
const QMCodeObjectiveC::Templates kOSX = {
    false,
    "NS",
    "NSMakePoint(%1, %2)",
    "NSMakeSize(%1, %2)",
    "NSMakeRect(%1, %2, %3, %4)",
    "%1.bounds",
    "NSWidth(%1)",
    "NSHeight(%1)",
    "NSMinX(%1)",
    "NSMinY(%1)",
    "NSMaxX(%1)",
    "NSMaxY(%1)",
    "NSMidX(%1)",
    "NSMidY(%1)",
    "[NSGraphicsContext saveGraphicsState];",
    "[NSGraphicsContext restoreGraphicsState];",
    "[%1 drawInRect: %2 fromRect: NSZeroRect operation: NSCompositeSourceOver fraction: 1 respectFlipped: YES hints: nil];",
    "[%1 drawInRect: %2 fromRect: NSZeroRect operation: NSCompositeSourceOver fraction: 1];",
    "NSPoint",
    "NSRect",
    "NSSize",
    "NSGradient",
    "NSZeroPoint",
    "NSScreen.mainScreen.backingScaleFactor > 1",
    "NSRectClip(%1);",
    "NSAffineTransform",
    "NSAffineTransform.transform",
    "[%1 translateXBy: %2 yBy: %3];",
    "[%1 rotateByDegrees: %2];",
    "[%1 scaleXBy: %2 yBy: %3];",
    "[%1 transformUsingAffineTransform: %2];",
    "[%1 lineToPoint: %2];",
    "[%1 curveToPoint: %2 controlPoint1: %3 controlPoint2: %4];",
};

// Keeps the order of kOSX. CGAffineTransform is a plain value, so translating, rotating and
// scaling assign a new value back to the variable in %1, whereas NSAffineTransform is an object
// changed by messages. Core Graphics rotates in radians, hence the conversion: 90 degrees is
// written as "90 * M_PI / 180". Both image entries are alike, so flipping does not alter how an
// image is drawn here.
const QMCodeObjectiveC::Templates kIOS = {
    true,
    "UI",
    "CGPointMake(%1, %2)",
    "CGSizeMake(%1, %2)",
    "CGRectMake(%1, %2, %3, %4)",
    "CGPathGetPathBoundingBox(%1.CGPath)",
    "CGRectGetWidth(%1)",
    "CGRectGetHeight(%1)",
    "CGRectGetMinX(%1)",
    "CGRectGetMinY(%1)",
    "CGRectGetMaxX(%1)",
    "CGRectGetMaxY(%1)",
    "CGRectGetMidX(%1)",
    "CGRectGetMidY(%1)",
    "CGContextSaveGState(context);",
    "CGContextRestoreGState(context);",
    "[%1 drawInRect: %2];",
    "[%1 drawInRect: %2];",
    "CGPoint",
    "CGRect",
    "CGSize",
    "CGGradientRef",
    "CGPointZero",
    "UIScreen.mainScreen.scale > 1",
    "UIRectClip(%1);",
    "CGAffineTransform",
    "CGAffineTransformIdentity",
    "%1 = CGAffineTransformTranslate(%1, %2, %3);",
    "%1 = CGAffineTransformRotate(%1, %2 * M_PI / 180);",
    "%1 = CGAffineTransformScale(%1, %2, %3);",
    "[%1 applyTransform: %2];",
    "[%1 addLineToPoint: %2];",
    "[%1 addCurveToPoint: %2 controlPoint1: %3 controlPoint2: %4];",
};

} // namespace

const QMCodeObjectiveC::Templates &QMCodeObjectiveC::osxTemplates()
{
    return kOSX;
}

const QMCodeObjectiveC::Templates &QMCodeObjectiveC::iosTemplates()
{
    return kIOS;
}

// Lets a caller that holds just the general procedural type reach the spellings. Code that is not
// Objective-C gets the OS X table, so the reference is valid in either case.
const QMCodeObjectiveC::Templates &QMCodeObjectiveC::templatesOf(const QMCodeProcedural &code)
{
    const QMCodeObjectiveC *objc = code.asObjectiveC();
    return objc ? objc->templates() : kOSX;
}

// Keeps a pointer to the table, not a copy, so the table must outlive this object; the two
// constants in this file do. The version belongs to whichever platform the table describes.
QMCodeObjectiveC::QMCodeObjectiveC(const Request &request, const Templates &templates, int version)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier, request.setUp)
    , m_templates(&templates)
    , m_memoryManagement(request.memoryManagement)
    , m_version(version)
{
}

void QMCodeObjectiveC::requestNSShadowCategory()
{
    // The recorded step repeats this same request on the code object it is given. Its cast is
    // unchecked, so that object has to be a QMCodeObjectiveC.
    const MutationScope scope =
        recordMutation([](QMCode &code) { static_cast<QMCodeObjectiveC &>(code).requestNSShadowCategory(); });
    // Two flags are set: this class's own one for the NSShadow category, and the general shadow
    // category need.
    m_needsNSShadowCategory = true;
    setNeedsShadowCategory(true);
}

// Parameters and global variable functions call for a method around the drawing; without them the
// code stays a bare run of statements unless a method is asked for outright. areaPrefix() and
// areaSuffix() both depend on this answer.
bool QMCodeObjectiveC::shouldGenerateMethod() const
{
    return !parameters().empty() || !globalVariableFunctions().empty() || alwaysShouldGenerateMethod();
}

// Puts the platform prefix in front of a class name or an expression starting with one:
// "Color.redColor" becomes "NSColor.redColor" or "UIColor.redColor".
QString QMCodeObjectiveC::kitClass(const QString &name) const
{
    return QString::fromLatin1(m_templates->kit) + name;
}

QString QMCodeObjectiveC::pointFromExpressionX(const QString &x, const QString &y)
{
    return fill(m_templates->point, {x, y});
}

QString QMCodeObjectiveC::sizeFromExpressionX(const QString &width, const QString &height)
{
    return fill(m_templates->size, {width, height});
}

QString QMCodeObjectiveC::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                               const QString &height)
{
    return fill(m_templates->rect, {x, y, width, height});
}

// Takes a path expression, not a rectangle. On iOS the path is measured through its CGPath, and
// the bounding box used there leaves out control points that lie off the curve.
QString QMCodeObjectiveC::boundsFromExpression(const QString &path)
{
    return fill(m_templates->bounds, {path});
}

QString QMCodeObjectiveC::widthFromExpression(const QString &rect)
{
    return fill(m_templates->width, {rect});
}

QString QMCodeObjectiveC::heightFromExpression(const QString &rect)
{
    return fill(m_templates->height, {rect});
}

QString QMCodeObjectiveC::minXFromExpression(const QString &rect)
{
    return fill(m_templates->minX, {rect});
}

QString QMCodeObjectiveC::minYFromExpression(const QString &rect)
{
    return fill(m_templates->minY, {rect});
}

QString QMCodeObjectiveC::maxXFromExpression(const QString &rect)
{
    return fill(m_templates->maxX, {rect});
}

QString QMCodeObjectiveC::maxYFromExpression(const QString &rect)
{
    return fill(m_templates->maxY, {rect});
}

QString QMCodeObjectiveC::midXFromExpression(const QString &rect)
{
    return fill(m_templates->midX, {rect});
}

QString QMCodeObjectiveC::midYFromExpression(const QString &rect)
{
    return fill(m_templates->midY, {rect});
}

QString QMCodeObjectiveC::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("MAX(%1, %2)").arg(expression1, expression2);
}

QString QMCodeObjectiveC::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("MIN(%1, %2)").arg(expression1, expression2);
}

QString QMCodeObjectiveC::floorFromExpression(const QString &expression)
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString QMCodeObjectiveC::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

// Writes a floor() whose switching point is moved by the constant. With k = constant - 0.5, a
// constant of 0 gives k = -0.5 and "floor(x + 0.5)", which is ordinary rounding; 0.75 gives k =
// 0.25 and subtracts 0.25.
QString QMCodeObjectiveC::rounded(const QString &expression, double constant)
{
    const double k = constant - 0.5;
    // Near 0.5 the shift would be practically zero, so it is left out and plain floor(x) remains.
    if (std::abs(k) < 0.001)
        return QStringLiteral("floor(%1)").arg(expression);
    // The sign is moved into the operator, so the number written is positive and the text cannot
    // read "x + -0.25".
    const QString inner = k < 0 ? QStringLiteral("%1 + %2").arg(expression, prettyFloat2(-k))
                                : QStringLiteral("%1 - %2").arg(expression, prettyFloat2(k));
    return QStringLiteral("floor(%1)").arg(inner);
}

QString QMCodeObjectiveC::sanitizedStringExpressionForString(const QString &text)
{
    return qm::sanitizedLiteralStringForObjectiveC(text);
}

QString QMCodeObjectiveC::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Reads the struct field instead of calling a function, so the same text suits NSRect and CGRect.
// No parentheses are added here or in the accessors below: the argument has to be a name, a call
// or another expression that a dot can follow. Unlike CGRectGetWidth, the field gives a negative
// width as it is stored.
QString QMCodeObjectiveC::widthRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.width");
}

QString QMCodeObjectiveC::heightRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.height");
}

QString QMCodeObjectiveC::xRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.x");
}

QString QMCodeObjectiveC::yRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.y");
}

QString QMCodeObjectiveC::originRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin");
}

QString QMCodeObjectiveC::sizeRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size");
}

QString QMCodeObjectiveC::lengthStringAccessorFromExpression(const QString &string)
{
    return string + QStringLiteral(".length");
}

QString QMCodeObjectiveC::saveGraphicsState()
{
    // AppKit saves through class methods of NSGraphicsContext, without the context variable.
    if (isIOS())
        requestCGContext();
    return QString::fromLatin1(m_templates->saveState);
}

QString QMCodeObjectiveC::restoreGraphicsState()
{
    // The restore line names the context on iOS just as the save line does, so it makes the
    // request itself and does not count on the save having been written first.
    if (isIOS())
        requestCGContext();
    return QString::fromLatin1(m_templates->restoreState);
}

QString QMCodeObjectiveC::scaleContextByX(const QString &x, const QString &y)
{
    // This is a Core Graphics call on both platforms, so the context is requested on OS X too,
    // unlike when the graphics state is saved.
    requestCGContext();
    return QStringLiteral("CGContextScaleCTM(context, %1, %2);").arg(x, y);
}

QString QMCodeObjectiveC::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("CGContextTranslateCTM(context, %1, %2);").arg(x, y);
}

// The choice matters on OS X, where a flipped canvas needs the longer call with respectFlipped:
// YES to keep the image upright.
QString QMCodeObjectiveC::codeForDrawingImage(const QString &image, const QString &rect)
{
    return fill(isFlipped() ? m_templates->drawImageFlipped : m_templates->drawImage, {image, rect});
}

QString QMCodeObjectiveC::codeForWidthOfImage(const QString &image)
{
    return image + QStringLiteral(".size.width");
}

QString QMCodeObjectiveC::codeForHeightOfImage(const QString &image)
{
    return image + QStringLiteral(".size.height");
}

QString QMCodeObjectiveC::codeForPathAddClip(const QString &path)
{
    return QStringLiteral("[%1 addClip];").arg(path);
}

QString QMCodeObjectiveC::declarationOfCGContext()
{
    // There are three ways to get the context. On OS X, versions below 100 cast graphicsPort, and
    // from 100 on the typed CGContext property is used; 90 therefore gives the cast. The version
    // is not consulted on iOS.
    QString value;
    if (isIOS())
        value = QStringLiteral("UIGraphicsGetCurrentContext()");
    else if (m_version < 100)
        value = QStringLiteral("(CGContextRef)NSGraphicsContext.currentContext.graphicsPort");
    else
        value = QStringLiteral("NSGraphicsContext.currentContext.CGContext");
    return declarationOfVariableWithIdentifier(QStringLiteral("context"), QStringLiteral("CGContextRef"), value);
}

QString QMCodeObjectiveC::declarationOfCGAffineTransform()
{
    // The initial value reads the context, so the context has to be requested along with this
    // variable.
    requestCGContext();
    return declarationOfVariableWithIdentifier(QStringLiteral("affineTransform"), QStringLiteral("CGAffineTransform"),
                                               QStringLiteral("CGContextGetCTM(context)"));
}

// Converts the zero point of device space into user space, which gives the offset between the two
// under the transform in force where the declaration runs.
QString QMCodeObjectiveC::declarationOfUserSpaceOffset()
{
    requestCGContext();
    return declarationOfVariableWithIdentifier(
        QStringLiteral("userSpaceOffset"), pointType(),
        QStringLiteral("CGContextConvertPointToUserSpace(context, %1)").arg(QString::fromLatin1(m_templates->zeroPoint)));
}

// The test runs in the generated program, against the scale of the main screen at that moment, and
// not while the code is being written.
QString QMCodeObjectiveC::declarationOfIsRetinaConstant()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("isRetina"), boolType(),
                                               QString::fromLatin1(m_templates->retina));
}

// On iOS the drawing creates its own colour space and therefore owns it; CGColorSpaceCleanup()
// writes the matching release. OS X leaves both halves to the base class, so the two methods must
// keep branching alike.
QString QMCodeObjectiveC::declarationOfCGColorSpace()
{
    if (!isIOS())
        return QMCodeProcedural::declarationOfCGColorSpace();
    return declarationOfVariableWithIdentifier(QStringLiteral("colorSpace"), QStringLiteral("CGColorSpaceRef"),
                                               QStringLiteral("CGColorSpaceCreateDeviceRGB()"));
}

QString QMCodeObjectiveC::CGColorSpaceCleanup()
{
    if (!isIOS())
        return QMCodeProcedural::CGColorSpaceCleanup();
    // ARC does not manage Core Foundation objects, so this release is written whatever the memory
    // option is.
    return line(QStringLiteral("CGColorSpaceRelease(colorSpace);"));
}

QString QMCodeObjectiveC::declarationOfMissingColor()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingColor"), colorType(),
                                                    kitClass(QStringLiteral("Color.redColor"))));
}

// The placeholder takes one of three forms: an NSGradient on OS X, a QKGradient where gradient
// objects are in use, or a plain CGGradientRef. cleanUpOfMissingGradient() repeats the same tests,
// so needsGradientClass() has to give the same answer for both, or a release would be lost or
// written for the wrong type.
QString QMCodeObjectiveC::declarationOfMissingGradient()
{
    if (!isIOS())
        return line(declarationOfVariableWithIdentifier(
            QStringLiteral("missingGradient"), gradientType(),
            QStringLiteral("[NSGradient.alloc initWithStartingColor: NSColor.blackColor endingColor: NSColor.redColor]")));
    // Where the drawing works with gradient objects, the missing one is one of them too.
    if (needsGradientClass())
        return line(declarationOfVariableWithIdentifier(
            QStringLiteral("missingGradient"), pointerTypeFromType(QStringLiteral("QKGradient")),
            QStringLiteral("[QKGradient gradientWithStartingColor: UIColor.blackColor endingColor: UIColor.redColor]")));
    // The expression below passes colorSpace, so that variable has to be declared as well.
    requestCGColorSpace();
    // Under ARC, casting the array literal to CFArrayRef needs __bridge, which leaves ownership
    // with ARC; without ARC the place is filled with nothing. Passing NULL for the locations
    // spreads the two colours evenly from start to end.
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingGradient"), gradientType(),
        QStringLiteral("CGGradientCreateWithColors(colorSpace, (%1CFArrayRef)@[(id)UIColor.blackColor.CGColor, "
                       "(id)UIColor.redColor.CGColor], NULL)")
            .arg(isARC() ? QStringLiteral("__bridge ") : QString())));
}

// The forms differ in ownership. The iOS one comes from a class method and is not owned by the
// drawing, while the OS X one comes from alloc and is released again by cleanUpOfMissingShadow().
QString QMCodeObjectiveC::declarationOfMissingShadow()
{
    if (isIOS()) {
        // shadowWithColor:offset:blurRadius: is not part of NSShadow itself, so the category has
        // to be requested or the generated line would not compile.
        requestNSShadowCategory();
        return line(declarationOfVariableWithIdentifier(
            QStringLiteral("missingShadow"), shadowType(),
            QStringLiteral("[NSShadow shadowWithColor: UIColor.redColor offset: CGSizeMake(5, 5) blurRadius: 10]")));
    }
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingShadow"), shadowType(),
                                                    QStringLiteral("NSShadow.alloc.init")))
           + line(QStringLiteral("[missingShadow setShadowColor: NSColor.redColor];"))
           + line(QStringLiteral("[missingShadow setShadowOffset: NSMakeSize(5, 5)];"))
           + line(QStringLiteral("[missingShadow setShadowBlurRadius: 5];"));
}

// imageNamed: returns an image the drawing does not own, so no release has to follow.
QString QMCodeObjectiveC::declarationOfMissingImage()
{
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingImage"), imageType(),
        QStringLiteral("[%1 imageNamed: @\"missingImage\"]").arg(kitClass(QStringLiteral("Image")))));
}

QString QMCodeObjectiveC::cleanUpOfMissingGradient()
{
    if (isIOS()) {
        // A Core Graphics gradient is released whatever the option; a gradient object is autoreleased.
        if (needsGradientClass())
            return {};
        return line(QStringLiteral("CGGradientRelease(missingGradient);"));
    }
    // The NSGradient came from alloc, so manual memory management has to release it, while ARC
    // rejects a release call.
    return isARC() ? QString() : line(QStringLiteral("[missingGradient release];"));
}

QString QMCodeObjectiveC::cleanUpOfMissingShadow()
{
    // No release on iOS, because the shadow there was not made with alloc.
    if (isIOS() || isARC())
        return {};
    return line(QStringLiteral("[missingShadow release];"));
}

QString QMCodeObjectiveC::floatType()
{
    return QStringLiteral("CGFloat");
}

QString QMCodeObjectiveC::rectType()
{
    return QString::fromLatin1(m_templates->rectType);
}

QString QMCodeObjectiveC::sizeType()
{
    return QString::fromLatin1(m_templates->sizeType);
}

QString QMCodeObjectiveC::boolType()
{
    return QStringLiteral("BOOL");
}

QString QMCodeObjectiveC::colorType()
{
    return pointerTypeFromType(kitClass(QStringLiteral("Color")));
}

// CGGradientRef is already a pointer type, so the pointer form is applied just to the NSGradient
// class.
QString QMCodeObjectiveC::gradientType()
{
    return isIOS() ? QString::fromLatin1(m_templates->gradientType)
                   : pointerTypeFromType(QString::fromLatin1(m_templates->gradientType));
}

QString QMCodeObjectiveC::shadowType()
{
    return pointerTypeFromType(QStringLiteral("NSShadow"));
}

QString QMCodeObjectiveC::imageType()
{
    return pointerTypeFromType(kitClass(QStringLiteral("Image")));
}

QString QMCodeObjectiveC::fontType()
{
    return pointerTypeFromType(kitClass(QStringLiteral("Font")));
}

QString QMCodeObjectiveC::stringType()
{
    return pointerTypeFromType(QStringLiteral("NSString"));
}

QString QMCodeObjectiveC::pointType()
{
    return QString::fromLatin1(m_templates->pointType);
}

// Opens the method and indents what follows. For a canvas called icon the method name starts with
// "drawIcon"; without a canvas it is just "draw". When no method is wanted, nothing is written and
// the indentation stays as it was.
QString QMCodeObjectiveC::areaPrefix()
{
    if (!shouldGenerateMethod())
        return {};
    const QString name = QStringLiteral("draw") + upperFirst(canvas() ? canvas()->identifier() : QString());
    QString text = drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), shouldGenerateClassMethod(), QString());
    text += line(QStringLiteral("{"));
    indent();
    return text;
}

QString QMCodeObjectiveC::areaSuffix()
{
    // Has to reach the same decision as areaPrefix(). If the answer changed in between, a brace
    // would be left unmatched and the indentation would be off by one step.
    if (!shouldGenerateMethod())
        return {};
    dedent();
    return line(QStringLiteral("}"));
}

QString QMCodeObjectiveC::mainResource() const
{
    return QStringLiteral("main.m");
}

// Copied code is filed under the same resource name as the main output.
QString QMCodeObjectiveC::resourceForCopy() const
{
    return mainResource();
}

// Builds the first line of a method and registers the names it uses. Without parameters the prefix
// is the whole name. With a graphic called frame and a library item called tint, "drawIcon"
// becomes "drawIconWithFrame: (NSRect)frame tint: (T)tint", T being the item's type. The suffix
// goes at the very end: a declaration can pass a semicolon, and a definition, as in areaPrefix(),
// passes nothing.
QString QMCodeObjectiveC::drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                                        const QString &suffix)
{
    const QString mark = isClassMethod ? QStringLiteral("+") : QStringLiteral("-");
    const QString trimmedType = trimmedRight(type);
    if (parameters().empty()) {
        registerIdentifier(prefix);
        return line(QStringLiteral("%1 (%2)%3%4").arg(mark, trimmedType, prefix, suffix));
    }
    QString text = QStringLiteral("%1 (%2)").arg(mark, trimmedType);
    bool first = true;
    for (const auto &parameter : parameters()) {
        QString identifier;
        QString parameterType;
        // A graphic used as a parameter is passed as its rectangle, whatever its class, whereas a
        // library item asks the variable class for its type.
        if (auto *graphic = dynamic_cast<QMGraphic *>(parameter.get())) {
            identifier = graphic->identifier();
            parameterType = rectType();
        } else if (auto *item = dynamic_cast<QMLibraryItem *>(parameter.get())) {
            identifier = item->identifier();
            const auto *variableClass = QMCodeProcedural_Variable::classOfVariable(dynamic_cast<QMVariable *>(item), *this);
            parameterType = variableClass ? trimmedRight(variableClass->typeExpressionOfType(item->type(), *this))
                                          : QString();
        }
        // Registered before the method name is built, so argument names are on record in the order
        // in which they appear.
        registerIdentifier(identifier);
        if (first) {
            // The first parameter's name is merged into the method name, as Objective-C selectors
            // do; later ones become separate keywords. The merged name is what gets registered,
            // not the bare prefix.
            const QString name = QStringLiteral("%1With%2").arg(prefix, upperFirst(identifier));
            registerIdentifier(name);
            text += name;
            first = false;
        } else {
            text += QLatin1Char(' ') + identifier;
        }
        text += QStringLiteral(": (%1)%2").arg(parameterType, identifier);
    }
    return line(text + suffix);
}

// Ties model class names to the elements that write them, filed under the given generator class,
// so each platform's generator can hold its own set. The names are plain strings and must match
// the model classes exactly, because the compiler does not check them.
void QMCodeObjectiveC::registerElementsOfGenerator(const QString &generatorClass)
{
    const auto add = [&](const char *modelClass, QMCodeElement::Ptr element) {
        QMCodeElement::registerElement(generatorClass, QString::fromLatin1(modelClass), std::move(element));
    };
    add("QMPathGraphic", std::make_shared<QMCodeObjectiveC_PathGraphic>());
    add("QMBezier", std::make_shared<QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Bezier>>());
    add("QMOval", std::make_shared<QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Oval>>());
    // Polygons and stars share one element object, so any state kept in it would be common to
    // both.
    const auto polygon = std::make_shared<QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Polygon>>();
    add("QMPolygon", polygon);
    add("QMStar", polygon);
    // Plain rectangles go through the rounded rectangle element, so a change there affects both
    // kinds.
    const auto rounded = std::make_shared<QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_RoundedRectangle>>();
    add("QMRoundedRectangle", rounded);
    add("QMRectangle", rounded);
    add("QMRectangularGraphic", std::make_shared<QMCodeObjectiveC_RectangularGraphic>());
    add("QMFrame", std::make_shared<QMCodeObjectiveC_Frame>());
    add("QMGroup", std::make_shared<QMCodeObjectiveC_Group>());
    add("QMSymbol", std::make_shared<QMCodeObjectiveC_Symbol>());
    add("QMColor", std::make_shared<QMCodeObjectiveC_Color>());
    add("QMShadow", std::make_shared<QMCodeObjectiveC_Shadow>());
    add("QMGradient", std::make_shared<QMCodeObjectiveC_Gradient>());
    add("QMImage", std::make_shared<QMCodeObjectiveC_Image>());
    add("QMFont", std::make_shared<QMCodeObjectiveC_Font>());
    add("QMVariable", std::make_shared<QMCodeObjectiveC_Variable>());
    // Kinds this language writes as the shared class does.
    add("QMGraphic", std::make_shared<QMCodeProcedural_Graphic>());
}

// Answers false for code in another language, so callers need not test the type first.
bool QMCodeObjectiveC::isARCCode(QMCodeProcedural &code)
{
    auto *objc = dynamic_cast<QMCodeObjectiveC *>(&code);
    return objc && objc->isARC();
}

QString QMCodeObjectiveC::oldIOSTextAlignment(int alignment, int version)
{
    const char *names50[] = {"UITextAlignmentLeft", "UITextAlignmentRight", "UITextAlignmentCenter"};
    const char *names[] = {"NSTextAlignmentLeft", "NSTextAlignmentRight", "NSTextAlignmentCenter"};
    // 1 selects right and 2 centre; any other value falls back to left, which also keeps the index
    // inside the three-entry arrays. Alignment 2 gives "UITextAlignmentCenter" for version 50 and
    // "NSTextAlignmentCenter" for 60.
    const int index = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;
    return QString::fromLatin1(version == 50 ? names50[index] : names[index]);
}

QString QMCodeObjectiveC::oldIOSLineBreakMode(int version)
{
    // Tests for exactly 50, as oldIOSTextAlignment() does, so the names in one piece of generated
    // code come from the same family.
    return version == 50 ? QStringLiteral("UILineBreakModeWordWrap") : QStringLiteral("NSLineBreakByWordWrapping");
}

// Folds three cases into a null result: no item, an item that is not a shadow, and a shadow that
// reports itself as null. The pointer is borrowed from the item, so it must not be deleted or kept
// beyond the item's life.
QMShadow *QMCodeObjectiveC::shadowOrNull(const QMLibraryItemPtr &item)
{
    auto *shadow = dynamic_cast<QMShadow *>(item.get());
    return shadow && !shadow->isNull() ? shadow : nullptr;
}
