/*
 * Looks up value transformers by name, building each from its factory on first request and sharing
 * that instance afterwards. Registration stores only the factory, and retires an instance already
 * made under the name. Subclasses read their input through integerValue, which logs and answers
 * none for a value that is not a number.
 */
#include "ui/controls/QMValueTransformer.h"

#include <map>
#include <vector>

#include "platform/Logger.h"
#include "ui/controls/QMHasFixedYAxisTransformer.h"
#include "ui/controls/QMHasGarbageCollectionTransformer.h"

namespace {

struct TransformerRegistry {
    std::map<QString, QMValueTransformer::Factory> factories;
    // Filled on demand by transformerWithName, so a name can have a factory and no instance yet.
    std::map<QString, std::unique_ptr<QMValueTransformer>> instances;
    // Instances a later registration replaced: bindings made before it still use them.
    std::vector<std::unique_ptr<QMValueTransformer>> replaced;
};

TransformerRegistry &transformerRegistry()
{
    // The built-in transformers are there before the first look-up, whatever the link order.
    static TransformerRegistry registry = [] {
        TransformerRegistry r;
        r.factories[QStringLiteral("QMHasGarbageCollectionTransformer")] = [] {
            return std::make_unique<QMHasGarbageCollectionTransformer>();
        };
        r.factories[QStringLiteral("QMHasFixedYAxisTransformer")] = [] {
            return std::make_unique<QMHasFixedYAxisTransformer>();
        };
        return r;
    }();
    return registry;
}

} // namespace

void QMValueTransformer::registerTransformer(const QString &name, Factory factory)
{
    TransformerRegistry &registry = transformerRegistry();
    if (auto found = registry.instances.find(name); found != registry.instances.end()) {
        // Moved aside, not destroyed, because transformerWithName hands out raw pointers that
        // callers may still hold. Erasing the entry afterwards makes the next look-up run the new
        // factory.
        registry.replaced.push_back(std::move(found->second));
        registry.instances.erase(found);
    }
    registry.factories[name] = std::move(factory);
}

const QMValueTransformer *QMValueTransformer::transformerWithName(const QString &name)
{
    TransformerRegistry &registry = transformerRegistry();
    if (auto found = registry.instances.find(name); found != registry.instances.end())
        return found->second.get();
    auto factory = registry.factories.find(name);
    if (factory == registry.factories.end())
        return nullptr;
    // The factory runs before the map entry is created, so one that throws leaves no empty
    // instance behind to be found by the next look-up.
    return (registry.instances[name] = factory->second()).get();
}

std::optional<std::int64_t> QMValueTransformer::integerValue(const qm::Value &value)
{
    if (value.isNumber())
        return value.toInt();
    // Nothing may throw through the event loop: the binding gets none instead.
    qm::Logger::assertFailed(QStringLiteral("Value (%1) does not respond to -integerValue.")
                                 .arg(QString::fromLatin1(qm::Value::typeName(value.type()))));
    return std::nullopt;
}
