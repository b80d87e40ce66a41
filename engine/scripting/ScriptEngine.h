#pragma once
// The Python host: the embedded interpreter that runs the game's scripts.
//
// The application makes one engine while it sets its base folder and
// finalises it when it shuts down. The built-in modules come from above
// (the game hands them to the application):
//
//   m_scriptEngine.reset(new Orv::CScriptEngine(modules));  // after chdir to the base folder
//   ...                                               // release every Python object
//   m_scriptEngine->Finalize();                       // then nothing touches Python
//
// The interpreter is process-wide, so every operation is static and can be
// called from anywhere without reaching the application. An engine cannot
// be started a second time in the same process.
#include <functional>
#include <string>
#include <vector>

#include <Python.h>

#include <boost/python/object.hpp>

// The host reads animator references with StringToGuid<GUID_ANIMATOR>.
#include "records/Guid.h"

namespace Orv {

// A module built into the interpreter: "import name" runs init once.
struct TScriptModule {
    const char* name;
    PyObject* (*init)();
    // Its name in the registration failure line.
    const char* title;
    // Imported as soon as the interpreter runs, before the search path is set.
    bool importAtStart;
};
typedef std::vector<TScriptModule> TScriptModules;

class CScriptEngine {
public:
    // Registers the built-in modules, starts the interpreter, imports the
    // modules marked for it, appends folder, folder/lib and folder/scripts
    // to sys.path, routes sys.stdout and sys.stderr into the application
    // log and imports scripts.pystartup. The first form uses the current
    // folder. A failure to register a module or to start the interpreter
    // halts the start-up (HaltAtStartup: an error line, exit code 1).
    explicit CScriptEngine(const TScriptModules& modules = TScriptModules());
    CScriptEngine(const std::string& folder, const TScriptModules& modules = TScriptModules());
    // Finalises the interpreter when Finalize has not run yet.
    ~CScriptEngine();

    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Drops the start-up module and finalises the interpreter. Every other
    // Python object (scene scripts, handlers, callables) must be released
    // before. Running it twice does nothing.
    void Finalize();

    // True between start-up and Finalize.
    static bool IsRunning();
    // The close's own work begins (OS::HoldCloseSignals): from here on the
    // interpreter tells the close signals' grace when a script's code runs
    // on this thread and when it has returned (OS::NoteCloseScriptCode), so
    // that the grace bounds that code and nothing else of the close.
    static void WatchScriptCodeInClose();
    // Runs release once, when the next Finalize starts, before the
    // interpreter goes: for holders of Python objects in static storage. A
    // second call with the same key replaces the first.
    static void ReleaseBeforeFinalize(const std::string& key, std::function<void()> release);

    // The module "scripts." + name, or None after a failed import (reported
    // as a script error "ImportModule_Original(" + name + ")").
    static boost::python::object ImportModule(const std::string& name);
    static boost::python::object ImportModule_Original(const std::string& name);

    // The value of the expression in the module's namespace; None for an
    // empty text (Python is not touched) and after a reported error.
    static boost::python::object CallScript(const boost::python::object& module,
                                            const std::string& expression);
    // Runs the statements in the module's namespace; an empty text does nothing.
    static void ExecScript(const boost::python::object& module, const std::string& statements);
    // ExecScript on the start-up module.
    static void ExecStartupScript(const std::string& statements);
    // The start-up module (scripts.pystartup), or None.
    static boost::python::object GetStartupModule();

    // A new function "def name(self[, args]):" with the body lines indented,
    // made in a copy of the class's namespace; the class is not changed.
    // Names the copy lacks are looked up, at call time, in the globals of the
    // module that defines the class. None after a reported error.
    static boost::python::object GenerateClassMember(const boost::python::object& classObject,
                                                     const std::string& name,
                                                     const std::string& args,
                                                     const std::string& body);
    // The source text GenerateClassMember executes.
    static std::string MakeClassMemberSource(const std::string& name, const std::string& args,
                                             const std::string& body);

    // When a Python error is pending: the error entry "Script error in " +
    // context, the traceback through sys.stderr into the log, and the error
    // is cleared; answers true. Nothing otherwise (false).
    static bool ReportError(const std::string& context);

    // Shown after a failed module import (text, caption), for example a
    // blocking window when the game runs interactively. None by default:
    // the failure is then an error entry and a line on standard error only.
    using TMessageBoxHandler = std::function<void(const std::string& text, const std::string& caption)>;
    static void SetMessageBoxHandler(TMessageBoxHandler handler);

private:
    void Start(const std::string& folder, const TScriptModules& modules);
    bool m_owner = false;
};

// CallScript on the start-up module, the result taken as a truth value;
// false after a reported error.
bool EvalBool(const std::string& expression);

} // namespace Orv
