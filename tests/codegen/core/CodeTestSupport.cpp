/*
 * Defines a small C-like drawing language for the code generator tests, and the fixture helpers
 * that build graphics and variables and read back the text generated for them. The element classes
 * translate graphics and library items into statements, calling back into the generator passed as
 * code for lines, type names and shared snippets. install() registers these elements under the
 * generator's class name and a maker under kTarget, and it has to run before codeForCanvas() can
 * produce this language. A test then goes from the placing helpers through generator() and
 * generate() to the text of the main resource. ScopedTestLanguageTarget lends the same maker to
 * another target number for as long as it lives.
 */
#include "CodeTestSupport.h"

#include <stdexcept>

#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Bezier.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "codegen/core/QMCodeProcedural_Group.h"
#include "codegen/core/QMCodeProcedural_Oval.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Polygon.h"
#include "codegen/core/QMCodeProcedural_RoundedRectangle.h"
#include "codegen/core/QMCodeProcedural_Symbol.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMFont.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// "<type><identifier> = <value>;" as a line.
QString declarationLine(QMCodeProcedural &code, const QString &identifier, const QString &type, const QString &value)
{
    return code.line(code.declarationOfVariableWithIdentifier(identifier, type, value));
}

// Adds the quotes and escapes nothing. Identifiers are passed in directly; free text goes through
// sanitizedStringExpressionForString(), which escapes it first and then calls this.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Groups keep their state between a save and a restore, with alpha and blend mode; frames and
// groups standing for frames declare "frameRect(<id>)".
class TestGroup : public QMCodeProcedural_Group {
public:
    // The save has to be the first line, because the alpha and blend mode set after it are what
    // the restore in suffixOfGroup() undoes. These two lines name context without requesting it
    // themselves; the request comes from saveGraphicsState().
    QString prefixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return code.line(code.saveGraphicsState())
               + code.line(QStringLiteral("setAlpha(context, %1);").arg(usageExpressionForAlphaOfGroup(graphic, code)))
               + code.line(QStringLiteral("setBlendMode(context, %1);").arg(expressionForBlendModeOfGroup(graphic, code)));
    }
    // Must be emitted exactly once for each prefixOfGroup(), after the group's contents, or the
    // saves and restores in the generated text no longer balance.
    QString suffixOfGroup(QMGraphic &, QMCodeProcedural &code) const override
    {
        return code.line(code.restoreGraphicsState());
    }
    // Gives the same text as TestFrame::declarationOfFrame(), so a group that stands for a frame
    // reads like a real one. Change both together.
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override
    {
        return declarationLine(code, frame.identifier(), code.rectType(),
                               QStringLiteral("frameRect(%1)").arg(frame.identifier()));
    }
};

// A frame draws nothing and has no declarations as a graphic; it shows up in the text only through
// the rectangle from declarationOfFrame().
class TestFrame : public QMCodeProcedural_Frame {
public:
    QString drawingOfGraphic(QMGraphic &, QMCodeProcedural &) const override { return {}; }
    QString declarationsOfGraphic(QMGraphic &, QMCodeProcedural &) const override { return {}; }
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override
    {
        return declarationLine(code, frame.identifier(), code.rectType(),
                               QStringLiteral("frameRect(%1)").arg(frame.identifier()));
    }
};

