#pragma once
// How scripts hold widgets, scenes and animators. The engine owns these and
// may destroy them at any time (scene unload, widget removal, animator end),
// while a script may keep its Python object for as long as it likes. The
// Python object therefore holds a TScriptRef: the engine object's address
// together with a watch on its lifetime. Every use resolves the reference;
// a reference to a destroyed object raises RuntimeError ("... no longer
// exists") instead of reaching freed memory.
//
// Objects a script constructs itself are owned by their Python object
// (TScriptRef::Owned); they belong to no scene.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/LifeToken.h"

namespace Orv {
namespace Scripting {

// A script used an engine object that no longer exists.
class XScriptObjectGone : public std::runtime_error {
public:
    explicit XScriptObjectGone(const std::string& what) : std::runtime_error(what) {}
};

// Whether the object was made by a script (a scene or widget of no game scene).
bool IsScriptMade(const void* object);
void RegisterScriptMade(const void* object);
void UnregisterScriptMade(const void* object);

template <class T>
class TScriptRef {
public:
    typedef T element_type;

    TScriptRef() = default;
    // A reference to an engine-owned object (null: None); what names it in
    // the error ("widget 'knob'").
    TScriptRef(T* object, std::string what)
        : m_object(object), m_watch(object ? object->GetLifeToken().Watch() : TLifeWatch()), m_what(std::move(what)) {}

    // A new object owned by the script.
    static TScriptRef Owned(T* object) {
        TScriptRef r;
        RegisterScriptMade(object);
        r.m_owned.reset(object, [](T* p) {
            UnregisterScriptMade(p);
            delete p;
        });
        r.m_object = object;
        return r;
    }

    // The object, or XScriptObjectGone when it was destroyed.
    T* get() const {
        if (m_object && !m_owned && m_watch.Gone())
            throw XScriptObjectGone(m_what + " no longer exists");
        return m_object;
    }

private:
    T* m_object = nullptr;
    TLifeWatch m_watch;
    std::shared_ptr<T> m_owned;
    std::string m_what;
};

template <class T>
T* get_pointer(const TScriptRef<T>& ref) {
    return ref.get();
}

} // namespace Scripting
} // namespace Orv
