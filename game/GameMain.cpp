#include "GameMain.h"

#include <exception>
#include <string>
#include <stdexcept>

#include <boost/python/errors.hpp>

#include "platform/Halt.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"

namespace {

struct XUncaughtScriptError : std::runtime_error {
    XUncaughtScriptError() : std::runtime_error("uncaught Python error") {}
};

// Every end of the game goes through here once the application is gone
// (the full-screen switch's too): closes both logs, then gives up the
// restart lock; answers the exit code. The copy the switch started waits
// for the lock and then opens the same logs anew, so this copy's are
// finished first.
int End(int exitCode) {
    Orv::CloseLogFiles();
    Orv::OS::ReleaseRestartMutex();
    return exitCode;
}

int Halt(int exitCode, const std::string& reason) {
    Orv::ReportHalt(reason);
    return End(exitCode);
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
    } catch (const Orv::XHalt& halt) {
        // The start-up's own halt: its reason is written already.
        return End(halt.ExitCode());
    } catch (const Orv::CApplication::XInitError&) {
        return Halt(2, "Cannot create the render device (an X display with OpenGL is needed). HALTING.");
    } catch (const std::exception& e) {
        // Any other failure that reaches the entry point ends the process
        // with its line in the log rather than an abort.
        return Halt(3, std::string("Fatal error: ") + e.what() + ". HALTING.");
    } catch (const boost::python::error_already_set&) {
        return Halt(3, std::string("Fatal error: ") + XUncaughtScriptError().what() + ". HALTING.");
    } catch (...) {
        return Halt(3, "Fatal error: unknown exception. HALTING.");
    }
    return End(0);
}
