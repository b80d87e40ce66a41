// The entry point of the game: builds the application, brings the system up
// in its fixed order, runs the frame loop and tears everything down again.
#include <exception>
#include <stdexcept>
#include <string>

#include <boost/python/errors.hpp>

#include "ApplicationMorva.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"

namespace {

const wchar_t* const kWindowTitle = L"Quillmoor";
const char* const kProductId = "QuillmoorGame";
const char* const kCompanyName = "Brackwater";

// Ends the open error entry, gives up the restart lock and closes the logs;
// answers the exit code.
struct XUncaughtScriptError : std::runtime_error {
    XUncaughtScriptError() : std::runtime_error("uncaught Python error") {}
};

int Halt(int exitCode) {
    Orv::GetAppLog();
    Orv::OS::ReleaseRestartMutex();
    Orv::DestroyLogFiles();
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    Orv::OS::SetDpiAware();
    if (Orv::OS::HasRestartSwitch(argc, argv))
        Orv::OS::WaitForPreviousInstance();

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    try {
        CApplicationMorva app(kWindowTitle, kProductId, kCompanyName, commandLine.c_str());
        try {
            app.CreateDevice(1366, 768, 1024, 768, 1);
            Orv::GetAppLog() << "INITIAL PATH " << Orv::OS::GetCurrentFolder();
            app.SetBaseDirectory(Orv::OS::GetCurrentFolder());
            app.ChangeScene(Orv::UI, "UI/INV");
            app.ChangeScene(Orv::SCENE, "MISC/2LOGO");
            app.ChangeScene(Orv::CURSOR, "UI/CURSOR");
            app.StartFirstScene("MISC/2LOGO");
            app.Run();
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
