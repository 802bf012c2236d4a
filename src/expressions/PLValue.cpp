/*
 * Implements the readings, the comparisons and the text form of a value held in a variant. The
 * kind is the variant's index cast to the enum, so the enum and the list of alternatives must keep
 * the same order. Each reading asks for its own alternative and otherwise returns a neutral value,
 * so callers need not check the kind first.
 */
#include "expressions/PLValue.h"

#include <cmath>

#include "platform/NumberFormatter.h"

PLValue PLValue::item(std::shared_ptr<qm::Object> v)
{
    PLValue value;
    // A null pointer leaves the value as none, so an Item built here holds an object.
    if (v)
        value.m_value = std::move(v);
    return value;
}

double PLValue::toNumber() const
{
    if (auto p = std::get_if<double>(&m_value))
        return *p;
    return 0;
}

QString PLValue::toString() const
{
    if (auto p = std::get_if<QString>(&m_value))
        return *p;
    return QString();
}

qm::Point PLValue::toPoint() const
{
    if (auto p = std::get_if<qm::Point>(&m_value))
        return *p;
    return {};
}

qm::Size PLValue::toSize() const
{
    if (auto p = std::get_if<qm::Size>(&m_value))
        return *p;
    return {};
}

qm::Rect PLValue::toRect() const
{
    if (auto p = std::get_if<qm::Rect>(&m_value))
        return *p;
    return {};
}

std::shared_ptr<qm::Object> PLValue::toItem() const
{
    if (auto p = std::get_if<std::shared_ptr<qm::Object>>(&m_value))
        return *p;
    return nullptr;
}

bool PLValue::isEqual(const PLValue &other) const
{
    // None fails even against itself, and there is no conversion between kinds: the number 1 and
    // the string "1" are unequal.
    if (isNone() || kind() != other.kind())
        return false;
    return m_value == other.m_value;
}

namespace {
bool sameDouble(double a, double b)
{
    // 0 and -0 compare equal as doubles, so the sign bit has to tell them apart. Two NaNs compare
    // unequal but count as the same here.
    return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b));
}
} // namespace

bool PLValue::isIdentical(const PLValue &other) const
{
    if (kind() != other.kind())
        return false;
    // The kinds match from here on, so no reading below can fall back to its neutral value.
    switch (kind()) {
    case Kind::None: return true;
    case Kind::Number: return sameDouble(toNumber(), other.toNumber());
    case Kind::Point: {
        auto a = toPoint(), b = other.toPoint();
        return sameDouble(a.x, b.x) && sameDouble(a.y, b.y);
    }
    case Kind::Size: {
        auto a = toSize(), b = other.toSize();
        return sameDouble(a.width, b.width) && sameDouble(a.height, b.height);
    }
    case Kind::Rect: {
        auto a = toRect(), b = other.toRect();
        return sameDouble(a.origin.x, b.origin.x) && sameDouble(a.origin.y, b.origin.y)
            && sameDouble(a.size.width, b.size.width) && sameDouble(a.size.height, b.size.height);
    }
    // Strings and items are left for this case; items compare as shared pointers, by address.
    default: return m_value == other.m_value;
    }
}

QString PLValue::description() const
{
    auto n = [](double v) { return QString::fromStdString(qm::NumberFormatter::shortest(v)); };
    switch (kind()) {
    case Kind::None: return QStringLiteral("(none)");
    case Kind::Number: return n(toNumber());
    case Kind::String: return toString();
    case Kind::Point: return QStringLiteral("{%1, %2}").arg(n(toPoint().x), n(toPoint().y));
    case Kind::Size: return QStringLiteral("{%1, %2}").arg(n(toSize().width), n(toSize().height));
    case Kind::Rect: {
        auto r = toRect();
        return QStringLiteral("{{%1, %2}, {%3, %4}}")
            .arg(n(r.origin.x), n(r.origin.y), n(r.size.width), n(r.size.height));
    }
    case Kind::Item: return QStringLiteral("<item>");
    }
    return QString();
}
