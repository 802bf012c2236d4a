#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "platform/Value.h"

// Turns a bound value into what a control shows. Bindings name their transformer by class
// name; the names resolve through one static registry.
class QMValueTransformer {
public:
    virtual ~QMValueTransformer() = default;

    virtual qm::Value transformedValue(const qm::Value &value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual qm::Value reverseTransformedValue(const qm::Value &value) const { return value; }

    using Factory = std::function<std::unique_ptr<QMValueTransformer>()>;
    // A name registered again answers the new class from then on; the instance made before
    // stays alive for the bindings that hold it.
    static void registerTransformer(const QString &name, Factory factory);
    // The shared instance of that name; none for an unknown name.
    static const QMValueTransformer *transformerWithName(const QString &name);

protected:
    // The integer of a value that has one; logs "ASSERT FAILED: …" and answers none otherwise.
    static std::optional<std::int64_t> integerValue(const qm::Value &value);
};
