// The entry point of the game: brings the system up in its fixed order, runs
// the frame loop and tears everything down again (GameMain.h).
#include <string>

#include "GameMain.h"
#include "platform/Log.h"
#include "platform/OS.h"

namespace {

const wchar_t* const kWindowTitle = L"Quillmoor";
const char* const kProductId = "QuillmoorGame";
const char* const kCompanyName = "Brackwater";

} // namespace

int main(int argc, char** argv) {
    // First of all: a close signal from here on is kept for the frame loop,
    // even one that comes while this copy waits for the one it replaces.
    Orv::OS::InstallCloseSignals();
    Orv::OS::SetDpiAware();
    if (Orv::OS::HasRestartSwitch(argc, argv))
        Orv::OS::WaitForPreviousInstance();

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    return RunGame(kWindowTitle, kProductId, kCompanyName, commandLine, [](CApplicationMorva& app) {
        app.CreateDevice(1366, 768, 1024, 768, 1);
        Orv::GetAppLog() << "INITIAL PATH " << Orv::OS::GetCurrentFolder();
        app.SetBaseDirectory(Orv::OS::GetCurrentFolder());
        app.ChangeScene(Orv::UI, "UI/INV");
        app.ChangeScene(Orv::SCENE, "MISC/2LOGO");
        app.ChangeScene(Orv::CURSOR, "UI/CURSOR");
        app.StartFirstScene("MISC/2LOGO");
        app.Run();
    });
}
