// The built-in module "orv": application-wide services for the game scripts.
// Scripts see the names in the order they are registered here, so new rows
// go to their place in that order rather than to the end.
#include <cmath>
#include <cstdio>
#include <string>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/Geometry.h"
#include "app/Application.h"
#include "gameplay/HiddenScene.h"
#include "records/Color.h"
#include "records/Guid.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "scripting/PyAppLogger.h"
#include "scripting/modules/SceneryTables.h"
#include "scripting/modules/ScriptModules.h"
#include "Scenery/scene/DialogResult.h"
#include "sound/SoundEngine.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

typedef irr::core::vector2d<float> TVec2;
typedef irr::core::vector2d<int> TVec2I;

bool ValidLayer(int layer) { return layer >= 0 && layer < LAYER_COUNT; }

} // namespace

// --- debug, language and build queries ------------------------------------------------

bool IsDebugMode() { return false; }
bool IsDebugUI() { return false; }
std::string GetLangText() { return Orv::GetLang(); }
bool IsSurveyBuild() { return false; }
std::string GetEditionCode() { return "std"; }
std::string GetLanguage() { return "EN"; }
std::string GetPlatform() { return "win32"; }

// --- the application ---------------------------------------------------------------------

void ExitGame() {
    if (CApplication* app = GetEngineApplication())
        app->SetQuit();
}

// The argument must be a real Python list, because Boost.Python does not convert a tuple to
// bp::list. Elements may be plain ints or SCENELAYER values, which are ints in Python. A layer
// that is out of range or holds no CBaseScene is passed over and the rest are still handled.
void PauseGame(const bp::list& layers, bool paused) {
    const bp::ssize_t n = bp::len(layers);
    for (bp::ssize_t i = 0; i < n; ++i) {
        // An element that is no integer throws here and reaches the script as a TypeError; the
        // layers before it in the list have been switched by then.
        const int layer = bp::extract<int>(layers[i]);
        if (!g_Application || !ValidLayer(layer))
            continue;
        if (CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer)))
            scene->SetPaused(paused);
    }
}

// Answers None without an application, for a layer out of range and for a layer with no
// CBaseScene, so a script tests one value for all three cases.
bp::object GetScene(int layer) {
    if (!g_Application || !ValidLayer(layer))
        return bp::object();
    CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer));
    if (!scene)
        return bp::object();
    // The scene classes live in "scenery"; a script may not have imported it.
    bp::import("scenery");
    // bp::ptr wraps the engine's scene without copying or owning it. Boost.Python picks the Python
    // class by the scene's run-time type, so a CHiddenScene arrives as CHiddenScene and not as
    // plain CScene; that needs the classes registered, hence the import first.
    return bp::object(bp::ptr(scene));
}

// The scene of layer SCENE when it is a hidden-object scene.
bp::object GetHiddenScene() {
    CHiddenScene* scene = g_Application ? dynamic_cast<CHiddenScene*>(g_Application->GetScene(SCENE)) : nullptr;
    if (!scene)
        return bp::object();
    bp::import("scenery");
    return bp::object(bp::ptr(scene));
}

void ChangeSceneByGuid(int layer, const std::string& uid) {
    if (g_Application)
        g_Application->ChangeSceneByGuid(layer, StringToGuid<GUID_SCENE>(uid));
}

void ChangeScene(int layer, const std::string& name) {
    if (g_Application)
        g_Application->ChangeScene(layer, name);
}

void DestroyScene(int layer) {
    if (g_Application)
        g_Application->DestroyScene(layer);
}

// --- sound ---------------------------------------------------------------------------------

bool IsSoundEnabled() { return Orv::IsSoundEnabled(); }
void SoundEvent(const std::string& code) { Orv::SoundEvent(code); }
void StopSound(const std::string& code) { Orv::StopSound(code); }
// Scripts name the scene first, then the event code.
void SoundEventBySceneUid(const std::string& sceneUid, const std::string& code) {
    // The engine takes the code first and the scene second. Both are strings, so the compiler
    // would not notice the two being swapped.
    Orv::SoundEventBySceneUid(code, sceneUid);
}
void StopSoundBySceneUid(const std::string& sceneUid, const std::string& code) {
    Orv::StopSoundBySceneUid(code, sceneUid);
}

