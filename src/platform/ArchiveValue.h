#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Archivable.h"
#include "platform/Rect.h"

namespace qm {

// One object of a keyed archive: nil, the null object, a number, a string, data, a
// collection, a boxed point, size or rectangle, or a model object. Collections are
// immutable and shared on copy; a collection encoded twice is archived once.
class ArchiveValue {
public:
    enum class Kind {
        Nil,        // no object ("$null")
        Null,       // the null object (NSNull), a value in collections
        Bool,
        Integer,
        Real,
        String,
        Data,
        Array,
        Set,
        Dictionary,
        Point,      // boxed geometry (NSValue)
        Size,
        Rect,
        Object,     // an Archivable
    };
    using Array = std::vector<ArchiveValue>;
    // Insertion-ordered pairs; keys are usually strings but may be any object.
    using Dictionary = std::vector<std::pair<ArchiveValue, ArchiveValue>>;

    ArchiveValue() = default;
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    ArchiveValue(B value) : m_value(value) {}
    ArchiveValue(int value) : m_value(std::int64_t(value)) {}
    ArchiveValue(long value) : m_value(std::int64_t(value)) {}
    ArchiveValue(long long value) : m_value(std::int64_t(value)) {}
    ArchiveValue(double value) : m_value(value) {}
    ArchiveValue(const QString &value) : m_value(value) {}
    ArchiveValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    ArchiveValue(const QByteArray &value) : m_value(value) {}
    ArchiveValue(Point value) : m_value(value) {}
    ArchiveValue(Size value) : m_value(value) {}
    ArchiveValue(Rect value) : m_value(value) {}
    // A null pointer is nil.
    template <class T, std::enable_if_t<std::is_base_of_v<Archivable, T>, int> = 0>
    ArchiveValue(std::shared_ptr<T> object)
        : ArchiveValue(std::shared_ptr<Archivable>(std::move(object)), ObjectTag())
    {
    }

    static ArchiveValue null();
    static ArchiveValue array(Array items);
    static ArchiveValue set(Array items);
    static ArchiveValue dictionary(Dictionary pairs);
    static ArchiveValue strings(const QStringList &strings);     // array of strings
    static ArchiveValue stringSet(const QStringList &strings);   // set of strings
    template <class T>
    static ArchiveValue arrayOf(const std::vector<std::shared_ptr<T>> &objects)
    {
        Array items;
        items.reserve(objects.size());
        for (const auto &o : objects)
            items.emplace_back(o);
        return array(std::move(items));
    }

    Kind kind() const;
    bool isNil() const { return kind() == Kind::Nil; }
    static QString kindName(Kind kind);

    // Typed reads; each throws ArchiveError when the value is of another kind. Numbers
    // convert among themselves as the platform's numbers do, within range.
    bool toBool() const;
    std::int64_t toInteger() const;
    double toDouble() const;
    QString toString() const;          // nil reads as a null string
    QByteArray toData() const;         // nil reads as empty data
    const Array &toArray() const;      // arrays and sets
    const Dictionary &toDictionary() const;
    Point toPoint() const;
    Size toSize() const;
    Rect toRect() const;
    std::shared_ptr<Archivable> toObject() const;   // nil reads as null
    QStringList toStringList() const;  // array or set of strings

    // The model object of the given class, null for nil; anything else is an ArchiveError.
    template <class T>
    std::shared_ptr<T> toObjectOfClass() const
    {
        auto object = toObject();
        if (!object)
            return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed)
            throwUnexpectedClass(object->archiveClassName());
        return typed;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> toArrayOfClass() const
    {
        std::vector<std::shared_ptr<T>> result;
        for (const auto &item : toArray()) {
            auto object = item.template toObjectOfClass<T>();
            if (!object)
                throwNilElement();
            result.push_back(std::move(object));
        }
        return result;
    }
    // A dictionary from strings to objects of the given class, in archive order.
    template <class T>
    std::vector<std::pair<QString, std::shared_ptr<T>>> toDictionaryOfClass() const
    {
        std::vector<std::pair<QString, std::shared_ptr<T>>> result;
        for (const auto &[key, value] : toDictionary()) {
            if (key.kind() != Kind::String)
                key.throwMismatch(Kind::String);
            auto object = value.template toObjectOfClass<T>();
            if (!object)
                throwNilElement();
            result.emplace_back(key.toString(), std::move(object));
        }
        return result;
    }

    // Identity of the shared collection storage, for the archiver's sharing of records.
    const void *collectionIdentity() const;

    // Structural equality; objects compare by identity.
    friend bool operator==(const ArchiveValue &a, const ArchiveValue &b);

private:
    struct ObjectTag {};
    ArchiveValue(std::shared_ptr<Archivable> object, ObjectTag);

    struct Collection {
        Kind kind;
        Array items;
        Dictionary pairs;
    };
    struct NullObject {
        friend bool operator==(NullObject, NullObject) { return true; }
    };

    [[noreturn]] void throwMismatch(Kind expected) const;
    [[noreturn]] static void throwUnexpectedClass(const QString &className);
    [[noreturn]] static void throwNilElement();

    std::variant<std::monostate, NullObject, bool, std::int64_t, double, QString, QByteArray,
                 std::shared_ptr<const Collection>, Point, Size, Rect, std::shared_ptr<Archivable>>
        m_value;
};

} // namespace qm
