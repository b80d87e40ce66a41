#pragma once
// A script method generated from a text of the data: "def <name>(self):" with
// the text as its body, made in a copy of the scene class's namespace (the
// class itself is not changed). Unbound holders are silent. It is called
// only inside the scene's one call path into Python, which hands the call
// the pass it asks for (Scenery/core/ScriptCallPass.h); script errors
// propagate to the path (error_already_set), which reports them:
//
//   Orv::CScriptHandler h;
//   h.Bind(sceneClass, Orv::MakeMethodName(uid, "WIDGETCLICK_"), record.s_click);
//   if (!Orv::CallSceneScript(scene, "Widget.Click",
//                             [&](const Orv::TScriptCallPass& pass) { h.Invoke(pass, sceneInstance); }))
//       return;                   // the script detached the scene
#include <string>

#include <boost/python/object.hpp>

#include "Scenery/core/ScriptCallPass.h"
#include "records/Guid.h"

namespace Orv {

class CScriptHandler {
public:
    CScriptHandler() = default;
    ~CScriptHandler() = default;

    // Generates the function; a body that does not compile is reported by
    // the script engine and leaves the holder unbound.
    void Bind(const boost::python::object& scriptClass, const std::string& name, const std::string& body);
    // Calls the function with object as self; the result is dropped.
    void Invoke(const TScriptCallPass&, const boost::python::object& object);
    // The same, answering the result (None when unbound).
    boost::python::object Call(const TScriptCallPass&, const boost::python::object& object);
    // Drops the function.
    void Reset();

    bool IsBound() const { return m_bound; }
    const std::string& GetName() const { return m_name; }

private:
    bool m_bound = false;
    boost::python::object m_function;
    std::string m_name;
};

// prefix + the four words a, b, c, d as eight lower-case hex digits each.
template <class Tag>
std::string MakeMethodName(const GuidT<Tag>& uid, const std::string& prefix);
std::string MakeMethodNameWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const std::string& prefix);

template <class Tag>
std::string MakeMethodName(const GuidT<Tag>& uid, const std::string& prefix) {
    return MakeMethodNameWords(uid.a, uid.b, uid.c, uid.d, prefix);
}

} // namespace Orv
