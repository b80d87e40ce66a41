// The sound rows of the module "orv": sound events of the active scenes and
// of a named scene's sound table.
#include <string>

#include <boost/python.hpp>

#include "bindings/Registration.h"
#include "sound/SoundEngine.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

bool IsSoundEnabled() { return Orv::IsSoundEnabled(); }
void SoundEvent(const std::string& code) { Orv::SoundEvent(code); }
void StopSound(const std::string& code) { Orv::StopSound(code); }
// Scripts name the scene first, then the event code.
void SoundEventBySceneUid(const std::string& sceneUid, const std::string& code) {
    Orv::SoundEventBySceneUid(code, sceneUid);
}
void StopSoundBySceneUid(const std::string& sceneUid, const std::string& code) {
    Orv::StopSoundBySceneUid(code, sceneUid);
}

} // namespace

void RegisterSoundRows() {
    bp::def("IsSoundEnabled", &IsSoundEnabled, "Whether sound works.");
    bp::def("SoundEvent", &SoundEvent, bp::arg("code"),
            "Plays the sound event of that code of the active scenes, 100 ms later.");
    bp::def("StopSound", &StopSound, bp::arg("code"), "Stops the sound event of that code.");
    bp::def("SoundEventBySceneUid", &SoundEventBySceneUid, (bp::arg("scene_uid"), bp::arg("code")),
            "Plays the sound event of that code from the given scene's sound table.");
    bp::def("StopSoundBySceneUid", &StopSoundBySceneUid, (bp::arg("scene_uid"), bp::arg("code")),
            "Stops the sound event of that code of the given scene's sound table.");
}

} // namespace Scripting
} // namespace Orv
