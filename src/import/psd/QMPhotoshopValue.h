#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/OrderedMap.h"

class QMPhotoshopDescriptor;
class QMPhotoshopItem;
class QMPhotoshopReference;
class QMPhotoshopValue;

// Values by key in file order, as descriptors' items and layers' additional information keep them.
using QMPhotoshopDictionary = qm::OrderedMap<QString, QMPhotoshopValue>;
using QMPhotoshopList = std::vector<QMPhotoshopValue>;

// A document the reader refuses as damaged (sizes it will not allocate, nesting it will not
// follow), as opposed to one that merely ends too early (QMDataRangeError).
class QMPhotoshopDamagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value read from a Photoshop document: a number, flag, string, bytes, colour, path, a
// descriptor tree or a nested dictionary or list. Missing values read as 0, false or none.
class QMPhotoshopValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, QString, QByteArray, qm::Color,
                                 qm::BezierPath, std::shared_ptr<QMPhotoshopDescriptor>,
                                 std::shared_ptr<QMPhotoshopReference>, std::shared_ptr<QMPhotoshopItem>,
                                 std::shared_ptr<QMPhotoshopDictionary>, std::shared_ptr<QMPhotoshopList>>;

    QMPhotoshopValue() = default;
    template <class T>
    QMPhotoshopValue(T value) : m_value(std::move(value))
    {
    }
    QMPhotoshopValue(int value) : m_value(std::int64_t(value)) {}
    QMPhotoshopValue(unsigned value) : m_value(std::int64_t(value)) {}
    QMPhotoshopValue(const char *) = delete;

    const Storage &storage() const { return m_value; }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    template <class T>
    const T *get() const
    {
        return std::get_if<T>(&m_value);
    }

    // Numbers and flags as numbers of either kind; 0 otherwise.
    double toDouble() const;
    std::int64_t toInteger() const;
    bool toBool() const { return toInteger() != 0 || toDouble() != 0; }
    QString toString() const;
    std::shared_ptr<QMPhotoshopDescriptor> descriptor() const;
    std::shared_ptr<QMPhotoshopDictionary> dictionary() const;
    std::shared_ptr<QMPhotoshopList> list() const;

    // Indented text of the value and everything inside it, for the layer dump.
    QString dump(int indent) const;

private:
    Storage m_value;
};