// --- value types ---------------------------------------------------------------------------

namespace {

void Vec2Swap(TVec2& a, TVec2& b) { std::swap(a, b); }
float Vec2Dot(const TVec2& a, const TVec2& b) { return a.X * b.X + a.Y * b.Y; }
float Vec2Length(const TVec2& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }
// atan2 takes y first and answers radians from -pi to pi: (0, 1) gives pi/2, (-1, 0) gives pi, and
// the zero vector gives 0.
TAngle Vec2Angle(const TVec2& v) { return TAngle(std::atan2(v.Y, v.X)); }

// Scales the vector to length 1 in place: (3, 4) has l2 = 25 and inv = 0.2 and becomes (0.6, 0.8).
// The test is on the squared length, so vectors of length 0.001 or less stay as they are, which
// keeps the division away from zero.
void Vec2Normalize(TVec2& v) {
    const float l2 = v.X * v.X + v.Y * v.Y;
    if (std::fabs(l2) <= 0.000001f)
        return;
    const float inv = 1.f / std::sqrt(l2);
    v.X *= inv;
    v.Y *= inv;
}

// Shortens only: with max 2.5, (3, 4) of length 5 becomes (1.5, 2), while a vector whose length is
// max or less is untouched.
void Vec2Clamp(TVec2& v, float max) {
    if (max < Vec2Length(v)) {
        Vec2Normalize(v);
        v.X *= max;
        v.Y *= max;
    }
}

// x and y are both computed before either is stored, because each needs the old pair. (1, 0)
// turned by 90 degrees gives (0, 1).
void Vec2Rotate(TVec2& v, const TAngle& a) {
    const float c = std::cos(a.GetRadians());
    const float s = std::sin(a.GetRadians());
    const float x = v.X * c - v.Y * s;
    const float y = v.X * s + v.Y * c;
    v.X = x;
    v.Y = y;
}

// A quarter turn, the same way as Vec2Rotate by +90 degrees, without trigonometry: (3, 4) becomes
// (-4, 3). The old X is kept because the next line overwrites it.
void Vec2Perp(TVec2& v) {
    const float x = v.X;
    v.X = -v.Y;
    v.Y = x;
}

std::string Vec2Repr(const TVec2& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g;%g", static_cast<double>(v.X), static_cast<double>(v.Y));
    return text;
}

} // namespace

void RegisterDifficulty() {
    bp::enum_<EDifficulty>("DIFFICULTY")
        .value("NORMAL", EDifficulty::NORMAL)
        .value("CHALLENGE", EDifficulty::CHALLENGE)
        .value("EXTREME", EDifficulty::EXTREME);
}

void RegisterSceneLayers() {
    bp::enum_<EApplicationSceneLayer>("SCENELAYER")
        .value("SCENE", SCENE)
        .value("COMMON_ANIM", COMMON_ANIM)
        .value("CHARACTER_DIALOG", CHARACTER_DIALOG)
        .value("POCKET", POCKET)
        .value("SUBPOCKET", SUBPOCKET)
        .value("TUTORIAL", TUTORIAL)
        .value("UI", UI)
        .value("DIALOG", DIALOG)
        .value("POPUPS", POPUPS)
        .value("CURSOR", CURSOR);
}

void RegisterAngle() {
    bp::class_<TAngle>("Angle")
        .def("GetDegrees", &TAngle::GetDegrees)
        .def("GetRadians", &TAngle::GetRadians);
}

