#pragma once
// Orv::CFlatSet and Orv::CFlatMap: ordered sets and maps kept as one sorted
// vector. They iterate in ascending key order like std::set and std::map and
// offer the part of their interface the game uses, but hold their elements
// in one block: a set of thousands of identifiers is one allocation, and
// filling it from elements that arrive in order costs no search.
//
//   Orv::CFlatSet<int> s;
//   s.insert(3); s.insert(1);           // 1, 3
//   Orv::CFlatMap<int, std::string> m;
//   m[2] = "two";
//
// Unlike the node containers, any insertion or erasure invalidates every
// iterator, pointer and reference into the container: loops that change the
// container they walk work on a copy.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Orv {

namespace Internal {

template <class Vector, class KeyLess>
bool StrictlyAscending(const Vector& v, KeyLess less) {
    return std::adjacent_find(v.begin(), v.end(), [&](const auto& a, const auto& b) { return !less(a, b); }) ==
           v.end();
}

// Sorts elements that may be out of order and drops every repeated key but
// its first, as inserting them one by one into a set or map would. Equal
// elements of a set are alike, so only a map's sort needs to be stable (and
// takes a buffer as large as the elements).
// True when they were in strictly ascending order already (nothing was
// sorted or dropped).
template <class Vector, class KeyLess>
bool SortUniqueKeepFirst(Vector& v, KeyLess less, bool stable) {
    if (StrictlyAscending(v, less))
        return true;  // the usual case
    if (stable)
        std::stable_sort(v.begin(), v.end(), less);
    else
        std::sort(v.begin(), v.end(), less);
    v.erase(std::unique(v.begin(), v.end(), [&](const auto& a, const auto& b) { return !less(a, b); }), v.end());
    return false;
}

} // namespace Internal

template <class T, class Less = std::less<T>>
class CFlatSet {
public:
    typedef T key_type;
    typedef T value_type;
    typedef std::size_t size_type;
    // Elements are keys: they are never changed in place.
    typedef typename std::vector<T>::const_iterator iterator;
    typedef typename std::vector<T>::const_iterator const_iterator;

    CFlatSet() = default;
    CFlatSet(std::initializer_list<T> values) : m_v(values) { Internal::SortUniqueKeepFirst(m_v, Less(), false); }

    const_iterator begin() const { return m_v.begin(); }
    const_iterator end() const { return m_v.end(); }
    size_type size() const { return m_v.size(); }
    bool empty() const { return m_v.empty(); }
    void clear() { m_v.clear(); }
    void reserve(size_type n) { m_v.reserve(n); }

    const_iterator lower_bound(const T& key) const { return std::lower_bound(m_v.begin(), m_v.end(), key, Less()); }
    const_iterator find(const T& key) const {
        const_iterator it = lower_bound(key);
        return it != m_v.end() && !Less()(key, *it) ? it : m_v.end();
    }
    size_type count(const T& key) const { return find(key) != m_v.end() ? 1 : 0; }

    std::pair<iterator, bool> insert(const T& value) { return Insert(T(value)); }
    std::pair<iterator, bool> insert(T&& value) { return Insert(std::move(value)); }
    // The hint is where the value would go; at the end, after a larger
    // last element, the value is appended without a search.
    iterator insert(const_iterator hint, T&& value) {
        if (hint == m_v.end() && (m_v.empty() || Less()(m_v.back(), value))) {
            m_v.push_back(std::move(value));
            return m_v.end() - 1;
        }
        return Insert(std::move(value)).first;
    }
    size_type erase(const T& key) {
        const_iterator it = find(key);
        if (it == m_v.end())
            return 0;
        m_v.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return m_v.erase(it); }

    // Takes the elements as they are (in any order, repeats allowed) and
    // keeps what a set would; true when they came in ascending order, each
    // once (kept as they came).
    bool Adopt(std::vector<T>&& values) {
        m_v = std::move(values);
        return Internal::SortUniqueKeepFirst(m_v, Less(), false);
    }

    bool operator==(const CFlatSet& other) const { return m_v == other.m_v; }
    bool operator!=(const CFlatSet& other) const { return m_v != other.m_v; }
    bool operator<(const CFlatSet& other) const { return m_v < other.m_v; }

private:
    std::pair<iterator, bool> Insert(T&& value) {
        const_iterator it = lower_bound(value);
        if (it != m_v.end() && !Less()(value, *it))
            return {it, false};
        return {m_v.insert(it, std::move(value)), true};
    }