// The path statements and fills of every kind of path graphic. Beziers, polygons and stars
// build their path point by point; ovals and rounded rectangles call a maker.
template <class Base>
class TestPath : public Base {
public:
    // This and the path statements below are returned bare, not passed through code.line(), while
    // the methods further down that return whole drawing code do wrap their text. Wrapping these
    // too would change what the base class receives when it assembles a path.
    QString declarationOfBezierPathVariableWithIdentifier(const QString &identifier, QMCodeProcedural &code) const override
    {
        return code.declarationOfVariableWithIdentifier(identifier, code.pointerTypeFromType(QStringLiteral("Path")),
                                                        QStringLiteral("newPath()"));
    }
    // The path comes second in the parameters but first in the emitted call: point "makePoint(1,
    // 2)" and identifier "aPath" give "moveTo(aPath, makePoint(1, 2));".
    QString expressionMoveToPoint(const QString &point, const QString &identifier, QMCodeProcedural &) const override
    {
        return QStringLiteral("moveTo(%1, %2);").arg(identifier, point);
    }
    QString expressionLineToPoint(const QString &point, const QString &identifier, QMCodeProcedural &) const override
    {
        return QStringLiteral("lineTo(%1, %2);").arg(identifier, point);
    }
    // The end point is emitted ahead of the two control points, the same order as the parameters
    // and the reverse of C libraries that take the controls first.
    QString expressionCurveToPoint(const QString &point, const QString &control1, const QString &control2,
                                   const QString &identifier, QMCodeProcedural &) const override
    {
        return QStringLiteral("curveTo(%1, %2, %3, %4);").arg(identifier, point, control1, control2);
    }
    QString expressionClosePathIdentifier(const QString &identifier, QMCodeProcedural &) const override
    {
        return QStringLiteral("closePath(%1);").arg(identifier);
    }
    // One body serves all the bases. The casts of this select the accessors that only ovals or
    // rounded rectangles have, and since they are resolved at run time the template still compiles
    // for bases without them. The variable is always the graphic's identifier plus "Path", the
    // name that the gradient and clip statements below refer to, so the suffix must stay the same
    // in all of them.
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        const QString path = graphic.identifier() + QStringLiteral("Path");
        const QString pathType = code.pointerTypeFromType(QStringLiteral("Path"));
        if (const auto *oval = dynamic_cast<const QMCodeProcedural_Oval *>(this))
            return code.line(code.declarationOfVariableWithIdentifier(
                path, pathType,
                QStringLiteral("ovalPath(%1, %2, %3)")
                    .arg(this->usageExpressionForFrameRectOfGraphic(graphic, code),
                         oval->usageExpressionForStartAngleOfGraphic(graphic, code),
                         oval->usageExpressionForEndAngleOfGraphic(graphic, code))));
        // Plain rectangles take this branch as well, because install() registers one rounded
        // rectangle element for both kinds. The corner radius is therefore part of the text for
        // both.
        if (const auto *rounded = dynamic_cast<const QMCodeProcedural_RoundedRectangle *>(this))
            return code.line(code.declarationOfVariableWithIdentifier(
                path, pathType,
                QStringLiteral("roundedRectPath(%1, %2)")
                    .arg(this->usageExpressionForFrameRectOfGraphic(graphic, code),
                         rounded->usageExpressionForCornerRadiusOfGraphic(graphic, code))));
        // The other kinds are written point by point from the path as drawn. A graphic that has no
        // such path gives an empty string, so no declaration appears for it.
        const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
        return drawn ? this->declarationOfBezierPathForBezierPath(*drawn, graphic, code) : QString();
    }
    // The points arrive as finished expressions and are copied as they are. The fill moves ahead
    // of them in the emitted call, although it is the third parameter.
    QString drawingCodeForTwoPointGradientStartCenter(const QString &start, const QString &end, const QString &fill,
                                                      QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("linearGradient(%1Path, %2, %3, %4);").arg(graphic.identifier(), fill, start, end));
    }
    // Each radius stays next to its own centre: path, fill, start, start radius, end, end radius.
    QString drawingCodeForRadialGradientStartCenter(const QString &start, const QString &startRadius, const QString &end,
                                                    const QString &endRadius, const QString &fill, QMGraphic &graphic,
                                                    QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("radialGradient(%1Path, %2, %3, %4, %5, %6);")
                             .arg(graphic.identifier(), fill, start, startRadius, end, endRadius));
    }
    // Clips to the variable declared by bezierPathDeclarationOfGraphic(), so that declaration has
    // to come earlier in the text. The context is requested inside codeForPathAddClip().
    QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return code.line(code.codeForPathAddClip(graphic.identifier() + QStringLiteral("Path")));
    }
    // A graphic that is not a QMPathGraphic is treated as having empty text, which yields a pair
    // of quotes and not an empty expression, so the result can still stand as an argument.
    QString sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        const auto *shape = dynamic_cast<const QMPathGraphic *>(&graphic);
        return code.sanitizedStringExpressionForString(shape ? shape->text() : QString());
    }
    // "fill(<id>, <colour>);" for a colour fill, the gradient or image drawing for those, else
    // "fill(<id>);".
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
        const QMLibraryItemPtr fill = shape ? shape->fill() : nullptr;
        // The statement refers to the colour by its identifier, so the colour is marked as needing
        // a declaration before the text is returned. Without the mark the text could use a name
        // that is declared nowhere.
        if (fill && fill->archiveClassName() == QLatin1String("QMColor")) {
            code.setColorNeedsDeclaration(fill);
            return code.line(QStringLiteral("fill(%1, %2);").arg(graphic.identifier(), fill->identifier()));
        }
        // Tested before the general gradient check, so a radial fill gets the radial statement
        // even when isFillGradient() holds for it too.
        if (shape && shape->hasRadialGradientAsFill())
            return this->drawingCodeForRadialGradientOfGraphic(graphic, code);
        if (shape && shape->isFillGradient())
            return this->drawingCodeForTwoPointGradientOfGraphic(graphic, code);
        if (shape && shape->isFillImage())
            return this->drawingCodeForSingleImageOfGraphic(graphic, code);
        // Reached without a fill, with a fill of some other kind, and for a graphic that is not a
        // QMPathGraphic, since shape is null then and the tests above are skipped.
        return code.line(QStringLiteral("fill(%1);").arg(graphic.identifier()));
    }
};

