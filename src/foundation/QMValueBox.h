#pragma once

#include <memory>

#include "platform/Value.h"

// Carries a shared model object that is no qm::Object (a font, a symbol provider's ID) through
// a Value, for bindings; unboxing answers the object itself, so identity survives the trip.
template <class T>
class QMValueBox : public qm::Object {
public:
    explicit QMValueBox(std::shared_ptr<T> object) : m_object(std::move(object)) {}
    const std::shared_ptr<T> &object() const { return m_object; }

    static qm::Value box(std::shared_ptr<T> object)
    {
        if (!object)
            return {};
        return qm::Value(std::make_shared<QMValueBox<T>>(std::move(object)));
    }
    static std::shared_ptr<T> unbox(const qm::Value &value)
    {
        const auto box = value.toObject<QMValueBox<T>>();
        return box ? box->object() : nullptr;
    }

private:
    std::shared_ptr<T> m_object;
};
