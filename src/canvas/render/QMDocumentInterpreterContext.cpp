/*
 * Runs a compiled drawing program against a document renderer, and answers what the program asks
 * for by name while it runs: colours, gradients, shadows, images and nested symbols. runBytecode
 * is the way in: it turns the renderer's parameter values into interpreter objects, then hands the
 * interpreter a context of its own to call back into. When the program draws a symbol, its
 * parameters are converted the other way and control returns to the renderer. Colours, gradients
 * and images are kept in maps on the context, so repeated lookups in a run share one object.
 */
#include "canvas/render/QMDocumentInterpreterContext.h"

#include "bytecode/INKBytecode.h"
#include "bytecode/INKInterpreter.h"

INKColorRef QMDocumentInterpreterContext::colorWithName(const QString &name)
{
    // The test is whether the name has an entry, not whether the entry holds a colour: a name the
    // renderer doesn't know is stored as null and isn't looked up again.
    if (const auto it = m_colors.constFind(name); it != m_colors.cend())
        return *it;
    const std::optional<qm::Color> color = m_renderer.colorWithName(name);
    INKColorRef ref = color ? INKColor::make(*color) : nullptr;
    m_colors.insert(name, ref);
    return ref;
}

INKGradientRef QMDocumentInterpreterContext::gradientWithName(const QString &name)
{
    if (const auto it = m_gradients.constFind(name); it != m_gradients.cend())
        return *it;
    const std::optional<qm::Gradient> gradient = m_renderer.gradientWithName(name);
    INKGradientRef ref = gradient ? std::make_shared<const qm::Gradient>(*gradient) : nullptr;
    m_gradients.insert(name, ref);
    return ref;
}

// The name is checked first because the renderer's shadowWithName returns a plain shadow, which
// couldn't tell the caller that there is none. A shadow without a colour gets fully transparent
// black, so its colour reference is still filled.
std::optional<INKShadowObject> QMDocumentInterpreterContext::shadowWithName(const QString &name)
{
    if (!m_renderer.nsShadows().contains(name))
        return std::nullopt;
    const qm::Shadow shadow = m_renderer.shadowWithName(name);
    return INKShadowObject{shadow.offset, shadow.blurRadius,
                           INKColor::make(shadow.hasColor ? shadow.color : qm::Color::rgb(0, 0, 0, 0))};
}

INKImageRef QMDocumentInterpreterContext::imageWithName(const QString &name, qm::DrawingContext &, bool,
                                                        double displayScale, qm::ColorSpace)
{
    if (!m_renderer.imageResources().contains(name))
        return nullptr;
    // The scale is part of the key because the renderer picks the image for a scale: "star" at
    // scale 2 is kept as "star@2", apart from "star@1".
    const QString key = name + QLatin1Char('@') + QString::number(displayScale);
    if (const auto it = m_images.constFind(key); it != m_images.cend())
        return *it;
    INKImageRef ref = std::make_shared<const qm::Image>(m_renderer.imageWithName(name, displayScale));
    m_images.insert(key, ref);
    return ref;
}

double QMDocumentInterpreterContext::pixelDensityOfImageWithName(const QString &name, double displayScale)
{
    return m_renderer.pixelDensityOfImageWithName(name, displayScale);
}

void QMDocumentInterpreterContext::drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context,
                                                            qm::ColorSpace, const INKParameterValues &parameters,
                                                            double displayScale, bool flipped)
{
    QMDocumentRenderer::ParameterValues values;
    // A null object stays in the map as an empty value, whereas interpreterValues drops such
    // entries on the way in.
    for (const auto &[name, value] : parameters)
        values.emplace(name, parameterOfObject(value));
    m_renderer.drawSymbolWithIdentifier(identifier, context, values, displayScale, flipped);
}