class TestSymbol : public QMCodeProcedural_Symbol {
public:
    // The clip names the symbol's "Rect" variable, so that rectangle is requested first. The
    // suffix here has to match the name under which the requested rectangle is declared.
    QString codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const override
    {
        code.requestRectForGraphic(symbol);
        return code.line(code.codeForPathAddClip(symbol.identifier() + QStringLiteral("Rect")));
    }
};

class TestFont : public QMCodeProcedural_Font {
public:
    // The name is escaped and quoted while the size stays an expression, so a size computed from a
    // variable passes through untouched. Font name Sans with size "12" gives font("Sans", 12).
    QString usageExpressionForSizeExpression(const QString &size, QMFont &font, QMCodeProcedural &code) const override
    {
        return QStringLiteral("font(%1, %2)").arg(code.sanitizedStringExpressionForString(font.fontName()), size);
    }
};

// C-like translation: "fmod" for the remainder, calls as written.
class TestVariable : public QMCodeProcedural_Variable {
public:
    // The return type is double whatever the kind of the variable, so this line says nothing about
    // what the variable holds.
    QString globalFunctionDeclarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("double %1(void);").arg(variable.identifier()));
    }
    // Only negate affects the result, choosing between != and ==. The number and the variable are
    // ignored, so operands of different kinds are compared with the same text.
    QString equalityExpressionForLeft(const QString &left, const QString &right, int, bool negate, QMVariable *,
                                      QMCodeProcedural &) const override
    {
        return QString::fromLatin1(negate ? "%1 != %2" : "%1 == %2").arg(left, right);
    }
    QString moduloExpressionForLeft(const QString &left, const QString &right, QMVariable *) const override
    {
        return QStringLiteral("fmod(%1, %2)").arg(left, right);
    }
    // Joining two strings and joining a string with a number, below, use different function names,
    // so the expected text in a test shows which of the two hooks was called.
    QString expressionOfConcatenationOfString1(const QString &string1, const QString &string2,
                                               QMVariable *) const override
    {
        return QStringLiteral("concat(%1, %2)").arg(string1, string2);
    }
    QString expressionOfConcatenationOfString(const QString &string, const QString &number, QMVariable *) const override
    {
        return QStringLiteral("concatNumber(%1, %2)").arg(string, number);
    }
    // The function name is not mapped to another one. Name "f" with arguments "a" and "b" gives
    // "f(a, b)", and an empty argument list still keeps its parentheses: "f()".
    QString functionExpressionForFunctionIdentifier(const QString &function, const QStringList &arguments,
                                                    const std::vector<int> &, QMVariable *,
                                                    QMCodeProcedural &) const override
    {
        return QStringLiteral("%1(%2)").arg(function, arguments.join(QStringLiteral(", ")));
    }
    QString expressionOfNodeConstant(const QString &constant, QMVariable *, QMCodeProcedural &) const override
    {
        return constant;
    }
};

