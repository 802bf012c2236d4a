#pragma once

#include <memory>
#include <optional>
#include <utility>

// An optional value kept on the heap: a pointer's size while empty. For the members most
// snapshots leave empty (shadows, text), so a drawing of many plain shapes stays small.
template <class T>
class QMHeapOptional {
public:
    QMHeapOptional() = default;
    QMHeapOptional(const QMHeapOptional &other) : m_value(copied(other)) {}
    QMHeapOptional(QMHeapOptional &&) noexcept = default;
    QMHeapOptional &operator=(const QMHeapOptional &other)
    {
        if (this != &other)
            m_value = copied(other);
        return *this;
    }
    QMHeapOptional &operator=(QMHeapOptional &&) noexcept = default;
    QMHeapOptional &operator=(T value)
    {
        m_value = std::make_unique<T>(std::move(value));
        return *this;
    }
    QMHeapOptional &operator=(std::optional<T> value)
    {
        m_value = value ? std::make_unique<T>(std::move(*value)) : nullptr;
        return *this;
    }

    explicit operator bool() const { return m_value != nullptr; }
    bool has_value() const { return m_value != nullptr; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    void reset() { m_value.reset(); }

private:
    static std::unique_ptr<T> copied(const QMHeapOptional &other)
    {
        return other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
    }

    std::unique_ptr<T> m_value;
};