INKObject QMDocumentInterpreterContext::objectOfParameter(const QMSymbol::ParameterObject &value)
{
    if (const auto *color = std::get_if<qm::Color>(&value))
        return INKObject::color(INKColor::make(*color));
    if (const auto *gradient = std::get_if<qm::Gradient>(&value))
        return INKObject::gradient(std::make_shared<const qm::Gradient>(*gradient));
    if (const auto *shadow = std::get_if<qm::Shadow>(&value))
        return INKObject::shadow(INKShadowObject{shadow->offset, shadow->blurRadius,
                                                 INKColor::make(shadow->hasColor ? shadow->color
                                                                                 : qm::Color::rgb(0, 0, 0, 0))});
    if (const auto *image = std::get_if<QMSymbol::ParameterImage>(&value))
        return INKObject::image(INKImageObject{std::make_shared<const qm::Image>(image->image), image->pixelDensity});
    // The four other alternatives have returned by now. One added to ParameterObject needs its own
    // branch above, or std::get throws here.
    const qm::Value &plain = std::get<qm::Value>(value);
    switch (plain.type()) {
    case qm::Value::Type::Bool: return INKObject::boolean(plain.toBool());
    case qm::Value::Type::Int:
    // Integers and doubles become the same kind of number, so an Int 3 reaches the program as 3.0
    // and parameterOfObject can't restore its type.
    case qm::Value::Type::Double: return INKObject::number(plain.toDouble());
    case qm::Value::Type::String: return INKObject::string(plain.toString());
    case qm::Value::Type::Point: return INKObject::point(plain.toPoint());
    case qm::Value::Type::Size: return INKObject::size(plain.toSize());
    case qm::Value::Type::Rect: return INKObject::rect(plain.toRect());
    case qm::Value::Type::Color: return INKObject::color(INKColor::make(plain.toColor()));
    default: return {};
    }
}

QMSymbol::ParameterObject QMDocumentInterpreterContext::parameterOfObject(const INKObject &value)
{
    // Booleans travel as numbers with a flag. Without testing it, a true would come back as the
    // number 1.
    if (const auto *number = value.as<INKObject::Number>())
        return number->isBoolean ? qm::Value(number->value != 0) : qm::Value(number->value);
    if (const auto *text = value.as<INKStringRef>())
        return *text ? qm::Value(**text) : qm::Value();
    if (const auto *point = value.as<qm::Point>())
        return qm::Value(*point);
    if (const auto *size = value.as<qm::Size>())
        return qm::Value(*size);
    if (const auto *rect = value.as<qm::Rect>())
        return qm::Value(*rect);
    if (const auto *color = value.as<INKColorRef>())
        return *color ? QMSymbol::ParameterObject((*color)->color()) : QMSymbol::ParameterObject(qm::Value());
    if (const auto *gradient = value.as<INKGradientRef>())
        return *gradient ? QMSymbol::ParameterObject(**gradient) : QMSymbol::ParameterObject(qm::Value());
    if (const auto *shadow = value.as<INKShadowObject>()) {
        qm::Shadow result;
        result.offset = shadow->offset;
        result.blurRadius = shadow->blurRadius;
        // A null colour is recorded as no colour, leaving the result's default in place.
        result.hasColor = shadow->color != nullptr;
        if (shadow->color)
            result.color = shadow->color->color();
        return result;
    }
    if (const auto *image = value.as<INKImageObject>())
        return QMSymbol::ParameterImage{image->image ? *image->image : qm::Image(), image->pixelDensity};
    return qm::Value();
}

INKParameterValues QMDocumentInterpreterContext::interpreterValues(const QMDocumentRenderer::ParameterValues &values)
{
    INKParameterValues result;
    // Parameters that convert to a null object are left out, so the program finds no entry under
    // that name.
    for (const auto &[name, value] : values)
        if (INKObject object = objectOfParameter(value); !object.isNull())
            result.emplace(name, std::move(object));
    return result;
}

void QMDocumentInterpreterContext::runBytecode(const qm::Object &bytecode, qm::DrawingContext &context,
                                               const QMDocumentRenderer::ParameterValues &parameterValues,
                                               double displayScale, bool flipped, const QMDocumentRenderer &renderer,
                                               bool isIOS7)
{
    // An object of another class draws nothing and reports nothing.
    const auto *program = dynamic_cast<const INKBytecode *>(&bytecode);
    if (!program)
        return;
    // The context lives on the stack for this one run, and its cached objects go with it; a nested
    // symbol that comes back through here starts with empty maps.
    QMDocumentInterpreterContext interpreterContext(renderer);
    INKInterpret(*program, context, qm::ColorSpace::SRGB, interpreterValues(parameterValues), flipped,
                 &interpreterContext, displayScale, isIOS7);
}