class TestColor : public QMCodeProcedural_Color {
public:
    // A colour supplied by a variable is written as that variable's expression, through the
    // element registered for it, and the colour itself is then not marked for declaration.
    // Otherwise the colour's identifier is returned and the colour is marked.
    QString usageExpressionOfColor(QMColor &color, QMVariable *variable, QMCodeProcedural &code) const override
    {
        if (variable)
            return QMCodeProcedural_Variable::classOfVariable(variable, code)->usageExpressionOfVariable(*variable, code);
        // The generator takes a shared pointer but only a reference is at hand, so the owner is
        // recovered from the object. This needs a colour held by a shared_ptr; for one that is
        // not, the pointer passed on would be null.
        code.setColorNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(color.weak_from_this().lock()));
        return color.identifier();
    }
    // Both colours go through usageExpressionOfColor() with no variable, so both end up marked for
    // declaration. C++ leaves the order of these calls open, so nothing may depend on which colour
    // is marked first.
    QString usageExpressionOfColorBlendedWithFraction(QMColor &color, double fraction, QMColor &other,
                                                      QMCodeProcedural &code) const override
    {
        return QStringLiteral("blend(%1, %2, %3)")
            .arg(usageExpressionOfColor(color, nullptr, code), QMCodeProcedural::prettyFloat2(fraction),
                 usageExpressionOfColor(other, nullptr, code));
    }
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const override
    {
        QString text = declarationLine(code, color.identifier(), code.colorType(),
                                       QStringLiteral("namedColor(%1)").arg(quoted(color.identifier())));
        // A components value other than zero adds a second line with a four-element array. It has
        // to follow the colour's own line, since its value names the colour: for a colour "tint"
        // and components 3 it is built from "componentsOf(tint, 3)". With zero only the first line
        // is returned.
        if (components != 0)
            text += code.line(code.declarationOfArrayVariableWithIdentifier(
                color.identifier() + QStringLiteral("RGBA"), code.floatType(), 4,
                QStringLiteral("componentsOf(%1, %2)").arg(color.identifier()).arg(components)));
        return text;
    }
};

class TestGradient : public QMCodeProcedural_Gradient {
public:
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override
    {
        return declarationLine(code, gradient.identifier(), code.gradientType(),
                               QStringLiteral("namedGradient(%1)").arg(quoted(gradient.identifier())));
    }
    // Releases the variable declared by declarationsOfGradient(), so both have to use the plain
    // identifier.
    QString cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("releaseGradient(%1);").arg(gradient.identifier()));
    }
};

class TestShadow : public QMCodeProcedural_Shadow {
public:
    QString usageExpressionOfShadow(QMShadow &shadow, QMVariable *, QMCodeProcedural &code) const override
    {
        // Marks the shadow in the same way as TestColor does, and likewise relies on the shadow
        // being owned by a shared_ptr. The variable argument is ignored, so the shadow's
        // identifier is used even when a variable is given.
        code.setShadowNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(shadow.weak_from_this().lock()));
        return shadow.identifier();
    }
    QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override
    {
        return declarationLine(code, shadow.identifier(), code.shadowType(),
                               QStringLiteral("namedShadow(%1)").arg(quoted(shadow.identifier())));
    }
    QString cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("releaseShadow(%1);").arg(shadow.identifier()));
    }
};

class TestImage : public QMCodeProcedural_Image {
public:
    // The identifier serves both as the variable's name and, in quotes, as the name to look up, so
    // renaming the image changes the line in two places.
    QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const override
    {
        return declarationLine(code, image.identifier(), code.imageType(),
                               QStringLiteral("imageNamed(%1)").arg(quoted(image.identifier())));
    }
};

} // namespace

// ---- The language -------------------------------------------------------------------------------

QMCodeTestLanguage::QMCodeTestLanguage(const Request &request)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier)
{
}

// Runs before each test that uses this fixture and again for every ScopedTestLanguageTarget, so
// everything done here has to bear repeating. The registered elements are shared by all generators
// of this language; their methods are const and they hold no state of their own, which keeps one
// generator's output from affecting the next.
void QMCodeTestLanguage::install()
{
    QMCodeDocumentGenerator::install();
    const QString name = generatorClassName();
    QMCodeElement::registerElement(name, QStringLiteral("QMPathGraphic"),
                                   std::make_shared<TestPath<QMCodeProcedural_PathGraphic>>());
    // One object is registered for two class names here, and again for polygons and stars below,
    // so a change to that element affects both kinds of graphic.
    const auto rounded = std::make_shared<TestPath<QMCodeProcedural_RoundedRectangle>>();
    QMCodeElement::registerElement(name, QStringLiteral("QMRectangle"), rounded);
    QMCodeElement::registerElement(name, QStringLiteral("QMRoundedRectangle"), rounded);
    QMCodeElement::registerElement(name, QStringLiteral("QMOval"), std::make_shared<TestPath<QMCodeProcedural_Oval>>());
    QMCodeElement::registerElement(name, QStringLiteral("QMBezier"), std::make_shared<TestPath<QMCodeProcedural_Bezier>>());
    const auto polygon = std::make_shared<TestPath<QMCodeProcedural_Polygon>>();
    QMCodeElement::registerElement(name, QStringLiteral("QMPolygon"), polygon);
    QMCodeElement::registerElement(name, QStringLiteral("QMStar"), polygon);
    QMCodeElement::registerElement(name, QStringLiteral("QMSymbol"), std::make_shared<TestSymbol>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFont"), std::make_shared<TestFont>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGroup"), std::make_shared<TestGroup>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFrame"), std::make_shared<TestFrame>());
    QMCodeElement::registerElement(name, QStringLiteral("QMVariable"), std::make_shared<TestVariable>());
    QMCodeElement::registerElement(name, QStringLiteral("QMColor"), std::make_shared<TestColor>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGradient"), std::make_shared<TestGradient>());
    QMCodeElement::registerElement(name, QStringLiteral("QMShadow"), std::make_shared<TestShadow>());
    QMCodeElement::registerElement(name, QStringLiteral("QMImage"), std::make_shared<TestImage>());
    // Passes the function and not its result, so the suffixes are gathered from the elements
    // registered at the time it is called.
    QMCode::registerGeneratorClass(name, &QMCodeTestLanguage::allIdentifierSuffixes);
    // Builds a new generator for each request. The lambda captures nothing, so it can be copied
    // and registered under another target, as ScopedTestLanguageTarget does.
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeTestLanguage>(request); });
}

