#pragma once

#include <memory>

namespace qm {

// The root of reference-counted model objects: what a Value can hold as an object.
// Objects are created into std::shared_ptr; shared_from_this() works for them.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object &) : std::enable_shared_from_this<Object>() {}
    Object &operator=(const Object &) { return *this; }
    virtual ~Object() = default;
};

} // namespace qm
