#pragma once

#include <cstdint>
#include <optional>

#include "ui/controls/QMValueTransformer.h"

// Base of the inspector's transformers: reads numbers the way the bound values offer them
// (numbers, and strings by their leading number). A value that offers none is a programming
// error that must not throw through the event loop: it logs "ASSERT FAILED: …" and the
// transformer answers none.
class QMInspectorValueTransformer : public QMValueTransformer {
public:
    // Makes the inspector's transformers known by class name; safe to call again.
    static void registerInspectorTransformers();

protected:
    static std::optional<float> floatValueOf(const qm::Value &value);
    static std::optional<std::int64_t> integerValueOf(const qm::Value &value);
    static std::optional<bool> boolValueOf(const qm::Value &value);
};