// Looks the elements up under the same class name that install() registers them with; with a
// different name their suffixes would not be found.
QMCode::StringSet QMCodeTestLanguage::allIdentifierSuffixes()
{
    return QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
}

// The star makes a use of the rectangle differ from its bare name: "bounds" becomes "*bounds".
// Text built straight from an identifier, such as the clip in TestSymbol, does not get it.
QString QMCodeTestLanguage::usageExpressionForRectWithIdentifier(const QString &identifier)
{
    return QStringLiteral("*") + identifier;
}

QString QMCodeTestLanguage::pointFromExpressionX(const QString &x, const QString &y)
{
    return QStringLiteral("makePoint(%1, %2)").arg(x, y);
}

QString QMCodeTestLanguage::sizeFromExpressionX(const QString &width, const QString &height)
{
    return QStringLiteral("makeSize(%1, %2)").arg(width, height);
}

QString QMCodeTestLanguage::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                                 const QString &height)
{
    return QStringLiteral("makeRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString QMCodeTestLanguage::boundsFromExpression(const QString &path)
{
    return QStringLiteral("pathBounds(%1)").arg(path);
}

// Rectangles are read in two ways. This group writes function calls such as rectWidth(r), while
// the accessors further down write member access such as r.size.width, so the text shows which
// hook the generator used.
QString QMCodeTestLanguage::widthFromExpression(const QString &rect)
{
    return QStringLiteral("rectWidth(%1)").arg(rect);
}

QString QMCodeTestLanguage::heightFromExpression(const QString &rect)
{
    return QStringLiteral("rectHeight(%1)").arg(rect);
}

QString QMCodeTestLanguage::minXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMinX(%1)").arg(rect);
}

QString QMCodeTestLanguage::minYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMinY(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMaxX(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMaxY(%1)").arg(rect);
}

QString QMCodeTestLanguage::midXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMidX(%1)").arg(rect);
}

QString QMCodeTestLanguage::midYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMidY(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("fmax(%1, %2)").arg(expression1, expression2);
}

QString QMCodeTestLanguage::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("fmin(%1, %2)").arg(expression1, expression2);
}

QString QMCodeTestLanguage::floorFromExpression(const QString &expression)
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString QMCodeTestLanguage::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

// The constant is subtracted inside the call, before rounding. Expression "w" with a constant that
// prints as 0.5 gives "round(w - 0.5)".
QString QMCodeTestLanguage::rounded(const QString &expression, double constant)
{
    return QStringLiteral("round(%1 - %2)").arg(expression, prettyFloat2(constant));
}

// Backslashes have to be doubled first. For the text a"b the quote step gives a\"b; doubling
// backslashes after that would give a\\"b, where the quote ends the literal too early. Line breaks
// become the two characters \n, which keeps the literal on one line, and other characters pass
// through unchanged.
QString QMCodeTestLanguage::sanitizedStringExpressionForString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return quoted(escaped);
}

QString QMCodeTestLanguage::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString QMCodeTestLanguage::widthRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.width");
}

QString QMCodeTestLanguage::heightRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.height");
}

QString QMCodeTestLanguage::xRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.x");
}

QString QMCodeTestLanguage::yRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.y");
}

QString QMCodeTestLanguage::originRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin");
}

QString QMCodeTestLanguage::sizeRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size");
}

