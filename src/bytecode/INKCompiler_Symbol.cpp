/*
 * Compiles a symbol instance into a saved context, a clip to its rectangle, a transform into the
 * provider canvas's coordinates, the parameter values and one draw instruction. drawingOfGraphic
 * gets the values from expressionForParameter and the transform from
 * symbolTransformationCodeForSymbol, then joins them in the order the draw needs. Overrides live
 * on the symbol under keys made from each parameter's identifier, as a bound variable or a stored
 * value. The instance's size is read from its "Rect" variable, which is requested before each use.
 */
#include "bytecode/INKCompiler_Symbol.h"

#include <cmath>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_LibraryItem.h"
#include "document/QMCanvas.h"
#include "graphics/QMFrame.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

namespace {

QMCanvas *providerCanvas(QMSymbol &symbol)
{
    return dynamic_cast<QMCanvas *>(symbol.symbolProvider());
}

bool isFlippedCanvas(QMGraphic &graphic)
{
    // A graphic without a canvas counts as not flipped.
    return graphic.canvas() && graphic.canvas()->isFlipped();
}

} // namespace

INKBytecode INKCompiler_Symbol::drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    using C = INKCompiler;
    QMSymbol *symbol = graphic.asSymbol();
    // Without its provider there is nothing to draw (and no size to scale by); a provider
    // that is this canvas, or shows it, would draw itself without end.
    QMCanvas *provider = symbol ? dynamic_cast<QMCanvas *>(symbol->drawableSymbolProvider()) : nullptr;
    if (!symbol || !provider || !symbol->symbolProviderID()) {
        // The log is for a provider that exists but cannot be drawn here; a symbol with no
        // provider gets only the warning.
        if (symbol && symbol->symbolProvider())
            qm::Logger::log(QStringLiteral("Symbol '%1' shows its own canvas and is not drawn inside it.").arg(graphic.name()));
        return C::warning(QStringLiteral("Symbol '%1' is unavailable!").arg(graphic.name()));
    }
    INKBytecode pairs;
    std::uint32_t count = 0;
    for (const auto &parameter : provider->symbolParameters()) {
        const auto *object = parameter ? dynamic_cast<const QMLibraryItem *>(parameter->object().get()) : nullptr;
        const auto *frame = parameter ? dynamic_cast<const QMGraphic *>(parameter->object().get()) : nullptr;
        // A parameter that is neither a library item nor a graphic has no identifier to pass and
        // is skipped.
        if (!object && !frame)
            continue;
        bool supported = true;
        const INKBytecode value = expressionForParameter(parameter->object(), *symbol, code, &supported);
        // The warning goes in without a name and is not counted, since the count must equal the
        // number of name and value pairs: three parameters with one unsupported give a count of 2.
        if (!supported) {
            pairs.appendData(value);
            continue;
        }
        pairs.appendData(C::string(object ? object->identifier() : frame->identifier()));
        pairs.appendData(value);
        ++count;
    }
    code.requestRectForGraphic(graphic);
    const QString rect = graphic.identifier() + QStringLiteral("Rect");
    INKBytecode out = C::op(INKInstructionContextSave);
    // The clip comes before the transform because the rectangle is in the coordinates of the
    // canvas that holds the instance.
    out.appendData(C::join({code.id(rect), C::op(INKInstructionContextClipRect)}));
    out.appendData(symbolTransformationCodeForSymbol(*symbol, code));
    // The draw's operands follow in this order: pairs, flipped flag, provider key. The pair count
    // sits in the instruction itself.
    out.appendData(pairs);
    out.appendData(C::boolean(provider->isFlipped()));
    out.appendData(C::string(symbol->symbolProviderID()->key()));
    out.appendData(INKBytecodeWithInstructionAndCount(INKInstructionSymbolDraw, count));
    out.appendData(C::op(INKInstructionContextRestore));
    return out;
}

