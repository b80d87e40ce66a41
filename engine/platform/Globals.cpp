/*
 * Defines the shared application pointer, null at start, and two constant strings.
 */
#include "platform/IApplication.h"

namespace Orv {

IApplication* g_Application = nullptr;

const char* GetLang() { return "EN"; }
const char* GetPlatformName() { return "win32"; }

} // namespace Orv
