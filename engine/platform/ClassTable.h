#pragma once
// A table of classes by key: each row's factory makes a new object of its
// class. A family of classes (scenes by type, widgets by subclass,
// animators by kind) looks its class up in one, so a new class is a new row
// and the code that picks the class never changes.
//
//   Orv::CClassTable<std::string, Orv::IWidgetAnimator*()> kinds;
//   kinds.Set("script", [] { return new Orv::CScriptAnimator(); });
//   Orv::IWidgetAnimator* a = kinds.Create("script");   // null for an unknown kind
#include <functional>
#include <map>
#include <utility>

namespace Orv {

template <class Key, class Signature>
class CClassTable {
public:
    typedef std::function<Signature> TFactory;
    typedef typename TFactory::result_type TProduct;

    // Adds the row of key, or replaces it; a null factory removes the row.
    void Set(const Key& key, TFactory factory) {
        if (factory)
            m_rows[key] = std::move(factory);
        else
            m_rows.erase(key);
    }
    bool Has(const Key& key) const { return m_rows.count(key) != 0; }
    // A new object of key's class; an empty product when no row has the key.
    template <class... Args>
    TProduct Create(const Key& key, Args&&... args) const {
        auto it = m_rows.find(key);
        if (it == m_rows.end())
            return TProduct();
        return it->second(std::forward<Args>(args)...);
    }

private:
    std::map<Key, TFactory> m_rows;
};

} // namespace Orv
