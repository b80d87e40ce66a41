#pragma once
// The basic keyed store: one ordered map behind a table of virtual operations.
//
//   Orv::CFlatStorage<Orv::GuidT<Orv::GUID_ANIMATOR>, boost::shared_ptr<IWidgetAnimator>> animators;
//   animators.Set(uid, anim);              // always replaces
//   boost::shared_ptr<IWidgetAnimator> a;
//   if (animators.Get(uid, a)) ...         // a untouched when missing
//   for (auto& kv : animators) ...         // key order
//
// Values are held by value: a shared pointer shares the object, a raw pointer
// is only remembered (never deleted here), a record is copied in and out.
// Subclasses load by overriding LoadStorage; Set reaches Contains and Remove
// through the virtual table, so overrides of those are honoured.
#include <cstdint>
#include <map>

#include "platform/PathTemplate.h"

namespace Orv {

template <class K, class V>
class CFlatStorage {
public:
    typedef K KeyType;
    typedef V ValueType;
    typedef std::map<K, V> TMap;
    typedef typename TMap::iterator iterator;
    typedef typename TMap::const_iterator const_iterator;

    CFlatStorage() = default;
    CFlatStorage(const CFlatStorage&) = default;
    CFlatStorage& operator=(const CFlatStorage&) = default;

    // Loading subclasses override this; the template loads nothing.
    virtual bool LoadStorage(const TPathTemplate& path) {
        (void)path;
        return true;
    }

    virtual ~CFlatStorage() { m_items.clear(); }

    virtual bool Contains(const K& key) const { return m_items.find(key) != m_items.end(); }

    // A missing key is no error.
    virtual void Remove(const K& key) { m_items.erase(key); }

    // Replaces any entry of the key with a copy of value.
    virtual void Set(const K& key, const V& value) {
        if (Contains(key))
            Remove(key);
        auto it = m_items.emplace(key, V()).first;
        it->second = value;
    }

    // Copies the stored value out; a missing key returns false and leaves
    // out exactly as it was.
    virtual bool Get(const K& key, V& out) const {
        auto it = m_items.find(key);
        if (it == m_items.end())
            return false;
        out = it->second;
        return true;
    }

    virtual uint32_t Size() const { return static_cast<uint32_t>(m_items.size()); }

    // The empty value of V (empty shared pointer, null pointer, zero GUID,
    // default record); nothing in the store itself uses it.
    virtual V DefaultValue() const { return V(); }

    virtual void Clear() { m_items.clear(); }

    // Scans in key order.
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const TMap& GetItems() const { return m_items; }

protected:
    TMap m_items;
};

} // namespace Orv
