/*
 * Writes the text that draws a symbol by calling its provider canvas's drawing method.
 * drawingOfGraphic fixes the order: save the state, clip, transform, call, restore. The
 * transformation moves the context to the symbol's rectangle, so the called method can draw from
 * its own origin. The call pairs the provider's parameter names with arguments read from the
 * instance, either bound to variables or written as literals.
 */
#include "codegen/core/QMCodeProcedural_Symbol.h"

#include <cmath>

#include <QDebug>

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMFrame.h"
#include "graphics/QMSymbol.h"
#include "library/QMVariable.h"

namespace {

// Null when the provider is absent or not a canvas. It does not test for canvases that show each
// other; drawingOfGraphic does so before it calls the methods that use this.
QMCanvas *providerCanvas(QMSymbol &symbol)
{
    return dynamic_cast<QMCanvas *>(symbol.symbolProvider());
}

// Has to give the name under which the rectangular graphic class declares the rectangle.
QString rectVariable(QMGraphic &symbol)
{
    return symbol.identifier() + QStringLiteral("Rect");
}

} // namespace

const QMCodeProcedural_Symbol &QMCodeProcedural_Symbol::classOfSymbol(QMGraphic &symbol, QMCodeProcedural &code)
{
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Symbol>(&symbol))
        return *element;
    return classInCode<QMCodeProcedural_Symbol>(QStringLiteral("QMSymbol"), code);
}

QString QMCodeProcedural_Symbol::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QMSymbol *symbol = graphic.asSymbol();
    if (!symbol)
        return {};
    // A missing provider, or one that is this canvas or shows it (whose generated methods
    // would call each other without end), is left out.
    if (!dynamic_cast<QMCanvas *>(symbol->drawableSymbolProvider())) {
        // The name comes from the provider's ID because the provider itself may be absent. It ends
        // up inside a comment of the generated source, hence commentSafe.
        const QString name = symbol->symbolProviderID() ? symbol->symbolProviderID()->name() : QString();
        return code.line(
            QStringLiteral("//// Warning: Symbol '%1' is unavailable!").arg(QMCode::commentSafe(name)));
    }
    const QMCodeProcedural_Symbol &language = classOfSymbol(graphic, code);
    // The clip is written before the transformation, so it works in the coordinates in which the
    // symbol's rectangle is given.
    return code.line(code.saveGraphicsState()) + language.codeForClippingSymbol(graphic, code)
           + symbolTransformationCodeForSymbol(graphic, code) + language.codeForCallingSymbol(graphic, code)
           + code.line(code.restoreGraphicsState());
}

QString QMCodeProcedural_Symbol::symbolTransformationCodeForSymbol(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QMSymbol *symbol = graphic.asSymbol();
    QMCanvas *provider = symbol ? providerCanvas(*symbol) : nullptr;
    if (!provider)
        return {};
    // Without this request declarationsOfGraphic would leave out the variable that the lines below
    // refer to.
    code.requestRectForGraphic(graphic);
    const QString rect = rectVariable(graphic);
    QString text = code.line(
        code.translateContextByX(code.xRectAccessorFromExpression(rect), code.yRectAccessorFromExpression(rect)));
    const bool canvasFlipped = graphic.canvas() && graphic.canvas()->isFlipped();
    // Turns the drawing over when the two canvases disagree on the direction of y. At an instance
    // height of 40, the provider's y of 0 lands at 40 and its 40 at 0; without the move by the
    // height it would fall outside the rectangle.
    if (provider->isFlipped() != canvasFlipped) {
        text += code.line(
            code.translateContextByX(code.formattedPrettyFloat2(0), code.heightRectAccessorFromExpression(rect)));
        text += code.line(code.scaleContextByX(code.formattedPrettyFloat2(1), code.formattedPrettyFloat2(-1)));
    }
    const qm::Size size = provider->symbolSize();
    // A size that matches now still needs the scale if a variable or a resizing frame can change
    // it later.
    const bool scaled = std::abs(symbol->width() - size.width) >= 0.001 || std::abs(symbol->height() - size.height) >= 0.001
                        || graphic.hasVariableValueForProperty(QStringLiteral("displayHeight"))
                        || graphic.hasVariableValueForProperty(QStringLiteral("displayWidth"))
                        || (graphic.hasFrame() && (symbol->flexibleWidth() || symbol->flexibleHeight()));
    // A provider with a symbol frame gets the instance's size as an argument and is not stretched.
    // Otherwise each factor is instance size over canvas size, so a width of 200 from a canvas of
    // 100 doubles the drawing. It follows the flip, whose move is measured in unscaled units.
    if (scaled && !provider->hasSymbolFrame())
        text += code.line(code.scaleContextByX(
            QStringLiteral("%1 / %2").arg(code.widthRectAccessorFromExpression(rect),
                                          code.formattedPrettyFloat2(size.width)),
            QStringLiteral("%1 / %2").arg(code.heightRectAccessorFromExpression(rect),
                                          code.formattedPrettyFloat2(size.height))));
    return text + QLatin1Char('\n');
}