    std::vector<T> m_v;
};

template <class K, class V, class Less = std::less<K>>
class CFlatMap {
public:
    typedef K key_type;
    typedef V mapped_type;
    // The key is not const (the elements move inside the vector); changing
    // it through an iterator breaks the order.
    typedef std::pair<K, V> value_type;
    typedef std::size_t size_type;
    typedef typename std::vector<value_type>::iterator iterator;
    typedef typename std::vector<value_type>::const_iterator const_iterator;

    CFlatMap() = default;
    CFlatMap(std::initializer_list<value_type> values) : m_v(values) { Internal::SortUniqueKeepFirst(m_v, KeyLess(), true); }

    iterator begin() { return m_v.begin(); }
    iterator end() { return m_v.end(); }
    const_iterator begin() const { return m_v.begin(); }
    const_iterator end() const { return m_v.end(); }
    size_type size() const { return m_v.size(); }
    bool empty() const { return m_v.empty(); }
    void clear() { m_v.clear(); }
    void reserve(size_type n) { m_v.reserve(n); }

    iterator lower_bound(const K& key) { return m_v.begin() + (LowerBound(key) - m_v.cbegin()); }
    const_iterator lower_bound(const K& key) const { return LowerBound(key); }
    iterator find(const K& key) {
        iterator it = lower_bound(key);
        return it != m_v.end() && !Less()(key, it->first) ? it : m_v.end();
    }
    const_iterator find(const K& key) const {
        const_iterator it = lower_bound(key);
        return it != m_v.end() && !Less()(key, it->first) ? it : m_v.end();
    }
    size_type count(const K& key) const { return find(key) != m_v.end() ? 1 : 0; }
    V& at(const K& key) {
        iterator it = find(key);
        if (it == m_v.end())
            throw std::out_of_range("CFlatMap::at");
        return it->second;
    }
    const V& at(const K& key) const {
        const_iterator it = find(key);
        if (it == m_v.end())
            throw std::out_of_range("CFlatMap::at");
        return it->second;
    }
    V& operator[](const K& key) {
        iterator it = lower_bound(key);
        if (it == m_v.end() || Less()(key, it->first))
            it = m_v.emplace(it, key, V());
        return it->second;
    }
    // At the end, after a smaller last key, the element is appended without
    // a search; a key already there keeps its value.
    iterator emplace_hint(const_iterator hint, K&& key, V&& value) {
        if (hint == m_v.cend() && (m_v.empty() || Less()(m_v.back().first, key))) {
            m_v.emplace_back(std::move(key), std::move(value));
            return m_v.end() - 1;
        }
        iterator it = lower_bound(key);
        if (it != m_v.end() && !Less()(key, it->first))
            return it;
        return m_v.emplace(it, std::move(key), std::move(value));
    }
    size_type erase(const K& key) {
        iterator it = find(key);
        if (it == m_v.end())
            return 0;
        m_v.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return m_v.erase(it); }

    // Takes the elements as they are (in any order, repeated keys allowed)
    // and keeps what a map would: the first value of each key; true when
    // they came in ascending key order, each key once (kept as they came).
    bool Adopt(std::vector<value_type>&& values) {
        m_v = std::move(values);
        return Internal::SortUniqueKeepFirst(m_v, KeyLess(), true);
    }

    // Whether Adopt would have to sort values (and so take a buffer as large as them).
    static bool NeedsSorting(const std::vector<value_type>& values) {
        return !Internal::StrictlyAscending(values, KeyLess());
    }

    bool operator==(const CFlatMap& other) const { return m_v == other.m_v; }
    bool operator!=(const CFlatMap& other) const { return m_v != other.m_v; }

private:
    struct KeyLess {
        bool operator()(const value_type& a, const value_type& b) const { return Less()(a.first, b.first); }
    };
    const_iterator LowerBound(const K& key) const {
        return std::lower_bound(m_v.cbegin(), m_v.cend(), key,
                                [](const value_type& e, const K& k) { return Less()(e.first, k); });
    }

    std::vector<value_type> m_v;
};

} // namespace Orv
