#pragma once

#include <QString>
#include <memory>
#include <variant>

#include "platform/Object.h"
#include "platform/Rect.h"

// A value of the expression language, or none. Numbers and booleans are both numbers
// (booleans hold 0 or 1); colours, gradients, shadows and images are library items (model
// objects), which the language compares by identity only.
class PLValue {
public:
    enum class Kind { None, Number, String, Point, Size, Rect, Item };

    PLValue() = default;
    static PLValue number(double v) { return PLValue(v); }
    static PLValue boolean(bool v) { return PLValue(v ? 1.0 : 0.0); }
    static PLValue string(const QString &v) { return PLValue(v); }
    static PLValue point(qm::Point v) { return PLValue(v); }
    static PLValue size(qm::Size v) { return PLValue(v); }
    static PLValue rect(qm::Rect v) { return PLValue(v); }
    static PLValue item(std::shared_ptr<qm::Object> v);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }

    // Readings used by evaluation: a missing (or differently kinded) value reads as 0,
    // false, the empty string, the zero point, size or rect, or no item.
    double toNumber() const;
    bool toBool() const { return toNumber() != 0; }
    QString toString() const;
    qm::Point toPoint() const;
    qm::Size toSize() const;
    qm::Rect toRect() const;
    std::shared_ptr<qm::Object> toItem() const;

    // Equality as the language's == defines it: numbers by value, strings by characters,
    // geometry by coordinates, items by identity; none is unequal to everything.
    bool isEqual(const PLValue &other) const;

    // Structural identity (for tests and archives): none equals none, NaN equals NaN.
    bool isIdentical(const PLValue &other) const;

    QString description() const;

private:
    explicit PLValue(double v) : m_value(v) {}
    explicit PLValue(const QString &v) : m_value(v) {}
    explicit PLValue(qm::Point v) : m_value(v) {}
    explicit PLValue(qm::Size v) : m_value(v) {}
    explicit PLValue(qm::Rect v) : m_value(v) {}

    std::variant<std::monostate, double, QString, qm::Point, qm::Size, qm::Rect, std::shared_ptr<qm::Object>> m_value;
};
