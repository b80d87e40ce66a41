#include "scripting/PyAppLogger.h"

#include <boost/python.hpp>

#include "platform/Log.h"
#include "platform/Text.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// On the heap, so the handle never outlives the interpreter.
bp::object* g_loggerClass = nullptr;

// Text as the bytes it stands for: file names that are not UTF-8 come back
// as they were (surrogate escapes), any other lone surrogate as an escape
// sequence, so nothing a script prints (nor its traceback) is refused.
void LoggerWrite(CPyAppLogger& logger, const bp::object& text) {
    if (!PyUnicode_Check(text.ptr())) {
        logger.write(bp::extract<std::string>(text)());
        return;
    }
    PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (!bytes) {
        PyErr_Clear();
        bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace");
    }
    bp::handle<> owned(bytes);
    logger.write(std::string(PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes))));
}

} // namespace

void BindPyAppLogger() {
    if (g_loggerClass) {
        bp::scope().attr("PyAppLogger") = *g_loggerClass;
        return;
    }
    bp::object cls = bp::class_<CPyAppLogger>("PyAppLogger", "Writes what scripts print to the application log.",
                                              bp::init<>(bp::arg("self"), "A logger with an empty buffer."))
                         .def("write", &LoggerWrite, (bp::arg("self"), bp::arg("text")),
                              "Buffers the text; a text holding a line feed writes the whole buffer, trailing white space removed, as one log line.")
                         .def("flush", &CPyAppLogger::flush, bp::arg("self"),
                              "Does nothing; lines go out at line feeds.");
    g_loggerClass = new bp::object(cls);
}

bp::object PyAppLoggerClass() {
    if (!g_loggerClass) {
        // A module object of its own, never imported: the class is reached
        // through sys.stdout only.
        bp::object own(bp::handle<>(PyModule_New("orv")));
        bp::scope within(own);
        BindPyAppLogger();
    }
    return *g_loggerClass;
}

void ReleasePyAppLoggerClass() {
    delete g_loggerClass;
    g_loggerClass = nullptr;
}

void CPyAppLogger::write(const std::string& text) {
    m_buffer += text;
    if (text.find('\n') == std::string::npos)
        return;
    // A write that brings a line feed sends the whole buffer as one log
    // line, inner line feeds and all: a traceback printed in one write stays
    // one entry.
    size_t end = m_buffer.size();
    while (end > 0 && IsClassicSpace(m_buffer[end - 1]))
        --end;
    m_buffer.resize(end);
    GetAppLog().SetColor(kColor) << m_buffer;
    m_buffer.clear();
}

} // namespace Scripting
} // namespace Orv
