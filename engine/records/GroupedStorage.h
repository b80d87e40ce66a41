#pragma once
// Keyed values in groups: one flat store per group key (usually a scene
// GUID) plus one store of all items for look-ups by key alone.
//
//   Set(group, key, v)     writes the group entry and the all-items entry
//   Get(group, key, out)   the group's value; no group: false, out untouched
//   GetAny(key, out)       the value of the latest Set of key in any group
//   GetGroup(g, create, load)
//       existing group: it; else create: a new empty group (never loads);
//       else load: LoadGroup(g) then the group if it now exists; else null.
//
// Contains, Get, Set and Remove never load a missing group. Subclasses give
// LoadGroup its body; name indexes filled by their owner derive from
// CReversedGroupedStorage, whose LoadGroup throws.
#include <map>
#include <set>

#include <boost/shared_ptr.hpp>

#include "records/FlatStorage.h"
#include "platform/Exceptions.h"

namespace Orv {

template <class G, class K, class V>
class CGroupedStorage {
public:
    typedef G GroupType;
    typedef K KeyType;
    typedef V ValueType;
    typedef CFlatStorage<K, V> TGroup;
    typedef std::map<G, boost::shared_ptr<TGroup>> TGroups;

    CGroupedStorage() = default;
    CGroupedStorage(const CGroupedStorage&) = delete;
    CGroupedStorage& operator=(const CGroupedStorage&) = delete;

    virtual ~CGroupedStorage() {
        m_groups.clear();
        m_all.Clear();
    }

    // Loads one group; its result is only advisory.
    virtual bool LoadGroup(const G& group) = 0;

    virtual bool Contains(const G& group, const K& key) {
        TGroup* g = GetGroup(group, false, false);
        return g && g->Contains(key);
    }

    virtual bool ContainsAny(const K& key) { return m_all.Contains(key); }

    // No such group: nothing at all happens. Otherwise the key leaves the group
    // and the all-items store, even when another group still holds it.
    virtual void Remove(const G& group, const K& key) {
        TGroup* g = GetGroup(group, false, false);
        if (!g)
            return;
        g->Remove(key);
        m_all.Remove(key);
    }

    virtual void Set(const G& group, const K& key, const V& value) {
        TGroup* g = GetGroup(group, true, false);
        g->Set(key, value);
        m_all.Set(key, value);
    }

    // The pointer stays valid until Clear or destruction.
    virtual TGroup* GetGroup(const G& group, bool create, bool load) {
        auto it = m_groups.find(group);
        if (it != m_groups.end())
            return it->second.get();
        if (create) {
            boost::shared_ptr<TGroup> g(new TGroup());
            m_groups[group] = g;
            return g.get();
        }
        if (load) {
            LoadGroup(group);
            it = m_groups.find(group);
            return it != m_groups.end() ? it->second.get() : nullptr;
        }
        return nullptr;
    }

    virtual bool Get(const G& group, const K& key, V& out) {
        TGroup* g = GetGroup(group, false, false);
        return g && g->Get(key, out);
    }

    virtual bool GetAny(const K& key, V& out) { return m_all.Get(key, out); }

    virtual void Clear() {
        m_all.Clear();
        m_groups.clear();
    }

    // The store of all items (walk it in key order) and the groups (group order).
    const TGroup& GetAll() const { return m_all; }
    const TGroups& GetGroups() const { return m_groups; }

protected:
    TGroup m_all;
    TGroups m_groups;
};

// A name index (name -> GUID per group) that only its owner's loader fills.
template <class G, class K, class V>
class CReversedGroupedStorage : public CGroupedStorage<G, K, V> {
public:
    bool LoadGroup(const G&) override { throw XAbstractMethodCall(); }
};

// A grouped store of raw pointers that owns the objects: every object ever
// stored is deleted exactly once, when the store is cleared or destroyed,
// whether it is still stored, was replaced by a later Set or was removed
// (holders of the pointer may keep using it until then). The destructor of
// the concrete class must see T complete.
template <class G, class K, class T>
class COwningGroupedStorage : public CGroupedStorage<G, K, T*> {
    typedef CGroupedStorage<G, K, T*> TBase;

public:
    ~COwningGroupedStorage() override { DeleteOwned(); }

    void Set(const G& group, const K& key, T* const& value) override {
        if (value)
            m_owned.insert(value);
        TBase::Set(group, key, value);
    }

    void Clear() override {
        TBase::Clear();
        DeleteOwned();
    }

    size_t OwnedCount() const { return m_owned.size(); }

private:
    void DeleteOwned() {
        std::set<T*> owned;
        owned.swap(m_owned);
        for (T* p : owned)
            delete p;
    }

    std::set<T*> m_owned;
};

} // namespace Orv
