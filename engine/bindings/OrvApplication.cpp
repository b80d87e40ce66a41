// The application rows of the module "orv": ending the game, the pointer
// and the survey-mode flag.
#include <boost/python.hpp>

#include "app/Application.h"
#include "bindings/Registration.h"
#include "bindings/ScriptApplication.h"
#include "platform/IApplication.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

typedef irr::core::vector2d<float> TVec2;

void ExitGame() {
    OnApplication("ExitGame", [](CApplication& app) { app.SetQuit(); });
}

TVec2 GetMouse() {
    if (!g_Application)
        return TVec2(0.f, 0.f);
    const float* p = g_Application->GetMousePosition();
    return TVec2(p[0], p[1]);
}

bool GetSurveyMode() { return g_Application && g_Application->IsSurveyMode(); }

} // namespace

void RegisterExitGame() {
    bp::def("ExitGame", &ExitGame, "Ends the game after the current frame.");
}

void RegisterPointerRows() {
    bp::def("GetMouse", &GetMouse, "The pointer position in logical screen coordinates.");
    bp::def("GetSurveyMode", &GetSurveyMode, "The application's survey-mode flag.");
}

} // namespace Scripting
} // namespace Orv
