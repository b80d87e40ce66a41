#pragma once
// Holders of scene-script event methods.
//
// CScriptMethod names a method of a script object (the scene's script
// instance) and calls it by name when it was found at Bind time. It is
// called only inside the scene's one call path into Python, which hands
// the call the pass it asks for (Scenery/core/ScriptCallPass.h):
//
//   Orv::CScriptMethod setup;
//   setup.Bind(instance, "SCENE_SETUP");       // silent when the class lacks it
//   if (!scene.CallScript("Scene.OnSceneLoad",
//                         [&](const Orv::TScriptCallPass& pass) { setup.Call0(pass, instance); }))
//       return;                                // the script detached the scene
//
// Methods generated from script texts of the data are held by
// Orv::CScriptHandler (Scenery/widget/ScriptHandler.h), named with
// Orv::MakeMethodName (uid, prefix).
//
// Calls let script errors propagate (boost::python::error_already_set); the
// path reports them under the caller's context and the caller goes on.
#include <cstdint>
#include <cstdio>
#include <string>

#include <boost/python/object.hpp>

#include "Scenery/core/ScriptCallPass.h"
#include "Scenery/widget/ScriptHandler.h"
#include "records/Guid.h"

namespace Orv {

// The truth value of an event method's result: None is false, a bool or an
// int by its value; anything else raises a Python TypeError and throws
// boost::python::error_already_set.
bool ScriptResultToBool(const boost::python::object& result, const std::string& methodName);

class CScriptMethod {
public:
    CScriptMethod() = default;

    // Stores the name and looks the attribute up once; a missing attribute
    // (or a None object) leaves the holder unbound and clears the Python
    // error without a report.
    void Bind(const boost::python::object& object, const std::string& name);

    bool IsBound() const { return m_bound; }
    const std::string& GetName() const { return m_name; }

    // Call the method on object when bound; results are dropped.
    void Call0(const TScriptCallPass&, const boost::python::object& object) const;
    void Call1(const TScriptCallPass&, const boost::python::object& object, const boost::python::object& a) const;
    void Call2(const TScriptCallPass&, const boost::python::object& object, const boost::python::object& a,
               const boost::python::object& b) const;
    void Call3(const TScriptCallPass&, const boost::python::object& object, const boost::python::object& a,
               const boost::python::object& b, const boost::python::object& c) const;
    void Call4(const TScriptCallPass&, const boost::python::object& object, const boost::python::object& a,
               const boost::python::object& b, const boost::python::object& c,
               const boost::python::object& d) const;
    // The same with the result as a truth value (ScriptResultToBool); false
    // when not bound.
    bool CallBool0(const TScriptCallPass&, const boost::python::object& object) const;
    bool CallBool1(const TScriptCallPass&, const boost::python::object& object,
                   const boost::python::object& a) const;

private:
    bool m_bound = false;
    std::string m_name;
};

} // namespace Orv
