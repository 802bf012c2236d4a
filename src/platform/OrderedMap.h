#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QtCore/qhashfunctions.h> // std::hash for QString and QByteArray

namespace qm {

// A map that iterates in insertion order with constant-time lookup, insertion and removal.
// Assigning to a present key keeps its place; a key removed and inserted again goes to the
// end. Removing entries keeps iterators to the other entries valid. Equality compares the
// order too.
template <class K, class V, class Hash = std::hash<K>, class Equal = std::equal_to<K>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;

private:
    using List = std::list<value_type>;

public:
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto &e : entries)
            insertOrAssign(e.first, e.second);
    }
    OrderedMap(const OrderedMap &other) { *this = other; }
    OrderedMap(OrderedMap &&) noexcept = default;
    OrderedMap &operator=(const OrderedMap &other)
    {
        if (this != &other) {
            clear();
            for (const auto &e : other)
                insertOrAssign(e.first, e.second);
        }
        return *this;
    }
    OrderedMap &operator=(OrderedMap &&) noexcept = default;

    // Adds the entry at the end, or replaces the value of a present key in place. True when added.
    template <class Value>
    bool insertOrAssign(const K &key, Value &&value)
    {
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            found->second->second = std::forward<Value>(value);
            return false;
        }
        m_list.emplace_back(key, std::forward<Value>(value));
        m_index.emplace(key, std::prev(m_list.end()));
        return true;
    }
    // The value of key, default-constructed and appended when missing.
    V &operator[](const K &key)
    {
        auto found = m_index.find(key);
        if (found != m_index.end())
            return found->second->second;
        m_list.emplace_back(key, V());
        auto it = std::prev(m_list.end());
        m_index.emplace(key, it);
        return it->second;
    }
    bool erase(const K &key)
    {
        auto found = m_index.find(key);
        if (found == m_index.end())
            return false;
        m_list.erase(found->second);
        m_index.erase(found);
        return true;
    }
    iterator erase(const_iterator position)
    {
        m_index.erase(position->first);
        return m_list.erase(position);
    }
    void clear()
    {
        m_index.clear();
        m_list.clear();
    }

    bool contains(const K &key) const { return m_index.count(key) != 0; }
    iterator find(const K &key)
    {
        auto found = m_index.find(key);
        return found == m_index.end() ? m_list.end() : found->second;
    }
    const_iterator find(const K &key) const
    {
        auto found = m_index.find(key);
        return found == m_index.end() ? m_list.cend() : const_iterator(found->second);
    }
    // Null when missing.
    const V *get(const K &key) const
    {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    V *get(const K &key)
    {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    // The value, or fallback when missing.
    V value(const K &key, const V &fallback = V()) const
    {
        const V *v = get(key);
        return v ? *v : fallback;
    }

    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    bool isEmpty() const { return m_list.empty(); }

    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.cbegin(); }
    const_iterator end() const { return m_list.cend(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(m_list.size());
        for (const auto &e : m_list)
            result.push_back(e.first);
        return result;
    }
    std::vector<V> values() const
    {
        std::vector<V> result;
        result.reserve(m_list.size());
        for (const auto &e : m_list)
            result.push_back(e.second);
        return result;
    }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size())
            return false;
        Equal equal;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (!equal(i->first, j->first) || !(i->second == j->second))
                return false;
        return true;
    }

private:
    List m_list;
    std::unordered_map<K, typename List::iterator, Hash, Equal> m_index;
};

} // namespace qm
