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
    // Nil stays nil; a value without a number logs and answers none; else f of its float.
    template <class F>
    static qm::Value mapFloat(const qm::Value &value, F f)
    {
        if (value.isNull())
            return {};
        const std::optional<float> v = floatValueOf(value);
        return v ? qm::Value(f(*v)) : qm::Value();
    }
    // Nil is NO; a value without an integer logs and answers none; else whether it passes.
    template <class F>
    static qm::Value testInteger(const qm::Value &value, F test)
    {
        if (value.isNull())
            return false;
        const std::optional<std::int64_t> code = integerValueOf(value);
        return code ? qm::Value(bool(test(*code))) : qm::Value();
    }

    static std::optional<float> floatValueOf(const qm::Value &value);
    static std::optional<std::int64_t> integerValueOf(const qm::Value &value);
    static std::optional<bool> boolValueOf(const qm::Value &value);
};
