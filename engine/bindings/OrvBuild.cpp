// The build rows of the module "orv": the debug, language and edition
// queries, whose answers this build fixes.
#include <string>

#include <boost/python.hpp>

#include "bindings/Registration.h"
#include "platform/IApplication.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

bool IsDebugMode() { return false; }
bool IsDebugUI() { return false; }
std::string GetLangText() { return Orv::GetLang(); }
bool IsSurveyBuild() { return false; }
std::string GetEditionCode() { return "std"; }
std::string GetLanguage() { return "EN"; }
std::string GetPlatform() { return "win32"; }

} // namespace

void RegisterBuildQueries() {
    bp::def("IsDebugMode", &IsDebugMode, "Always false.");
    bp::def("IsDebugUI", &IsDebugUI, "Always false.");
    bp::def("GetLang", &GetLangText, "The language code, \"EN\".");
    bp::def("IsSurveyBuild", &IsSurveyBuild, "Always false.");
}

void RegisterEditionRows() {
    bp::def("GetEditionCode", &GetEditionCode, "Always \"std\".");
    bp::def("GetLanguage", &GetLanguage, "Always \"EN\".");
    bp::def("GetPlatform", &GetPlatform, "Always \"win32\".");
}

} // namespace Scripting
} // namespace Orv
