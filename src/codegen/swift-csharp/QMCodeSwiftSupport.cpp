/*
 * Builds pieces of generated source that several generator classes need: declarations, method
 * headers and calls, rounding, braced areas, and the decisions about transformations and text
 * shadows. Most of it is Swift, but textInnerShadowOfGraphic also serves a C# generator. The
 * functions keep no state of their own and work through the generator passed in, on which they
 * register identifiers, request variables and change the indentation. The order of calls therefore
 * matters to the caller, above all for areaPrefix and areaSuffix, which belong together.
 */
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMFrame.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangularGraphic.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

namespace QMCodeSwiftSupport {

// The type argument has three forms. "var" or "let" is taken as the keyword and leaves the type to
// inference; a text ending in a space is pasted right after the identifier, so it must bring its
// own colon; other texts are wrapped, so "CGRect" for "frame" gives "let frame: CGRect = " and the
// value. Only "var" makes the result mutable.
QString declaration(QMCodeProcedural &code, const QString &identifier, const QString &type,
                    const QString &arraySuffix, const std::optional<QString> &valueExpression, bool helper)
{
    if (helper)
        code.registerHelperIdentifier(identifier);
    else
        code.registerIdentifier(identifier);
    const bool bare = type == QLatin1String("var") || type == QLatin1String("let");
    const QString keyword = type == QLatin1String("var") ? QStringLiteral("var") : QStringLiteral("let");
    const QString typePart = bare ? QStringLiteral(" ")
                             : type.endsWith(QLatin1Char(' ')) ? type
                                                                : QStringLiteral(": %1 ").arg(type);
    // An absent value leaves out the equals sign, giving a declaration to be assigned later. An
    // empty string is not the same and still writes the sign.
    if (valueExpression)
        return QStringLiteral("%1 %2%3%4= %5").arg(keyword, identifier, typePart, arraySuffix, *valueExpression);
    return QStringLiteral("%1 %2%3%4").arg(keyword, identifier, typePart, arraySuffix);
}

QString methodHeader(QMCodeProcedural &code, const QString &name, const QString &returnType, bool isClassMethod,
                     const QString &frameType, const std::function<QString(int)> &typeOfVariableType)
{
    code.registerIdentifier(name);
    const QString keyword = isClassMethod ? QStringLiteral("public class func") : QStringLiteral("func");
    // Swift functions without a result simply omit the arrow, so "Void" is not written.
    const QString returnPart = returnType == QLatin1String("Void") ? QString() : QStringLiteral(" -> %1").arg(returnType);
    if (code.parameters().empty())
        return QStringLiteral("%1 %2()%3").arg(keyword, name, returnPart);
    QString head = keyword + QLatin1Char(' ');
    bool first = true;
    for (const auto &parameter : code.parameters()) {
        QString identifier;
        QString type;
        // Frames take the one type passed in, while variables have theirs looked up from their
        // variable type. A parameter of another kind is left out of the header.
        if (auto *frame = dynamic_cast<QMFrame *>(parameter.get())) {
            identifier = frame->identifier();
            type = frameType;
        } else if (auto *variable = dynamic_cast<QMVariable *>(parameter.get())) {
            identifier = variable->identifier();
            type = typeOfVariableType(variable->type());
        } else {
            continue;
        }
        code.registerIdentifier(identifier);
        // The first parameter also opens the parenthesis. Its # makes the name an argument label
        // as well, which this form of Swift gives by default only from the second parameter on,
        // and call() writes a label for each argument.
        head += first ? QStringLiteral("%1(#%2: %3").arg(name, identifier, type)
                      : QStringLiteral(", %1: %2").arg(identifier, type);
        first = false;
    }
    // When every parameter was skipped the parenthesis is still unopened, so the name is added
    // here and the result reads "name()".
    if (first)
        head += name + QLatin1Char('(');
    return head + QLatin1Char(')') + returnPart;
}

QString call(QMCodeProcedural &code, const QString &target, const QString &method, const QStringList &names,
             const QStringList &expressions)
{
    if (names.size() != expressions.size())
        qm::Logger::assertFailed(QStringLiteral("Parameter names should have matching number of parameter expressions"));
    code.registerIdentifier(method);
    // The shorter length bounds the loop, so neither list is read past its end if the lengths
    // differ and execution goes on after the assertion.
    const qsizetype count = std::min(names.size(), expressions.size());
    if (count == 0)
        return code.line(QStringLiteral("%1.%2()").arg(target, method));
    QString text = QStringLiteral("%1.%2(").arg(target, method);
    for (qsizetype i = 0; i < count; ++i) {
        code.registerIdentifier(names.at(i));
        text += QStringLiteral("%1%2: %3").arg(i == 0 ? QString() : QStringLiteral(", "), names.at(i), expressions.at(i));
    }
    return code.line(text + QLatin1Char(')'));
}

// Writes floor(expression - constant + 0.5) with the two numbers folded into one. A constant of
// 0.5 cancels out and leaves the bare expression, 0 gives "+ 0.5" and 0.75 gives "- 0.25". Keeping
// the sign in the operator avoids text such as "- -0.5".
QString rounded(const QString &expression, double constant, const QString &floorTemplate,
                const std::function<QString(double)> &number)
{
    const double d = constant - 0.5;
    if (std::abs(d) < 0.001)
        return floorTemplate.arg(expression);
    const QString inner = d < 0 ? QStringLiteral("%1 + %2").arg(expression, number(-d))
                                : QStringLiteral("%1 - %2").arg(expression, number(d));
    return floorTemplate.arg(inner);
}

// The head is written before the indentation grows, so it lines up with the closing brace from
// areaSuffix. Both must get the same wanted value, or the lines that follow end up at the wrong
// depth.
QString areaPrefix(QMCodeProcedural &code, bool wanted, const QString &head)
{
    if (!wanted)
        return {};
    const QString text = code.line(head + code.curlyLeft());
    code.indent();
    return text;
}

QString areaSuffix(QMCodeProcedural &code, bool wanted)
{
    if (!wanted)
        return {};
    code.dedent();
    return code.line(QStringLiteral("}"));
}

// One reason is enough: a parameter, a function among the global variables, or the generator's own
// setting.
bool shouldGenerateMethod(const QMCodeProcedural &code)
{
    return !code.parameters().empty() || !code.globalVariableFunctions().empty() || code.alwaysShouldGenerateMethod();
}

// Decides which transformation steps are worth writing; a graphic that is not rectangular keeps
// the defaults. Differences below 0.001 count as none, so a rotation of 0.0005 writes no step. A
// property bound to a variable always gets its step, even if its present value is neutral, because
// the value can change when the generated code runs.
TransformSteps transformStepsOfGraphic(QMGraphic &graphic, bool translateWhenFramed)
{
    TransformSteps steps;
    auto *rect = graphic.asRectangularGraphic();
    if (!rect)
        return steps;
    const auto bound = [&graphic](const char *key) { return graphic.hasVariableValueForProperty(QString::fromLatin1(key)); };
    const qm::Point anchor = rect->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    steps.translate = std::abs(anchor.x) >= 0.001 || std::abs(anchor.y) >= 0.001 || bound("displayAnchorX")
                      || bound("displayAnchorY") || (translateWhenFramed && graphic.hasFrame());
    steps.rotate = std::abs(rect->rotation()) >= 0.001 || bound("displayRotation");
    steps.scale = std::abs(rect->scaleX() - 1) >= 0.001 || std::abs(rect->scaleY() - 1) >= 0.001
                  || bound("displayScaleX") || bound("displayScaleY");
    return steps;
}

// Gives null when no shared pointer owns the item, for example one created on the stack.
QMLibraryItemPtr sharedItem(QMLibraryItem &item)
{
    return std::dynamic_pointer_cast<QMLibraryItem>(item.weak_from_this().lock());
}

// Without a class for the variable a marker text takes the place of the expression, so the gap
// shows up in the generated source.
QString usageOfVariable(QMVariable &variable, QMCodeProcedural &code)
{
    if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(&variable, code))
        return cls->usageExpressionOfVariable(variable, code);
    return QStringLiteral("!UsageExpressionCodeGenError!");
}