QString QMCodeTestLanguage::lengthStringAccessorFromExpression(const QString &string)
{
    return QStringLiteral("strlen(%1)").arg(string);
}

// The statement uses the variable context, so the context is requested along with it. The same
// pairing appears in the clip, save, restore, scale and translate methods; a new statement that
// names context needs it too.
QString QMCodeTestLanguage::codeForDrawingImage(const QString &image, const QString &rect)
{
    requestCGContext();
    return QStringLiteral("drawImage(context, %1, %2);").arg(image, rect);
}

QString QMCodeTestLanguage::codeForWidthOfImage(const QString &image)
{
    return QStringLiteral("imageWidth(%1)").arg(image);
}

QString QMCodeTestLanguage::codeForHeightOfImage(const QString &image)
{
    return QStringLiteral("imageHeight(%1)").arg(image);
}

QString QMCodeTestLanguage::codeForPathAddClip(const QString &path)
{
    requestCGContext();
    return QStringLiteral("clip(context, %1);").arg(path);
}

QString QMCodeTestLanguage::fontType()
{
    return pointerTypeFromType(QStringLiteral("Font"));
}

QString QMCodeTestLanguage::saveGraphicsState()
{
    requestCGContext();
    return QStringLiteral("saveState(context);");
}

QString QMCodeTestLanguage::restoreGraphicsState()
{
    requestCGContext();
    return QStringLiteral("restoreState(context);");
}

QString QMCodeTestLanguage::scaleContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("scale(context, %1, %2);").arg(x, y);
}

QString QMCodeTestLanguage::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("translate(context, %1, %2);").arg(x, y);
}

// The missing gradient and missing shadow below are built from missingColor, so this line has to
// come before theirs in the generated text. The missing image does not depend on it.
QString QMCodeTestLanguage::declarationOfMissingColor()
{
    return line(QStringLiteral("Color* missingColor = makeColor(1, 0, 0, 1);"));
}

QString QMCodeTestLanguage::declarationOfMissingGradient()
{
    return line(QStringLiteral("Gradient* missingGradient = makeGradient(missingColor, missingColor);"));
}

QString QMCodeTestLanguage::declarationOfMissingShadow()
{
    return line(QStringLiteral("Shadow* missingShadow = makeShadow(missingColor, 5, 5, 10);"));
}

QString QMCodeTestLanguage::declarationOfMissingImage()
{
    return line(QStringLiteral("Image* missingImage = imageNamed(\"missingImage\");"));
}

// Returned without line(), unlike the declarations of missing items above. The colour space,
// context, transform and offset declarations follow the same form, so keep them alike when adding
// another.
QString QMCodeTestLanguage::declarationOfIsRetinaConstant()
{
    return QStringLiteral("bool isRetina = screenScale() > 1;");
}

QString QMCodeTestLanguage::declarationOfCGColorSpace()
{
    return QStringLiteral("ColorSpace* colorSpace = deviceRGB();");
}

// The names released here and in the two clean-ups below must match the variables in the
// corresponding declarations.
QString QMCodeTestLanguage::cleanUpOfMissingGradient()
{
    return line(QStringLiteral("releaseGradient(missingGradient);"));
}

QString QMCodeTestLanguage::cleanUpOfMissingShadow()
{
    return line(QStringLiteral("releaseShadow(missingShadow);"));
}

QString QMCodeTestLanguage::CGColorSpaceCleanup()
{
    return line(QStringLiteral("releaseColorSpace(colorSpace);"));
}

QString QMCodeTestLanguage::declarationOfCGContext()
{
    return QStringLiteral("Context* context = currentContext();");
}

QString QMCodeTestLanguage::declarationOfCGAffineTransform()
{
    return QStringLiteral("Transform affineTransform = identityTransform();");
}

// Reads context in its value but does not request it, so the context's declaration has to be
// present and come earlier in the text.
QString QMCodeTestLanguage::declarationOfUserSpaceOffset()
{
    return QStringLiteral("Point userSpaceOffset = userSpaceOrigin(context);");
}

// Also the element type of the RGBA array that TestColor declares. The return type in
// TestVariable's function declaration is written out separately, so changing the type here does
// not change it there.
QString QMCodeTestLanguage::floatType()
{
    return QStringLiteral("double");
}

QString QMCodeTestLanguage::rectType()
{
    return QStringLiteral("Rect");
}

QString QMCodeTestLanguage::sizeType()
{
    return QStringLiteral("Size");
}

