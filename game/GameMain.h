#pragma once
// The game's run from the making of its application to the end of its
// frame loop, with every failure that reaches it turned into an error entry
// and an exit code.
#include <functional>
#include <string>

#include "ApplicationMorva.h"

// Makes the application and hands it to play (which brings the system up and
// runs the frame loop). Answers the process's exit code: 0 after an orderly
// end; the halt's own code (1) when the start-up halted (Orv::HaltAtStartup);
// 2 when no render device could be made; 3 for anything else that escaped, a
// Python error included (its traceback is written while the interpreter
// still runs, then "Fatal error: ... HALTING."). However it ends, the
// application is destroyed first, then the restart lock is given up and the
// logs are closed.
int RunGame(const std::wstring& windowTitle, const std::string& productId, const std::string& companyName,
            const std::string& commandLine, const std::function<void(CApplicationMorva&)>& play);
