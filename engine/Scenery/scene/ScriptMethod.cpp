/*
 * Calls script event methods by name on a Python object and turns their results into C++ values.
 * Bind decides once whether the method exists, and the Call functions rely on that flag, so an
 * unbound holder does nothing and needs no check by the caller. The boolean forms pass their
 * result through ScriptResultToBool. Python errors raised by a call leave as error_already_set.
 */
#include "Scenery/scene/ScriptMethod.h"

#include <boost/python.hpp>

#include "scripting/ScriptEngine.h"

namespace bp = boost::python;

namespace Orv {

// A float is refused even when it is 1.0, so a method has to return None, a bool or an int.
bool ScriptResultToBool(const bp::object& result, const std::string& methodName) {
    PyObject* p = result.ptr();
    if (p == Py_None)
        return false;
    if (PyBool_Check(p))
        return p == Py_True;
    if (PyLong_Check(p)) {
        const int truth = PyObject_IsTrue(p);
        // An int subclass may define its own truth test, which can raise; the Python error is then
        // already set and is passed on.
        if (truth < 0)
            bp::throw_error_already_set();
        return truth != 0;
    }
    PyErr_Format(PyExc_TypeError, "%s returned %s where a bool was expected", methodName.c_str(),
                 Py_TYPE(p)->tp_name);
    bp::throw_error_already_set();
    return false;
}

void CScriptMethod::Bind(const bp::object& object, const std::string& name) {
    m_name = name;
    m_bound = true;
    if (!CScriptEngine::IsRunning() || object.is_none()) {
        m_bound = false;
        return;
    }
    try {
        // The attribute is fetched only to see whether it exists. Calls fetch it again by name, so
        // a method replaced on the object later is the one that runs.
        bp::object attr = object.attr(name.c_str());
        (void)attr;
    } catch (const bp::error_already_set&) {
        // The exception leaves Python's error indicator set; uncleared, it could surface in an
        // unrelated later call.
        PyErr_Clear();
        m_bound = false;
    }
}

void CScriptMethod::Call0(const TScriptCallPass&, const bp::object& object) const {
    if (m_bound)
        object.attr(m_name.c_str())();
}

void CScriptMethod::Call1(const TScriptCallPass&, const bp::object& object, const bp::object& a) const {
    if (m_bound)
        object.attr(m_name.c_str())(a);
}

void CScriptMethod::Call2(const TScriptCallPass&, const bp::object& object, const bp::object& a,
                          const bp::object& b) const {
    if (m_bound)
        object.attr(m_name.c_str())(a, b);
}

void CScriptMethod::Call3(const TScriptCallPass&, const bp::object& object, const bp::object& a,
                          const bp::object& b, const bp::object& c) const {
    if (m_bound)
        object.attr(m_name.c_str())(a, b, c);
}

void CScriptMethod::Call4(const TScriptCallPass&, const bp::object& object, const bp::object& a,
                          const bp::object& b, const bp::object& c, const bp::object& d) const {
    if (m_bound)
        object.attr(m_name.c_str())(a, b, c, d);
}

bool CScriptMethod::CallBool0(const TScriptCallPass&, const bp::object& object) const {
    if (!m_bound)
        return false;
    return ScriptResultToBool(object.attr(m_name.c_str())(), m_name);
}

bool CScriptMethod::CallBool1(const TScriptCallPass&, const bp::object& object, const bp::object& a) const {
    if (!m_bound)
        return false;
    return ScriptResultToBool(object.attr(m_name.c_str())(a), m_name);
}

} // namespace Orv