QString QMCodeTestLanguage::boolType()
{
    return QStringLiteral("bool");
}

// Types handled by pointer are built with pointerTypeFromType(), so the star is placed the same
// way in all of them. Rect, Size and Point are plain values and are returned as bare names.
QString QMCodeTestLanguage::colorType()
{
    return pointerTypeFromType(QStringLiteral("Color"));
}

QString QMCodeTestLanguage::gradientType()
{
    return pointerTypeFromType(QStringLiteral("Gradient"));
}

QString QMCodeTestLanguage::shadowType()
{
    return pointerTypeFromType(QStringLiteral("Shadow"));
}

QString QMCodeTestLanguage::imageType()
{
    return pointerTypeFromType(QStringLiteral("Image"));
}

QString QMCodeTestLanguage::stringType()
{
    return pointerTypeFromType(QStringLiteral("const char"));
}

QString QMCodeTestLanguage::pointType()
{
    return QStringLiteral("Point");
}

// Both area markers carry their own line break, because they do not go through line().
QString QMCodeTestLanguage::areaPrefix()
{
    return QStringLiteral("//// Begin\n");
}

QString QMCodeTestLanguage::areaSuffix()
{
    return QStringLiteral("//// End\n");
}

// The key under which mainText() looks up the generated text. resourceForCopy() returns the same
// name, so both refer to a single resource.
QString QMCodeTestLanguage::mainResource() const
{
    return QStringLiteral("main.c");
}

QString QMCodeTestLanguage::resourceForCopy() const
{
    return QStringLiteral("main.c");
}

// ---- Scoped target ------------------------------------------------------------------------------

ScopedTestLanguageTarget::ScopedTestLanguageTarget(int target)
    : m_target(target), m_previous(QMCode::registeredMaker(target))
{
    // The previous maker was already read in the initializer list, before install() registers
    // anything. That order matters when target is kTarget itself: read afterwards, it would be the
    // maker just installed and the destructor would restore the wrong one.
    QMCodeTestLanguage::install();
    // Makes requests for target produce the test language by reusing the maker registered under
    // kTarget, so install() has to come first.
    QMCode::registerMaker(target, QMCode::registeredMaker(QMCodeTestLanguage::kTarget));
}

ScopedTestLanguageTarget::~ScopedTestLanguageTarget()
{
    // Puts back only the maker of this one target; the elements and the kTarget maker registered
    // by install() stay. Scopes over the same target have to end in the reverse order of their
    // creation, as nested local objects do, or an inner maker is left behind.
    QMCode::registerMaker(m_target, m_previous);
}

// ---- Fixture ------------------------------------------------------------------------------------

void CodeTest::SetUp()
{
    // A fixture that overrides SetUp() has to call this one, or the test language may not be
    // registered when generator() asks for it.
    CanvasTest::SetUp();
    QMCodeTestLanguage::install();
}

namespace {
// Splits the rectangle in two: its origin becomes the anchor and its size becomes a frame starting
// at zero. Rect(10, 20, 30, 40) gives the anchor (10, 20) and the frame (0, 0, 30, 40). Without a
// group the graphic goes into the canvas's root group. It is a template so that callers get back
// the concrete type they passed in.
template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &rect, QMGroup *group,
                          QMCanvas &canvas)
{
    graphic->setName(name);
    graphic->setAnchor(rect.origin);
    graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
    (group ? group : canvas.rootGroup())->addGraphic(graphic);
    return graphic;
}
} // namespace

std::shared_ptr<QMRectangle> CodeTest::rectangleAt(const QString &name, const qm::Rect &rect, QMGroup *group)
{
    return placed(QMRectangle::rectangleWithCanvas(canvas.get()), name, rect, group, *canvas);
}

std::shared_ptr<QMFrame> CodeTest::frameAt(const QString &name, const qm::Rect &rect, QMGroup *group)
{
    return placed(QMFrame::frameWithCanvas(canvas.get()), name, rect, group, *canvas);
}

// Unlike the other placing helpers it takes no rectangle, and neither an anchor nor a frame is set
// here. Pass the result as the group argument of those helpers to fill it.
std::shared_ptr<QMGroup> CodeTest::groupIn(const QString &name, QMGroup *group)
{
    auto made = QMGroup::groupWithCanvas(canvas.get());
    made->setName(name);
    (group ? group : canvas->rootGroup())->addGraphic(made);
    return made;
}