QString QMCodeProcedural_Symbol::codeForCallingSymbol(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QMSymbol *symbol = graphic.asSymbol();
    QMCanvas *provider = symbol ? providerCanvas(*symbol) : nullptr;
    if (!provider)
        return {};
    const QMCodeProcedural_Symbol &language = classOfSymbol(graphic, code);
    QStringList names;
    QStringList arguments;
    // Names and arguments are matched by position, so a parameter without an object is left out of
    // both lists.
    for (const auto &parameter : provider->symbolParameters()) {
        if (!parameter || !parameter->object())
            continue;
        auto *variable = dynamic_cast<QMVariable *>(parameter->object().get());
        auto *frame = dynamic_cast<QMGraphic *>(parameter->object().get());
        // The object's own identifier is preferred; the parameter's serves for items that are
        // neither variables nor graphics.
        names.append(variable ? variable->identifier() : frame ? frame->identifier() : parameter->identifier());
        arguments.append(language.expressionForParameter(*parameter->object(), graphic, code));
    }
    return code.codeForCallingMethodOnTarget(
        code.stylebookIdentifier(), QStringLiteral("draw%1").arg(qm::stringWithCapitalizedFirstChar(provider->identifier())),
        names, arguments);
}

QString QMCodeProcedural_Symbol::expressionForParameter(qm::Object &parameter, QMGraphic &graphic,
                                                        QMCodeProcedural &code) const
{
    const auto P = [&code](double v) { return code.formattedPrettyFloat2(v); };
    // The origin is 0, 0 because the transformation has already moved the context to the instance.
    // The rectangle contributes its current width and height.
    if (dynamic_cast<QMFrame *>(&parameter)) {
        code.requestRectForGraphic(graphic);
        const QString rect = rectVariable(graphic);
        return code.rectFromExpressionsX(P(0), P(0), code.widthRectAccessorFromExpression(rect),
                                         code.heightRectAccessorFromExpression(rect));
    }
    auto *item = dynamic_cast<QMLibraryItem *>(&parameter);
    if (!item)
        return QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!");
    // The instance keeps a value under this prefix and the item's identifier: VIRTUAL__title for
    // title, and VIRTUAL__title__x for the x of a point.
    const QString key = QStringLiteral("VIRTUAL__%1").arg(item->identifier());
    const auto bound = [&](const QString &k) { return graphic.hasVariableValueForProperty(k); };
    const auto boundExpression = [&](const QString &k) { return usageExpressionForVariableProperty(k, graphic, code); };
    // Each part is looked up by itself, so a point can take x from a variable and y from a
    // literal.
    const auto component = [&](const char *suffix) {
        const QString k = key + QString::fromLatin1(suffix);
        return bound(k) ? boundExpression(k) : P(graphic.valueForKey(k).toDouble());
    };
    auto *variable = dynamic_cast<QMVariable *>(item);
    // The class name is checked besides the cast, so a variable archived under another name is
    // handled as a general library item below.
    if (variable && item->archiveClassName() == QLatin1String("QMVariable")) {
        const int kind = variable->kind();
        // Kinds up to 5 are single values bound under the plain key. The composite kinds 6 to 8
        // pass by here and look for bindings part by part.
        if (kind <= 5 && bound(key))
            return boundExpression(key);
        const qm::Value value = graphic.valueForKey(key);
        switch (kind) {
        case 0:
        case 1:
        case 2: return code.formattedFullPrettyFloat(value.toDouble());
        case 3: return code.formattedPrettyFloat1(value.toDouble());
        case 4: return code.sanitizedStringExpressionForString(value.toString());
        case 5: return code.boolExpressionForBool(value.toBool());
        case 6: return code.pointFromExpressionX(component("__x"), component("__y"));
        case 7: return code.sizeFromExpressionX(component("__width"), component("__height"));
        case 8:
            return code.rectFromExpressionsX(component("__x"), component("__y"), component("__width"),
                                             component("__height"));
        default:
            qWarning("ASSERT FAILED: %s", "Invalid variable kind for symbol parameter.");
            return QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!");
        }
    }
    // Other items hold a library item as their value. A binding wins over the stored item, and
    // having neither gives the marker.
    if (bound(key))
        return boundExpression(key);
    const auto value = graphic.valueForKey(key).toObject<QMLibraryItem>();
    if (!value)
        return QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!");
    const QMCodeElement *cls = code.codeGenClassOfObject(value.get());
    // The stored item's own generator class writes the expression; an item without one appears by
    // its bare identifier.
    return cls ? cls->usageExpressionOfLibraryItem(*value, code) : value->identifier();
}

QString QMCodeProcedural_Symbol::codeForClippingSymbol(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!SymbolClipCodeGenError!");
}