void RegisterVec2f() {
    using bp::self;
    // Swap, Clamp, Rotate and Perp change the vector in place and answer None, so calls to them
    // cannot be chained. Angle and GetAngle are two names for one function.
    bp::class_<TVec2>("Vec2f")
        .def(bp::init<float, float>())
        .def_readwrite("x", &TVec2::X)
        .def_readwrite("y", &TVec2::Y)
        .def("Swap", &Vec2Swap)
        .def(-self)
        .def(self += self)
        .def(self *= float())
        .def(self * float())
        .def(self / float())
        .def(self + self)
        .def(self - self)
        .def(self > self)
        .def(self >= self)
        .def(self < self)
        .def(self <= self)
        .def(self == self)
        .def(self != self)
        .def("Dot", &Vec2Dot)
        .def("Length", &Vec2Length)
        .def("Angle", &Vec2Angle)
        .def("GetAngle", &Vec2Angle)
        .def("Clamp", &Vec2Clamp)
        .def("Rotate", &Vec2Rotate)
        .def("Perp", &Vec2Perp)
        .def("__repr__", &Vec2Repr);
}

void RegisterVec2I32() {
    bp::class_<TVec2I>("Vec2I32")
        .def_readwrite("x", &TVec2I::X)
        .def_readwrite("y", &TVec2I::Y);
}

void RegisterColor() {
    bp::class_<TColor_t>("TColor")
        .def(bp::init<uint8_t, uint8_t, uint8_t, uint8_t>())
        .def_readwrite("Red", &TColor_t::Red)
        .def_readwrite("Green", &TColor_t::Green)
        .def_readwrite("Blue", &TColor_t::Blue)
        .def_readwrite("Alpha", &TColor_t::Alpha);
}

void RegisterDialogResult() {
    bp::enum_<TDialogResult>("DIALOGRESULT")
        .value("NO_RESULT", TDialogResult::NO_RESULT)
        .value("YES", TDialogResult::YES)
        .value("NO", TDialogResult::NO);
}

} // namespace Scripting
} // namespace Orv

// Defines PyInit_orv, which ScriptModules.h declares. bp::def and the Register functions add to
// the current scope, which is this module while its body runs, so they must be called from here. A
// C++ exception on the way becomes a Python error and the import fails.
BOOST_PYTHON_MODULE(orv) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module Orv...";

    // Debug and language queries, the player and the saved game.
    bp::def("IsDebugMode", &IsDebugMode);
    bp::def("IsDebugUI", &IsDebugUI);
    bp::def("GetLang", &GetLangText);
    bp::def("IsSurveyBuild", &IsSurveyBuild);
    // These rows include a function that returns EDifficulty although DIFFICULTY is registered
    // only later. Converters are looked up when a script makes the call, so the rows are free to
    // follow the order that scripts see.
    RegisterLocationRows();
    bp::def("ExitGame", &ExitGame);
    RegisterItemUse();
    bp::def("PauseGame", &PauseGame);
    bp::def("GetEditionCode", &GetEditionCode);
    bp::def("GetLanguage", &GetLanguage);
    bp::def("GetPlatform", &GetPlatform);
    RegisterPlayerChangeRows();
    RegisterDifficulty();
    RegisterPlayerRows();
    // Player deletion, settings flags, hints, pockets, scene access.
    bp::def("GetScene", &GetScene);
    bp::def("GetHiddenScene", &GetHiddenScene);
    RegisterSceneLayers();
    // Scene changes, sound, inventory items and inventory work.
    bp::def("ChangeSceneByGuid", &ChangeSceneByGuid);
    bp::def("ChangeScene", &ChangeScene);
    bp::def("DestroyScene", &DestroyScene);
    bp::def("IsSoundEnabled", &IsSoundEnabled);
    bp::def("SoundEvent", &SoundEvent);
    bp::def("StopSound", &StopSound);
    bp::def("SoundEventBySceneUid", &SoundEventBySceneUid);
    bp::def("StopSoundBySceneUid", &StopSoundBySceneUid);
    RegisterInventory();
    BindPyAppLogger();
    // Value types, quests, message boxes, options, platform extras.
    RegisterAngle();
    RegisterVec2f();
    RegisterVec2I32();
    RegisterColor();
    RegisterQuests();
    RegisterMessageBoxRows();
    RegisterItemDrag();
    RegisterDialogResult();
    RegisterDialogRows();
    RegisterDesktopRows();
}