// Joins the points with straight lines in the order given and leaves the path open. At least one
// point is required, since the first one is read without a check when the corner is worked out.
std::shared_ptr<QMBezier> CodeTest::bezierThrough(const QString &name, std::initializer_list<qm::Point> points,
                                                  QMGroup *group)
{
    qm::BezierPath path;
    // Relies on isEmpty() turning false after the first moveTo(), so the first point starts the
    // path and the later ones extend it.
    for (const qm::Point &point : points)
        path.isEmpty() ? path.moveTo(point) : path.lineTo(point);
    auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
    bezier->setName(name);
    (group ? group : canvas->rootGroup())->addGraphic(bezier);
    // Finds the smallest x and the smallest y separately, so the corner need not be one of the
    // points: (10, 30), (5, 40) and (20, 35) give (5, 30).
    qm::Point corner = *points.begin();
    for (const qm::Point &point : points)
        corner = {std::min(corner.x, point.x), std::min(corner.y, point.y)};
    bezier->setAnchorWithoutMovingCanvasShapeTo(corner);
    return bezier;
}

// Keeps the order and any repeated names, so a test can compare the result directly with an
// ordered list.
QStringList namesOf(const QMCode::Graphics &graphics)
{
    QStringList names;
    for (const auto &graphic : graphics)
        names.append(graphic->name());
    return names;
}

// The order is whatever values() of the set returns, not one chosen here.
QStringList namesOf(const QMCode::GraphicSet &graphics)
{
    return namesOf(graphics.values());
}

std::shared_ptr<QMVariable> CodeTest::numberVariable(const QString &name, double value)
{
    auto variable = library()->addVariableWithName(name, 0);
    variable->setDoubleValue(value);
    variable->setUsage(0);
    return variable;
}

namespace {
// The cast is unchecked, so kind must be one whose variables have a QMValueProviderExpression as
// their provider; the two callers pass 13 and 14. Text that setExpression() rejects throws with
// its message, which stops the test at the faulty expression and not later at puzzling output.
std::shared_ptr<QMVariable> variableWithText(QMLibrary &library, const QString &name, int kind, const QString &text)
{
    auto variable = library.addVariableWithName(name, kind);
    auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
    if (const auto error = provider->setExpression(text, {}, nullptr))
        throw std::runtime_error(error->message().toStdString());
    return variable;
}
} // namespace

std::shared_ptr<QMVariable> CodeTest::expressionVariable(const QString &name, const QString &text)
{
    return variableWithText(*library(), name, 13, text);
}

// Differs from expressionVariable() only in the kind number; the text is set and checked in the
// same way.
std::shared_ptr<QMVariable> CodeTest::functionVariable(const QString &name, const QString &text)
{
    return variableWithText(*library(), name, 14, text);
}

// Carries the same canvas, selection, library, target and stylebook name that generator() passes
// on its own, for tests that need the request itself. Keep the two in step; fields not set here
// keep their defaults.
QMCode::Request CodeTest::request(const QMCode::GraphicSet &selection) const
{
    QMCode::Request request;
    request.canvas = canvas;
    request.selection = selection;
    request.library = library();
    request.operatingSystem = QMCodeTestLanguage::kTarget;
    request.stylebookIdentifier = QStringLiteral("Stylebook");
    return request;
}

// The unchecked cast holds because the maker under kTarget creates a QMCodeTestLanguage. A null of
// means the fixture's canvas; with another canvas the library is still the fixture's. Nothing is
// generated yet, so the caller can adjust the generator before calling generate().
std::shared_ptr<QMCodeTestLanguage> CodeTest::generator(const QMCode::GraphicSet &selection,
                                                        const std::shared_ptr<QMCanvas> &of)
{
    return std::static_pointer_cast<QMCodeTestLanguage>(QMCode::codeForCanvas(
        of ? of : canvas, selection, library(), QMCodeTestLanguage::kTarget, 0, 70, 70, 0, QStringLiteral("Stylebook")));
}

// generate() has to run before the resources are read. std::get throws if the main resource holds
// something other than text, so a wrong kind of resource fails the test and is not taken for empty
// output.
QString CodeTest::mainText(const QMCode::GraphicSet &selection)
{
    auto code = generator(selection);
    code->generate();
    return std::get<QString>(code->resources().at(code->mainResource()));
}

// Hidden graphics are left out, so a test that needs one in the selection has to add it itself.
QMCode::GraphicSet CodeTest::wholeCanvas() const
{
    const auto graphics = canvas->allNonHiddenGraphics();
    return QMCode::GraphicSet(graphics.begin(), graphics.end());
}