QString shadowColorExpression(QMShadow &shadow, QMCodeProcedural &code, const QString &alphaTemplate,
                              const QString &black)
{
    auto *color = dynamic_cast<QMColor *>(shadow.color().get());
    if (!color)
        return black;
    const QString expression =
        QMCodeProcedural_Color::classOfColor(*color, code).usageExpressionOfColor(*color, nullptr, code);
    if (std::abs(shadow.opacity() - 1) < 0.001)
        return expression;
    // The colour's own alpha is multiplied in, so a half transparent colour (0.5) in a shadow of
    // opacity 0.5 gives 0.25. At full opacity the plain colour expression above already carries
    // its alpha.
    return alphaTemplate.arg(expression, code.formattedPrettyFloat2(color->nsColor().alpha * shadow.opacity()));
}

// Collects the expressions for drawing a text's inner shadow; a graphic that is not a path graphic
// gets an empty result. The language is told from the generator's type and matters only for the
// inset rectangle at the end.
TextInnerShadow textInnerShadowOfGraphic(QMGraphic &graphic, QMCodeProcedural &code)
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const bool csharp = dynamic_cast<QMCodeIOSMonoTouch *>(&code) != nullptr;
    const QString id = graphic.identifier();
    // The clip names the graphic's rectangle variable.
    code.requestRectForGraphic(graphic);
    const auto &graphicClass = QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, code);
    TextInnerShadow text;
    text.string = graphicClass.usageExpressionForTextOfGraphic(graphic, code);
    text.font = graphicClass.usageExpressionForFontOfGraphic(graphic, code);
    const int alignment = shape->horizontalAlignment();
    text.alignment = alignment == 1   ? QStringLiteral("UITextAlignment.Right")
                     : alignment == 2 ? QStringLiteral("UITextAlignment.Center")
                                      : QStringLiteral("UITextAlignment.Left");
    const double dh = shape->textInsetHorizontal(), dv = shape->textInsetVertical();
    const bool insets = std::abs(dh) >= 0.001 || std::abs(dv) >= 0.001;
    // With insets the clip names a separate variable: "labelInset" for a graphic "label",
    // otherwise "labelRect".
    text.clip = id + (insets ? QStringLiteral("Inset") : QStringLiteral("Rect"));
    // Any vertical alignment other than 0 uses the graphic's TextRect variable, and no inset is
    // applied to it here. For 0 the frame itself serves, shrunk in place if there are insets.
    if (shape->verticalAlignment() != 0) {
        text.rect = id + QStringLiteral("TextRect");
    } else {
        text.rect = graphicClass.usageExpressionForFrameRectOfGraphic(graphic, code);
        if (insets)
            text.rect = csharp ? QStringLiteral("CGRect.Inflate(%1, %2, %3)")
                                     .arg(text.rect, code.formattedPrettyFloat2(-dh), code.formattedPrettyFloat2(-dv))
                               : QStringLiteral("CGRectInset(%1, %2, %3)")
                                     .arg(text.rect, code.formattedPrettyFloat2(dh), code.formattedPrettyFloat2(dv));
    }
    return text;
}

} // namespace QMCodeSwiftSupport
