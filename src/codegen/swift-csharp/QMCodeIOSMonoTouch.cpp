/*
 * Writes iOS drawing code in C#, giving the procedural base class the C# spelling of geometry,
 * maths, context calls, declarations and the method around the drawing. install registers the
 * element translators and the maker, after which a request for the target creates a generator.
 * Most methods just build text from texts. Those that mention context or colorSpace also request
 * that variable, so that its use and its declaration go together. areaPrefix and areaSuffix
 * enclose the drawing code and depend on the same shouldGenerateMethod answer.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"

#include <algorithm>

#include "codegen/core/QMCodeElement.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Color.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Font.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Frame.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Gradient.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Graphic.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Group.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Image.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Shadow.h"
#include "codegen/swift-csharp/QMCodeSwiftCSharp_PathGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouchStylebook.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Symbol.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Variable.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMFrame.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

QMCodeIOSMonoTouch::QMCodeIOSMonoTouch(const Request &request)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier, request.setUp)
{
}

// Must run before a generator is requested for this target. One translator object per element
// class is created here, not one per generator, so data about a single drawing belongs in the
// generator and not in a translator.
void QMCodeIOSMonoTouch::install()
{
    const QString name = generatorClassName();
    QMCodeElement::registerElement(name, QStringLiteral("QMGraphic"), std::make_shared<QMCodeIOSMonoTouch_Graphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMRectangularGraphic"),
                                   std::make_shared<QMCodeIOSMonoTouch_RectangularGraphic>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGroup"), std::make_shared<QMCodeIOSMonoTouch_Group>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFrame"), std::make_shared<QMCodeIOSMonoTouch_Frame>());
    QMCodeElement::registerElement(name, QStringLiteral("QMSymbol"), std::make_shared<QMCodeIOSMonoTouch_Symbol>());
    QMCodeElement::registerElement(name, QStringLiteral("QMVariable"), std::make_shared<QMCodeIOSMonoTouch_Variable>());
    QMCodeElement::registerElement(name, QStringLiteral("QMColor"), std::make_shared<QMCodeIOSMonoTouch_Color>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGradient"), std::make_shared<QMCodeIOSMonoTouch_Gradient>());
    QMCodeElement::registerElement(name, QStringLiteral("QMImage"), std::make_shared<QMCodeIOSMonoTouch_Image>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFont"), std::make_shared<QMCodeIOSMonoTouch_Font>());
    QMCodeElement::registerElement(name, QStringLiteral("QMShadow"), std::make_shared<QMCodeIOSMonoTouch_Shadow>());
    // Path graphics share their translators with Swift, and the dialect argument selects the C#
    // texts.
    registerSwiftCSharpPathGraphics(name, QMCodeSwiftDialect::CSharp);
    // The function itself is handed over, not its result, so the suffixes are collected when it is
    // called.
    QMCode::registerGeneratorClass(name, &QMCodeIOSMonoTouch::allIdentifierSuffixes);
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeIOSMonoTouch>(request); });
    QMCodeIOSMonoTouchStylebook::install();
}

// Starts from the suffixes of the registered elements, so it depends on install having registered
// them, and adds one that the generator contributes itself.
QMCode::StringSet QMCodeIOSMonoTouch::allIdentifierSuffixes()
{
    StringSet suffixes = QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
    suffixes.insert(QStringLiteral("Targets"));
    return suffixes;
}

// Shares its rule with the Swift generators. It is asked once for the method's opening and again
// for its end.
bool QMCodeIOSMonoTouch::shouldGenerateMethod() const
{
    return QMCodeSwiftSupport::shouldGenerateMethod(*this);
}

// A C# literal with a decimal point is a double unless it ends in f. 2.5 becomes 2.5f and 2
// becomes 2.0f. The one test is for a point, so the input must be a plain decimal without a
// suffix: 2.5f would turn into 2.5ff.
QString QMCodeIOSMonoTouch::withFloatSuffix(const QString &number)
{
    return number + (number.contains(QLatin1Char('.')) ? QStringLiteral("f") : QStringLiteral(".0f"));
}

// The operands stand between commas, so they need no parentheses, whatever their priority. The
// same holds for the size and rect builders below.
QString QMCodeIOSMonoTouch::pointFromExpressionX(const QString &x, const QString &y)
{
    return QStringLiteral("new CGPoint(%1, %2)").arg(x, y);
}

QString QMCodeIOSMonoTouch::sizeFromExpressionX(const QString &width, const QString &height)
{
    return QStringLiteral("new CGSize(%1, %2)").arg(width, height);
}

QString QMCodeIOSMonoTouch::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                                 const QString &height)
{
    return QStringLiteral("new CGRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

// The member is appended directly, here and in the accessors below, so the operand must be a
// single term: with a + b the member would bind to b alone. PathBoundingBox encloses the curve
// itself and leaves out control points that lie outside it.
QString QMCodeIOSMonoTouch::boundsFromExpression(const QString &path) { return path + QStringLiteral(".CGPath.PathBoundingBox"); }
QString QMCodeIOSMonoTouch::widthFromExpression(const QString &rect) { return rect + QStringLiteral(".Width"); }
QString QMCodeIOSMonoTouch::heightFromExpression(const QString &rect) { return rect + QStringLiteral(".Height"); }
// GetMinX() gives the smaller edge even for a rect with negative width, while the .X written by
// xRectAccessorFromExpression is the stored origin. The two are not interchangeable for such
// rects.
QString QMCodeIOSMonoTouch::minXFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMinX()"); }
QString QMCodeIOSMonoTouch::minYFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMinY()"); }
QString QMCodeIOSMonoTouch::maxXFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMaxX()"); }
QString QMCodeIOSMonoTouch::maxYFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMaxY()"); }
QString QMCodeIOSMonoTouch::midXFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMidX()"); }
QString QMCodeIOSMonoTouch::midYFromExpression(const QString &rect) { return rect + QStringLiteral(".GetMidY()"); }

// NMath is the nfloat counterpart of Math, so the result can be used as a coordinate without a
// cast.
QString QMCodeIOSMonoTouch::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("NMath.Max(%1, %2)").arg(expression1, expression2);
}

QString QMCodeIOSMonoTouch::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("NMath.Min(%1, %2)").arg(expression1, expression2);
}

QString QMCodeIOSMonoTouch::floorFromExpression(const QString &expression)
{
    return QStringLiteral("NMath.Floor(%1)").arg(expression);
}

QString QMCodeIOSMonoTouch::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("NMath.Ceiling(%1)").arg(expression);
}

// The shared code does the rounding; this method supplies the C# floor call as a template, whose
// %1 has to stay, and a formatter so that the constant is written with this generator's number
// format.
QString QMCodeIOSMonoTouch::rounded(const QString &expression, double constant)
{
    return QMCodeSwiftSupport::rounded(expression, constant, QStringLiteral("NMath.Floor(%1)"),
                                       [this](double value) { return formattedPrettyFloat2(value); });
}

QString QMCodeIOSMonoTouch::sanitizedStringExpressionForString(const QString &text)
{
    return qm::sanitizedLiteralStringForCSharp(text);
}

QString QMCodeIOSMonoTouch::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// In C# this gives the same text as widthFromExpression, and the height pair agrees as well.
QString QMCodeIOSMonoTouch::widthRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".Width"); }
QString QMCodeIOSMonoTouch::heightRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".Height"); }
QString QMCodeIOSMonoTouch::xRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".X"); }
QString QMCodeIOSMonoTouch::yRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".Y"); }
// The origin of a CGRect is called Location in C#.
QString QMCodeIOSMonoTouch::originRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".Location"); }
QString QMCodeIOSMonoTouch::sizeRectAccessorFromExpression(const QString &rect) { return rect + QStringLiteral(".Size"); }
QString QMCodeIOSMonoTouch::lengthStringAccessorFromExpression(const QString &string) { return string + QStringLiteral(".Length"); }

// The statement uses the variable context, so its declaration is requested first. The text comes
// back without indentation or line end, which is left to the caller.
QString QMCodeIOSMonoTouch::saveGraphicsState()
{
    requestCGContext();
    return QStringLiteral("context.SaveState();");
}

// Has to balance an earlier SaveState. Until it runs, clips and transforms set since then stay in
// force for later drawing.
QString QMCodeIOSMonoTouch::restoreGraphicsState()
{
    requestCGContext();
    return QStringLiteral("context.RestoreState();");
}

QString QMCodeIOSMonoTouch::scaleContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("context.ScaleCTM(%1, %2);").arg(x, y);
}

// Transforms add up in the order they are written: after a scale by 2, a translation by 10 moves
// the drawing by 20 units of the space outside. Swapping the two statements changes the result.
QString QMCodeIOSMonoTouch::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("context.TranslateCTM(%1, %2);").arg(x, y);
}

// No context is requested, because Draw works on the current UIKit context by itself. The image is
// stretched to fill the rect.
QString QMCodeIOSMonoTouch::codeForDrawingImage(const QString &image, const QString &rect)
{
    return QStringLiteral("%1.Draw(%2);").arg(image, rect);
}

// Size is measured in points, not pixels: an image 200 pixels wide at scale 2 reports 100.
QString QMCodeIOSMonoTouch::codeForWidthOfImage(const QString &image) { return image + QStringLiteral(".Size.Width"); }
QString QMCodeIOSMonoTouch::codeForHeightOfImage(const QString &image) { return image + QStringLiteral(".Size.Height"); }
// AddClip narrows the current clip and cannot widen it again, so the statement belongs between
// saving and restoring the graphics state.
QString QMCodeIOSMonoTouch::codeForPathAddClip(const QString &path) { return path + QStringLiteral(".AddClip();"); }

// The identifier has to stay the same as the one QMCodeExpressionTexts::constant returns for
// MISSING_COLOR; the gradient, shadow and image below follow the same rule.
QString QMCodeIOSMonoTouch::declarationOfMissingColor()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingColor"), colorType(), QStringLiteral("UIColor.Red")));
}

// The initial value reads colorSpace, which therefore has to be declared above this line in the
// generated method.
QString QMCodeIOSMonoTouch::declarationOfMissingGradient()
{
    requestCGColorSpace();
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingGradient"), gradientType(),
        QStringLiteral("new CGGradient(colorSpace, new CGColor [] {UIColor.Black.CGColor, UIColor.Red.CGColor})")));
}

QString QMCodeIOSMonoTouch::declarationOfMissingShadow()
{
    requestNSShadowCategory();
    return line(declarationOfVariableWithIdentifier(
        QStringLiteral("missingShadow"), shadowType(),
        QStringLiteral("new NSShadow { ShadowColor = UIColor.Red, ShadowOffset = new CGSize(5.0f, 5.0f), ShadowBlurRadius = 10 }")));
}

// The file is looked up when the generated code runs, so image.png has to be there at that time
// and not while generating.
QString QMCodeIOSMonoTouch::declarationOfMissingImage()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingImage"), imageType(),
                                                    QStringLiteral("UIImage.FromFile(\"image.png\")")));
}

// Scale 1 gives false, 2 and 3 give true. Unlike the missing-value declarations above, this text
// and the ones below do not go through line, so the caller has to place them.
QString QMCodeIOSMonoTouch::declarationOfIsRetinaConstant()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("isRetina"), boolType(),
                                               QStringLiteral("UIScreen.MainScreen.Scale > 1"));
}

// The word var takes the place of the type, leaving it to the C# compiler to infer it from the
// value.
QString QMCodeIOSMonoTouch::declarationOfCGColorSpace()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("colorSpace"), QStringLiteral("var"),
                                               QStringLiteral("CGColorSpace.CreateDeviceRGB()"));
}

// There is a current context only while UIKit is drawing or an image context is open, so the
// generated method has to be called at such a time.
QString QMCodeIOSMonoTouch::declarationOfCGContext()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("context"), QStringLiteral("var"),
                                               QStringLiteral("UIGraphics.GetCurrentContext()"));
}

QString QMCodeIOSMonoTouch::declarationOfCGAffineTransform()
{
    // No element asks for it; the context's current transform is the meaningful value.
    requestCGContext();
    return declarationOfVariableWithIdentifier(QStringLiteral("affineTransform"), QStringLiteral("CGAffineTransform"),
                                               QStringLiteral("context.GetCTM()"));
}

// Converts the origin of device space to user space. The result depends on the transform in force
// when the line runs, so moving it past a scale or translate changes the value.
QString QMCodeIOSMonoTouch::declarationOfUserSpaceOffset()
{
    requestCGContext();
    return declarationOfVariableWithIdentifier(QStringLiteral("userSpaceOffset"), QStringLiteral("var"),
                                               QStringLiteral("context.ConvertPointToUserSpace(new CGPoint(0, 0))"));
}

// Returns nothing and leaves the indentation alone when no method is wanted. Otherwise a canvas
// named icon gives the method DrawIcon, and without a canvas the name is just Draw.
QString QMCodeIOSMonoTouch::areaPrefix()
{
    if (!shouldGenerateMethod())
        return {};
    const QString name = QStringLiteral("Draw") + qm::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    QString text = drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), shouldGenerateClassMethod(), QString());
    text += line(QStringLiteral("{"));
    // The level stays raised on return, since the drawing code comes next inside the braces.
    indent();
    return text;
}

// Asks shouldGenerateMethod again, so the answer must not change between the two calls, or the
// opening and the end of the method would not match.
QString QMCodeIOSMonoTouch::areaSuffix()
{
    return QMCodeSwiftSupport::areaSuffix(*this, shouldGenerateMethod());
}

// Builds the signature from the generator's parameters. Two frames named frame and frame2 give
// "public static void DrawIcon(CGRect frame, CGRect frame2)"; an instance method is private
// instead. The last argument is ignored.
QString QMCodeIOSMonoTouch::drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                                          const QString &)
{
    const QString keyword = isClassMethod ? QStringLiteral("public static") : QStringLiteral("private");
    // Registered before the early return, so that a method without parameters is covered as well.
    registerIdentifier(prefix);
    if (parameters().empty())
        return line(QStringLiteral("%1 %2 %3()").arg(keyword, type, prefix));
    QString head = QStringLiteral("%1 %2 ").arg(keyword, type);
    // Tracks whether a parameter has been written, not the loop position. If the first entry is
    // skipped, the second one still has to open the list.
    bool first = true;
    for (const auto &parameter : parameters()) {
        QString identifier;
        QString parameterType;
        if (auto *frame = dynamic_cast<QMFrame *>(parameter.get())) {
            identifier = frame->identifier();
            parameterType = QStringLiteral("CGRect");
        } else if (auto *variable = dynamic_cast<QMVariable *>(parameter.get())) {
            identifier = variable->identifier();
            parameterType = QMCodeIOSMonoTouch_Variable::typeExpressionForVariableType(variable->type());
        } else {
            // An entry that is neither a frame nor a variable has no C# type here, so it is left
            // out and its name is not registered.
            continue;
        }
        registerIdentifier(identifier);
        head += first ? QStringLiteral("%1(%2 %3").arg(prefix, parameterType, identifier)
                      : QStringLiteral(", %1 %2").arg(parameterType, identifier);
        first = false;
    }
    // The name and the opening parenthesis are normally written with the first parameter. If every
    // entry was skipped, they are added here, and the result is DrawIcon().
    if (first)
        head += prefix + QLatin1Char('(');
    return line(head + QLatin1Char(')'));
}

// The C# call passes its arguments by position, so the names matter for their count alone, and the
// expressions must be in the order in which the header declares the parameters.
QString QMCodeIOSMonoTouch::codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                                         const QStringList &parameterNames,
                                                         const QStringList &parameterExpressions)
{
    if (parameterNames.size() != parameterExpressions.size())
        qm::Logger::assertFailed(QStringLiteral("Parameter names should have matching number of parameter expressions"));
    // Capitalized as in areaPrefix, so that a prefix of drawIcon calls the method declared as
    // DrawIcon.
    const QString method = qm::stringWithCapitalizedFirstChar(prefix);
    registerIdentifier(method);
    // With unequal lists the shorter length counts: three names and two expressions write two
    // arguments, and a surplus expression is dropped.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    return line(QStringLiteral("%1.%2(%3);").arg(target, method, parameterExpressions.mid(0, count).join(QStringLiteral(", "))));
}
