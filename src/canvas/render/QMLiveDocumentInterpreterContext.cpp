/*
 * Answers lookups made by compiled drawing from the live document: an item is found in the library
 * by identifier, checked for its kind and converted to the interpreter's form. Converted colours,
 * gradients and images are stored in hashes and returned from there the next time, while shadows
 * and pixel densities are worked out on each call. A nested symbol's parameters are wrapped by
 * documentValues, travel through the providing canvas as document values, and are unwrapped again
 * when interpreterValues meets them.
 */
#include "canvas/render/QMLiveDocumentInterpreterContext.h"

#include "canvas/render/QMImageRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"

namespace {

// An interpreter value on its way through the document to a nested run.
struct InterpreterValue : qm::Object {
    explicit InterpreterValue(INKObject v) : value(std::move(v)) {}
    INKObject value;
};

template <class T>
std::shared_ptr<T> itemNamed(QMDocument &document, const QString &identifier)
{
    // A missing library, a missing item and an item of another kind all come out as null, so
    // callers need only one check.
    QMLibrary *library = document.library();
    return library ? std::dynamic_pointer_cast<T>(library->itemWithIdentifier(identifier)) : nullptr;
}

INKShadowObject shadowObject(const qm::Shadow &shadow)
{
    // A shadow without a colour of its own is passed on with all four components at 0, so the
    // colour reference is made in either case.
    return INKShadowObject{shadow.offset, shadow.blurRadius,
                           INKColor::make(shadow.hasColor ? shadow.color : qm::Color::rgb(0, 0, 0, 0))};
}

INKObject objectOfValue(const qm::Value &value, double displayScale)
{
    switch (value.type()) {
    case qm::Value::Type::Bool: return INKObject::boolean(value.toBool());
    case qm::Value::Type::Int:
    case qm::Value::Type::Double: return INKObject::number(value.toDouble());
    case qm::Value::Type::String: return INKObject::string(value.toString());
    case qm::Value::Type::Point: return INKObject::point(value.toPoint());
    case qm::Value::Type::Size: return INKObject::size(value.toSize());
    case qm::Value::Type::Rect: return INKObject::rect(value.toRect());
    case qm::Value::Type::Color: return INKObject::color(INKColor::make(value.toColor()));
    case qm::Value::Type::Object: break;
    // Value types not listed above become a null object, which interpreterValues then drops.
    default: return {};
    }
    const std::shared_ptr<qm::Object> object = value.toObject();
    // A value wrapped by documentValues is handed back as it was, before the library kinds are
    // tried. If the object is null, each cast fails and the null result at the end is returned.
    if (const auto *passed = dynamic_cast<const InterpreterValue *>(object.get()))
        return passed->value;
    if (const auto *color = dynamic_cast<const QMColor *>(object.get()))
        return INKObject::color(INKColor::make(color->nsColor()));
    // The gradient is copied to the heap; an item that holds no gradient gives a null object.
    if (const auto *gradient = dynamic_cast<const QMGradient *>(object.get()))
        return gradient->nsGradient() ? INKObject::gradient(std::make_shared<const qm::Gradient>(*gradient->nsGradient()))
                                      : INKObject();
    if (const auto *shadow = dynamic_cast<const QMShadow *>(object.get()))
        return INKObject::shadow(shadowObject(shadow->nsShadow()));
    // The bitmap and its density are picked from the same resources at the same display scale, so
    // the two belong together.
    if (const auto *image = dynamic_cast<const QMImage *>(object.get()))
        return INKObject::image(
            INKImageObject{std::make_shared<const qm::Image>(
                               QMImageRenderer::bestAvailableImage(image->imageResources(), displayScale)),
                           QMImageRenderer::pixelDensity(image->imageResources(), displayScale)});
    return {};
}

} // namespace

