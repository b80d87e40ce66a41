/*
 * Holds one generated Python function and calls it with a given object as self, doing nothing
 * while no function is bound.
 */
#include "Scenery/widget/ScriptHandler.h"

#include <cstdio>

#include <boost/python.hpp>

#include "scripting/ScriptEngine.h"

namespace Orv {

void CScriptHandler::Bind(const boost::python::object& scriptClass, const std::string& name,
                          const std::string& body) {
    m_name = name;
    m_function = CScriptEngine::GenerateClassMember(scriptClass, name, std::string(), body);
    // The script engine answers None when it made no function, which leaves the holder unbound but
    // still named.
    m_bound = !m_function.is_none();
}

void CScriptHandler::Invoke(const TScriptCallPass&, const boost::python::object& object) {
    if (m_bound)
        m_function(object);
}

boost::python::object CScriptHandler::Call(const TScriptCallPass&, const boost::python::object& object) {
    if (!m_bound)
        return boost::python::object();
    return m_function(object);
}

void CScriptHandler::Reset() {
    m_bound = false;
    m_function = boost::python::object();
}

std::string MakeMethodNameWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const std::string& prefix) {
    // Four words of eight digits and the terminator need 33 characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", a, b, c, d);
    return prefix + buf;
}

} // namespace Orv
