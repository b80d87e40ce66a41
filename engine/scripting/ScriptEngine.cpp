#include "scripting/ScriptEngine.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>

#include <boost/python.hpp>

#include "platform/Halt.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "scripting/PyAppLogger.h"

#ifndef ORV_PYTHON_HOME
#define ORV_PYTHON_HOME "/usr"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

namespace bp = boost::python;

namespace Orv {

namespace {

// Python handles live on the heap so that none outlives the interpreter:
// Finalize deletes them before Py_FinalizeEx.
bp::object* g_startupModule = nullptr;
bp::object* g_makeClassNamespace = nullptr;
bool g_running = false;
bool g_everStarted = false;
CScriptEngine::TMessageBoxHandler g_messageBox;
// Releases of Python objects held in static storage elsewhere, by key.
std::map<std::string, std::function<void()>>& FinalizeReleases() {
    static std::map<std::string, std::function<void()>> releases;
    return releases;
}

// Generated methods run with a copy of their class's namespace as globals.
// A dict subclass lets the names the copy lacks fall back, at call time, to
// the globals of the module that defines the class (its imports, helpers
// and module variables), then to the builtins.
const char* const kClassNamespaceSource =
    "import sys\n"
    "class ClassNamespace(dict):\n"
    "    __slots__ = ('fallback',)\n"
    "    def __missing__(self, key):\n"
    "        return self.fallback[key]\n"
    "def make(cls):\n"
    "    ns = ClassNamespace(cls.__dict__)\n"
    "    module = sys.modules.get(getattr(cls, '__module__', None) or '')\n"
    "    ns.fallback = getattr(module, '__dict__', None) or {}\n"
    "    return ns\n";

// A folder as Python names it: file names are bytes, so one that is not
// UTF-8 is decoded the way the interpreter decodes its own paths
// (surrogate escapes) rather than refused.
bp::object FolderText(const std::string& folder) {
    return bp::object(bp::handle<>(
        PyUnicode_DecodeFSDefaultAndSize(folder.data(), static_cast<Py_ssize_t>(folder.size()))));
}

void StartInterpreter(const TScriptModules& modules) {
    for (const TScriptModule& m : modules) {
        if (PyImport_AppendInittab(m.name, m.init) == -1)
            HaltAtStartup(std::string("ScriptEngine: Module '") + m.title + "' registration failed");
    }

    // Debian's interpreter, whatever PYTHONHOME, PYTHONPATH or PATH say:
    // the isolated configuration ignores the environment and the user's
    // site folder, and leaves signals and the C locale alone. UTF-8 mode,
    // because the engine's texts and paths are UTF-8.
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    preConfig.utf8_mode = 1;
#ifdef ORV_ADDRESS_SANITIZER
    // Under AddressSanitizer the interpreter takes every object from malloc
    // rather than from its own arenas, which the leak check does not look
    // into: it then follows the pointers through the whole Python heap.
    preConfig.allocator = PYMEM_ALLOCATOR_MALLOC;
#endif
    PyStatus status = Py_PreInitialize(&preConfig);
    if (!PyStatus_Exception(status)) {
        PyConfig config;
        PyConfig_InitIsolatedConfig(&config);
        // No `site`: the game's scripts use the standard library and the
        // engine's modules alone, so the site-packages folders and their .pth
        // hooks (Debian's and whatever else is installed on the machine) are
        // neither searched nor run. Start-up saves site's own work.
        config.site_import = 0;
        status = PyConfig_SetBytesString(&config, &config.home, ORV_PYTHON_HOME);
        if (!PyStatus_Exception(status))
            status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
    }
    if (PyStatus_Exception(status))
        HaltAtStartup(std::string("ScriptEngine: Python start-up failed: ") +
                          (status.err_msg ? status.err_msg : "unknown error"));
}

// Compiled scripts go to the player's cache folder, as the rasteriser's
// compiled shaders do, and a later start reads them from there; never
// beside the game's scripts, a folder an installed game cannot write to
// (every start then compiled them all again). Set once the interpreter has
// started: the standard modules it loaded keep their compiled copies where
// the system installed them. Without a cache folder nothing is written.
void KeepCompiledScriptsInCache(bp::object& sys) {
    try {
        sys.attr("pycache_prefix") = FolderText(JoinPath(OS::GetUserCacheFolder(), "scripts"));
        return;
    } catch (const std::exception& e) {
        GetAppLog() << "Compiled scripts are not kept: " << e.what();
    }
    sys.attr("dont_write_bytecode") = true;
}

// The Python frames running on the thread that closes the game; the
// outermost one's start and end are what the close's grace is told.
int g_closeScriptDepth = 0;

int NoteCloseScriptFrames(PyObject*, PyFrameObject*, int what, PyObject*) {
    // A frame's end comes as a return, also when an exception leaves it;
    // a generator's yield and resumption come as a return and a call.
    if (what == PyTrace_CALL) {
        if (g_closeScriptDepth++ == 0)
            OS::NoteCloseScriptCode(true);
    } else if (what == PyTrace_RETURN && g_closeScriptDepth > 0) {
        if (--g_closeScriptDepth == 0)
            OS::NoteCloseScriptCode(false);
    }
    return 0;
}

} // namespace

CScriptEngine::CScriptEngine(const TScriptModules& modules) { Start(OS::GetCurrentFolder(), modules); }

CScriptEngine::CScriptEngine(const std::string& folder, const TScriptModules& modules) { Start(folder, modules); }

CScriptEngine::~CScriptEngine() { Finalize(); }

void CScriptEngine::Start(const std::string& folder, const TScriptModules& modules) {
    GetAppLog() << "Starting Python...";
    if (g_everStarted) {
        // Built-in modules can only be registered before the first start.
        GetAppLog().BeginError() << "ScriptEngine: Python cannot be started twice in one process";
        throw std::logic_error("Python cannot be started twice in one process");
    }
    g_everStarted = true;
    StartInterpreter(modules);
    g_running = true;
    m_owner = true;

    try {
        for (const TScriptModule& m : modules) {
            if (m.importAtStart)
                bp::import(m.name);
        }
        bp::object loggerClass = Scripting::PyAppLoggerClass();

        bp::object sys = bp::import("sys");
        bp::list path(sys.attr("path"));
        path.append(FolderText(folder));
        path.append(FolderText(JoinPath(folder, "lib")));
        path.append(FolderText(JoinPath(folder, "scripts")));
        sys.attr("path") = path;
        GetAppLog() << bp::extract<std::string>(bp::str(path))();
        KeepCompiledScriptsInCache(sys);

        sys.attr("stdout") = loggerClass();
        sys.attr("stderr") = loggerClass();

        bp::dict helper;
        bp::exec(kClassNamespaceSource, helper, helper);
        g_makeClassNamespace = new bp::object(helper["make"]);
    } catch (const bp::error_already_set&) {
        ReportError("CScriptEngine.CScriptEngine");
        throw;
    }

    g_startupModule = new bp::object(ImportModule("pystartup"));
}

void CScriptEngine::Finalize() {
    if (!m_owner || !g_running)
        return;
    std::map<std::string, std::function<void()>> releases;
    releases.swap(FinalizeReleases());
    for (auto& release : releases)
        release.second();
    delete g_startupModule;
    g_startupModule = nullptr;
    delete g_makeClassNamespace;
    g_makeClassNamespace = nullptr;
    Scripting::ReleasePyAppLoggerClass();
    Py_FinalizeEx();
    g_running = false;
    m_owner = false;
}

bool CScriptEngine::IsRunning() { return g_running; }

void CScriptEngine::WatchScriptCodeInClose() {
    if (!g_running)
        return;
    // A script that takes the profile hook for itself afterwards leaves the
    // code it runs then counted as running until the process ends: its
    // close stays bounded.
    g_closeScriptDepth = 0;
    PyEval_SetProfile(NoteCloseScriptFrames, nullptr);
    // A script's audit hook may refuse it: then a script's code may run at
    // any moment of the close as far as the grace can tell.
    if (PyThreadState_Get()->c_profilefunc != NoteCloseScriptFrames) {
        PyErr_Clear();
        OS::NoteCloseScriptCode(true);
    }
}

void CScriptEngine::ReleaseBeforeFinalize(const std::string& key, std::function<void()> release) {
    FinalizeReleases()[key] = std::move(release);
}

bp::object CScriptEngine::ImportModule(const std::string& name) {
    return ImportModule_Original(name);
}

bp::object CScriptEngine::ImportModule_Original(const std::string& name) {
    GetAppLog() << "[Python] Importing module '" << name << "'";
    if (!g_running)
        return bp::object();
    try {
        return bp::import(("scripts." + name).c_str());
    } catch (const bp::error_already_set&) {
        ReportError("ImportModule_Original(" + name + ")");
    }
    const char* const text = "Module import failed. Read log.";
    GetAppLog().BeginError() << text;
    GetAppLog();
    std::cerr << text << std::endl;
    if (g_messageBox)
        g_messageBox(text, "Fatal error");
    return bp::object();
}

bp::object CScriptEngine::CallScript(const bp::object& module, const std::string& expression) {
    if (expression.empty() || !g_running)
        return bp::object();
    try {
        bp::object ns = module.attr("__dict__");
        return bp::eval(expression.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        ReportError("CScriptEngine.CallScript: " + expression);
    }
    return bp::object();
}

void CScriptEngine::ExecScript(const bp::object& module, const std::string& statements) {
    if (statements.empty() || !g_running)
        return;
    try {
        bp::object ns = module.attr("__dict__");
        bp::exec(statements.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        ReportError("CScriptEngine.ExecScript: " + statements);
    }
}

void CScriptEngine::ExecStartupScript(const std::string& statements) {
    if (statements.empty() || !g_running)
        return;
    ExecScript(GetStartupModule(), statements);
}

bp::object CScriptEngine::GetStartupModule() {
    return g_startupModule ? *g_startupModule : bp::object();
}

std::string CScriptEngine::MakeClassMemberSource(const std::string& name, const std::string& args,
                                                 const std::string& body) {
    std::string source = "def " + name + "(self";
    if (!args.empty())
        source += ", " + args;
    source += "):\n";
    size_t start = 0;
    for (;;) {
        const size_t lf = body.find('\n', start);
        source += "    " + body.substr(start, lf == std::string::npos ? std::string::npos : lf - start) + "\n";
        if (lf == std::string::npos)
            break;
        start = lf + 1;
    }
    if (body.empty())
        source += "    pass\n";
    return source;
}

bp::object CScriptEngine::GenerateClassMember(const bp::object& classObject, const std::string& name,
                                              const std::string& args, const std::string& body) {
    if (!g_running)
        return bp::object();
    const std::string source = MakeClassMemberSource(name, args, body);
    try {
        bp::object ns = (*g_makeClassNamespace)(classObject);
        bp::exec(source.c_str(), ns, ns);
        return ns.attr("get")(name);
    } catch (const bp::error_already_set&) {
        ReportError("ScriptEngine.GenerateClassMember:" + name);
    }
    return bp::object();
}

bool CScriptEngine::ReportError(const std::string& context) {
    if (!g_running || !PyErr_Occurred())
        return false;
    GetAppLog().BeginError() << "Script error in " << context;
    // The interpreter's own printer writes the traceback to sys.stderr, which
    // is the log. PyErr_Print is not used: it would end the process on
    // SystemExit and keep the traceback (and its frames) in sys.last_*.
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value && traceback)
        PyException_SetTraceback(value, traceback);
    if (type)
        PyErr_Display(type, value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
    return true;
}

void CScriptEngine::SetMessageBoxHandler(TMessageBoxHandler handler) {
    g_messageBox = std::move(handler);
}

bool EvalBool(const std::string& expression) {
    bp::object result = CScriptEngine::CallScript(CScriptEngine::GetStartupModule(), expression);
    const int truth = PyObject_IsTrue(result.ptr());
    if (truth < 0) {
        CScriptEngine::ReportError("CScriptEngine.CallScript: " + expression);
        return false;
    }
    return truth == 1;
}

} // namespace Orv
