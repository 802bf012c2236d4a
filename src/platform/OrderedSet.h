#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <vector>

#include <QtCore/qhashfunctions.h> // std::hash for QString and QByteArray

namespace qm {

// A set that iterates in insertion order with constant-time lookup, insertion and removal.
// Inserting an element that is already present changes nothing (it keeps its place); an
// element removed and inserted again goes to the end. Removing elements keeps iterators to
// the other elements valid. Equality compares the order too.
template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class OrderedSet {
    using List = std::list<T>;

public:
    using value_type = T;
    using const_iterator = typename List::const_iterator;
    using iterator = const_iterator; // elements are keys: never changed in place

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> values)
    {
        for (const T &v : values)
            insert(v);
    }
    template <class It>
    OrderedSet(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    OrderedSet(const OrderedSet &other) { *this = other; }
    OrderedSet(OrderedSet &&) noexcept = default;
    OrderedSet &operator=(const OrderedSet &other)
    {
        if (this != &other) {
            clear();
            // The elements are distinct already: no lookups, and the index is sized once.
            m_index.reserve(other.size());
            for (const T &v : other) {
                m_list.push_back(v);
                m_index.emplace(m_list.back(), std::prev(m_list.end()));
            }
        }
        return *this;
    }
    OrderedSet &operator=(OrderedSet &&) noexcept = default;

    // True when the value was added.
    bool insert(const T &value)
    {
        if (m_index.count(value))
            return false;
        m_list.push_back(value);
        m_index.emplace(value, std::prev(m_list.end()));
        return true;
    }
    template <class Range>
    void insertAll(const Range &values)
    {
        for (const auto &v : values)
            insert(v);
    }
    // True when the value was present.
    bool erase(const T &value)
    {
        auto found = m_index.find(value);
        if (found == m_index.end())
            return false;
        m_list.erase(found->second);
        m_index.erase(found);
        return true;
    }
    const_iterator erase(const_iterator position)
    {
        m_index.erase(*position);
        return m_list.erase(position);
    }
    template <class Predicate>
    size_t eraseIf(Predicate predicate)
    {
        size_t removed = 0;
        for (auto it = m_list.begin(); it != m_list.end();) {
            if (predicate(*it)) {
                m_index.erase(*it);
                it = m_list.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void clear()
    {
        m_index.clear();
        m_list.clear();
    }

    bool contains(const T &value) const { return m_index.count(value) != 0; }
    const_iterator find(const T &value) const
    {
        auto found = m_index.find(value);
        return found == m_index.end() ? m_list.cend() : const_iterator(found->second);
    }
    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    bool isEmpty() const { return m_list.empty(); }
    // Undefined on an empty set.
    const T &front() const { return m_list.front(); }
    const T &back() const { return m_list.back(); }

    const_iterator begin() const { return m_list.cbegin(); }
    const_iterator end() const { return m_list.cend(); }

    std::vector<T> values() const { return std::vector<T>(m_list.begin(), m_list.end()); }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b)
    {
        if (a.size() != b.size())
            return false;
        Equal equal;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (!equal(*i, *j))
                return false;
        return true;
    }
    // Same elements, whatever their order.
    bool hasSameElements(const OrderedSet &other) const
    {
        if (size() != other.size())
            return false;
        for (const T &v : m_list)
            if (!other.contains(v))
                return false;
        return true;
    }

private:
    List m_list;
    std::unordered_map<T, typename List::iterator, Hash, Equal> m_index;
};

} // namespace qm