INKBytecode INKCompiler_Symbol::symbolTransformationCodeForSymbol(QMSymbol &symbol, INKCompiler &code) const
{
    using C = INKCompiler;
    QMCanvas *provider = providerCanvas(symbol);
    if (!provider)
        return {};
    const qm::Size size = provider->symbolSize();
    // Scaling is needed when the sizes differ now or may differ at run time, through a bound size
    // or a flexible frame. An instance 200 wide of a symbol 100 wide is scaled by 2. A provider
    // with a symbol frame is not scaled; expressionForParameter hands a frame parameter the
    // instance's size instead.
    bool scaled = std::fabs(symbol.width() - size.width) >= 0.001;
    if (!scaled)
        scaled = std::fabs(symbol.height() - size.height) >= 0.001
                 || symbol.hasVariableValueForProperty(QStringLiteral("displayHeight"))
                 || symbol.hasVariableValueForProperty(QStringLiteral("displayWidth"));
    if (!scaled && symbol.hasFrame())
        scaled = symbol.flexibleWidth() || symbol.flexibleHeight();
    code.requestRectForGraphic(symbol);
    const QString rect = symbol.identifier() + QStringLiteral("Rect");
    // Origin, flip and scale must stay in this order, because the flip's offset is the rectangle's
    // height in unscaled units.
    INKBytecode out = C::op(INKInstructionContextTranslate, {C::op(INKInstructionRectAccessX, {code.id(rect)}),
                                                             C::op(INKInstructionRectAccessY, {code.id(rect)})});
    // A flip is needed only when the two canvases differ in orientation. It maps y to height - y:
    // in a rectangle 100 high, 10 becomes 90.
    if (provider->isFlipped() != isFlippedCanvas(symbol)) {
        out.appendData(
            C::op(INKInstructionContextTranslate, {C::number(0), C::op(INKInstructionRectAccessHeight, {code.id(rect)})}));
        out.appendData(C::op(INKInstructionContextScale, {C::number(1), C::number(-1)}));
    }
    // A zero symbol size would scale by infinity; such a provider draws nothing visible anyway.
    if (!provider->hasSymbolFrame() && scaled && size.width > 0 && size.height > 0)
        out.appendData(C::op(
            INKInstructionContextScale,
            {C::op(INKInstructionDiv, {C::op(INKInstructionRectAccessWidth, {code.id(rect)}), C::number(size.width)}),
             C::op(INKInstructionDiv, {C::op(INKInstructionRectAccessHeight, {code.id(rect)}), C::number(size.height)})}));
    return out;
}

INKBytecode INKCompiler_Symbol::expressionForParameter(const std::shared_ptr<qm::Object> &object, QMSymbol &symbol,
                                                       INKCompiler &code, bool *supported) const
{
    using C = INKCompiler;
    *supported = true;
    // The context is already moved to the instance's origin when the symbol draws, so its frame
    // starts at 0, 0.
    if (dynamic_cast<QMFrame *>(object.get())) {
        code.requestRectForGraphic(symbol);
        const QString rect = symbol.identifier() + QStringLiteral("Rect");
        return C::op(INKInstructionMakeRect, {C::number(0), C::number(0),
                                              C::op(INKInstructionRectAccessWidth, {code.id(rect)}),
                                              C::op(INKInstructionRectAccessHeight, {code.id(rect)})});
    }
    auto *item = dynamic_cast<QMLibraryItem *>(object.get());
    if (!item) {
        *supported = false;
        return C::warning(QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
    }
    // A number named title is looked up as VIRTUAL__title, a point named pos as VIRTUAL__pos__x
    // and VIRTUAL__pos__y.
    const QString k = QStringLiteral("VIRTUAL__%1").arg(item->identifier());
    // A binding wins over the stored value, which is turned into a constant only when the key is
    // unbound.
    const auto usageOr = [&](const QString &key, const auto &otherwise) -> INKBytecode {
        if (symbol.hasVariableValueForProperty(key))
            return usageExpressionForVariableProperty(key, symbol, code);
        return otherwise(symbol.valueForKey(key));
    };
    // Each component can be bound on its own. The names must be listed in the order the
    // instruction takes its operands.
    const auto components = [&](std::initializer_list<const char *> names, std::uint8_t instruction) {
        INKBytecode out;
        for (const char *name : names)
            out.appendData(usageOr(k + QStringLiteral("__") + QString::fromLatin1(name),
                                   [](const qm::Value &v) { return C::number(v.toDouble()); }));
        out.appendData(C::op(instruction));
        return out;
    };
    if (auto *variable = dynamic_cast<QMVariable *>(item)) {
        switch (variable->kind()) {
        case 0:
        case 1:
        case 2: return usageOr(k, [](const qm::Value &v) { return C::fullPrettyFloat(v.toDouble()); });
        case 3: return usageOr(k, [](const qm::Value &v) { return C::prettyFloat1(v.toDouble()); });
        case 4: return usageOr(k, [](const qm::Value &v) { return C::string(v.toString()); });
        case 5: return usageOr(k, [](const qm::Value &v) { return C::boolean(v.toBool()); });
        case 6: return components({"x", "y"}, INKInstructionMakePoint);
        case 7: return components({"width", "height"}, INKInstructionMakeSize);
        case 8: return components({"x", "y", "width", "height"}, INKInstructionMakeRect);
        default:
            qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("Invalid variable kind for symbol parameter.")));
            *supported = false;
            return C::warning(QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
        }
    }
    if (symbol.hasVariableValueForProperty(k))
        return usageExpressionForVariableProperty(k, symbol, code);
    auto value = symbol.valueForKey(k).toObject<QMLibraryItem>();
    // Without an override, or with a null one, the parameter's shared item is used.
    if (!value || value->isNull())
        value = item->sharedItem();
    const auto *element = code.elementOf<INKCompiler_LibraryItem>(value.get());
    if (!element) {
        *supported = false;
        return C::warning(QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
    }
    // Going through the item's own element also lets it register what it needs; a shadow, for
    // example, is marked for declaration.
    return element->usageExpressionOfLibraryItem(value, code);
}