INKColorRef QMLiveDocumentInterpreterContext::colorWithName(const QString &name)
{
    // Null results are stored too: a name without a colour is searched for once and answered with
    // null from here afterwards.
    if (const auto it = m_colors.constFind(name); it != m_colors.cend())
        return *it;
    const auto color = itemNamed<QMColor>(m_document, name);
    INKColorRef ref = color ? INKColor::make(color->nsColor()) : nullptr;
    m_colors.insert(name, ref);
    return ref;
}

INKGradientRef QMLiveDocumentInterpreterContext::gradientWithName(const QString &name)
{
    if (const auto it = m_gradients.constFind(name); it != m_gradients.cend())
        return *it;
    const auto gradient = itemNamed<QMGradient>(m_document, name);
    INKGradientRef ref = gradient && gradient->nsGradient()
                             ? std::make_shared<const qm::Gradient>(*gradient->nsGradient())
                             : nullptr;
    m_gradients.insert(name, ref);
    return ref;
}

std::optional<INKShadowObject> QMLiveDocumentInterpreterContext::shadowWithName(const QString &name)
{
    // The shadow is returned by value, so there is no shared object whose identity would have to
    // be kept.
    const auto shadow = itemNamed<QMShadow>(m_document, name);
    if (!shadow)
        return std::nullopt;
    return shadowObject(shadow->nsShadow());
}

INKImageRef QMLiveDocumentInterpreterContext::imageWithName(const QString &name, qm::DrawingContext &, bool,
                                                            double displayScale, qm::ColorSpace)
{
    const auto image = itemNamed<QMImage>(m_document, name);
    if (!image)
        return nullptr;
    // The scale is part of the key because each scale may pick another bitmap: "Logo" at scales 1
    // and 2 is kept as "Logo@1" and "Logo@2".
    const QString key = name + QLatin1Char('@') + QString::number(displayScale);
    if (const auto it = m_images.constFind(key); it != m_images.cend())
        return *it;
    INKImageRef ref =
        std::make_shared<const qm::Image>(QMImageRenderer::bestAvailableImage(image->imageResources(), displayScale));
    m_images.insert(key, ref);
    return ref;
}

double QMLiveDocumentInterpreterContext::pixelDensityOfImageWithName(const QString &name, double displayScale)
{
    const auto image = itemNamed<QMImage>(m_document, name);
    // An unknown name is treated as an image without bitmaps, for which the display scale itself
    // is the answer.
    return QMImageRenderer::pixelDensity(image ? image->imageResources() : QMImage::ResourceList(), displayScale);
}

void QMLiveDocumentInterpreterContext::drawSymbolWithIdentifier(const QString &identifier,
                                                                qm::DrawingContext &context,
                                                                qm::ColorSpace colorSpace,
                                                                const INKParameterValues &parameters,
                                                                double displayScale, bool flipped)
{
    // An identifier without a provider draws nothing. The shared pointer keeps the canvas alive
    // until its drawing is done.
    if (const std::shared_ptr<QMCanvas> provider = m_document.symbolProviderWithIDKey(identifier))
        provider->drawSymbolWithParameterValues(documentValues(parameters), context, displayScale, flipped,
                                                colorSpace);
}

INKParameterValues QMLiveDocumentInterpreterContext::interpreterValues(const std::map<QString, qm::Value> &values,
                                                                       double displayScale)
{
    INKParameterValues result;
    // A value with no interpreter form leaves its name out of the result instead of entering it as
    // null.
    for (const auto &[name, value] : values)
        if (INKObject object = objectOfValue(value, displayScale); !object.isNull())
            result.emplace(name, std::move(object));
    return result;
}

std::map<QString, qm::Value> QMLiveDocumentInterpreterContext::documentValues(const INKParameterValues &values)
{
    std::map<QString, qm::Value> result;
    // Each value is wrapped whole, whatever its kind, so objectOfValue can later return it without
    // any conversion.
    for (const auto &[name, value] : values)
        result.emplace(name, qm::Value(std::static_pointer_cast<qm::Object>(std::make_shared<InterpreterValue>(value))));
    return result;
}
