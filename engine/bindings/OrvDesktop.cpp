// orv: the desktop row OS_OpenUrlFromFile.
#include <string>

#include <boost/python.hpp>

#include "bindings/Registration.h"
#include "platform/IApplication.h"
#include "platform/OS.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Opens the web address written in the file of that name below the working
// folder; names that would leave it are refused (OS::OpenUrlFromFile).
void OpenUrlFromFile(const std::string& name) {
    const std::string base = g_Application ? g_Application->GetCurrentDir() : OS::GetCurrentFolder();
    OS::OpenUrlFromFile(base, name);
}

} // namespace

void RegisterDesktopRows() {
    bp::def("OS_OpenUrlFromFile", &OpenUrlFromFile, bp::arg("file"),
            "Opens the web address (http:// or https://) written in that file of the game folder.");
}

} // namespace Scripting
} // namespace Orv
