#pragma once
// The engine application as the rows of "orv" reach it.
#include <utility>

#include "app/Application.h"
#include "platform/IApplication.h"

namespace Orv {
namespace Scripting {

// Runs a row that uses the engine application's own services (its flags,
// the settings, the players, the item drag) and returns what use gives.
// Without any application the row raises RuntimeError naming itself
// (RequireApplication). An application of another kind, a host that runs
// scenes and nothing else (as the tests' stand-ins do), has none of those
// services: the row then changes nothing and answers quiet.
template <class R, class F>
R OnApplication(const char* row, R quiet, F&& use) {
    CApplication* app = GetEngineApplication();
    if (!app && !g_Application)
        RequireApplication(row);
    return app ? std::forward<F>(use)(*app) : quiet;
}

// The same for a row that answers nothing.
template <class F>
void OnApplication(const char* row, F&& use) {
    CApplication* app = GetEngineApplication();
    if (!app && !g_Application)
        RequireApplication(row);
    if (app)
        std::forward<F>(use)(*app);
}

} // namespace Scripting
} // namespace Orv
