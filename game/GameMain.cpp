#include "GameMain.h"

#include <exception>
#include <stdexcept>

#include <boost/python/errors.hpp>

#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"

namespace {

struct XUncaughtScriptError : std::runtime_error {
    XUncaughtScriptError() : std::runtime_error("uncaught Python error") {}
};

// Ends the open error entry, gives up the restart lock and closes the logs;
// answers the exit code.
int Halt(int exitCode) {
    Orv::GetAppLog();
    Orv::OS::ReleaseRestartMutex();
    Orv::DestroyLogFiles();
    return exitCode;
}

} // namespace

int RunGame(const std::wstring& windowTitle, const std::string& productId, const std::string& companyName,
            const std::string& commandLine, const std::function<void(CApplicationMorva&)>& play) {
    try {
        CApplicationMorva app(windowTitle, productId, companyName, commandLine.c_str());
        try {
            play(app);
        } catch (const boost::python::error_already_set&) {
            // The Python error is reported while the interpreter still runs
            // (the application's end finalises it), then the game halts.
            Orv::CScriptEngine::ReportError("main");
            throw XUncaughtScriptError();
        }
        Orv::OS::ReleaseRestartMutex();
    } catch (const Orv::CApplication::XInitError&) {
        Orv::GetAppLog().BeginError()
            << "Cannot create the render device (an X display with OpenGL is needed). HALTING.";
        return Halt(2);
    } catch (const std::exception& e) {
        // Any other failure that reaches the entry point ends the process
        // with its line in the log rather than an abort.
        Orv::GetAppLog().BeginError() << "Fatal error: " << e.what() << ". HALTING.";
        return Halt(3);
    } catch (const boost::python::error_already_set&) {
        Orv::GetAppLog().BeginError() << "Fatal error: " << XUncaughtScriptError().what() << ". HALTING.";
        return Halt(3);
    } catch (...) {
        Orv::GetAppLog().BeginError() << "Fatal error: unknown exception. HALTING.";
        return Halt(3);
    }
    Orv::GetAppLog();
    return 0;
}
