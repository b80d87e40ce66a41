#pragma once
// The object that stands in for sys.stdout and sys.stderr: what a script
// prints (and every traceback) goes into the application log.
#include <string>

#include <boost/python/object.hpp>

namespace Orv {
namespace Scripting {

class CPyAppLogger {
public:
    // Colour of script output in the log's console copy.
    static constexpr unsigned short kColor = 6;

    // Text waits in the buffer until a write brings a line feed; then the
    // whole buffer, trailing white space removed, becomes one log line.
    void write(const std::string& text);
    // Nothing to do: an unfinished line waits for its line feed.
    void flush() {}

    const std::string& GetBuffer() const { return m_buffer; }

private:
    std::string m_buffer;
};

// Binds the class "PyAppLogger" in the module being initialised: made the
// first time, the same class object after that.
void BindPyAppLogger();
// The class; made in a module of the host's own when no built-in module has
// bound it yet.
boost::python::object PyAppLoggerClass();
// Drops the host's handle on the class (before the interpreter ends).
void ReleasePyAppLoggerClass();

} // namespace Scripting
} // namespace Orv
