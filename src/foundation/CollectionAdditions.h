#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>

#include "platform/Logger.h"

// Set algebra, filtering, mapping and partitioning of arrays, bounds-safe access and
// dictionary merging, as free functions over value containers. Containers are values:
// where an operation answers "the receiver itself" it returns an equal copy, and the
// receiver is never changed except by the in-place operations named so.
//
// Sets: any container with contains(), insert() and erase() or remove() (std::set,
// std::unordered_set, QSet, ordered sets). Arrays: std::vector or QList. Maps: std::map,
// std::unordered_map, QMap, QHash.
namespace qm {

namespace detail {

template<typename Set, typename T>
void setInsert(Set &set, const T &value)
{
    set.insert(value);
}

template<typename Set, typename T>
void setErase(Set &set, const T &value)
{
    if constexpr (requires { set.erase(value); })
        set.erase(value);
    else
        set.remove(value);
}

template<typename Set, typename T>
bool setContains(const Set &set, const T &value)
{
    return set.contains(value);
}

template<typename T>
concept Nullable = requires(const T &t) {
    static_cast<bool>(t);
    T(nullptr);
};

template<typename Map, typename F>
void forEachEntry(const Map &map, F f)
{
    if constexpr (requires { map.constKeyValueBegin(); }) {
        for (auto it = map.constKeyValueBegin(); it != map.constKeyValueEnd(); ++it)
            f((*it).first, (*it).second);
    } else {
        for (const auto &entry : map)
            f(entry.first, entry.second);
    }
}

} // namespace detail

// ---- Sets

// The receiver (an equal copy) when it already holds the object, else a copy with it.
template<typename Set, typename T>
Set setByAddingObjectIfNotAlreadyThere(const Set &set, const T &object)
{
    Set result = set;
    if (!detail::setContains(set, object))
        detail::setInsert(result, object);
    return result;
}

// The receiver when the object is null.
template<typename Set, detail::Nullable T>
Set setByAddingNonNilObject(const Set &set, const T &object)
{
    if (!object)
        return set;
    return setByAddingObjectIfNotAlreadyThere(set, object);
}

template<typename Set, typename T>
Set setByRemovingObject(const Set &set, const T &object)
{
    Set result = set;
    detail::setErase(result, object);
    return result;
}

template<typename Set>
Set setByRemovingObjectsFromSet(const Set &set, const Set &other)
{
    Set result = set;
    for (const auto &member : other)
        detail::setErase(result, member);
    return result;
}

template<typename Set, typename Other>
Set setByIntersectionWithSet(const Set &set, const Other &other)
{
    Set result;
    for (const auto &member : set)
        if (detail::setContains(other, member))
            detail::setInsert(result, member);
    return result;
}

// The array's elements are looked up linearly; arrays of callers are short.
template<typename Set, typename Array>
Set setByIntersectionWithArray(const Set &set, const Array &array)
{
    Set result;
    for (const auto &member : set)
        if (std::find(array.begin(), array.end(), member) != array.end())
            detail::setInsert(result, member);
    return result;
}

// Toggles one member; the receiver when the object is null.
template<typename Set, typename T>
Set setBySymmetricDifferenceWithObject(const Set &set, const T &object)
{
    if constexpr (detail::Nullable<T>) {
        if (!object)
            return set;
    }
    if (detail::setContains(set, object))
        return setByRemovingObject(set, object);
    Set result = set;
    detail::setInsert(result, object);
    return result;
}

// In place: each member of other, in its order, is removed when present, else added.
template<typename Set>
void symmetricDifferenceWithSet(Set &set, const Set &other)
{
    for (const auto &member : other) {
        if (detail::setContains(set, member))
            detail::setErase(set, member);
        else
            detail::setInsert(set, member);
    }
}

// ---- Arrays

template<typename Array, typename T>
Array arrayByRemovingObject(const Array &array, const T &object)
{
    Array result;
    for (const auto &element : array)
        if (!(element == object))
            result.push_back(element);
    return result;
}

template<typename Array, typename Set>
Array arrayByRemovingObjectsFromSet(const Array &array, const Set &set)
{
    Array result;
    for (const auto &element : array)
        if (!detail::setContains(set, element))
            result.push_back(element);
    return result;
}

template<typename Array, typename Set>
Array arrayWithObjectsInSet(const Array &array, const Set &set)
{
    Array result;
    for (const auto &element : array)
        if (detail::setContains(set, element))
            result.push_back(element);
    return result;
}

// The elements that are a U (or a subclass of it).
template<typename U, typename T>
std::vector<std::shared_ptr<U>> arrayWithObjectsOfClass(const std::vector<std::shared_ptr<T>> &array)
{
    std::vector<std::shared_ptr<U>> result;
    for (const auto &element : array)
        if (auto cast = std::dynamic_pointer_cast<U>(element))
            result.push_back(std::move(cast));
    return result;
}

template<typename Array>
Array arrayWithoutFirstObject(const Array &array)
{
    if (!QM_ASSERT_PARAM(!array.empty()))
        return Array();
    return Array(std::next(array.begin()), array.end());
}

template<typename Array>
Array reversedArray(const Array &array)
{
    return Array(array.rbegin(), array.rend());
}

// f may be a callable or a member function pointer (the selector forms).
template<typename Array, typename F>
auto map(const Array &array, F &&f)
{
    using R = std::decay_t<std::invoke_result_t<F &, const typename Array::value_type &>>;
    std::vector<R> result;
    result.reserve(std::size(array));
    for (const auto &element : array)
        result.push_back(std::invoke(f, element));
    return result;
}

template<typename Array, typename F>
auto mapSelector(const Array &array, F &&f)
{
    return map(array, std::forward<F>(f));
}

template<typename Array, typename F>
Array filter(const Array &array, F &&predicate)
{
    Array result;
    for (const auto &element : array)
        if (std::invoke(predicate, element))
            result.push_back(element);
    return result;
}

template<typename Array, typename F>
Array filterSelector(const Array &array, F &&predicate)
{
    return filter(array, std::forward<F>(predicate));
}

// Stops at the first true answer.
template<typename Array, typename F>
bool any(const Array &array, F &&predicate)
{
    for (const auto &element : array)
        if (std::invoke(predicate, element))
            return true;
    return false;
}

// Stable partition; the predicate is called twice per element, once in each pass.
template<typename Array, typename F>
Array arrayWithObjectsMovedToBeginning(const Array &array, F &&predicate)
{
    Array result;
    for (const auto &element : array)
        if (std::invoke(predicate, element))
            result.push_back(element);
    for (const auto &element : array)
        if (!std::invoke(predicate, element))
            result.push_back(element);
    return result;
}

template<typename Array>
const typename Array::value_type &secondObject(const Array &array)
{
    if (!QM_ASSERT_PARAM(std::size(array) >= 2))
        std::abort(); // no element to answer with
    return *std::next(array.begin());
}

template<typename Array>
const typename Array::value_type &secondLastObject(const Array &array)
{
    if (!QM_ASSERT_PARAM(std::size(array) >= 2))
        std::abort(); // no element to answer with
    return *std::prev(array.end(), 2);
}

// The bounds-safe forms answer a null element (or an empty optional for element types
// that have no null).
template<typename Array>
auto objectOrNilAtIndex(const Array &array, long long index)
{
    using T = typename Array::value_type;
    const bool inside = index >= 0 && static_cast<unsigned long long>(index) < std::size(array);
    if constexpr (detail::Nullable<T>) {
        return inside ? *std::next(array.begin(), static_cast<std::ptrdiff_t>(index)) : T(nullptr);
    } else {
        return inside ? std::optional<T>(*std::next(array.begin(), static_cast<std::ptrdiff_t>(index)))
                      : std::optional<T>();
    }
}

template<typename Array>
auto firstObjectOrNil(const Array &array)
{
    return objectOrNilAtIndex(array, 0);
}

template<typename Array>
auto oneObjectOrNil(const Array &array)
{
    return objectOrNilAtIndex(array, std::size(array) == 1 ? 0 : -1);
}

// ---- Dictionaries and strings

// A copy of map with every entry of other; other's value wins for a key in both.
template<typename Map>
Map dictionaryByAddingEntriesFromDictionary(const Map &map, const Map &other)
{
    Map result = map;
    detail::forEachEntry(other, [&](const auto &key, const auto &value) { result[key] = value; });
    return result;
}

// In place: deletes the run of line feeds at the end; carriage returns stay.
inline void removeTrailingNewlines(QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == u'\n')
        --end;
    s.truncate(end);
}

} // namespace qm
